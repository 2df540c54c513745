// Moves a server scan's datagrams and time: one UDP socket, the HTTP fetches of master lists,
// the name look-ups and a timer. What to send and what a reply means is the scan's business.
// The socket reads the network's "unreachable" errors too, so a closed port is down at once.
#pragma once

#include "core/servers/scan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QNetworkAccessManager;
class QSocketNotifier;
class QTimer;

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
    // A scan stops when `parent`, if a widget, is closed or hidden.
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
    // The server at `index` in scan().servers() has just answered.
    void answered(int index);
    // Servers were added or have new values.
    void serversChanged();
    void mastersChanged();
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openSocket();
    void closeSocket();
    void pump();
    void readDatagrams();
    bool readErrors();
    void send(const servers::Datagram &d);
    void changed(const std::vector<std::size_t> &indexes);
    void schedule();
    void resolve(const QString &name, quint16 defaultPort, bool master);
    void fetch(const QString &url, std::size_t master);
    void settleLookups();

    std::unique_ptr<servers::ServerScan> scan_;
    int socket_ = -1;
    QSocketNotifier *readable_ = nullptr;
    bool rowsChanged_ = false;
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
