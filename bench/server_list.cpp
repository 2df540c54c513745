// Filling the server list from a local master of 500 servers, against the time the replies take
// to arrive: the same queries at the same pace from a bare socket that only waits for the
// answers. Runs in a private network of its own with the responders in a child process, so
// nothing leaves the machine. Prints one table row; --quick takes fewer rounds.
#include "bench/measure.h"
#include "support/private_network.h"
#include "core/servers/lists.h"
#include "core/servers/packets.h"
#include "window/servers/server_list_window.h"
#include "window/servers/server_query.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Servers = 500;
constexpr int ReplyDelayMs = 30; // what the network adds to every answer
const std::string FF("\xff\xff\xff\xff", 4);

std::uint32_t server_ip(int i)
{
    return 0x7f010001u + static_cast<std::uint32_t>(i);
}

int bound(std::uint32_t ip, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        std::perror("bind");
        std::_Exit(1);
    }
    return fd;
}

// The master and the 500 servers: each answers after the network's delay.
[[noreturn]] void respond()
{
    std::vector<pollfd> fds;
    fds.push_back({bound(0x7f000009, 27900), POLLIN, 0});
    for (int i = 0; i < Servers; ++i)
        fds.push_back({bound(server_ip(i), 27910), POLLIN, 0});
    std::string list = FF + "servers ";
    for (int i = 0; i < Servers; ++i) {
        const std::uint32_t ip = server_ip(i);
        const char r[6] = {char(ip >> 24), char(ip >> 16), char(ip >> 8), char(ip), char(27910 >> 8), char(27910 & 255)};
        list.append(r, 6);
    }
    const std::string status = FF + "print\n\\cheats\\0\\deathmatch\\1\\dmflags\\16\\fraglimit\\20\\hostname\\A Server Of "
                                    "Ours\\mapname\\q2dm1\\maxclients\\16\\needpass\\0\\protocol\\34\\timelimit\\10"
                                    "\\version\\8.20 x86_64 Jan  8 2023 Linux\n3 48 \"Grunt\"\n7 32 \"Visitor\"\n0 120 \"Bot\"\n";
    struct Due
    {
        std::chrono::steady_clock::time_point at;
        int fd;
        sockaddr_in to;
        const std::string *bytes;
    };
    std::deque<Due> due;
    char buffer[2048];
    for (;;) {
        int wait = -1;
        if (!due.empty())
            wait = std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            due.front().at - std::chrono::steady_clock::now()).count()));
        ::poll(fds.data(), fds.size(), wait);
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n > 0)
                due.push_back({now + std::chrono::milliseconds(ReplyDelayMs), fds[i].fd, from, i == 0 ? &list : &status});
        }
        while (!due.empty() && due.front().at <= std::chrono::steady_clock::now()) {
            const Due &d = due.front();
            ::sendto(d.fd, d.bytes->data(), d.bytes->size(), 0, reinterpret_cast<const sockaddr *>(&d.to), sizeof d.to);
            due.pop_front();
        }
    }
}

// The bare side: the master's list, then the same queries at the scan's pace, until every
// answer is in.
void bare_fill()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    s.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 20);
    const std::string query = corvane::servers::master_query(false);
    s.writeDatagram(query.data(), qint64(query.size()), QHostAddress("127.0.0.9"), 27900);
    QByteArray buffer(65536, Qt::Uninitialized);
    s.waitForReadyRead(5000);
    const qint64 n = s.readDatagram(buffer.data(), buffer.size());
    const int listed = int((n - 12) / 6);
    const std::string status = corvane::servers::status_query();
    const corvane::servers::ScanTiming pace;
    QElapsedTimer clock;
    clock.start();
    int sent = 0, answered = 0;
    while (answered < listed) {
        while (sent < listed && clock.elapsed() >= qint64(sent) * pace.interval_ms) {
            s.writeDatagram(status.data(), qint64(status.size()), QHostAddress(server_ip(sent)), 27910);
            ++sent;
        }
        if (s.waitForReadyRead(1))
            while (s.hasPendingDatagrams() && s.readDatagram(buffer.data(), buffer.size()) > 0)
                ++answered;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    if (const QString why = testing::enterPrivateNetwork(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const pid_t responder = ::fork();
    if (responder == 0)
        respond();
    ::usleep(200000);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string settings = dir.filePath(QStringLiteral("crvx.ini")).toStdString();
    corvane::servers::write_server_lists(settings, {{"127.0.0.9:27900"}, {}});
    corvane::ui::ServerListWindow window(QString::fromStdString(settings), {});
    window.findChild<QCheckBox *>(QStringLiteral("useLocal"))->setChecked(false);

    const auto fill = [&window] {
        window.refreshClick();
        while (window.query()->running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (window.query()->scan().settled() != Servers) {
            std::fprintf(stderr, "only %zu servers settled\n", window.query()->scan().settled());
            std::_Exit(1);
        }
    };
    const bench::Medians m = bench::alternate(quick ? 2 : 5, {fill}, {bare_fill});
    ::kill(responder, SIGKILL);
    ::waitpid(responder, nullptr, 0);
    const double ratio = m.ours / m.base;
    std::printf("%-52s %10.2f s %10.2f s %7.2fx %6s %s\n", "server list from a master of 500, 30 ms away", m.ours, m.base,
                ratio, "<=1.20", ratio <= 1.2 ? "met" : "NOT MET");
    return 0;
}
