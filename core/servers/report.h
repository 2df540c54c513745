// What `corvane --servers` prints: the servers a scan found, filtered and sorted as asked, as
// aligned text for a player or as JSON for a script. Plain functions of the parsed servers, so
// the whole list at the end and one server the moment it answers come out the same.
#pragma once

#include "core/servers/scan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::servers {

enum class SortKey { Ping, Players, Map, Host, Address };

// "ping", "players", "map", "host" or "address"; nothing for any other word.
std::optional<SortKey> parse_sort_key(std::string_view word);

struct ReportOptions
{
    SortKey sort = SortKey::Ping;
    bool players = false; // each server's players under its line
    bool json = false;
    bool not_empty = false;
    bool not_full = false;
    bool no_password = false;
    std::string mod; // only servers running this game folder (baseq2 for the game's own)
};

// The game folder a server runs as shown: "baseq2" when it names none.
std::string shown_mod(const ServerSummary &summary);

// Whether the server is shown. A server that did not answer is shown only when no filter is set:
// nothing is known of its players, password or mod.
bool passes(const ServerEntry &server, const ReportOptions &options);

// The servers shown, in the order asked: those that answered first (players most first, the
// others smallest first, ties by address), then those that did not, by address.
std::vector<const ServerEntry *> select_servers(const std::vector<ServerEntry> &servers,
                                                const ReportOptions &options);

// The text table's heading line.
std::string text_heading();
// One server as text: its line (address, ping, players/max, map, mod, password, host), then
// with `players` a line for each player; every line ends in a newline.
std::string text_server(const ServerEntry &server, bool players);
// One server as a JSON object (no newline): address, ping, players, max_players, map, host,
// mod, password, version, player_list [{name, score, ping}] and every info pair under "info".
// A server that did not answer has its address, "answered": false and nothing else.
std::string json_server(const ServerEntry &server);

// The whole report of `servers`: the heading and the lines, or one JSON array.
std::string format_report(const std::vector<ServerEntry> &servers, const ReportOptions &options);

// Why the player's `text` cannot be a server or master address (host[:port]), in words that
// name it; nothing when it can. IPv6 addresses are refused by name: the engines' server
// lists are IPv4.
std::optional<std::string> address_problem(std::string_view text);

// A JSON string literal of `text`.
std::string json_string(std::string_view text);

} // namespace corvane::servers
