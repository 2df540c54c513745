// Any datagram or master list from the network: the parsers return bounded, printable values or
// nothing, and a scan takes a reply only from the address it asked and only once.
#include "core/servers/packets.h"
#include "core/servers/scan.h"

#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace corvane::servers;

bool plain(const std::string &text, std::size_t limit)
{
    if (text.size() > limit)
        return false;
    for (const char c : text)
        if (c < 32 || c == 127)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    if (const auto status = parse_status_reply(bytes)) {
        FUZZ_CHECK(status->info.size() <= InfoPairLimit && status->players.size() <= PlayerLimit);
        for (const auto &[key, value] : status->info)
            FUZZ_CHECK(!key.empty() && plain(key, 64) && plain(value, 256));
        for (const Player &p : status->players)
            FUZZ_CHECK(plain(p.name, 64));
        const ServerSummary s = summarize(*status);
        FUZZ_CHECK(s.players == static_cast<int>(status->players.size()));
    }
    if (const auto info = parse_info_reply(bytes))
        FUZZ_CHECK(plain(info->host, 256) && plain(info->map, 64) && info->players >= 0 && info->max_players >= 0);
    for (const auto &list : {parse_master_reply(bytes), parse_master_list(bytes)})
        if (list)
            for (const Endpoint e : *list)
                FUZZ_CHECK(e.ip != 0 && e.ip != 0xffffffffu && e.port != 0);

    // A scan asked one server and one master; the input arrives from each of them and from a
    // stranger, twice.
    ServerScan scan({0, 100, 1});
    const Endpoint server{0x7f000002, 27910}, master{0x7f000009, 27900}, stranger{0x7f000003, 27910};
    scan.add_server(server);
    scan.add_master("m", master);
    scan.poll(0);
    const auto first = scan.receive(server, bytes, 1);
    FUZZ_CHECK(scan.receive(server, bytes, 2).empty());
    FUZZ_CHECK(scan.receive(stranger, bytes, 3).empty());
    FUZZ_CHECK(first.empty() == (scan.servers()[0].state == ReplyState::Waiting));
    const std::size_t known = scan.servers().size();
    scan.receive(master, bytes, 4);
    FUZZ_CHECK(scan.receive(stranger, bytes, 5).empty());
    for (std::size_t i = 0; i < scan.servers().size(); ++i)
        for (std::size_t j = i + 1; j < scan.servers().size(); ++j)
            FUZZ_CHECK(scan.servers()[i].endpoint != scan.servers()[j].endpoint);
    FUZZ_CHECK(scan.servers().size() >= known);
    scan.poll(1000);
    FUZZ_CHECK(scan.finished() || !scan.servers().empty());
    return 0;
}
