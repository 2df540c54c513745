#include "window/servers/server_query.h"

#include <QEvent>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::ui {

namespace {

servers::Endpoint endpointOf(const QHostAddress &address, quint16 port)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    return ok ? servers::Endpoint{ip, port} : servers::Endpoint{};
}

servers::Endpoint endpointOf(const sockaddr_in &a)
{
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

// How long an HTTP master may take to send its whole list, however it trickles.
constexpr int HttpLimitMs = 10000;
// Datagrams read, or sent, before the event loop gets its turn: a flood cannot hold the
// timers (and so the scan's time limit) back, and replies are read while queries go out.
constexpr int ReadBatch = 256;
constexpr std::size_t SendBatch = 64;
// Room for the replies of a whole window of queries (status replies are up to 1.4 kB on the
// wire, several kB in the kernel's accounting).
constexpr int ReceiveBuffer = 8 << 20;

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

} // namespace

QList<quint32> localBroadcasts()
{
    QList<quint32> result;
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::CanBroadcast;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if ((i.flags() & wanted) != wanted || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &a : i.addressEntries()) {
            bool ok = false;
            const quint32 ip = a.broadcast().toIPv4Address(&ok);
            if (ok && ip != 0 && !result.contains(ip))
                result << ip;
        }
    }
    // The one to every address follows the default route, which a LAN without a gateway lacks.
    const quint32 everyone = QHostAddress(QHostAddress::Broadcast).toIPv4Address();
    if (!result.contains(everyone))
        result << everyone;
    return result;
}

ServerQuery::ServerQuery(QObject *parent)
    : QObject(parent), scan_(std::make_unique<servers::ServerScan>()), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ServerQuery::pump);
    if (parent && parent->isWidgetType())
        parent->installEventFilter(this);
}

ServerQuery::~ServerQuery()
{
    closeSocket();
}

bool ServerQuery::eventFilter(QObject *watched, QEvent *event)
{
    // A closed window asks nothing more; a minimised one (a spontaneous hide) goes on.
    if (watched == parent() && running_ &&
        (event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous())))
        stop();
    return QObject::eventFilter(watched, event);
}

QString ServerQuery::broadcastFailure() const
{
    return broadcastsSent_ == 0 ? broadcastError_ : QString();
}

bool ServerQuery::running() const
{
    return running_;
}

bool ServerQuery::openSocket()
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    const int on = 1, size = ReceiveBuffer;
    ::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // ICMP errors for any address sent to come back on the error queue.
    ::setsockopt(socket_, SOL_IP, IP_RECVERR, &on, sizeof on);
    // The larger size takes where the system allows it (a privileged user), else the usual one.
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (::bind(socket_, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0) {
        closeSocket();
        return false;
    }
    readable_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, [this] {
        readDatagrams();
        schedule();
    });
    return true;
}

void ServerQuery::closeSocket()
{
    // Later: this may run inside the notifier's own signal.
    if (readable_) {
        readable_->setEnabled(false);
        readable_->deleteLater();
    }
    readable_ = nullptr;
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

void ServerQuery::stop()
{
    ++generation_;
    timer_->stop();
    closeSocket();
    if (http_) {
        // The fetches end now; the manager goes later, as this may run inside one's signal.
        for (QNetworkReply *reply : http_->findChildren<QNetworkReply *>())
            reply->abort();
        http_->deleteLater();
        http_ = nullptr;
    }
    lookups_ = 0;
    running_ = false;
}

void ServerQuery::start(const ScanRequest &request)
{
    stop();
    clock_.start();
    scan_ = std::make_unique<servers::ServerScan>(request.timing, 0);
    unresolved_.clear();
    broadcasts_.clear();
    broadcastsSent_ = 0;
    broadcastError_.clear();
    running_ = true;
    // A fresh socket for every scan: the replies to the last one reach a port no longer read.
    if (!openSocket())
        broadcastError_ = qt_error_string(errno);

    for (const QString &master : request.masters) {
        if (master.startsWith(QLatin1String("http://")) || master.startsWith(QLatin1String("https://"))) {
            fetch(master, scan_->add_pending_master(master.toStdString(), true, isLoopbackHost(QUrl(master).host())));
        } else {
            resolve(master, servers::MasterPort, true);
        }
    }
    for (const QString &server : request.servers)
        resolve(server, servers::ServerPort, false);
    if (request.localNetwork) {
        broadcasts_ = localBroadcasts();
        for (quint32 b : broadcasts_)
            scan_->add_broadcast(b);
    }
    emit mastersChanged();
    emit serversChanged();
    schedule();
}

void ServerQuery::resolve(const QString &name, quint16 defaultPort, bool master)
{
    const auto address = servers::parse_address(name.toStdString(), defaultPort);
    const std::size_t index = master ? scan_->add_pending_master(name.toStdString(), false) : 0;
    if (!address) {
        unresolved_ << name;
        if (master)
            scan_->master_failed(index);
        return;
    }
    if (const auto e = servers::parse_endpoint(address->host, address->port)) {
        if (master)
            scan_->master_resolved(index, *e);
        else
            scan_->add_server(*e);
        return;
    }
    ++lookups_;
    const int generation = generation_;
    const quint16 port = address->port;
    QHostInfo::lookupHost(QString::fromStdString(address->host), this,
                          [this, generation, name, port, master, index](const QHostInfo &info) {
        if (generation != generation_)
            return;
        --lookups_;
        servers::Endpoint e;
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                e = endpointOf(a, port);
                break;
            }
        if (e.ip == 0) {
            unresolved_ << name;
            if (master)
                scan_->master_failed(index);
        } else if (master) {
            scan_->master_resolved(index, e);
        } else {
            scan_->add_server(e);
        }
        emit mastersChanged();
        emit serversChanged();
        schedule();
    });
}

void ServerQuery::fetch(const QString &url, std::size_t master)
{
    if (!http_)
        http_ = new QNetworkAccessManager(this);
    QNetworkReply *reply = http_->get(QNetworkRequest{QUrl(url)});
    const int generation = generation_;
    // The list is read as it comes, never past the limit. It is whole when its length says so,
    // even if the server keeps the connection open; whatever it does, it has HttpLimitMs.
    auto body = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    const auto finish = [this, reply, master, generation, body, done](bool whole) {
        if (*done)
            return;
        *done = true;
        reply->deleteLater();
        if (generation != generation_)
            return;
        if (whole)
            scan_->master_list(master, std::string_view(body->constData(), static_cast<std::size_t>(body->size())));
        else
            scan_->master_failed(master);
        emit mastersChanged();
        emit serversChanged();
        schedule();
    };
    const auto take = [reply, body] {
        *body += reply->read(static_cast<qint64>(servers::MasterListLimit) + 1 - body->size());
        return body->size() <= static_cast<qint64>(servers::MasterListLimit);
    };
    connect(reply, &QNetworkReply::readyRead, reply, [reply, take, finish, body] {
        if (!take()) {
            finish(false);
            reply->abort();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (status >= 200 && status < 300 && length.isValid() && body->size() >= length.toLongLong()) {
            body->truncate(length.toLongLong());
            finish(true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, take, finish, done] {
        if (*done)
            return;
        const bool fits = take();
        finish(fits && reply->error() == QNetworkReply::NoError);
    });
    QTimer::singleShot(HttpLimitMs, reply, [reply, finish] {
        finish(false);
        reply->abort();
    });
}

void ServerQuery::changed(const std::vector<std::size_t> &indexes)
{
    for (const std::size_t i : indexes) {
        rowsChanged_ = true;
        if (scan_->servers()[i].state == servers::ReplyState::Answered)
            emit answered(static_cast<int>(i));
    }
}

bool ServerQuery::readErrors()
{
    bool any = false;
    for (int n = 0; n < ReadBatch && socket_ >= 0; ++n) {
        char data[64];
        char control[512];
        sockaddr_in to{};
        iovec io{data, sizeof data};
        msghdr msg{};
        msg.msg_name = &to;
        msg.msg_namelen = sizeof to;
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (::recvmsg(socket_, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            break;
        any = true;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err err;
            std::memcpy(&err, CMSG_DATA(c), sizeof err);
            // The address the query went to is the message's name.
            if (err.ee_origin == SO_EE_ORIGIN_ICMP && err.ee_type == ICMP_DEST_UNREACH &&
                msg.msg_namelen >= sizeof to)
                changed(scan_->unreachable(endpointOf(to), clock_.elapsed()));
        }
    }
    return any;
}

void ServerQuery::readDatagrams()
{
    if (socket_ < 0)
        return;
    const std::size_t listed = scan_->masters().size();
    const bool changedBefore = rowsChanged_;
    rowsChanged_ = false;
    readErrors();
    static thread_local QByteArray buffer(65536, Qt::Uninitialized);
    for (int n = 0; n < ReadBatch && socket_ >= 0; ++n) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(socket_, buffer.data(), static_cast<size_t>(buffer.size()), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            // An error the network reported: its details wait on the error queue.
            if (!readErrors())
                break;
            continue;
        }
        const servers::Endpoint e = endpointOf(from);
        if (e.ip == 0)
            continue;
        const std::string_view bytes(buffer.constData(), static_cast<std::size_t>(size));
        changed(scan_->receive(e, bytes, clock_.elapsed()));
    }
    if (rowsChanged_) {
        if (scan_->masters().size() == listed)
            emit mastersChanged();
        emit serversChanged();
    }
    rowsChanged_ = rowsChanged_ || changedBefore;
}

void ServerQuery::send(const servers::Datagram &d)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(d.to.ip);
    to.sin_port = htons(d.to.port);
    const auto once = [&] {
        return ::sendto(socket_, d.bytes.data(), d.bytes.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&to),
                        sizeof to) >= 0;
    };
    bool sent = once();
    // A send reports an error the network gave for an earlier datagram (its details are on the
    // error queue) once; the second try tells about this one. A full buffer is a loss, as on
    // the way.
    if (!sent && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS)
        sent = once();
    const int error = errno;
    if (broadcasts_.contains(d.to.ip)) {
        if (sent)
            ++broadcastsSent_;
        else
            broadcastError_ = qt_error_string(error);
    } else if (!sent && error != EAGAIN && error != EWOULDBLOCK && error != ENOBUFS) {
        changed(scan_->unreachable(d.to, clock_.elapsed()));
    }
}

void ServerQuery::pump()
{
    if (socket_ < 0) {
        if (running_)
            scan_->poll(clock_.elapsed(), 0); // nothing can go out; the time limit still ends it
        schedule();
        return;
    }
    const std::size_t settledBefore = scan_->settled();
    const bool unsentBefore = !broadcastFailure().isEmpty();
    rowsChanged_ = false;
    for (;;) {
        const auto batch = scan_->poll(clock_.elapsed(), SendBatch);
        for (const servers::Datagram &d : batch)
            send(d);
        if (batch.size() < SendBatch || socket_ < 0)
            break;
        readDatagrams();
    }
    if (rowsChanged_ || scan_->settled() != settledBefore || unsentBefore != !broadcastFailure().isEmpty())
        emit serversChanged();
    schedule();
}

void ServerQuery::schedule()
{
    if (!running_)
        return;
    if (scan_->finished() && (lookups_ == 0 || scan_->timed_out())) {
        stop();
        emit mastersChanged();
        emit finished();
        return;
    }
    if (const auto due = scan_->next_due())
        timer_->start(static_cast<int>(std::max<qint64>(0, *due - clock_.elapsed())));
}

} // namespace corvane::ui
