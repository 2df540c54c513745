#include "window/servers/server_query.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

namespace corvane::ui {

namespace {

servers::Endpoint endpointOf(const QHostAddress &address, quint16 port)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    return ok ? servers::Endpoint{ip, port} : servers::Endpoint{};
}

// How long an HTTP master may take to send its list.
constexpr int HttpTimeoutMs = 10000;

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
}

ServerQuery::~ServerQuery() = default;

QString ServerQuery::broadcastFailure() const
{
    return broadcastsSent_ == 0 ? broadcastError_ : QString();
}

bool ServerQuery::running() const
{
    return running_;
}

void ServerQuery::stop()
{
    ++generation_;
    timer_->stop();
    delete socket_;
    socket_ = nullptr;
    delete http_; // aborts the fetches under way
    http_ = nullptr;
    lookups_ = 0;
    running_ = false;
}

void ServerQuery::start(const ScanRequest &request)
{
    stop();
    scan_ = std::make_unique<servers::ServerScan>(request.timing);
    unresolved_.clear();
    broadcasts_.clear();
    broadcastsSent_ = 0;
    broadcastError_.clear();
    clock_.start();
    running_ = true;
    // A fresh socket for every scan: the replies to the last one reach a port no longer read.
    socket_ = new QUdpSocket(this);
    socket_->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 20);
    connect(socket_, &QUdpSocket::readyRead, this, &ServerQuery::readDatagrams);

    for (const QString &master : request.masters) {
        if (master.startsWith(QLatin1String("http://")) || master.startsWith(QLatin1String("https://"))) {
            fetch(master, scan_->add_pending_master(master.toStdString(), true));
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
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(HttpTimeoutMs);
    QNetworkReply *reply = http_->get(request);
    const int generation = generation_;
    // A list longer than any master's is cut off where it passes the limit.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > static_cast<qint64>(servers::MasterListLimit))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, master, generation] {
        reply->deleteLater();
        if (generation != generation_)
            return;
        if (reply->error() != QNetworkReply::NoError)
            scan_->master_failed(master);
        else {
            const QByteArray body = reply->read(static_cast<qint64>(servers::MasterListLimit) + 1);
            scan_->master_list(master, std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        }
        emit mastersChanged();
        emit serversChanged();
        schedule();
    });
}

void ServerQuery::readDatagrams()
{
    bool changed = false;
    const std::size_t listed = scan_->masters().size();
    QByteArray buffer(65536, Qt::Uninitialized);
    while (socket_ && socket_->hasPendingDatagrams()) {
        QHostAddress from;
        quint16 port = 0;
        const qint64 size = socket_->readDatagram(buffer.data(), buffer.size(), &from, &port);
        if (size < 0)
            break;
        const servers::Endpoint e = endpointOf(from, port);
        if (e.ip == 0)
            continue;
        const std::string_view bytes(buffer.constData(), static_cast<std::size_t>(size));
        changed = !scan_->receive(e, bytes, clock_.elapsed()).empty() || changed;
    }
    if (changed) {
        if (scan_->masters().size() == listed)
            emit mastersChanged();
        emit serversChanged();
    }
    schedule();
}

void ServerQuery::pump()
{
    if (!socket_)
        return;
    const std::size_t settledBefore = scan_->settled();
    const bool unsentBefore = !broadcastFailure().isEmpty();
    for (const servers::Datagram &d : scan_->poll(clock_.elapsed())) {
        const qint64 sent = socket_->writeDatagram(d.bytes.data(), static_cast<qint64>(d.bytes.size()),
                                                   QHostAddress(d.to.ip), d.to.port);
        if (!broadcasts_.contains(d.to.ip))
            continue;
        if (sent >= 0)
            ++broadcastsSent_;
        else
            broadcastError_ = socket_->errorString();
    }
    if (scan_->settled() != settledBefore || unsentBefore != !broadcastFailure().isEmpty())
        emit serversChanged();
    schedule();
}

void ServerQuery::schedule()
{
    if (!running_)
        return;
    if (scan_->finished() && lookups_ == 0) {
        running_ = false;
        timer_->stop();
        emit mastersChanged();
        emit finished();
        return;
    }
    if (const auto due = scan_->next_due())
        timer_->start(static_cast<int>(std::max<qint64>(0, *due - clock_.elapsed())));
}

} // namespace corvane::ui
