#include "core/servers/scan.h"

#include <algorithm>

namespace corvane::servers {

ServerScan::ServerScan(ScanTiming timing) : timing_(timing)
{
    timing_.interval_ms = std::max(0, timing_.interval_ms);
    timing_.timeout_ms = std::max(1, timing_.timeout_ms);
    timing_.attempts = std::max(1, timing_.attempts);
}

std::size_t ServerScan::add_server(Endpoint e)
{
    if (const auto it = server_index_.find(e); it != server_index_.end())
        return it->second;
    const std::size_t index = servers_.size();
    servers_.push_back(ServerEntry{e, ReplyState::Waiting, 0, {}, {}});
    server_attempts_.emplace_back();
    server_index_.emplace(e, index);
    queue_.emplace_back(Kind::Server, index);
    return index;
}

std::size_t ServerScan::add_master(std::string name, Endpoint e)
{
    const std::size_t index = masters_.size();
    masters_.push_back(MasterEntry{std::move(name), false, e, ReplyState::Waiting, 0});
    master_attempts_.emplace_back();
    queue_.emplace_back(Kind::Master, index);
    return index;
}

std::size_t ServerScan::add_pending_master(std::string name, bool http)
{
    const std::size_t index = masters_.size();
    masters_.push_back(MasterEntry{std::move(name), http, {}, ReplyState::Waiting, 0});
    master_attempts_.emplace_back();
    ++pending_masters_;
    return index;
}

void ServerScan::add_listed(const std::vector<Endpoint> &list, MasterEntry &master)
{
    master.servers += list.size();
    for (const Endpoint e : list)
        add_server(e);
}

void ServerScan::master_list(std::size_t master, std::string_view body)
{
    if (master >= masters_.size() || masters_[master].state != ReplyState::Waiting)
        return;
    --pending_masters_;
    MasterEntry &m = masters_[master];
    if (const auto list = parse_master_list(body)) {
        m.state = ReplyState::Answered;
        add_listed(*list, m);
    } else {
        m.state = ReplyState::Garbage;
    }
}

void ServerScan::master_failed(std::size_t master)
{
    if (master >= masters_.size() || masters_[master].state != ReplyState::Waiting)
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
    queue_.emplace_back(Kind::Master, master);
}

void ServerScan::add_broadcast(std::uint32_t broadcast)
{
    const std::size_t index = broadcasts_.size();
    broadcasts_.push_back(broadcast);
    for (int port = FirstLanPort; port <= LastLanPort; ++port)
        queue_.emplace_back(Kind::Broadcast, index * 16 + static_cast<std::size_t>(port - FirstLanPort));
}

std::vector<Datagram> ServerScan::poll(std::int64_t now)
{
    // Queries whose time ran out go back in the queue, or give up. Deadlines grow in the order
    // of sending, so the oldest flights are at the front.
    while (!flights_.empty() && flights_.front().deadline <= now) {
        const Flight f = flights_.front();
        flights_.pop_front();
        Attempt *a = nullptr;
        if (f.kind == Kind::Server)
            a = &server_attempts_[f.index];
        else if (f.kind == Kind::Master)
            a = &master_attempts_[f.index];
        if (!a) {
            --broadcasts_open_;
            continue;
        }
        if (!a->in_flight || a->count != f.attempt)
            continue; // answered meanwhile
        a->in_flight = false;
        --in_flight_;
        if (a->count < timing_.attempts) {
            queue_.emplace_front(f.kind, f.index);
        } else if (f.kind == Kind::Server) {
            servers_[f.index].state = ReplyState::NoReply;
            ++settled_;
        } else if (masters_[f.index].state == ReplyState::Waiting) {
            masters_[f.index].state = ReplyState::NoReply;
        }
    }

    std::vector<Datagram> out;
    while (!queue_.empty() && next_send_ <= now) {
        const auto [kind, index] = queue_.front();
        queue_.pop_front();
        Datagram d;
        int attempt = 0;
        if (kind == Kind::Server) {
            Attempt &a = server_attempts_[index];
            attempt = ++a.count;
            a.sent_at = now;
            a.in_flight = true;
            ++in_flight_;
            d = {servers_[index].endpoint, status_query()};
        } else if (kind == Kind::Master) {
            Attempt &a = master_attempts_[index];
            attempt = ++a.count;
            a.sent_at = now;
            a.in_flight = true;
            ++in_flight_;
            d = {masters_[index].endpoint, master_query(attempt > 1)};
        } else {
            const auto port = static_cast<std::uint16_t>(FirstLanPort + index % 16);
            d = {Endpoint{broadcasts_[index / 16], port}, info_query()};
            broadcast_until_ = now + timing_.timeout_ms;
            ++broadcasts_open_;
        }
        flights_.push_back({kind, index, now + timing_.timeout_ms, attempt});
        out.push_back(std::move(d));
        // Pacing: one query an interval on average. A late wake-up catches up with a few at
        // once, never with a burst of everything it missed.
        next_send_ = std::max<std::int64_t>(next_send_ + timing_.interval_ms, now - 4 * timing_.interval_ms);
    }
    return out;
}

std::optional<std::int64_t> ServerScan::next_due() const
{
    std::optional<std::int64_t> due;
    if (finished())
        return due;
    if (!queue_.empty())
        due = next_send_;
    if (!flights_.empty())
        due = due ? std::min(*due, flights_.front().deadline) : flights_.front().deadline;
    return due;
}

std::vector<std::size_t> ServerScan::receive(Endpoint from, std::string_view bytes, std::int64_t now)
{
    std::vector<std::size_t> changed;
    if (const auto it = server_index_.find(from); it != server_index_.end()) {
        Attempt &a = server_attempts_[it->second];
        ServerEntry &entry = servers_[it->second];
        if (!a.in_flight)
            return changed; // not asked, or answered already
        auto status = parse_status_reply(bytes);
        if (!status)
            return changed;
        a.in_flight = false;
        --in_flight_;
        entry.state = ReplyState::Answered;
        entry.ping_ms = static_cast<int>(std::clamp<std::int64_t>(now - a.sent_at, 0, 9999));
        entry.summary = summarize(*status);
        entry.status = std::move(*status);
        ++settled_;
        changed.push_back(it->second);
        return changed;
    }
    for (std::size_t i = 0; i < masters_.size(); ++i) {
        MasterEntry &m = masters_[i];
        // A master's list may come in several packets, each taken while the scan runs.
        if (m.http || m.endpoint != from || master_attempts_[i].count == 0)
            continue;
        if (const auto list = parse_master_reply(bytes)) {
            if (master_attempts_[i].in_flight) {
                master_attempts_[i].in_flight = false;
                --in_flight_;
            }
            m.state = ReplyState::Answered;
            const std::size_t before = servers_.size();
            add_listed(*list, m);
            for (std::size_t s = before; s < servers_.size(); ++s)
                changed.push_back(s);
        }
        return changed;
    }
    if (now <= broadcast_until_ && parse_info_reply(bytes)) {
        const std::size_t before = servers_.size();
        const std::size_t index = add_server(from);
        if (index >= before)
            changed.push_back(index);
    }
    return changed;
}

bool ServerScan::finished() const
{
    return queue_.empty() && in_flight_ == 0 && broadcasts_open_ == 0 && pending_masters_ == 0;
}

} // namespace corvane::servers
