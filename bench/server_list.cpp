// The server list against the long-standing command-line query tool, qstat (Debian's package,
// run as `quakestat`) at its fastest (`-maxsim 1000 -sendinterval 0`) with the same timeout and
// retry: a local master of 500 or 2,000 servers answering at once or 30 ms later, both programs
// started afresh each round (their start counts), and the Servers window filled from the same
// 500 servers 30 ms away. Runs in a private network of its own with the responders in a child
// process, so nothing leaves the machine. Prints one table row each; --quick takes fewer rounds.
#include "bench/measure.h"
#include "support/private_network.h"
#include "core/servers/lists.h"
#include "core/servers/packets.h"
#include "core/servers/scan.h"
#include "window/servers/server_list_window.h"
#include "window/servers/server_query.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The four-byte prefix that starts every reply the responder sends.
const std::string FF("\xff\xff\xff\xff", 4);
// The master's address in host order; bound converts it with htonl.
constexpr std::uint32_t MasterIp = 0x7f000009;

std::uint32_t server_ip(int i)
{
    // Server i takes the base address plus i, so 2,000 servers take 2,000 consecutive addresses.
    // Every one of them is still served by the single socket on port 27910.
    return 0x7f010001u + static_cast<std::uint32_t>(i);
}

int bound(std::uint32_t ip, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    // An 8 MiB receive buffer (8 << 20) holds a burst of queries when both programs send at full
    // speed. IP_PKTINFO makes each received datagram carry the local address it was sent to.
    const int size = 8 << 20, on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    ::setsockopt(fd, SOL_IP, IP_PKTINFO, &on, sizeof on);
    // Any failure ends the process at once with status 1.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        std::perror("bind");
        std::_Exit(1);
    }
    return fd;
}

// The master and `servers` servers, each answering after `delay_ms`. One socket takes every
// server's queries (all of 127/8 is this machine) and answers from the address asked.
[[noreturn]] void respond(int servers, int delay_ms)
{
    // The master socket answers with the server list. The other socket, bound to every address on
    // 27910, answers every server's status query.
    const int master = bound(MasterIp, 27900), all = bound(INADDR_ANY, 27910);
    std::string list = FF + "servers ";
    for (int i = 0; i < servers; ++i) {
        const std::uint32_t ip = server_ip(i);
        // Each entry is six bytes in network order: the four address bytes, then the port's high
        // and low byte. 2,000 servers make one datagram with 12,000 entry bytes after the header.
        const char r[6] = {char(ip >> 24), char(ip >> 16), char(ip >> 8), char(ip), char(27910 >> 8), char(27910 & 255)};
        list.append(r, 6);
    }
    const std::string status = FF + "print\n\\cheats\\0\\deathmatch\\1\\dmflags\\16\\fraglimit\\20\\hostname\\A Server Of "
                                    "Ours\\mapname\\q2dm1\\maxclients\\16\\needpass\\0\\protocol\\34\\timelimit\\10"
                                    "\\version\\8.20 x86_64 Jan  8 2023 Linux\n3 48 \"Grunt\"\n7 32 \"Visitor\"\n0 120 \"Bot\"\n";
    // A reply waiting to go out. at is its due time and fd the socket the query came in on. to is
    // the querier's address, where the reply goes back, and from is the local address that was
    // asked. bytes points at list or status, both of which outlive the queue.
    struct Due
    {
        std::chrono::steady_clock::time_point at;
        int fd;
        sockaddr_in to;
        in_addr from;
        const std::string *bytes;
    };
    // Every reply gets the same delay and now only grows, so push_back keeps the queue sorted by
    // due time. Only its front ever needs checking.
    std::deque<Due> due;
    pollfd fds[2] = {{master, POLLIN, 0}, {all, POLLIN, 0}};
    char buffer[2048];
    for (;;) {
        // poll waits forever when nothing is due. Otherwise it waits until the front is due,
        // clamped at 0 when that time has already passed.
        int wait = -1;
        if (!due.empty())
            wait = std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            due.front().at - std::chrono::steady_clock::now()).count()));
        ::poll(fds, 2, wait);
        const auto now = std::chrono::steady_clock::now();
        for (int i = 0; i < 2; ++i) {
            // Each socket is drained without blocking until recvmsg fails, so one wakeup takes
            // every query that has arrived.
            for (;;) {
                sockaddr_in from{};
                char control[128];
                iovec io{buffer, sizeof buffer};
                msghdr msg{};
                msg.msg_name = &from;
                msg.msg_namelen = sizeof from;
                msg.msg_iov = &io;
                msg.msg_iovlen = 1;
                msg.msg_control = control;
                msg.msg_controllen = sizeof control;
                if (::recvmsg(fds[i].fd, &msg, MSG_DONTWAIT) < 0)
                    break;
                in_addr to{};
                // The packet-info control message gives the address the query was sent to.
                for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                    if (c->cmsg_level == SOL_IP && c->cmsg_type == IP_PKTINFO)
                        to = reinterpret_cast<in_pktinfo *>(CMSG_DATA(c))->ipi_addr;
                due.push_back({now + std::chrono::milliseconds(delay_ms), fds[i].fd, from, to, i == 0 ? &list : &status});
            }
        }
        // Sends every reply whose time has come, in order.
        while (!due.empty() && due.front().at <= std::chrono::steady_clock::now()) {
            const Due &d = due.front();
            char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
            iovec io{const_cast<char *>(d.bytes->data()), d.bytes->size()};
            msghdr msg{};
            msg.msg_name = const_cast<sockaddr_in *>(&d.to);
            msg.msg_namelen = sizeof d.to;
            msg.msg_iov = &io;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr *c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            // The reply's source is set to the address the query was sent to. This lets each of
            // the many server addresses answer as itself from the one socket.
            info.ipi_spec_dst = d.from;
            std::memcpy(CMSG_DATA(c), &info, sizeof info);
            ::sendmsg(d.fd, &msg, 0);
            due.pop_front();
        }
    }
}

pid_t start_responder(int servers, int delay_ms)
{
    // The child never returns from respond. The parent waits 200 ms so the sockets are bound
    // before the first query goes out.
    const pid_t pid = ::fork();
    if (pid == 0)
        respond(servers, delay_ms);
    ::usleep(200000);
    return pid;
}

// Runs a program to its end, its output in `out`.
void run_counted(const std::vector<std::string> &argv, std::string &out)
{
    // The output file is unlinked at once, so it lives only through the open descriptor and
    // disappears when closed.
    char name[] = "/tmp/corvane-bench-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        // Standard error is discarded. An exec failure exits with 127, which the parent reports
        // like any other failure.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal or a nonzero exit throws, naming the program.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed");
    // The file's size comes from seeking to its end; pread then reads from offset 0, wherever the
    // offset now stands.
    out.assign(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    ::pread(fd, out.data(), out.size(), 0);
    ::close(fd);
}

std::size_t count(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    // Searching again from at + 1 also counts overlapping matches.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The same timeout and retry on both sides.
const corvane::servers::ScanTiming Timing;

std::vector<std::string> qstat_argv()
{
    char interval[32];
    // The per-attempt timeout in seconds with two decimals; e.g. 1500 ms gives "1.50".
    std::snprintf(interval, sizeof interval, "%.2f", Timing.timeout_ms / 1000.0);
    // The tool's retry count excludes the first try, hence attempts − 1.
    return {"quakestat", "-maxsim", "1000", "-sendinterval", "0", "-retry", std::to_string(Timing.attempts - 1),
            "-interval", interval, "-q2m", "127.0.0.9:27900"};
}

void print_row(const char *what, double ours, double base, double goal)
{
    // E.g. ours at 1.2 s against base at 1.0 s gives 1.20x: met against a goal of 1.5, NOT MET
    // against 1.0.
    const double ratio = ours / base;
    char goal_text[16];
    std::snprintf(goal_text, sizeof goal_text, "<=%.2f", goal);
    std::printf("%-52s %10.3f s %10.3f s %7.2fx %6s %s\n", what, ours, base, ratio, goal_text,
                ratio <= goal ? "met" : "NOT MET");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    // Everything after this runs in the private network. A non-empty reason means it could not be
    // entered, and the run stops.
    if (const QString why = testing::enterPrivateNetwork(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const int rounds = quick ? 3 : 7;

    // The command against qstat.
    struct Row
    {
        int servers, delay_ms;
        double goal;
    };
    // Each row gives a server count, a reply delay and the highest allowed ratio of our time to
    // the tool's.
    for (const Row row : {Row{500, 0, 1.5}, Row{500, 30, 1.0}, Row{2000, 0, 1.0}, Row{2000, 30, 1.0}}) {
        const pid_t responder = start_responder(row.servers, row.delay_ms);
        std::string out;
        const auto ours = [&] {
            run_counted({CORVANE_PROGRAM, "--servers", "--master", "127.0.0.9"}, out);
            // Each server found prints one line containing " ms ". A scan that found fewer ends
            // the whole run, so no incomplete round is timed.
            if (count(out, " ms ") != std::size_t(row.servers)) {
                std::fprintf(stderr, "corvane found %zu of %d servers\n", count(out, " ms "), row.servers);
                std::_Exit(1);
            }
        };
        const auto theirs = [&] {
            run_counted(qstat_argv(), out);
            // Every status reply names the map q2dm1, so the tool's output shows it once per
            // server that answered.
            if (count(out, "q2dm1") != std::size_t(row.servers)) {
                std::fprintf(stderr, "qstat found %zu of %d servers\n", count(out, "q2dm1"), row.servers);
                std::_Exit(1);
            }
        };
        // After timing, the responder is killed and reaped, so the next row's responder can bind
        // the same ports.
        const bench::Medians m = bench::alternate(rounds, {ours}, {theirs});
        ::kill(responder, SIGKILL);
        ::waitpid(responder, nullptr, 0);
        char what[80];
        std::snprintf(what, sizeof what, "corvane --servers, %d servers %d ms away, vs qstat", row.servers,
                      row.delay_ms);
        print_row(what, m.ours, m.base, row.goal);
    }

    // The window filled from 500 servers 30 ms away, against qstat on the same.
    const pid_t responder = start_responder(500, 30);
    // Set before QApplication is created, so the window needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string settings = dir.filePath(QStringLiteral("crvx.ini")).toStdString();
    // The settings file lists only the local master.
    corvane::servers::write_server_lists(settings, {{"127.0.0.9:27900"}, {}});
    corvane::ui::ServerListWindow window(QString::fromStdString(settings), {});
    // The box named useLocal is cleared before any round.
    window.findChild<QCheckBox *>(QStringLiteral("useLocal"))->setChecked(false);
    const auto fill = [&window] {
        // The refresh starts a query. Events are processed, waiting at most 50 ms at a time, until
        // it stops running; a settled count other than 500 ends the run.
        window.refreshClick();
        while (window.query()->running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (window.query()->scan().settled() != 500) {
            std::fprintf(stderr, "only %zu servers settled\n", window.query()->scan().settled());
            std::_Exit(1);
        }
    };
    std::string out;
    // The tool's output is read but, unlike in the command rows, not checked here.
    const bench::Medians m = bench::alternate(rounds, {fill}, {[&out] { run_counted(qstat_argv(), out); }});
    ::kill(responder, SIGKILL);
    ::waitpid(responder, nullptr, 0);
    print_row("Servers window filled, 500 servers 30 ms away, vs qstat", m.ours, m.base, 1.0);
    return 0;
}
