// One pass over the servers: which queries go out when, which replies count, what each server
// and master said. It sends and receives nothing itself: the caller moves the datagrams and
// says what time it is, so the pacing, the timeouts and the retries are plain logic.
//
// The pace follows the replies, as a congestion window does: at most `window()` queries are
// out at once; every answer lets one more out, a lost query halves the window. Everything a
// stranger can make it do is bounded: a master's records count only from the master's own
// address and shortly after it was asked, at most `server_limit` servers in all, none at an
// address a server cannot have, and the whole scan ends `scan_limit_ms` after it started.
#pragma once

#include "core/servers/packets.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <queue>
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
    std::size_t servers = 0; // addresses it listed, duplicates and dropped ones included
    bool loopback = false; // on this machine: it may list servers on this machine
};

struct ScanTiming
{
    int timeout_ms = 1500;      // the longest wait for one answer; a retry always waits this long
    int attempts = 2;           // the first and one retry
    int first_window = 32;      // queries out at once before any answer came
    int max_window = 1024;
    // Queries a second to addresses beyond this machine. 2,000 datagrams of 39 bytes are about
    // 1 Mbit/s out and, at a typical status reply of 0.5 to 1.4 kB, 8 to 22 Mbit/s of answers:
    // what a home line carries without losing the replies it waits for, and a whole Quake II
    // master list (a few thousand servers) still takes a second or two. 0: no limit.
    int real_rate = 2000;
    int scan_limit_ms = 20000;  // the whole scan, whatever the masters send
    int master_reply_ms = 3000; // a UDP master's records count this long after it was asked
    std::size_t server_limit = 10000;
};

// Whether a master may make the scan send to `e`: not an unspecified, broadcast, multicast or
// reserved address, nor a port below 1024 (the system's services) or of a discovery service
// that answers anyone (SSDP 1900, mDNS 5353, memcached 11211), nor this machine unless the
// master is on it too.
bool listable(Endpoint e, bool loopback_allowed);
bool is_loopback(std::uint32_t ip);

class ServerScan
{
public:
    // `start_ms` is the time of the first poll(): the scan's time limit counts from there.
    explicit ServerScan(ScanTiming timing = {}, std::int64_t start_ms = 0);

    // A server to ask; an address already known is not asked twice. Its index in servers().
    std::size_t add_server(Endpoint e);
    // A UDP master whose name resolved to `e`; the index in masters().
    std::size_t add_master(std::string name, Endpoint e);
    // A master whose list comes another way (HTTP) or whose name did not resolve: it waits for
    // master_list() or master_failed(). `loopback`: an HTTP master on this machine.
    std::size_t add_pending_master(std::string name, bool http, bool loopback = false);
    // The body fetched for a pending master; its addresses join the scan.
    void master_list(std::size_t master, std::string_view body);
    void master_failed(std::size_t master);
    // A pending UDP master's name was looked up: it is asked like one added with its address.
    void master_resolved(std::size_t master, Endpoint e);
    // "info" to every usual port of `broadcast`; servers that answer from anywhere join.
    void add_broadcast(std::uint32_t broadcast);

    // The datagrams due at `now_ms`, at most `most` of them, after marking the queries that
    // timed out. Past the scan's time limit, everything still open gives up.
    std::vector<Datagram> poll(std::int64_t now_ms, std::size_t most = SIZE_MAX);
    // When poll() next has something to do; nothing once the scan is over.
    std::optional<std::int64_t> next_due() const;
    // A datagram from `from`. What does not come from an address asked, or does not parse as
    // the reply asked for, changes nothing. The indexes of the servers whose row changed.
    std::vector<std::size_t> receive(Endpoint from, std::string_view bytes, std::int64_t now_ms);
    // The network said nothing listens at `to` (an ICMP "unreachable"): a server or master
    // waiting there gives up at once, without a retry. The indexes of the servers changed.
    std::vector<std::size_t> unreachable(Endpoint to, std::int64_t now_ms);

    bool finished() const;
    // The scan's time limit ran out before everything was settled.
    bool timed_out() const { return timed_out_; }
    const std::vector<ServerEntry> &servers() const { return servers_; }
    const std::vector<MasterEntry> &masters() const { return masters_; }
    // Servers that answered or gave up, out of all known.
    std::size_t settled() const { return settled_; }
    // Queries out now, and how many may be.
    std::size_t in_flight() const { return in_flight_; }
    std::size_t window() const { return static_cast<std::size_t>(window_); }

private:
    enum class Kind { Server, Master, Broadcast };
    struct Flight
    {
        Kind kind;
        std::size_t index;
        std::int64_t deadline;
        int attempt;
        bool operator>(const Flight &o) const { return deadline > o.deadline; }
    };
    struct Attempt
    {
        int count = 0;
        std::int64_t sent_at = 0;
        std::int64_t deadline = 0;
        bool in_flight = false;
    };

    void add_listed(const std::vector<Endpoint> &list, MasterEntry &master, bool loopback_allowed);
    void expire(std::int64_t now);
    void land(Attempt &a);
    std::int64_t first_timeout() const;
    bool may_send(std::int64_t now, Endpoint to);

    ScanTiming timing_;
    std::int64_t deadline_;
    std::vector<ServerEntry> servers_;
    std::vector<Attempt> server_attempts_;
    std::vector<MasterEntry> masters_;
    std::vector<Attempt> master_attempts_;
    std::map<Endpoint, std::size_t> server_index_;
    std::vector<std::uint32_t> broadcasts_;
    std::int64_t broadcast_until_ = -1;
    std::deque<std::pair<Kind, std::size_t>> queue_;
    std::priority_queue<Flight, std::vector<Flight>, std::greater<Flight>> flights_;
    std::size_t settled_ = 0;
    std::size_t pending_masters_ = 0;
    std::size_t in_flight_ = 0;
    int broadcasts_open_ = 0;
    double window_;
    std::int64_t shrunk_at_ = -1; // a loss of a query sent before this does not shrink again
    int slowest_ping_ = -1;
    double tokens_;               // real-network queries that may go now
    std::int64_t tokens_at_;
    bool timed_out_ = false;
};

} // namespace corvane::servers
