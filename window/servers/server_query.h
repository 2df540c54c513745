// Moves a server scan's datagrams and time: one UDP socket, the HTTP fetches of master lists,
// the name look-ups and a timer. What to send and what a reply means is the scan's business.
#pragma once

#include "core/servers/scan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QNetworkAccessManager;
class QTimer;
class QUdpSocket;

namespace corvane::ui {

struct ScanRequest
{
    QStringList masters;   // "host[:port]" (UDP) or http(s):// addresses
    QStringList servers;   // "host[:port]"
    bool localNetwork = false; // broadcast "info" on the usual ports
    servers::ScanTiming timing;
};

// Where a local-network query goes: every network's own broadcast address (interfaces that are
// up, can broadcast and are not the loopback), then the broadcast to every address, each once.
QList<quint32> localBroadcasts();

class ServerQuery : public QObject
{
    Q_OBJECT
public:
    explicit ServerQuery(QObject *parent = nullptr);
    ~ServerQuery() override;

    // Starts a new scan, dropping the one before; the replies of that one count no more.
    void start(const ScanRequest &request);
    void stop();
    bool running() const;
    const servers::ServerScan &scan() const { return *scan_; }
    // Addresses that could not be read or looked up, as given.
    const QStringList &unresolved() const { return unresolved_; }
    // Why no local-network broadcast could be sent at all; empty when one went out or none was asked.
    QString broadcastFailure() const;

signals:
    // Servers were added or have new values.
    void serversChanged();
    void mastersChanged();
    void finished();

private:
    void pump();
    void readDatagrams();
    void schedule();
    void resolve(const QString &name, quint16 defaultPort, bool master);
    void fetch(const QString &url, std::size_t master);
    void settleLookups();

    std::unique_ptr<servers::ServerScan> scan_;
    QUdpSocket *socket_ = nullptr;
    QNetworkAccessManager *http_ = nullptr;
    QTimer *timer_;
    QElapsedTimer clock_;
    QStringList unresolved_;
    QList<quint32> broadcasts_;
    int broadcastsSent_ = 0;
    QString broadcastError_;
    int lookups_ = 0;
    int generation_ = 0;
    bool running_ = false;
};

} // namespace corvane::ui
