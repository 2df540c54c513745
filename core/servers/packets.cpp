/*
 * Builds the connectionless queries sent to game servers and masters, and parses their replies
 * into endpoints, status, short info and summaries. A server's packets start with four 0xff bytes;
 * payload strips that header and the command word, and rejects packets above ServerReplyLimit. A
 * status reply is a backslash-separated info line followed by one line per player. Master replies
 * and binary master lists are six-byte records of address and port in network order, and text
 * lists hold one address per line. Text from the server is passed through printable, which caps
 * its length and drops control bytes.
 */
#include "core/servers/packets.h"

#include "core/common/text.h"

#include <algorithm>
#include <charconv>

namespace corvane::servers {

namespace {

// The explicit length keeps all four 0xff bytes in the view.
constexpr std::string_view Header("\xff\xff\xff\xff", 4);

bool starts_with(std::string_view text, std::string_view head)
{
    // substr clips to the text's length, so a text shorter than head simply compares unequal.
    return text.substr(0, head.size()) == head;
}

// The payload of a connectionless packet that begins with `command`, or nothing.
std::optional<std::string_view> payload(std::string_view packet, std::string_view command)
{
    // The size check comes before any parsing, so an oversized reply is refused whole.
    if (packet.size() > ServerReplyLimit || !starts_with(packet, Header))
        return std::nullopt;
    packet.remove_prefix(Header.size());
    if (!starts_with(packet, command))
        return std::nullopt;
    return packet.substr(command.size());
}

std::optional<int> parse_int(std::string_view text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars must consume every character, so "12x", " 12", "+12" and an empty text all fail.
    // A value out of int's range sets ec and fails too.
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

std::string_view trim(std::string_view text)
{
    // Only spaces, tabs and CRs are stripped; callers split on newlines first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool usable(Endpoint e)
{
    return e.ip != 0 && e.ip != 0xffffffffu && e.port != 0;
}

Endpoint record(std::string_view bytes)
{
    auto b = [&bytes](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    return {(b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3), static_cast<std::uint16_t>((b(4) << 8) | b(5))};
}

std::vector<Endpoint> records(std::string_view bytes)
{
    std::vector<Endpoint> out;
    // Trailing bytes fewer than six are ignored.
    for (; bytes.size() >= 6; bytes.remove_prefix(6))
        if (const Endpoint e = record(bytes); usable(e))
            out.push_back(e);
    return out;
}

// `frags ping "name"`, as both engines print a player.
std::optional<Player> parse_player(std::string_view line)
{
    // The first two spaces split off frags and ping; everything after the second, quotes included,
    // is the name, so a name with spaces survives. Example: `12 45 "Some Player"` gives frags 12,
    // ping 45 and the name Some Player.
    const std::size_t first = line.find(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto frags = parse_int(line.substr(0, first));
    const auto ping = parse_int(line.substr(first + 1, second - first - 1));
    std::string_view name = line.substr(second + 1);
    if (!frags || !ping || name.size() < 2 || name.front() != '"' || name.back() != '"')
        return std::nullopt;
    name = name.substr(1, name.size() - 2);
    return Player{*frags, *ping, printable(name, 64)};
}

} // namespace

std::string endpoint_text(Endpoint e)
{
    // ip holds the first octet in its top byte, so shifting right by 24, 16, 8 and 0 prints the
    // octets in order.
    return std::to_string(e.ip >> 24) + '.' + std::to_string((e.ip >> 16) & 255) + '.' +
           std::to_string((e.ip >> 8) & 255) + '.' + std::to_string(e.ip & 255) + ':' + std::to_string(e.port);
}

std::optional<Endpoint> parse_endpoint(std::string_view text, std::uint16_t default_port)
{
    Endpoint e;
    e.port = default_port;
    // The first colon splits off the port, which must be 1 to 65535 or the whole text is refused;
    // without a colon, default_port stays.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const auto port = parse_int(text.substr(colon + 1));
        if (!port || *port < 1 || *port > 65535)
            return std::nullopt;
        e.port = static_cast<std::uint16_t>(*port);
        text = text.substr(0, colon);
    }
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        // Three dots part four numbers: the last one ends the text.
        if ((part == 3) != (dot == std::string_view::npos))
            return std::nullopt;
        const std::string_view number = text.substr(0, dot);
        // More than three characters is refused before parsing, so "0001" fails. The front() check
        // is needed because parse_int accepts "-0" as 0; an empty part fails in parse_int before
        // front() is reached.
        const auto value = number.size() <= 3 ? parse_int(number) : std::nullopt;
        if (!value || *value < 0 || *value > 255 || number.front() == '-')
            return std::nullopt;
        e.ip = (e.ip << 8) | static_cast<std::uint32_t>(*value);
        text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
    }
    return e;
}

std::optional<Address> parse_address(std::string_view text, std::uint16_t default_port)
{
    text = trim(text);
    Address a;
    a.port = default_port;
    // The last colon is taken as the port separator.
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        const auto port = parse_int(text.substr(colon + 1));
        if (!port || *port < 1 || *port > 65535)
            return std::nullopt;
        a.port = static_cast<std::uint16_t>(*port);
        text = text.substr(0, colon);
    }
    // 253 characters is the longest host name DNS allows in text form. Only letters, digits, '.',
    // '-' and '_' pass, and nothing here resolves the host.
    if (text.empty() || text.size() > 253)
        return std::nullopt;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        if (!ok)
            return std::nullopt;
    }
    a.host = std::string(text);
    return a;
}

std::string status_query()
{
    return std::string(Header) + "status\n";
}

std::string info_query()
{
    return std::string(Header) + "info " + std::to_string(InfoProtocol);
}

std::string master_query(bool second_form)
{
    if (second_form)
        return std::string(Header) + "getservers";
    // This form is the text "query\n" with its terminating NUL, seven bytes and no 0xff header;
    // the explicit length keeps the NUL in the string.
    return std::string("query\n\0", 7);
}

std::string ServerStatus::value(std::string_view key) const
{
    // Keys match without regard to ASCII case, the first match wins, and a missing key gives an
    // empty string.
    const std::string wanted = ascii_lower(key);
    for (const auto &[k, v] : info)
        if (ascii_lower(k) == wanted)
            return v;
    return {};
}

std::optional<ServerStatus> parse_status_reply(std::string_view packet)
{
    auto body = payload(packet, "print\n");
    // The body must start with a backslash. The info string is the rest of the first line with
    // that backslash dropped, and every later line is a player.
    if (!body || body->empty() || body->front() != '\\')
        return std::nullopt;
    std::string_view rest = *body;
    const std::size_t end = rest.find('\n');
    std::string_view info = rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    ServerStatus status;
    // One allocation for the pairs rather than one at every doubling: a scan parses thousands.
    const auto separators = static_cast<std::size_t>(std::count(info.begin(), info.end(), '\\'));
    // Each pair after the first adds two separators. For example, "a\1\b\2" has 3 separators and 2
    // pairs, and 3 / 2 + 1 = 2.
    status.info.reserve(std::min<std::size_t>(separators / 2 + 1, InfoPairLimit));
    // Pairs past InfoPairLimit are ignored, and a key left without a value at the end of the line
    // gets an empty value.
    while (!info.empty() && status.info.size() < InfoPairLimit) {
        const std::size_t k = info.find('\\');
        const std::string_view key = info.substr(0, k);
        std::string_view value;
        if (k == std::string_view::npos) {
            info = {};
        } else {
            info.remove_prefix(k + 1);
            const std::size_t v = info.find('\\');
            value = info.substr(0, v);
            info = v == std::string_view::npos ? std::string_view() : info.substr(v + 1);
        }
        // A key of nothing but unprintable bytes is no key.
        if (std::string shown = printable(key, 64); !shown.empty())
            status.info.emplace_back(std::move(shown), printable(value));
    }
    // Players past PlayerLimit are ignored, and lines that do not parse as a player are skipped
    // rather than failing the reply.
    while (!rest.empty() && status.players.size() < PlayerLimit) {
        const std::size_t n = rest.find('\n');
        const std::string_view line = rest.substr(0, n);
        rest = n == std::string_view::npos ? std::string_view() : rest.substr(n + 1);
        if (auto player = parse_player(trim(line)))
            status.players.push_back(std::move(*player));
    }
    return status;
}

std::optional<ShortInfo> parse_info_reply(std::string_view packet)
{
    auto body = payload(packet, "info\n");
    if (!body)
        return std::nullopt;
    std::string_view text = *body;
    if (const std::size_t n = text.find('\n'); n != std::string_view::npos)
        text = text.substr(0, n);
    // Only the first line counts. The last '/' splits off the maximum, the digits just before it
    // are the player count, and the word before them is the map, with the rest as the host.
    // Example: "My Server q2dm1 3/16" gives host "My Server", map q2dm1, 3 players and a maximum
    // of 16.
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto max = parse_int(trim(text.substr(slash + 1)));
    std::string_view left = text.substr(0, slash);
    std::size_t digits = left.size();
    while (digits > 0 && left[digits - 1] >= '0' && left[digits - 1] <= '9')
        --digits;
    // A '-' directly before the digits would mean a negative count, so the reply is refused.
    if (digits > 0 && left[digits - 1] == '-')
        return std::nullopt;
    const auto players = parse_int(left.substr(digits));
    left = trim(left.substr(0, digits));
    const std::size_t blank = left.rfind(' ');
    // With no blank left between host and map there is nothing to split, so the reply fails.
    if (!max || !players || blank == std::string_view::npos || *players < 0 || *max < 0)
        return std::nullopt;
    ShortInfo info;
    info.map = printable(left.substr(blank + 1), 64);
    info.host = printable(trim(left.substr(0, blank)));
    info.players = *players;
    info.max_players = *max;
    return info;
}

std::optional<std::vector<Endpoint>> parse_master_reply(std::string_view packet)
{
    if (!starts_with(packet, Header))
        return std::nullopt;
    packet.remove_prefix(Header.size());
    if (!starts_with(packet, "servers"))
        return std::nullopt;
    packet.remove_prefix(7);
    // A single space or newline may follow "servers"; the rest is read as six-byte records.
    if (!packet.empty() && (packet.front() == ' ' || packet.front() == '\n'))
        packet.remove_prefix(1);
    return records(packet);
}

std::optional<std::vector<Endpoint>> parse_master_list(std::string_view body)
{
    if (body.size() > MasterListLimit)
        return std::nullopt;
    // The body counts as text only when every byte is printable ASCII, tab, CR or LF; any other
    // byte makes it binary.
    bool text = true;
    for (const char c : body) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 127 || (u < 32 && c != '\n' && c != '\r' && c != '\t'))
            text = false;
    }
    if (text) {
        std::vector<Endpoint> out;
        std::string_view rest = body;
        while (!rest.empty()) {
            const std::size_t n = rest.find('\n');
            const std::string_view line = trim(rest.substr(0, n));
            rest = n == std::string_view::npos ? std::string_view() : rest.substr(n + 1);
            // Lines without a port get ServerPort, and lines that are not a dotted address are
            // skipped.
            if (const auto e = parse_endpoint(line, ServerPort); e && usable(*e))
                out.push_back(*e);
        }
        // Text with no address in it is no list (an error page, say), unless it is blank.
        if (!out.empty() || body.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return out;
        return std::nullopt;
    }
    // A binary list must be whole six-byte records; any remainder refuses it.
    if (body.size() % 6 != 0)
        return std::nullopt;
    return records(body);
}

ServerSummary summarize(const ServerStatus &status)
{
    ServerSummary s;
    s.host = status.value("hostname");
    s.map = status.value("mapname");
    // The player count is the number of player lines parsed, not a value the server reports. A
    // missing or non-numeric maxclients gives 0.
    s.players = static_cast<int>(status.players.size());
    s.max_players = parse_int(status.value("maxclients")).value_or(0);
    // Q2PRO names the game folder "gamedir"; Yamagi Quake II's "game" variable is in the
    // server info when a mod runs.
    s.mod = status.value("gamedir");
    if (s.mod.empty())
        s.mod = status.value("game");
    // baseq2, in any case, means no mod, so it is cleared.
    if (ascii_lower(s.mod) == "baseq2")
        s.mod.clear();
    // needpass: bit 0 a player's password, bit 1 a spectator's.
    s.needs_password = (parse_int(status.value("needpass")).value_or(0) & 1) != 0;
    s.version = status.value("version");
    return s;
}

std::string printable(std::string_view text, std::size_t limit)
{
    std::string out;
    for (const char c : text) {
        if (out.size() >= limit)
            break;
        // The top bit is cleared first, so a byte such as 0xc1 shows as 'A'; what remains below
        // 32, or equal to 127, is dropped. limit counts the characters kept, not the input bytes.
        const char plain = static_cast<char>(static_cast<unsigned char>(c) & 0x7f);
        if (plain >= 32 && plain != 127)
            out += plain;
    }
    return out;
}

} // namespace corvane::servers
