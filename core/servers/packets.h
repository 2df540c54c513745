// Quake II's connectionless packets for finding servers: the queries sent to servers and
// master lists, and the parsers of their replies. Pure functions over bytes: every reply comes
// from the network and may be malformed, truncated, oversized or made up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::servers {

constexpr std::uint16_t ServerPort = 27910;
constexpr std::uint16_t MasterPort = 27900;
// The ports a server on the local network usually listens on; the broadcast asks them all.
constexpr std::uint16_t FirstLanPort = 27910;
constexpr std::uint16_t LastLanPort = 27914;
// The protocol the short "info" query names; older servers answer "wrong version".
constexpr int InfoProtocol = 34;

// Longest reply taken from a server. The engines build their status replies in buffers of
// 1400 (Yamagi Quake II) to 4096 (Q2PRO) bytes; anything longer is not a server's reply.
constexpr std::size_t ServerReplyLimit = 8192;
// At most this many info pairs and player lines are kept from one reply: the engines hold 256
// clients at most, and their info strings are a few hundred bytes.
constexpr std::size_t InfoPairLimit = 128;
constexpr std::size_t PlayerLimit = 256;
// A master list longer than this (over 170,000 servers) is not a master list.
constexpr std::size_t MasterListLimit = 1 << 20;

// An IPv4 address and port in host byte order.
struct Endpoint
{
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    friend bool operator==(const Endpoint &, const Endpoint &) = default;
    friend auto operator<=>(const Endpoint &, const Endpoint &) = default;
};

// "a.b.c.d:port".
std::string endpoint_text(Endpoint e);
// A dotted IPv4 address with an optional port; nothing for anything else (no names).
std::optional<Endpoint> parse_endpoint(std::string_view text, std::uint16_t default_port);

// An address as the player writes it: host[:port], the host a name or a dotted address.
struct Address
{
    std::string host;
    std::uint16_t port = 0;
};
// Nothing for an empty host, a port that is not 1 to 65535, or characters no host name has.
std::optional<Address> parse_address(std::string_view text, std::uint16_t default_port);

// The queries, each a whole datagram.
std::string status_query();
std::string info_query();
// The master list query: `second_form` false gives the plain "query" the old masters want,
// true the "getservers" others answer; a retry sends the second.
std::string master_query(bool second_form);

struct Player
{
    int frags = 0;
    int ping = 0;
    std::string name;
};

// A server's answer to "status": its info pairs in the order sent, and its players.
struct ServerStatus
{
    std::vector<std::pair<std::string, std::string>> info;
    std::vector<Player> players;

    // The value of the first pair whose key matches without regard to ASCII case; empty when
    // there is none.
    std::string value(std::string_view key) const;
};

// Nothing unless the packet is FF FF FF FF "print\n" followed by an info string. A player
// line that does not read as `frags ping "name"` is skipped.
std::optional<ServerStatus> parse_status_reply(std::string_view packet);

// The short answer to "info 34".
struct ShortInfo
{
    std::string host;
    std::string map;
    int players = 0;
    int max_players = 0;
};
// Nothing unless the packet is FF FF FF FF "info\n" and `host map N/M`; "wrong version"
// replies are nothing too.
std::optional<ShortInfo> parse_info_reply(std::string_view packet);

// A UDP master's answer: FF FF FF FF "servers" then 6-byte records (address, port, network
// order). Nothing when the packet is not one; records of address 0, a broadcast or port 0,
// and a trailing partial record, are dropped.
std::optional<std::vector<Endpoint>> parse_master_reply(std::string_view packet);

// A master list fetched over HTTP: a text of "a.b.c.d[:port]" lines (lines that are not an
// address are skipped, but a text with none is no list), or else the same 6-byte records as the
// UDP reply when the body is a whole number of them. Nothing when it is neither, or longer than
// MasterListLimit.
std::optional<std::vector<Endpoint>> parse_master_list(std::string_view body);

// What one row of the server list shows, read from a status reply.
struct ServerSummary
{
    std::string host;
    std::string map;
    int players = 0;
    int max_players = 0;
    std::string mod; // the game folder; empty for the game's own baseq2
    bool needs_password = false;
    std::string version;
};
ServerSummary summarize(const ServerStatus &status);

// Text from the network made fit to show: the game's high-bit "coloured" characters lose that
// bit, control characters go, and the text is cut at `limit` bytes.
std::string printable(std::string_view text, std::size_t limit = 256);

} // namespace corvane::servers
