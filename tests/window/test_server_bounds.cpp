// Hostile masters inside a private network made by this test: one that floods its list without
// end, one elsewhere that lists this machine, an HTTP one that drips its list a byte at a time,
// and one that keeps the connection open after a whole list. The scan ends in its time, stays
// small, and never sends to an address a master may not name (traps listening there count).
#include "support/private_network.h"

#include "core/servers/lists.h"
#include "window/servers/server_list_window.h"
#include "window/servers/server_query.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The flooded command's memory bound. AddressSanitizer keeps freed memory aside (256 MB by
// default) before reusing it, so its builds get that much more room.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ASAN 1
#endif
#endif
#ifdef CORVANE_ASAN
constexpr qint64 PeakLimitKb = (100 + 256) * 1024;
#else
constexpr qint64 PeakLimitKb = 100 * 1024;
#endif

QString privateNetworkFailure;
const std::string FF("\xff\xff\xff\xff", 4);

int boundUdp(const char *ip, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    a.sin_port = htons(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        qWarning("cannot bind %s:%u", ip, port);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

std::string record(quint32 ip, quint16 port)
{
    const char r[6] = {char(ip >> 24), char(ip >> 16), char(ip >> 8), char(ip), char(port >> 8), char(port & 255)};
    return std::string(r, 6);
}

// Counts the datagrams that reach its sockets, from a thread of its own.
class Listeners
{
public:
    void add(const char *ip, quint16 port) { fds_.push_back(boundUdp(ip, port)); }
    void start()
    {
        thread_ = std::thread([this] {
            std::vector<pollfd> p;
            for (int fd : fds_)
                p.push_back({fd, POLLIN, 0});
            char buffer[2048];
            while (!stop_) {
                if (::poll(p.data(), p.size(), 50) <= 0)
                    continue;
                for (const pollfd &f : p)
                    if (f.revents & POLLIN)
                        while (::recv(f.fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
                            ++count_;
            }
        });
    }
    int count() const { return count_; }
    ~Listeners()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }

private:
    std::vector<int> fds_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
};

// A UDP master that answers a query with its list and then never stops: each packet names
// `named` first, then addresses it has not named before.
class FloodMaster
{
public:
    FloodMaster(const char *ip, std::vector<std::string> named, quint32 first)
        : fd_(boundUdp(ip, 27900)), named_(std::move(named)), next_(first)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~FloodMaster()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int queries() const { return queries_; }

private:
    void run()
    {
        std::vector<sockaddr_in> askers;
        char buffer[2048];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, askers.empty() ? 50 : 0) > 0) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                if (::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length) > 0) {
                    ++queries_;
                    askers.push_back(from);
                }
            }
            for (const sockaddr_in &to : askers) {
                std::string packet = FF + "servers ";
                for (const std::string &r : named_)
                    packet += r;
                while (packet.size() < 1400)
                    packet += record(next_++, 27910);
                ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
            }
            if (!askers.empty())
                ::usleep(100);
        }
    }

    int fd_;
    std::vector<std::string> named_;
    quint32 next_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
};

QString ip(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("ip"), arguments);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("ip %1: %2").arg(arguments.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
    return {};
}

struct CommandRun
{
    bool ended = false;
    qint64 ms = 0;
    qint64 peakKb = 0;
    QString out, err;
};

// Runs `corvane --servers ARGS` with this process's event loop going (the HTTP masters live
// in it), sampling its memory, for at most `limitMs`.
CommandRun runCommand(const QStringList &arguments, int limitMs)
{
    QProcess corvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    corvane.setProcessEnvironment(env);
    CommandRun run;
    QElapsedTimer clock;
    clock.start();
    corvane.start(QStringLiteral(CORVANE_PROGRAM), QStringList{"--servers"} + arguments);
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &sample, [&] {
        QFile status(QStringLiteral("/proc/%1/status").arg(corvane.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                run.peakKb = std::max(run.peakKb, line.mid(6).trimmed().split(' ').first().toLongLong());
    });
    sample.start(20);
    while (corvane.state() != QProcess::NotRunning && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    run.ms = clock.elapsed();
    run.ended = corvane.state() == QProcess::NotRunning;
    if (!run.ended) {
        corvane.kill();
        corvane.waitForFinished(5000);
    }
    run.out = QString::fromUtf8(corvane.readAllStandardOutput());
    run.err = QString::fromUtf8(corvane.readAllStandardError());
    return run;
}

} // namespace

class ServerBoundsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void floodingMasters();
    void closedWindowStopsAsking();
    void drippingHttpMaster();
    void httpListKeptOpen();

private:
    // Where no query may go: the system's services on this machine, the unspecified address,
    // and, for the master that is not on this machine, this machine at all.
    std::unique_ptr<Listeners> traps_;
    std::vector<std::string> trapped_;
    // Where the listed servers are: every 127.x address on the usual port lands here.
    std::unique_ptr<Listeners> sink_;
};

void ServerBoundsTest::initTestCase()
{
    QVERIFY2(privateNetworkFailure.isEmpty(), qPrintable(privateNetworkFailure));
    // A second address, not the loopback, for a master elsewhere: one end of a virtual cable.
    for (const QStringList &a : {QStringList{"link", "add", "far0", "type", "veth", "peer", "name", "far1"},
                                 QStringList{"addr", "add", "10.77.0.1/24", "dev", "far0"},
                                 QStringList{"link", "set", "far1", "up"}, QStringList{"link", "set", "far0", "up"}}) {
        const QString failure = ip(a);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    traps_ = std::make_unique<Listeners>();
    for (const quint16 port : {7, 19, 22, 53, 1900, 5353})
        traps_->add("127.0.0.1", port);
    traps_->add("0.0.0.0", 27951);
    traps_->add("127.0.0.1", 27960);
    traps_->start();
    for (const quint16 port : {7, 19, 22, 53, 1900, 5353})
        trapped_.push_back(record(0x7f000001, port));
    trapped_.push_back(record(0, 27951));
}

void ServerBoundsTest::floodingMasters()
{
    {
        sink_ = std::make_unique<Listeners>();
        sink_->add("0.0.0.0", 27910);
        sink_->start();
        FloodMaster local("127.0.0.9", trapped_, 0x7f010000);
        FloodMaster far("10.77.0.1", {record(0x7f000001, 27960)}, 0x0a4d0100);
        const CommandRun run = runCommand({"--master", "127.0.0.9", "--master", "10.77.0.1"}, 40000);
        QVERIFY2(run.ended, qPrintable(QStringLiteral("still running after %1 ms").arg(run.ms)));
        QVERIFY2(run.ms < 25000, qPrintable(QString::number(run.ms)));
        QVERIFY2(run.peakKb < PeakLimitKb, qPrintable(QStringLiteral("%1 kB").arg(run.peakKb)));
        QCOMPARE(traps_->count(), 0);
        QVERIFY(local.queries() >= 1 && far.queries() >= 1);
        // At most the limit of servers, each asked at most twice.
        const int listed = int(run.out.count('\n')) - 1; // the heading line
        QVERIFY2(listed > 100 && listed <= 10000, qPrintable(QString::number(listed)));
        QVERIFY2(sink_->count() <= 2 * listed, qPrintable(QString::number(sink_->count())));
    }
}

void ServerBoundsTest::closedWindowStopsAsking()
{
    QTemporaryDir dir;
    const std::string settings = dir.filePath(QStringLiteral("crvx.ini")).toStdString();
    corvane::servers::write_server_lists(settings, {{"127.0.0.9:27900"}, {}});
    FloodMaster local("127.0.0.9", trapped_, 0x7f020000);
    corvane::ui::ServerListWindow window(QString::fromStdString(settings), {});
    window.findChild<QCheckBox *>(QStringLiteral("useLocal"))->setChecked(false);
    const int before = sink_->count();
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(sink_->count() > before + 50, 10000);
    QVERIFY(window.query()->running());
    window.close();
    QVERIFY(!window.query()->running());
    QTest::qWait(100); // what was on its way arrives
    const int atClose = sink_->count();
    QTest::qWait(1000);
    QCOMPARE(sink_->count(), atClose);
    QCOMPARE(traps_->count(), 0);
}

void ServerBoundsTest::drippingHttpMaster()
{
    // One byte every 200 ms of a list that claims to be long.
    QTcpServer master;
    QVERIFY(master.listen(QHostAddress("127.0.0.9"), 8080));
    QList<QTcpSocket *> clients;
    connect(&master, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *c = master.nextPendingConnection();
        clients << c;
        c->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n");
    });
    QTimer drip;
    connect(&drip, &QTimer::timeout, this, [&clients] {
        for (QTcpSocket *c : clients)
            c->write("1");
    });
    drip.start(200);
    const CommandRun run = runCommand({"--master", "http://127.0.0.9:8080/list"}, 30000);
    QVERIFY2(run.ended, qPrintable(QStringLiteral("still running after %1 ms").arg(run.ms)));
    QVERIFY2(run.ms < 15000, qPrintable(QString::number(run.ms)));
    QVERIFY2(run.err.contains(QStringLiteral("http://127.0.0.9:8080/list did not answer")), qPrintable(run.err));
}

void ServerBoundsTest::httpListKeptOpen()
{
    // The whole list, its length given, and the connection left open.
    QTcpServer master;
    QVERIFY(master.listen(QHostAddress("127.0.0.9"), 8081));
    connect(&master, &QTcpServer::newConnection, this, [&master] {
        QTcpSocket *c = master.nextPendingConnection();
        connect(c, &QTcpSocket::readyRead, c, [c] {
            if (!c->readAll().contains("\r\n\r\n"))
                return;
            const QByteArray body = "127.0.0.31:27920\n";
            c->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body);
        });
    });
    // A server that answers.
    const int server = boundUdp("127.0.0.31", 27920);
    std::atomic<bool> stop{false};
    std::thread answer([server, &stop] {
        char buffer[2048];
        while (!stop) {
            pollfd p{server, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (::recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length) <= 0)
                continue;
            const std::string reply = FF + "print\n\\hostname\\Kept Open\\mapname\\q2dm1\\maxclients\\8\n";
            ::sendto(server, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from), length);
        }
    });
    const CommandRun run = runCommand({"--master", "http://127.0.0.9:8081/list"}, 30000);
    stop = true;
    answer.join();
    ::close(server);
    QVERIFY(run.ended);
    QVERIFY2(run.ms < 5000, qPrintable(QString::number(run.ms)));
    QVERIFY2(run.out.contains(QStringLiteral("q2dm1")) && run.out.contains(QStringLiteral("Kept Open")),
             qPrintable(run.out + run.err));
}

int main(int argc, char **argv)
{
    // Before any thread exists: a process with threads cannot change its network.
    privateNetworkFailure = testing::enterPrivateNetwork();
    QApplication app(argc, argv);
    ServerBoundsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_server_bounds.moc"
