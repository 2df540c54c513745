/*
 * Turns the servers a scan recorded into what the report prints. passes() decides which rows are
 * kept, select_servers() orders pointers to them, and text_server() or json_server() renders each
 * one; format_report() joins them into the whole table or array. Both outputs use shown_mod(), so
 * an empty game folder reads as baseq2 in the filters and in the output alike. address_problem()
 * stands apart: it explains, before any scan, why a typed address will not do, and ends by
 * deferring to parse_address() so it never refuses what that function accepts.
 */
#include "core/servers/report.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

namespace corvane::servers {

namespace {

bool answered(const ServerEntry &e)
{
    return e.state == ReplyState::Answered;
}

// Only ASCII A to Z fold; every other byte, the high-bit characters included, stays as it is, so
// non-ASCII text compares exactly.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool same_word(std::string_view a, std::string_view b)
{
    return lower(a) == lower(b);
}

// Longer output is cut: snprintf returns the full length, say 600, and the clamp keeps the 511
// bytes actually written; a negative result from a formatting error gives an empty string.
std::string format(const char *pattern, auto... values)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, pattern, values...);
    return std::string(buffer,
                       static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

} // namespace

std::optional<SortKey> parse_sort_key(std::string_view word)
{
    static const std::pair<std::string_view, SortKey> Keys[] = {{"ping", SortKey::Ping},
                                                                {"players", SortKey::Players},
                                                                {"map", SortKey::Map},
                                                                {"host", SortKey::Host},
                                                                {"address", SortKey::Address}};
    for (const auto &[name, key] : Keys)
        if (word == name)
            return key;
    return std::nullopt;
}

std::string shown_mod(const ServerSummary &summary)
{
    return summary.mod.empty() ? std::string("baseq2") : summary.mod;
}

bool passes(const ServerEntry &server, const ReportOptions &options)
{
    // An unanswered server has no summary to test, so setting any one filter hides it.
    if (!answered(server))
        return !options.not_empty && !options.not_full && !options.no_password && options.mod.empty();
    const ServerSummary &s = server.summary;
    if (options.not_empty && s.players == 0)
        return false;
    // A max_players of 0 means the server gave no limit, so such a server is never counted full.
    if (options.not_full && s.max_players > 0 && s.players >= s.max_players)
        return false;
    if (options.no_password && s.needs_password)
        return false;
    // Comparing against shown_mod() lets a filter of "baseq2", in any ASCII case, match servers
    // whose mod is empty.
    return options.mod.empty() || same_word(shown_mod(s), options.mod);
}

std::vector<const ServerEntry *> select_servers(const std::vector<ServerEntry> &servers,
                                                const ReportOptions &options)
{
    // The pointers point into `servers`, so the result is usable only while that vector is neither
    // destroyed nor resized.
    std::vector<const ServerEntry *> shown;
    for (const ServerEntry &e : servers)
        if (passes(e, options))
            shown.push_back(&e);
    const SortKey key = options.sort;
    std::stable_sort(shown.begin(), shown.end(), [key](const ServerEntry *a, const ServerEntry *b) {
        // Answered servers come before unanswered ones whatever the key; unanswered ones have no
        // ping or summary, so they are ordered by address alone.
        if (answered(*a) != answered(*b))
            return answered(*a);
        if (!answered(*a))
            return a->endpoint < b->endpoint;
        const ServerSummary &x = a->summary, &y = b->summary;
        switch (key) {
        case SortKey::Ping:
            return std::tie(a->ping_ms, a->endpoint) < std::tie(b->ping_ms, b->endpoint);
        case SortKey::Players:
            // y and x are swapped so more players sort first: a server with 5 players goes before
            // one with 3, and two with 5 fall back to the smaller address.
            return std::tie(y.players, a->endpoint) < std::tie(x.players, b->endpoint);
        case SortKey::Map:
            // Lowercased copies make the order ignore ASCII case, so "Q2DM1" and "q2dm1" tie and
            // are then ordered by address.
            return std::tuple(lower(x.map), a->endpoint) < std::tuple(lower(y.map), b->endpoint);
        case SortKey::Host:
            return std::tuple(lower(x.host), a->endpoint) < std::tuple(lower(y.host), b->endpoint);
        case SortKey::Address:
            break;
        }
        return a->endpoint < b->endpoint;
    });
    return shown;
}

std::string text_heading()
{
    return format("%-21s %7s %-7s %-16s %-10s %-4s %s\n", "ADDRESS", "PING", "PLAYERS", "MAP", "MOD", "PASS",
                  "HOST");
}

std::string text_server(const ServerEntry &server, bool players)
{
    const std::string address = endpoint_text(server.endpoint);
    // An unanswered row also gets no player lines; the players flag affects answered servers only.
    if (!answered(server))
        return format("%-21s no reply\n", address.c_str());
    const ServerSummary &s = server.summary;
    const std::string count = std::to_string(s.players) + '/' + std::to_string(s.max_players);
    std::string out =
        format("%-21s %4d ms %-7s %-16s %-10s %-4s ", address.c_str(), server.ping_ms, count.c_str(),
               s.map.c_str(), shown_mod(s).c_str(), s.needs_password ? "yes" : "no");
    // The host name goes last and whole: it may hold blanks and be long.
    out += s.host;
    out += '\n';
    if (players)
        for (const Player &p : server.status.players)
            out += format("    %6d frags %4d ms  ", p.frags, p.ping) + p.name + '\n';
    return out;
}

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Quote and backslash are the two printable characters JSON requires escaped.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Network text reaches here made printable; anything else is written as the
            // Latin-1 character of its byte, so the output is always valid JSON.
            out += format("\\u%04x", byte);
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string json_server(const ServerEntry &server)
{
    const std::string address = json_string(endpoint_text(server.endpoint));
    if (!answered(server))
        return "{\"address\":" + address + ",\"answered\":false}";
    const ServerSummary &s = server.summary;
    std::string out = "{\"address\":" + address + ",\"answered\":true";
    out += ",\"ping\":" + std::to_string(server.ping_ms);
    out += ",\"players\":" + std::to_string(s.players);
    out += ",\"max_players\":" + std::to_string(s.max_players);
    out += ",\"map\":" + json_string(s.map);
    out += ",\"host\":" + json_string(s.host);
    out += ",\"mod\":" + json_string(shown_mod(s));
    out += ",\"password\":";
    out += s.needs_password ? "true" : "false";
    out += ",\"version\":" + json_string(s.version);
    out += ",\"player_list\":[";
    bool first = true;
    for (const Player &p : server.status.players) {
        out += first ? "" : ",";
        first = false;
        out += "{\"name\":" + json_string(p.name) + ",\"score\":" + std::to_string(p.frags) +
               ",\"ping\":" + std::to_string(p.ping) + '}';
    }
    out += "],\"info\":{";
    // A key sent twice counts once, with its first value, as everywhere else.
    std::set<std::string> seen;
    first = true;
    for (const auto &[key, value] : server.status.info) {
        // Keys are compared in lowercase, so "Hostname" after "hostname" is dropped, while the key
        // that is kept is written in its original case.
        if (!seen.insert(lower(key)).second)
            continue;
        out += first ? "" : ",";
        first = false;
        out += json_string(key) + ':' + json_string(value);
    }
    return out + "}}";
}

std::string format_report(const std::vector<ServerEntry> &servers, const ReportOptions &options)
{
    const std::vector<const ServerEntry *> shown = select_servers(servers, options);
    // Each object sits on its own line after the opening bracket; an empty selection prints "[]"
    // on one line.
    if (options.json) {
        std::string out = "[";
        for (std::size_t i = 0; i < shown.size(); ++i)
            out += (i ? ",\n" : "\n") + json_server(*shown[i]);
        return out + (shown.empty() ? "]\n" : "\n]\n");
    }
    // The heading is printed even when no server passes, so text output is never empty.
    std::string out = text_heading();
    for (const ServerEntry *e : shown)
        out += text_server(*e, options.players);
    return out;
}

std::optional<std::string> address_problem(std::string_view text)
{
    const std::string quoted = "\"" + std::string(text) + "\"";
    if (text.empty())
        return std::string("an empty address");
    // host[:port] holds at most one colon, so a second colon or a leading bracket is taken as
    // IPv6.
    if (text.front() == '[' || std::count(text.begin(), text.end(), ':') > 1)
        return quoted + ": IPv6 addresses are not supported; give an IPv4 address or a host name";
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = text.substr(colon + 1);
        // The limit of five digits keeps std::stoi within int range, so "host:99999999999" is
        // reported as a bad port instead of throwing; "host:70000" passes here and fails the range
        // test.
        const bool digits =
            !port.empty() && port.size() <= 5 &&
            std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)
            return quoted + ": the port must be a number from 1 to 65535";
        // Tested after the port, so ":27910" is told it has no host, while ":" alone is reported
        // as a bad port.
        if (colon == 0)
            return quoted + ": no host before the port";
    }
    // Whatever passed the checks above, such as characters no host name can hold, is left to
    // parse_address() to refuse.
    if (!parse_address(text, ServerPort))
        return quoted + ": not a host name or an IPv4 address";
    return std::nullopt;
}

} // namespace corvane::servers
