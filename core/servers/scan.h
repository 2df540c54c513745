// One pass over the servers: which queries go out when, which replies count, what each server
// and master said. It sends and receives nothing itself: the caller moves the datagrams and
// says what time it is, so the pacing, the timeouts and the retries are plain logic.
#pragma once

#include "core/servers/packets.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::servers {

struct Datagram
{
    Endpoint to;
    std::string bytes;
};

enum class ReplyState { Waiting, Answered, NoReply, Garbage };

struct ServerEntry
{
    Endpoint endpoint;
    ReplyState state = ReplyState::Waiting;
    int ping_ms = 0;
    ServerStatus status;
    ServerSummary summary;
};

struct MasterEntry
{
    std::string name;      // as configured: "host:port" or the HTTP address
    bool http = false;
    Endpoint endpoint;     // a UDP master's, once its name is resolved
    ReplyState state = ReplyState::Waiting;
    std::size_t servers = 0; // addresses it listed, duplicates included
};

struct ScanTiming
{
    int interval_ms = 4;   // between two queries: 250 a second, each server asked once at a time
    int timeout_ms = 1500; // for one query
    int attempts = 2;      // the first and one retry
};

class ServerScan
{
public:
    explicit ServerScan(ScanTiming timing = {});

    // A server to ask; an address already known is not asked twice. Its index in servers().
    std::size_t add_server(Endpoint e);
    // A UDP master whose name resolved to `e`; the index in masters().
    std::size_t add_master(std::string name, Endpoint e);
    // A master whose list comes another way (HTTP) or whose name did not resolve: it waits for
    // master_list() or master_failed().
    std::size_t add_pending_master(std::string name, bool http);
    // The body fetched for a pending master; its addresses join the scan.
    void master_list(std::size_t master, std::string_view body);
    void master_failed(std::size_t master);
    // A pending UDP master's name was looked up: it is asked like one added with its address.
    void master_resolved(std::size_t master, Endpoint e);
    // "info" to every usual port of `broadcast`; servers that answer from anywhere join.
    void add_broadcast(std::uint32_t broadcast);

    // The datagrams due at `now_ms` (at most one per interval since the last), after marking
    // the queries that timed out.
    std::vector<Datagram> poll(std::int64_t now_ms);
    // When poll() next has something to do; nothing once the scan is over.
    std::optional<std::int64_t> next_due() const;
    // A datagram from `from`. What does not come from an address asked, or does not parse as
    // the reply asked for, changes nothing. The indexes of the servers whose row changed.
    std::vector<std::size_t> receive(Endpoint from, std::string_view bytes, std::int64_t now_ms);

    bool finished() const;
    const std::vector<ServerEntry> &servers() const { return servers_; }
    const std::vector<MasterEntry> &masters() const { return masters_; }
    // Servers that answered or gave up, out of all known.
    std::size_t settled() const { return settled_; }

private:
    enum class Kind { Server, Master, Broadcast };
    struct Flight
    {
        Kind kind;
        std::size_t index;
        std::int64_t deadline;
        int attempt;
    };
    struct Attempt
    {
        int count = 0;
        std::int64_t sent_at = 0;
        bool in_flight = false;
    };

    void add_listed(const std::vector<Endpoint> &list, MasterEntry &master);

    ScanTiming timing_;
    std::vector<ServerEntry> servers_;
    std::vector<Attempt> server_attempts_;
    std::vector<MasterEntry> masters_;
    std::vector<Attempt> master_attempts_;
    std::map<Endpoint, std::size_t> server_index_;
    std::vector<std::uint32_t> broadcasts_;
    std::int64_t broadcast_until_ = -1;
    std::deque<std::pair<Kind, std::size_t>> queue_;
    std::deque<Flight> flights_;
    std::int64_t next_send_ = 0;
    std::size_t settled_ = 0;
    std::size_t pending_masters_ = 0;
    std::size_t in_flight_ = 0;
    int broadcasts_open_ = 0;
};

} // namespace corvane::servers
