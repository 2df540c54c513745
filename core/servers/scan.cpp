/*
 * Drives a server scan as a state machine without I/O. Callers add masters, servers and
 * broadcasts, then loop: poll() for datagrams to send, receive() and unreachable() for what came
 * back, next_due() for when to call again. Every query leaves through queue_, held back by the
 * congestion window and the token bucket in may_send(), and leaves a Flight in a min-heap keyed by
 * deadline that expire() pops to retry or give up. Each server and master has a parallel Attempt
 * row, indexed like servers_ or masters_, holding its try count, send time and whether a query is
 * out; settled_ and in_flight_ are kept by hand as those rows change.
 */
#include "core/servers/scan.h"

#include <algorithm>

namespace corvane::servers {

namespace {

// The window never closes below this: a few lost answers must not stall a scan.
constexpr double MinWindow = 4;
// The first wait for a server, once pings are known: three times the slowest seen and some
// slack, so a server far slower than any yet gets its retry early instead of holding the scan
// up, while one a little slower still answers its first query.
constexpr int TimeoutSlackMs = 400;
// Real-network queries may go this many at once after a pause.
constexpr double RateBurst = 32;

} // namespace

bool is_loopback(std::uint32_t ip)
{
    return ip >> 24 == 127;
}

bool listable(Endpoint e, bool loopback_allowed)
{
    const std::uint32_t first = e.ip >> 24;
    if (first == 0 || first >= 224) // unspecified, multicast, reserved, broadcast
        return false;
    // The system's own services, and the discovery services above them that answer anyone.
    if (e.port < 1024 || e.port == 1900 || e.port == 5353 || e.port == 11211)
        return false;
    // This machine's addresses pass only when the caller allows them: for a loopback master, or
    // for a broadcast answer.
    return loopback_allowed || !is_loopback(e.ip);
}

// The limit counts from start_ms, at least 1 ms so a zero or negative limit still ends the scan,
// and the bucket starts full, so the first 32 real-network queries may go at once.
ServerScan::ServerScan(ScanTiming timing, std::int64_t start_ms)
    : timing_(timing), deadline_(start_ms + std::max(1, timing.scan_limit_ms)), tokens_(RateBurst),
      tokens_at_(start_ms)
{
    timing_.timeout_ms = std::max(1, timing_.timeout_ms);
    timing_.attempts = std::max(1, timing_.attempts);
    // The window bounds are forced into order: max_window is at least 4 and first_window lies
    // between 4 and max_window, so first_window 100 with max_window 50 starts at 50.
    timing_.max_window = std::max(static_cast<int>(MinWindow), timing_.max_window);
    timing_.first_window = std::clamp(timing_.first_window, static_cast<int>(MinWindow), timing_.max_window);
    window_ = timing_.first_window;
}

std::size_t ServerScan::add_server(Endpoint e)
{
    if (const auto it = server_index_.find(e); it != server_index_.end())
        return it->second;
    const std::size_t index = servers_.size();
    // A server found after the time limit is recorded as not answering and counted settled at
    // once, with no query queued.
    servers_.push_back(ServerEntry{e, timed_out_ ? ReplyState::NoReply : ReplyState::Waiting, 0, {}, {}});
    server_attempts_.emplace_back();
    server_index_.emplace(e, index);
    if (timed_out_)
        ++settled_;
    else
        queue_.emplace_back(Kind::Server, index);
    return index;
}

std::size_t ServerScan::add_master(std::string name, Endpoint e)
{
    const std::size_t index = masters_.size();
    masters_.push_back(MasterEntry{std::move(name), false, e, ReplyState::Waiting, 0, is_loopback(e.ip)});
    master_attempts_.emplace_back();
    queue_.emplace_back(Kind::Master, index);
    return index;
}

std::size_t ServerScan::add_pending_master(std::string name, bool http, bool loopback)
{
    const std::size_t index = masters_.size();
    masters_.push_back(MasterEntry{std::move(name), http, {}, ReplyState::Waiting, 0, http && loopback});
    master_attempts_.emplace_back();
    ++pending_masters_;
    return index;
}

void ServerScan::add_listed(const std::vector<Endpoint> &list, MasterEntry &master, bool loopback_allowed)
{
    // Counts every address the master sent, including those dropped below by the limit or by
    // listable().
    master.servers += list.size();
    // The rows grow once for the whole list, not at every doubling.
    const std::size_t rows = std::min(servers_.size() + list.size(), timing_.server_limit);
    servers_.reserve(rows);
    server_attempts_.reserve(rows);
    for (const Endpoint e : list) {
        // Once server_limit rows exist the rest of the list is ignored; addresses already known do
        // not use up the limit, since add_server() then adds no row.
        if (servers_.size() >= timing_.server_limit)
            return;
        if (listable(e, loopback_allowed))
            add_server(e);
    }
}

void ServerScan::master_list(std::size_t master, std::string_view body)
{
    // Only an HTTP master still waiting takes a body; a second body, or one for a UDP master,
    // changes nothing, so pending_masters_ falls once per master.
    if (master >= masters_.size() || masters_[master].state != ReplyState::Waiting || !masters_[master].http)
        return;
    --pending_masters_;
    MasterEntry &m = masters_[master];
    if (const auto list = parse_master_list(body)) {
        m.state = ReplyState::Answered;
        add_listed(*list, m, m.loopback);
    } else {
        m.state = ReplyState::Garbage;
    }
}

void ServerScan::master_failed(std::size_t master)
{
    // Only a master never asked can fail this way; one already asked over UDP ignores the call.
    if (master >= masters_.size() || masters_[master].state != ReplyState::Waiting ||
        master_attempts_[master].count != 0)
        return;
    --pending_masters_;
    masters_[master].state = ReplyState::NoReply;
}

void ServerScan::master_resolved(std::size_t master, Endpoint e)
{
    if (master >= masters_.size() || masters_[master].http || masters_[master].state != ReplyState::Waiting ||
        master_attempts_[master].count != 0)
        return;
    --pending_masters_;
    masters_[master].endpoint = e;
    masters_[master].loopback = is_loopback(e.ip);
    queue_.emplace_back(Kind::Master, master);
}

void ServerScan::add_broadcast(std::uint32_t broadcast)
{
    const std::size_t index = broadcasts_.size();
    broadcasts_.push_back(broadcast);
    // Each entry packs the broadcast's index and port offset as index * 16 + offset, which poll()
    // unpacks: for broadcast 1 and port 27912 that is 16 + 2 = 18, and 18 / 16 = 1, 18 % 16 = 2.
    for (int port = FirstLanPort; port <= LastLanPort; ++port)
        queue_.emplace_back(Kind::Broadcast, index * 16 + static_cast<std::size_t>(port - FirstLanPort));
}

void ServerScan::land(Attempt &a)
{
    a.in_flight = false;
    --in_flight_;
}

std::int64_t ServerScan::first_timeout() const
{
    // Until some server answers its first query, the first wait is the full timeout; with a
    // slowest ping of 80 ms it becomes 3 * 80 + 400 = 640 ms.
    if (slowest_ping_ < 0)
        return timing_.timeout_ms;
    return std::min(timing_.timeout_ms, 3 * slowest_ping_ + TimeoutSlackMs);
}

void ServerScan::expire(std::int64_t now)
{
    if (now >= deadline_ && !timed_out_) {
        // Time is up: whatever is still open gives up, and nothing more is sent.
        timed_out_ = true;
        queue_.clear();
        // Assigning an empty heap drops every outstanding flight, matching the counters reset
        // around it.
        flights_ = {};
        in_flight_ = 0;
        broadcasts_open_ = 0;
        pending_masters_ = 0;
        for (std::size_t i = 0; i < servers_.size(); ++i)
            if (servers_[i].state == ReplyState::Waiting) {
                servers_[i].state = ReplyState::NoReply;
                server_attempts_[i].in_flight = false;
                ++settled_;
            }
        for (std::size_t i = 0; i < masters_.size(); ++i) {
            master_attempts_[i].in_flight = false;
            if (masters_[i].state == ReplyState::Waiting)
                masters_[i].state = ReplyState::NoReply;
        }
        return;
    }
    while (!flights_.empty() && flights_.top().deadline <= now) {
        const Flight f = flights_.top();
        flights_.pop();
        Attempt *a = nullptr;
        if (f.kind == Kind::Server)
            a = &server_attempts_[f.index];
        else if (f.kind == Kind::Master)
            a = &master_attempts_[f.index];
        // Broadcasts have no Attempt row: a due broadcast flight only closes one open broadcast.
        if (!a) {
            --broadcasts_open_;
            continue;
        }
        if (!a->in_flight || a->count != f.attempt)
            continue; // answered or refused meanwhile
        land(*a);
        // A loss: the window halves, once for all the queries that were out together.
        if (a->sent_at >= shrunk_at_) {
            window_ = std::max(MinWindow, window_ / 2);
            shrunk_at_ = now;
        }
        if (a->count < timing_.attempts) {
            // A retry goes to the front, ahead of servers never asked.
            queue_.emplace_front(f.kind, f.index);
        } else if (f.kind == Kind::Server) {
            servers_[f.index].state = ReplyState::NoReply;
            ++settled_;
        } else if (masters_[f.index].state == ReplyState::Waiting) {
            masters_[f.index].state = ReplyState::NoReply;
        }
    }
}

bool ServerScan::may_send(std::int64_t now, Endpoint to)
{
    // Queries to this machine, and every query when real_rate is 0 or less, skip the bucket and
    // use no token.
    if (timing_.real_rate <= 0 || is_loopback(to.ip))
        return true;
    const double rate = timing_.real_rate / 1000.0;
    // Tokens refill at real_rate a second, capped at the burst: at 2000 a second, 5 ms since the
    // last refill adds 10.
    tokens_ = std::min(RateBurst, tokens_ + static_cast<double>(now - tokens_at_) * rate);
    tokens_at_ = now;
    if (tokens_ < 1)
        return false;
    tokens_ -= 1;
    return true;
}

std::vector<Datagram> ServerScan::poll(std::int64_t now, std::size_t most)
{
    expire(now);
    std::vector<Datagram> out;
    while (!queue_.empty() && out.size() < most) {
        const auto [kind, index] = queue_.front();
        // Broadcasts ignore the window; any other head waits until an answer or a loss frees a
        // slot, holding back everything behind it.
        if (kind != Kind::Broadcast && in_flight_ >= window())
            break;
        const Endpoint to = kind == Kind::Server   ? servers_[index].endpoint
                            : kind == Kind::Master ? masters_[index].endpoint
                                                   : Endpoint{broadcasts_[index / 16], 0};
        if (!may_send(now, to))
            break;
        queue_.pop_front();
        Datagram d;
        int attempt = 0;
        std::int64_t deadline = now + timing_.timeout_ms;
        if (kind == Kind::Broadcast) {
            const auto port = static_cast<std::uint16_t>(FirstLanPort + index % 16);
            d = {Endpoint{broadcasts_[index / 16], port}, info_query()};
            // Answers to "info" are taken until the latest broadcast's deadline.
            broadcast_until_ = deadline;
            ++broadcasts_open_;
        } else {
            Attempt &a = kind == Kind::Server ? server_attempts_[index] : master_attempts_[index];
            attempt = ++a.count;
            // Only a server's first query uses the shortened wait; retries and master queries wait
            // the full timeout_ms.
            if (kind == Kind::Server && attempt == 1)
                deadline = now + first_timeout();
            a.sent_at = now;
            a.deadline = deadline;
            a.in_flight = true;
            ++in_flight_;
            d = kind == Kind::Server ? Datagram{to, status_query()} : Datagram{to, master_query(attempt > 1)};
        }
        // The attempt number lets expire() tell a stale flight from the live one of the same row.
        flights_.push({kind, index, deadline, attempt});
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<std::int64_t> ServerScan::next_due() const
{
    std::optional<std::int64_t> due;
    if (finished())
        return due;
    due = deadline_;
    // An `at` of 0 means the head may go now; it is replaced only when the bucket is what holds
    // the head back.
    if (!queue_.empty() && (queue_.front().first == Kind::Broadcast || in_flight_ < window())) {
        // Waiting for the rate's next token, if that is what holds the queue.
        std::int64_t at = 0;
        if (timing_.real_rate > 0 && tokens_ < 1) {
            const auto &[kind, index] = queue_.front();
            const Endpoint to = kind == Kind::Server   ? servers_[index].endpoint
                                : kind == Kind::Master ? masters_[index].endpoint
                                                       : Endpoint{broadcasts_[index / 16], 0};
            if (!is_loopback(to.ip))
                at = tokens_at_ + static_cast<std::int64_t>((1 - tokens_) * 1000.0 / timing_.real_rate) + 1;
        }
        due = std::min(*due, at);
    }
    if (!flights_.empty())
        due = std::min(*due, flights_.top().deadline);
    return due;
}

std::vector<std::size_t> ServerScan::receive(Endpoint from, std::string_view bytes, std::int64_t now)
{
    std::vector<std::size_t> changed;
    if (timed_out_)
        return changed;
    if (const auto it = server_index_.find(from); it != server_index_.end()) {
        Attempt &a = server_attempts_[it->second];
        ServerEntry &entry = servers_[it->second];
        // A reply that comes between a query's timeout and its retry finds nothing in flight and
        // is ignored too.
        if (!a.in_flight)
            return changed; // not asked, or answered already
        auto status = parse_status_reply(bytes);
        if (!status)
            return changed;
        land(a);
        entry.state = ReplyState::Answered;
        // The ping runs from the latest send, clamped to 0 through 9999 ms.
        entry.ping_ms = static_cast<int>(std::clamp<std::int64_t>(now - a.sent_at, 0, 9999));
        entry.summary = summarize(*status);
        entry.status = std::move(*status);
        ++settled_;
        // An answer: one more query may be out. A retried one tells nothing sure of the delay.
        window_ = std::min<double>(timing_.max_window, window_ + 1);
        if (a.count == 1)
            slowest_ping_ = std::max(slowest_ping_, entry.ping_ms);
        changed.push_back(it->second);
        return changed;
    }
    for (std::size_t i = 0; i < masters_.size(); ++i) {
        MasterEntry &m = masters_[i];
        Attempt &a = master_attempts_[i];
        // A master's list may come in several packets, each taken shortly after it was asked.
        if (m.http || m.endpoint != from || a.count == 0)
            continue;
        // Only the first master at this address is considered; a packet later than master_reply_ms
        // after its latest query is dropped.
        if (now > a.sent_at + timing_.master_reply_ms)
            return changed;
        if (const auto list = parse_master_reply(bytes)) {
            // Later packets of the same list find the attempt already landed and only add rows.
            if (a.in_flight)
                land(a);
            m.state = ReplyState::Answered;
            const std::size_t before = servers_.size();
            add_listed(*list, m, m.loopback);
            for (std::size_t s = before; s < servers_.size(); ++s)
                changed.push_back(s);
        }
        return changed;
    }
    // A broadcast answer must parse as an info reply, arrive by broadcast_until_ and fit under
    // server_limit; the new server then gets a status query like any other.
    if (now <= broadcast_until_ && servers_.size() < timing_.server_limit && listable(from, true) &&
        parse_info_reply(bytes)) {
        const std::size_t before = servers_.size();
        const std::size_t index = add_server(from);
        // For an address already known add_server() returns its older index, so only a new row
        // counts as changed.
        if (index >= before)
            changed.push_back(index);
    }
    return changed;
}

std::vector<std::size_t> ServerScan::unreachable(Endpoint to, std::int64_t)
{
    std::vector<std::size_t> changed;
    if (const auto it = server_index_.find(to); it != server_index_.end()) {
        Attempt &a = server_attempts_[it->second];
        if (!a.in_flight)
            return changed;
        // No retry: the server is settled at once, and its flight left in the heap is skipped by
        // expire() because in_flight is now false.
        land(a);
        servers_[it->second].state = ReplyState::NoReply;
        ++settled_;
        changed.push_back(it->second);
        return changed;
    }
    // Every UDP master at the address with a query out gives up; no server row changes, so the
    // result stays empty.
    for (std::size_t i = 0; i < masters_.size(); ++i)
        if (!masters_[i].http && masters_[i].endpoint == to && master_attempts_[i].in_flight) {
            land(master_attempts_[i]);
            if (masters_[i].state == ReplyState::Waiting)
                masters_[i].state = ReplyState::NoReply;
        }
    return changed;
}

bool ServerScan::finished() const
{
    // Past the time limit the scan is over at once; otherwise it runs until nothing is queued,
    // out, broadcasting or pending.
    return timed_out_ || (queue_.empty() && in_flight_ == 0 && broadcasts_open_ == 0 && pending_masters_ == 0);
}

} // namespace corvane::servers
