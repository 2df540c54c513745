// The server list against real Yamagi Quake II servers, a test master (UDP and HTTP) and hostile
// responders, all inside a private network made by this test: nothing leaves the machine.
#include "support/game_content.h"
#include "support/harness.h"
#include "support/private_network.h"
#include "support/yamagi_server.h"

#include "core/servers/lists.h"
#include "core/servers/packets.h"
#include "window/seams.h"
#include "window/servers/server_list_window.h"
#include "window/servers/server_model.h"
#include "window/servers/server_query.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <cstring>
#include <net/if.h>
#include <net/route.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Four 0xff bytes: every connectionless datagram in the game's protocol starts with them, so each
// query and reply below is built as FF plus its text, and replies are checked with startsWith(FF +
// ...).
const QByteArray FF("\xff\xff\xff\xff", 4);

// Filled in main before the QApplication exists, and checked first in initTestCase, so a network
// that could not be set up fails the test run with its message instead of stopping the process.
QString privateNetworkFailure;

// Builds one six-byte master-list record: the address in big-endian order, then the port high byte
// first. For example, 0x7f000002 and 27910 give 7f 00 00 02 6d 06, since 27910 is 109 × 256 + 6.
QByteArray record(quint32 ip, quint16 port)
{
    QByteArray r;
    for (int shift : {24, 16, 8, 0})
        r += static_cast<char>((ip >> shift) & 255);
    r += static_cast<char>(port >> 8);
    r += static_cast<char>(port & 255);
    return r;
}

// Binds a UDP socket owned by `parent`. A failed bind is only warned about and the unbound socket
// is still returned, so a test that then waits on it fails later at its own check.
QUdpSocket *udpAt(QObject *parent, const char *ip, quint16 port)
{
    auto *s = new QUdpSocket(parent);
    if (!s->bind(QHostAddress(QString::fromLatin1(ip)), port))
        qWarning("cannot bind %s:%u", ip, port);
    return s;
}

// A broadcast to every address follows the default route, and a network with only the loopback
// has none: this one goes through the loopback, so the window's broadcast reaches the servers
// here that listen on every address, as it reaches a LAN's through its default route.
QString routeBroadcastsToLoopback(unsigned long request = SIOCADDRT)
{
    rtentry route{};
    for (sockaddr *a : {&route.rt_dst, &route.rt_genmask, &route.rt_gateway})
        reinterpret_cast<sockaddr_in *>(a)->sin_family = AF_INET;
    route.rt_flags = RTF_UP;
    char loopback[] = "lo";
    route.rt_dev = loopback;
    // The same call adds the route (SIOCADDRT, from main) or removes it (SIOCDELRT, in
    // localNetworkWithoutDefaultRoute). An empty string means success.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const bool added = fd >= 0 && ::ioctl(fd, request, &route) == 0;
    // errno is saved before close, which could overwrite it, so the message names the failure of
    // the socket or ioctl call.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    return added ? QString() : QStringLiteral("cannot route broadcasts to the loopback (%1)").arg(qt_error_string(error));
}

// What a label shows: its characters, or what is left of them when they are read as markup.
QString shownBy(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    // A label that is plain text, or on automatic format whose text does not look like markup,
    // shows its characters as they are. Anything else is rendered through a QTextDocument, so tags
    // vanish and only visible text remains.
    if (format == Qt::PlainText || (format != Qt::RichText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// What a tooltip shows: it is read as markup whenever it looks like markup.
QString shownByToolTip(const QString &tip)
{
    // Uses the same markup test Qt applies to tooltips, so the result is what a person would read
    // when hovering.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The first label of a dialog that holds `words`.
const QLabel *labelWith(const QWidget *dialog, const QString &words)
{
    // Searches every descendant label in findChildren order and returns the first whose raw text
    // contains `words`, or null when none does.
    for (const QLabel *l : dialog->findChildren<QLabel *>())
        if (l->text().contains(words))
            return l;
    return nullptr;
}

// Hands the next modal dialog to `act` as soon as it shows; the real dialogs' event loops run
// meanwhile, as with a person at the keyboard.
void onNextDialog(std::function<void(QWidget *)> act)
{
    // The timer has no parent and lives until a modal widget appears. It polls every 20 ms from
    // whatever event loop is running, including the one the dialog's own exec starts.
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            // The timer stops before `act` runs, so an `act` that opens a further dialog, or calls
            // onNextDialog again, is not handed the same dialog twice.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

// A server's own answer to "status", asked directly.
std::optional<corvane::servers::ServerStatus> statusOf(const char *ip, quint16 port)
{
    QUdpSocket socket;
    socket.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    socket.writeDatagram(FF + "status\n", QHostAddress(QString::fromLatin1(ip)), port);
    if (!socket.waitForReadyRead(3000))
        return std::nullopt;
    QByteArray reply(8192, 0);
    reply.resize(socket.readDatagram(reply.data(), reply.size()));
    return corvane::servers::parse_status_reply(reply.toStdString());
}

struct CommandRun
{
    // Stays -1 when the program did not finish within the time limit or did not exit normally, so
    // a hang or crash fails every exit-code comparison.
    int exitCode = -1;
    QString out, err;
};

// The real program's --servers, run while this process's event loop answers as the test master.
CommandRun runCommand(const QStringList &arguments)
{
    // The display variables are removed so the program runs its --servers mode with no graphical
    // session to reach.
    QProcess corvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    corvane.setProcessEnvironment(env);
    corvane.start(QStringLiteral(CORVANE_PROGRAM), QStringList{"--servers"} + arguments);
    QElapsedTimer clock;
    clock.start();
    // Polls with qWait rather than waitForFinished, so this process keeps serving the UDP and HTTP
    // masters and the hostile responder while the child queries them. Without that, every master
    // would appear silent. The wait is capped at 20 seconds.
    while (corvane.state() != QProcess::NotRunning && clock.elapsed() < 20000)
        QTest::qWait(20);
    CommandRun run;
    // A program still running after the limit, or one that crashed, is killed and reaped. The
    // returned run has exit code -1 and no output.
    if (corvane.state() != QProcess::NotRunning || corvane.exitStatus() != QProcess::NormalExit) {
        corvane.kill();
        corvane.waitForFinished();
        return run;
    }
    run.exitCode = corvane.exitCode();
    run.out = QString::fromUtf8(corvane.readAllStandardOutput());
    run.err = QString::fromUtf8(corvane.readAllStandardError());
    return run;
}

} // namespace

// The slots run in declaration order. fillsFromMastersAndFavourites opens the window and stores it
// in list_, and filtersAndSorts, joinsWithModAndPassword, keyboardAlone, serverTextIsPlain and
// localNetworkWithoutDefaultRoute all reuse that window and the rows it holds.
class ServerListTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fillsFromMastersAndFavourites();
    void filtersAndSorts();
    void joinsWithModAndPassword();
    void commandLine();
    void commandLineJson();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void keyboardAlone();
    void serverTextIsPlain();
    void localNetworkWithoutDefaultRoute();
    void cleanupTestCase();

private:
    // Both helpers look up by the address text, so they follow a row wherever sorting or filtering
    // has moved it.
    QModelIndex rowOf(const QString &address) const;
    QString cell(const QString &address, int column) const;

    // The started game servers, kept alive until cleanupTestCase destroys them.
    std::vector<std::unique_ptr<testing::LiveServer>> servers_;
    QUdpSocket *master_ = nullptr, *visitor_ = nullptr;
    QTcpServer *httpMaster_ = nullptr;
    // Count UDP master datagrams of any kind, and HTTP requests that reached the end of their
    // headers. They prove that nothing is asked before the window opens and that the HTTP master
    // is asked once per fill.
    int masterQueries_ = 0, httpQueries_ = 0;
    std::unique_ptr<testing::LocatedGame> game_;
    // Set when fillsFromMastersAndFavourites opens the window, and null until then.
    corvane::ui::ServerListWindow *list_ = nullptr;
};

QModelIndex ServerListTest::rowOf(const QString &address) const
{
    return testing::serverRow(list_, address);
}

QString ServerListTest::cell(const QString &address, int column) const
{
    const QModelIndex row = rowOf(address);
    // A missing row yields "(missing)" rather than an empty string, so a failed QCOMPARE says the
    // row is absent rather than blank.
    return row.isValid() ? row.siblingAtColumn(column).data().toString() : QStringLiteral("(missing)");
}

void ServerListTest::initTestCase()
{
    // Stops the whole case when main could not enter the private network or add its loopback
    // route, since every address below depends on it.
    QVERIFY2(privateNetworkFailure.isEmpty(), qPrintable(privateNetworkFailure));
    // All four servers run deathmatch with 8 slots, which is where every "/8" in the later checks
    // comes from.
    const QStringList common{"+set", "deathmatch", "1", "+set", "maxclients", "8"};
    // The engine's package has no map: each server gets two small generated ones in its home.
    const QList<QPair<QString, QByteArray>> maps{
        {".yq2/baseq2/maps/smallarena.bsp", QByteArray::fromStdString(testing::minimalBsp("Small Arena"))},
        {".yq2/baseq2/maps/tinyhall.bsp", QByteArray::fromStdString(testing::minimalBsp("Tiny Hall"))}};
    // Alpha, Bravo and Charlie each listen on their own 127.0.0.x address and port. Bravo runs the
    // ctf game directory and Charlie needs a password. Alpha's hostname is passed in quotes
    // because it holds a space.
    const QList<QStringList> arguments{
        {"+set", "ip", "127.0.0.2", "+set", "port", "27910", "+set", "hostname", "\"Alpha Base\"", "+map",
         "smallarena"},
        {"+set", "game", "ctf", "+set", "ip", "127.0.0.3", "+set", "port", "27911", "+set", "hostname", "Bravo",
         "+map", "smallarena"},
        {"+set", "ip", "127.0.0.4", "+set", "port", "27912", "+set", "hostname", "Charlie", "+set", "password",
         "secret", "+map", "tinyhall"}};
    // Delta is only on the local network: it listens on every address, on a port of the usual
    // range, where the window's broadcast finds it; the others listen on one address each.
    const QStringList delta{"+set", "port", "27913", "+set", "hostname", "Delta", "+map", "tinyhall"};
    // Starts the three single-address servers and Delta, stopping at the first one that reports an
    // error.
    for (const QStringList &a : arguments + QList<QStringList>{delta}) {
        servers_.push_back(testing::startYamagiServer(common + a, maps));
        QVERIFY2(servers_.back()->error.isEmpty(), qPrintable(servers_.back()->error));
    }

    // A client that connects to Alpha as the engine's client does, and stays.
    visitor_ = udpAt(this, "127.0.0.1", 0);
    // The first step of joining: ask Alpha for a challenge, then send it back in a connect
    // request. Once connected, the visitor makes Alpha report one player, "Visitor", in every
    // later check.
    visitor_->writeDatagram(FF + "getchallenge\n", QHostAddress("127.0.0.2"), 27910);
    QVERIFY(visitor_->waitForReadyRead(3000));
    QByteArray reply(4096, 0);
    reply.resize(visitor_->readDatagram(reply.data(), reply.size()));
    QVERIFY2(reply.startsWith(FF + "challenge "), reply.constData());
    // Skips the 14 bytes of FF plus "challenge " and keeps the first word after them, the
    // challenge itself.
    const QByteArray challenge = reply.mid(14).split(' ').first();
    visitor_->writeDatagram(FF + "connect 34 4321 " + challenge + " \"\\name\\Visitor\\rate\\25000\"\n",
                            QHostAddress("127.0.0.2"), 27910);
    QVERIFY(visitor_->waitForReadyRead(3000));
    // The buffer is grown back to 4096 bytes, because the previous resize shrank it to the first
    // reply's length.
    reply.resize(4096);
    reply.resize(visitor_->readDatagram(reply.data(), reply.size()));
    QVERIFY2(reply.startsWith(FF + "client_connect"), reply.constData());

    // The UDP master lists Alpha, Bravo (twice) and a hostile server; it also tries a server
    // reply of its own and garbage.
    master_ = udpAt(this, "127.0.0.9", 27900);
    // Every datagram is counted, but only the two list query forms get an answer. For each one the
    // master first sends a status-like "print" reply and 3000 bytes of garbage, which the window
    // must not turn into rows.
    connect(master_, &QUdpSocket::readyRead, this, [this] {
        while (master_->hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray query(2048, 0);
            query.resize(master_->readDatagram(query.data(), query.size(), &from, &port));
            ++masterQueries_;
            if (query != QByteArray("query\n\0", 7) && query != FF + "getservers")
                continue;
            master_->writeDatagram(FF + "print\n\\hostname\\Spoofed\n", from, port);
            master_->writeDatagram(QByteArray(3000, '\x01'), from, port);
            // The list holds Alpha, Bravo twice and the hostile 127.0.0.5. It ends with two stray
            // bytes, shorter than a six-byte record, so "listed 4 servers" counts only the four
            // whole records.
            master_->writeDatagram(FF + "servers " + record(0x7f000002, 27910) + record(0x7f000003, 27911) +
                                       record(0x7f000003, 27911) + record(0x7f000005, 27910) + "\x7f\x00",
                                   from, port);
        }
    });
    // The hostile server: oversized and malformed replies, and a valid one sent from an address
    // that was not asked.
    auto *hostile = udpAt(this, "127.0.0.5", 27910);
    auto *stranger = udpAt(this, "127.0.0.6", 27910);
    connect(hostile, &QUdpSocket::readyRead, this, [hostile, stranger] {
        while (hostile->hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray query(2048, 0);
            query.resize(hostile->readDatagram(query.data(), query.size(), &from, &port));
            hostile->writeDatagram(FF + "print\n\\hostname\\" + QByteArray(9000, 'x') + "\n", from, port);
            hostile->writeDatagram(FF + "print\n", from, port);
            hostile->writeDatagram(FF + "prin", from, port);
            hostile->writeDatagram(FF + "info\nnothing", from, port);
            stranger->writeDatagram(FF + "print\n\\hostname\\Stranger\\maxclients\\8\n", from, port);
        }
    });
    // The HTTP master lists Alpha and Charlie as lines.
    httpMaster_ = new QTcpServer(this);
    QVERIFY(httpMaster_->listen(QHostAddress("127.0.0.9"), 8080));
    connect(httpMaster_, &QTcpServer::newConnection, this, [this] {
        QTcpSocket *c = httpMaster_->nextPendingConnection();
        // Each read is checked on its own for the blank line that ends the request headers. Only
        // then is the request counted and one fixed response sent, after which the connection
        // closes.
        connect(c, &QTcpSocket::readyRead, c, [this, c] {
            if (!c->readAll().contains("\r\n\r\n"))
                return;
            ++httpQueries_;
            // Two lines, 17 bytes each, so Content-Length is 34. Charlie appears here and again as
            // a favourite, and must still give one row.
            const QByteArray body = "127.0.0.2:27910\r\n127.0.0.4:27912\r\n";
            c->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body);
            c->disconnectFromHost();
        });
    });

    game_ = std::make_unique<testing::LocatedGame>();
    // A ctf directory in the game's root makes Bravo's mod one the player has, so joining Bravo
    // asks nothing.
    QDir(game_->root).mkpath(QStringLiteral("ctf"));
    // Four masters are written: the UDP one, the HTTP one, an address where nothing listens and a
    // name that cannot resolve. Charlie is the single favourite.
    corvane::servers::write_server_lists(
        game_->form->SettingsPath.toStdString(),
        {{"127.0.0.9:27900", "http://127.0.0.9:8080/list", "127.0.0.10:27900", "nowhere.invalid"}, {"127.0.0.4:27912"}});
    // Nothing is asked before the list is opened.
    QTest::qWait(200);
    QCOMPARE(masterQueries_, 0);
    QVERIFY(!game_->form->server_list());
}

void ServerListTest::fillsFromMastersAndFavourites()
{
    // Opening the window from its menu entry is what starts the query.
    game_->form->Menu_ComLn_Servers->trigger();
    list_ = game_->form->server_list();
    QVERIFY(list_);
    QVERIFY(list_->isVisible());
    const QString destinations = list_->findChild<QLabel *>(QStringLiteral("destinations"))->text();
    QVERIFY(destinations.contains(QStringLiteral("127.0.0.9:27900")));
    QVERIFY2(destinations.contains(QStringLiteral(", 1 favourite server,")), qPrintable(destinations));
    // Waits up to 20 seconds for the query to end. The UDP master may be asked more than once, but
    // the HTTP master exactly once.
    QTRY_VERIFY_WITH_TIMEOUT(!list_->query()->running(), 20000);
    QVERIFY(masterQueries_ >= 1);
    QCOMPARE(httpQueries_, 1);

    using C = corvane::ui::ServerTableModel;
    QCOMPARE(cell("127.0.0.2:27910", C::Host), QStringLiteral("Alpha Base"));
    QCOMPARE(cell("127.0.0.2:27910", C::Map), QStringLiteral("smallarena"));
    QCOMPARE(cell("127.0.0.2:27910", C::Players), QStringLiteral("1/8"));
    QVERIFY(cell("127.0.0.2:27910", C::Ping).toInt() >= 0);
    QVERIFY(cell("127.0.0.2:27910", C::Version).startsWith(QStringLiteral("8.20")));
    QCOMPARE(cell("127.0.0.3:27911", C::Host), QStringLiteral("Bravo"));
    QCOMPARE(cell("127.0.0.3:27911", C::Mod), QStringLiteral("ctf"));
    QCOMPARE(cell("127.0.0.3:27911", C::Players), QStringLiteral("0/8"));
    QCOMPARE(cell("127.0.0.4:27912", C::Host), QStringLiteral("Charlie"));
    QCOMPARE(cell("127.0.0.4:27912", C::Map), QStringLiteral("tinyhall"));
    QCOMPARE(cell("127.0.0.4:27912", C::Password), QStringLiteral("yes"));
    // The hostile server is in the master's list, so it gets a row, but none of its replies counts
    // as an answer.
    QCOMPARE(cell("127.0.0.5:27910", C::Host), QStringLiteral("(no reply)"));
    // Delta answered the broadcast from the loopback's own address and was then asked in full.
    QCOMPARE(cell("127.0.0.1:27913", C::Host), QStringLiteral("Delta"));
    QCOMPARE(cell("127.0.0.1:27913", C::Map), QStringLiteral("tinyhall"));
    QCOMPARE(cell("127.0.0.1:27913", C::Players), QStringLiteral("0/8"));
    QVERIFY(cell("127.0.0.1:27913", C::Version).startsWith(QStringLiteral("8.20")));
    // Five servers, each once; no row for the stranger or the master.
    auto *view = list_->findChild<QTableView *>(QStringLiteral("servers"));
    // Alpha, Bravo, Charlie, the hostile server and Delta make five rows. Bravo's duplicate record
    // and Charlie's second source add none.
    QCOMPARE(view->model()->rowCount(), 5);

    const QString status = list_->findChild<QLabel *>(QStringLiteral("status"))->text();
    QVERIFY2(status.contains(QStringLiteral("127.0.0.10:27900: no answer")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("http://127.0.0.9:8080/list: 2 servers")), qPrintable(status));
    // Five servers with only the hostile one silent gives "4 of 5". The progress bar likewise
    // reaches "5 of 5".
    QVERIFY2(status.contains(QStringLiteral("4 of 5 servers answered")), qPrintable(status));
    // A master whose name is not found is said once, as not found.
    QVERIFY2(status.contains(QStringLiteral("nowhere.invalid: not found")) && status.count(QStringLiteral("nowhere.invalid")) == 1,
             qPrintable(status));
    QCOMPARE(list_->findChild<QProgressBar *>(QStringLiteral("progress"))->text(), QStringLiteral("5 of 5"));
    // The favourite is marked, and only it.
    QCOMPARE(cell("127.0.0.4:27912", C::Favourite), QStringLiteral("\u2605"));
    QCOMPARE(cell("127.0.0.2:27910", C::Favourite), QString());

    // The details: every info pair and the players.
    view->setCurrentIndex(rowOf(QStringLiteral("127.0.0.2:27910")));
    const QString info = list_->findChild<QPlainTextEdit *>(QStringLiteral("serverInfo"))->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("hostname: Alpha Base")) && info.contains(QStringLiteral("maxspectators: 4")),
             qPrintable(info));
    auto *players = list_->findChild<QTableWidget *>(QStringLiteral("players"));
    QCOMPARE(players->rowCount(), 1);
    QCOMPARE(players->item(0, 0)->text(), QStringLiteral("Visitor"));
}

void ServerListTest::filtersAndSorts()
{
    // Relies on the window and rows left by fillsFromMastersAndFavourites.
    QVERIFY2(list_, "the list is filled by fillsFromMastersAndFavourites");
    auto *view = list_->findChild<QTableView *>(QStringLiteral("servers"));
    using C = corvane::ui::ServerTableModel;
    // Alpha is the only server with a player, so a descending player sort puts it first.
    view->sortByColumn(C::Players, Qt::DescendingOrder);
    QCOMPARE(view->model()->index(0, C::Address).data().toString(), QStringLiteral("127.0.0.2:27910"));
    auto *hideEmpty = list_->findChild<QCheckBox *>(QStringLiteral("hideEmpty"));
    // Each filter is switched off right after its check, so the following checks start from all
    // five rows.
    hideEmpty->setChecked(true);
    QVERIFY(!rowOf("127.0.0.3:27911").isValid());
    QVERIFY(rowOf("127.0.0.2:27910").isValid());
    hideEmpty->setChecked(false);
    list_->findChild<QCheckBox *>(QStringLiteral("hidePassword"))->setChecked(true);
    QVERIFY(!rowOf("127.0.0.4:27912").isValid());
    list_->findChild<QCheckBox *>(QStringLiteral("hidePassword"))->setChecked(false);
    // Only Bravo runs ctf, and only Alpha's host name contains "alpha", matched here in lower
    // case.
    list_->findChild<QLineEdit *>(QStringLiteral("modFilter"))->setText(QStringLiteral("ctf"));
    QCOMPARE(view->model()->rowCount(), 1);
    list_->findChild<QLineEdit *>(QStringLiteral("modFilter"))->clear();
    list_->findChild<QLineEdit *>(QStringLiteral("search"))->setText(QStringLiteral("alpha"));
    QCOMPARE(view->model()->rowCount(), 1);
    list_->findChild<QLineEdit *>(QStringLiteral("search"))->clear();
    QCOMPARE(view->model()->rowCount(), 5);
    // A server that did not answer comes last whatever the column and the order, and every
    // filter hides it.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
        for (const int column : {C::Players, C::Ping, C::Host, C::Map, C::Password}) {
            view->sortByColumn(column, order);
            QVERIFY2(view->model()->index(4, C::Address).data().toString() == QStringLiteral("127.0.0.5:27910"),
                     qPrintable(QStringLiteral("column %1 order %2").arg(column).arg(order)));
        }
    for (const char *name : {"hideEmpty", "hideFull", "hidePassword"}) {
        auto *box = list_->findChild<QCheckBox *>(QLatin1String(name));
        box->setChecked(true);
        QVERIFY2(!rowOf("127.0.0.5:27910").isValid(), name);
        box->setChecked(false);
    }
    // The servers that set no game directory count as baseq2, so three rows match while Bravo and
    // the silent server do not.
    list_->findChild<QLineEdit *>(QStringLiteral("modFilter"))->setText(QStringLiteral("baseq2"));
    QCOMPARE(view->model()->rowCount(), 3); // Alpha, Charlie and Delta run the game's own
    list_->findChild<QLineEdit *>(QStringLiteral("modFilter"))->clear();
    view->sortByColumn(C::Ping, Qt::AscendingOrder);
    // Every focusable button, box, field and table must carry an accessible name. The failure
    // message gives the object name of the widget without one.
    for (QWidget *w : list_->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && (qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w) ||
                                                qobject_cast<QLineEdit *>(w) || qobject_cast<QTableView *>(w)))
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
}

void ServerListTest::joinsWithModAndPassword()
{
    // Relies on the window and rows left by fillsFromMastersAndFavourites.
    QVERIFY2(list_, "the list is filled by fillsFromMastersAndFavourites");
    auto *view = list_->findChild<QTableView *>(QStringLiteral("servers"));
    // Bravo runs ctf, which the player has.
    const QString record = QFileInfo(game_->exe).canonicalFilePath() + QStringLiteral(".record");
    // The record beside the game executable is removed before each join, so waitForGame reports
    // this launch and not an earlier one.
    QFile::remove(record);
    view->setCurrentIndex(rowOf(QStringLiteral("127.0.0.3:27911")));
    list_->findChild<QPushButton *>(QStringLiteral("join"))->click();
    auto run = testing::waitForGame(game_->exe);
    QVERIFY(run);
    // Bravo's mod is passed as the game variable before the connect, and no map is given.
    QVERIFY2(run->arguments.join(' ').endsWith(QStringLiteral("+set game ctf +connect 127.0.0.3:27911")),
             qPrintable(run->arguments.join(' ')));
    QVERIFY(!run->arguments.contains(QStringLiteral("+map")));

    // Charlie asks for a password; the game gets it as its "password" variable, the one the
    // server checks.
    QStringList asked;
    // Replaces the password prompt: each request's label is recorded and "secret" is answered, so
    // the prompt's count can be checked.
    corvane::seams::setTextScript([&asked](const corvane::seams::TextRequest &r) {
        asked << r.label;
        return std::optional<QString>(QStringLiteral("secret"));
    });
    QFile::remove(record);
    view->setCurrentIndex(rowOf(QStringLiteral("127.0.0.4:27912")));
    const QPoint at = view->visualRect(view->currentIndex()).center();
    // A single click then a double click on Charlie's row. The double click alone must start the
    // join, and it must ask for the password exactly once.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(asked.size(), 1);
    run = testing::waitForGame(game_->exe);
    QVERIFY(run);
    // The password is passed quoted, as the "password" variable.
    QVERIFY2(run->arguments.join(' ').endsWith(QStringLiteral("+set password \"secret\" +connect 127.0.0.4:27912")),
             qPrintable(run->arguments.join(' ')));

    // A mod the player lacks is said before anything starts; No starts nothing.
    game_->seams.answers.push_back(corvane::seams::Answer::No);
    const std::size_t processes = game_->seams.processes.size();
    game_->form->join_server({QStringLiteral("127.0.0.3:27911"), QStringLiteral("Bravo"), QStringLiteral("rocketarena"), false});
    QVERIFY(game_->boxes(corvane::seams::BoxKind::Confirmation).join(' ').contains(QStringLiteral("rocketarena")));
    QCOMPARE(game_->seams.processes.size(), processes);
}

void ServerListTest::commandLine()
{
    const CommandRun run = runCommand({"--master", "127.0.0.9", "127.0.0.4:27912", "127.0.0.7"});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    auto line = [&lines](const QString &address) {
        for (const QString &l : lines)
            if (l.startsWith(address + ' '))
                return l.simplified();
        return QString();
    };
    // The first line is the header. The answered servers are found by their address rather than by
    // position, since only the silent ones have fixed places.
    QCOMPARE(lines.value(0).simplified(), QStringLiteral("ADDRESS PING PLAYERS MAP MOD PASS HOST"));
    const QRegularExpression alpha(QStringLiteral("^127\\.0\\.0\\.2:27910 \\d+ ms 1/8 smallarena baseq2 no Alpha Base$"));
    QVERIFY2(alpha.match(line("127.0.0.2:27910")).hasMatch(), qPrintable(run.out));
    QVERIFY2(line("127.0.0.3:27911").endsWith(QStringLiteral("0/8 smallarena ctf no Bravo")), qPrintable(run.out));
    QVERIFY2(line("127.0.0.4:27912").endsWith(QStringLiteral("0/8 tinyhall baseq2 yes Charlie")), qPrintable(run.out));
    // Those that did not answer come last.
    QCOMPARE(lines.value(4).simplified(), QStringLiteral("127.0.0.5:27910 no reply"));
    QCOMPARE(lines.value(5).simplified(), QStringLiteral("127.0.0.7:27910 no reply"));
    QCOMPARE(lines.size(), 6);
    QVERIFY2(run.err.contains(QStringLiteral("master 127.0.0.9 listed 4 servers")), qPrintable(run.err));

    // The players, the filters and a sort.
    const CommandRun players = runCommand({"--players", "--sort", "host", "--not-empty", "--master=127.0.0.9"});
    QCOMPARE(players.exitCode, 0);
    const QStringList shown = players.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), 3);
    QVERIFY2(shown[1].startsWith(QStringLiteral("127.0.0.2:27910 ")), qPrintable(players.out));
    QVERIFY2(QRegularExpression(QStringLiteral("^ +\\d+ frags +\\d+ ms  Visitor$")).match(shown[2]).hasMatch(),
             qPrintable(players.out));
    // --mod is matched without regard to case, and --no-password drops nothing further here. The
    // master's list leaves only Alpha as an answered baseq2 server, so the output is the header
    // and one line.
    const CommandRun sorted = runCommand({"--sort=host", "--mod", "BASEQ2", "--no-password", "--master", "127.0.0.9"});
    QCOMPARE(sorted.out.split('\n', Qt::SkipEmptyParts).size(), 2);
    QVERIFY2(sorted.out.contains(QStringLiteral("Alpha Base")), qPrintable(sorted.out));

    // Nothing answered: exit code 1.
    const CommandRun nobody = runCommand({"127.0.0.7", "127.0.0.8:27915"});
    QCOMPARE(nobody.exitCode, 1);
    QVERIFY2(nobody.out.simplified().endsWith(QStringLiteral("127.0.0.7:27910 no reply 127.0.0.8:27915 no reply")),
             qPrintable(nobody.out));
}

void ServerListTest::commandLineJson()
{
    // Three answering servers and a silent one, whose entry is last with "answered" false.
    // toBool(true) makes a missing key fail the comparison.
    const CommandRun run = runCommand({"--json", "127.0.0.2:27910", "127.0.0.4:27912", "127.0.0.3:27911", "127.0.0.7"});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isArray(), qPrintable(run.out));
    const QJsonArray list = doc.array();
    QCOMPARE(list.size(), 4);
    QCOMPARE(list[3].toObject()["address"].toString(), QStringLiteral("127.0.0.7:27910"));
    QCOMPARE(list[3].toObject()["answered"].toBool(true), false);
    int compared = 0;
    for (const QJsonValue &v : list) {
        const QJsonObject s = v.toObject();
        if (!s["answered"].toBool())
            continue;
        const QStringList where = s["address"].toString().split(':');
        // Each answered entry is checked against the server's own status, asked directly, so the
        // JSON must carry every info pair, the derived fields and the player list in the server's
        // own order.
        const auto own = statusOf(qPrintable(where[0]), where[1].toUShort());
        QVERIFY2(own, qPrintable(s["address"].toString()));
        // Every info pair the server gives, and nothing else.
        QJsonObject info;
        for (const auto &[key, value] : own->info)
            info.insert(QString::fromStdString(key), QString::fromStdString(value));
        QCOMPARE(s["info"].toObject(), info);
        QCOMPARE(s["host"].toString(), QString::fromStdString(own->value("hostname")));
        QCOMPARE(s["map"].toString(), QString::fromStdString(own->value("mapname")));
        QCOMPARE(s["max_players"].toInt(), QString::fromStdString(own->value("maxclients")).toInt());
        QCOMPARE(s["version"].toString(), QString::fromStdString(own->value("version")));
        QCOMPARE(s["password"].toBool(), own->value("needpass") == "1");
        const QString mod = QString::fromStdString(corvane::servers::summarize(*own).mod);
        // An empty game directory is reported as "baseq2".
        QCOMPARE(s["mod"].toString(), mod.isEmpty() ? QStringLiteral("baseq2") : mod);
        QCOMPARE(s["players"].toInt(), int(own->players.size()));
        const QJsonArray players = s["player_list"].toArray();
        QCOMPARE(players.size(), int(own->players.size()));
        for (qsizetype i = 0; i < players.size(); ++i) {
            QCOMPARE(players[i].toObject()["name"].toString(), QString::fromStdString(own->players[std::size_t(i)].name));
            QCOMPARE(players[i].toObject()["score"].toInt(), own->players[std::size_t(i)].frags);
            QVERIFY(players[i].toObject()["ping"].isDouble());
        }
        QVERIFY(s["ping"].toInt(-1) >= 0);
        ++compared;
    }
    QCOMPARE(compared, 3);
    // Only Alpha has a player, so the three answered entries hold one player in total.
    QCOMPARE(list[0].toObject()["player_list"].toArray().size() + list[1].toObject()["player_list"].toArray().size() +
                 list[2].toObject()["player_list"].toArray().size(),
             1); // the visitor on Alpha
}

void ServerListTest::commandLineRefusals_data()
{
    // Each row gives the arguments and a piece of text the error message must contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the message must name

    QTest::newRow("port a word") << QStringList{"foo:bar"} << "\"foo:bar\": the port";
    QTest::newRow("port too large") << QStringList{"127.0.0.1:99999"} << "\"127.0.0.1:99999\": the port";
    QTest::newRow("IPv6") << QStringList{"[::1]:27910"} << "\"[::1]:27910\": IPv6";
    QTest::newRow("master's port") << QStringList{"--master", "127.0.0.9:0"} << "127.0.0.9:0";
    QTest::newRow("sort key") << QStringList{"--sort", "frags"} << "\"frags\"";
    QTest::newRow("sort without key") << QStringList{"--sort"} << "--sort";
    QTest::newRow("unknown option") << QStringList{"--fast"} << "\"--fast\"";
    QTest::newRow("flag with value") << QStringList{"--json=yes"} << "--json";
}

void ServerListTest::commandLineRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const CommandRun run = runCommand(arguments);
    // A refused command line exits with 2, names the offending part on standard error, prints the
    // usage line and writes nothing to standard output.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named) && run.err.contains(QStringLiteral("usage: corvane --servers")), qPrintable(run.err));
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
}

void ServerListTest::keyboardAlone()
{
    // Relies on the window and rows left by fillsFromMastersAndFavourites.
    QVERIFY2(list_, "the list is filled by fillsFromMastersAndFavourites");
    using C = corvane::ui::ServerTableModel;
    auto *view = list_->findChild<QTableView *>(QStringLiteral("servers"));
    auto *search = list_->findChild<QLineEdit *>(QStringLiteral("search"));
    // Sends a key to the widget that has focus, or to the active window when none does, as a
    // keyboard would.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), k, modifiers);
    };

    // Every button and box has its own accelerator, and so has each field through its label.
    QString letters;
    // Each visible focusable button must have a letter after '&'. Each label with a buddy gives
    // its own letter too. A repeated letter in the collected string fails the check and prints the
    // whole string.
    for (const QAbstractButton *b : list_->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(list_) && b->focusPolicy() != Qt::NoFocus) {
            const qsizetype amp = b->text().indexOf('&');
            QVERIFY2(amp >= 0 && amp + 1 < b->text().size(), qPrintable(b->text()));
            letters += b->text().at(amp + 1).toLower();
        }
    for (const QLabel *l : list_->findChildren<QLabel *>())
        if (l->buddy())
            letters += l->text().at(l->text().indexOf('&') + 1).toLower();
    for (const QChar c : letters)
        QVERIFY2(letters.count(c) == 1, qPrintable(letters));

    // Escape closes; the menu opens it again with the search field ready.
    list_->activateWindow();
    // The window must be active before Escape, or the key would go elsewhere.
    QVERIFY(QTest::qWaitForWindowActive(list_));
    key(Qt::Key_Escape);
    QVERIFY(!list_->isVisible());
    game_->form->Menu_ComLn_Servers->trigger();
    QVERIFY(QTest::qWaitForWindowActive(list_));
    QCOMPARE(QApplication::focusWidget(), search);

    // It fits the screen it opens on, and every column shows its heading and its cells whole.
    const QRect area = list_->screen()->availableGeometry();
    QVERIFY2(area.contains(list_->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2+%3+%4 on %5x%6")
                            .arg(list_->frameGeometry().width()).arg(list_->frameGeometry().height())
                            .arg(list_->frameGeometry().x()).arg(list_->frameGeometry().y())
                            .arg(area.width()).arg(area.height())));
    // Every column before Host must be at least as wide as its header's hint and its widest cell's
    // hint. The view must also start scrolled fully left.
    for (int c = 0; c < C::Host; ++c) {
        const int width = view->horizontalHeader()->sectionSize(c);
        QVERIFY2(width >= view->horizontalHeader()->sectionSizeHint(c) && width >= static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c),
                 qPrintable(view->model()->headerData(c, Qt::Horizontal).toString()));
    }
    QCOMPARE(view->horizontalScrollBar()->value(), 0);

    // A filter, Tab into the rows, the arrows along them; Tab leaves the table and Shift+Tab
    // comes back.
    const auto clear = qScopeGuard([search] { search->clear(); });
    // "smallarena" matches Alpha and Bravo, giving two rows. Tab must land on the table with
    // either row current, and the arrow keys move to the other row and back.
    QTest::keyClicks(search, QStringLiteral("smallarena"));
    QCOMPARE(view->model()->rowCount(), 2);
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);
    const int start = view->currentIndex().row();
    QVERIFY(start == 0 || start == 1);
    key(start == 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), 1 - start);
    key(start == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), start);
    key(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != view);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), view);
    const int bravo = rowOf(QStringLiteral("127.0.0.3:27911")).row();
    // Walks the arrow keys toward Bravo's row. The loop also ends if no row is current, and the
    // check after it then fails.
    while (view->currentIndex().row() != bravo && view->currentIndex().row() >= 0)
        key(view->currentIndex().row() < bravo ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(view->currentIndex().siblingAtColumn(C::Address).data().toString(), QStringLiteral("127.0.0.3:27911"));

    // Enter joins.
    const QString record = QFileInfo(game_->exe).canonicalFilePath() + QStringLiteral(".record");
    QFile::remove(record);
    // Return on Bravo must launch the game with Bravo's mod, as the join button does.
    key(Qt::Key_Return);
    const auto run = testing::waitForGame(game_->exe);
    QVERIFY(run);
    QVERIFY2(run->arguments.join(' ').endsWith(QStringLiteral("+set game ctf +connect 127.0.0.3:27911")),
             qPrintable(run->arguments.join(' ')));

    // Closes the window with Escape, then opens it again from the menu, so the following tests
    // find it shown.
    list_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list_));
    QTest::keyClick(list_, Qt::Key_Escape);
    QVERIFY(!list_->isVisible());
    game_->form->Menu_ComLn_Servers->trigger();
}

void ServerListTest::serverTextIsPlain()
{
    // Relies on the window and rows left by fillsFromMastersAndFavourites.
    QVERIFY2(list_, "the list is filled by fillsFromMastersAndFavourites");
    using C = corvane::ui::ServerTableModel;
    // A server whose name is markup, which runs a mod the player lacks and asks a password.
    const QString rich = QStringLiteral("<h2 style=color:red>Big</h2><a href=http://x/>link</a><img src=/etc/x.png>");
    auto *dressed = udpAt(this, "127.0.0.11", 27910);
    // Each query gets one reply with the markup hostname, a mod the player lacks and needpass set.
    connect(dressed, &QUdpSocket::readyRead, this, [dressed, rich] {
        while (dressed->hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray query(2048, 0);
            query.resize(dressed->readDatagram(query.data(), query.size(), &from, &port));
            dressed->writeDatagram(FF + "print\n\\hostname\\" + rich.toLatin1() +
                                       "\\mapname\\q2dm1\\maxclients\\8\\gamedir\\rocketarena\\needpass\\1\n",
                                   from, port);
        }
    });
    // The real boxes and dialogs, as a person sees them.
    corvane::seams::setBoxScript(nullptr);
    corvane::seams::setTextScript(nullptr);
    const auto restore = qScopeGuard([this] {
        auto &seams = game_->seams;
        corvane::seams::setBoxScript([&seams](const corvane::seams::Box &box) {
            seams.boxes.push_back(box);
            return box.kind == corvane::seams::BoxKind::Confirmation ? corvane::seams::Answer::Cancel
                                                                     : corvane::seams::Answer::Ok;
        });
    });

    // Added as a favourite from the keyboard, in a dialog over the list (not over the main
    // window, which would come to the front when it closes).
    list_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list_));
    QWidget *addParent = nullptr;
    // Types the address into the add dialog and presses Return. The dialog's parent is recorded to
    // check that it opens over the list.
    onNextDialog([&addParent](QWidget *dialog) {
        addParent = dialog->parentWidget();
        QTest::keyClicks(dialog->findChild<QLineEdit *>(), QStringLiteral("127.0.0.11:27910"));
        QTest::keyClick(dialog->findChild<QLineEdit *>(), Qt::Key_Return);
    });
    // The call returns only when the dialog closes, so the address is the last favourite by the
    // time it is checked.
    list_->addFavouriteClick();
    QCOMPARE(addParent, list_);
    QCOMPARE(list_->lists().favourites.back(), std::string("127.0.0.11:27910"));

    // Masters are switched off for this refresh only, then switched back on once it has ended.
    list_->findChild<QCheckBox *>(QStringLiteral("useMasters"))->setChecked(false);
    list_->refreshClick();
    QTRY_VERIFY_WITH_TIMEOUT(!list_->query()->running(), 20000);
    QTest::qWait(200);
    list_->findChild<QCheckBox *>(QStringLiteral("useMasters"))->setChecked(true);
    // The table shows the characters; so does the tooltip.
    const QModelIndex row = rowOf(QStringLiteral("127.0.0.11:27910"));
    QVERIFY(row.isValid());
    // The Host cell holds the markup characters as they are, and the tooltip, even when read as
    // markup, shows the same characters.
    QCOMPARE(row.siblingAtColumn(C::Host).data().toString(), rich);
    QCOMPARE(shownByToolTip(row.siblingAtColumn(C::Host).data(Qt::ToolTipRole).toString()), rich);
    QCOMPARE(cell(QStringLiteral("127.0.0.11:27910"), C::Favourite), QStringLiteral("\u2605"));

    // Join: the question about the mod and the password prompt show the name as it is, over
    // the list.
    QString question, prompt;
    QWidget *questionParent = nullptr, *promptParent = nullptr;
    // The mod question comes first. Its handler arranges for the password prompt before clicking
    // Yes, because Yes leads straight into the prompt's own modal loop. The prompt is then
    // rejected, so the join ends there.
    onNextDialog([&](QWidget *box) {
        questionParent = box->parentWidget();
        if (const QLabel *l = labelWith(box, QStringLiteral("rocketarena")))
            question = shownBy(l);
        onNextDialog([&](QWidget *dialog) {
            promptParent = dialog->parentWidget();
            if (const QLabel *l = labelWith(dialog, QStringLiteral("password")))
                prompt = shownBy(l);
            static_cast<QDialog *>(dialog)->reject();
        });
        static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
    });
    const std::size_t processes = game_->seams.processes.size();
    auto *view = list_->findChild<QTableView *>(QStringLiteral("servers"));
    view->setCurrentIndex(row);
    // Returns once both dialogs have closed. Both must show the name as plain characters and have
    // the list as their parent.
    list_->joinClick();
    QVERIFY2(question.contains(QStringLiteral("The server ") + rich + QStringLiteral(" runs the mod")), qPrintable(question));
    QVERIFY2(prompt.contains(QStringLiteral("The server ") + rich + QStringLiteral(" needs a password")), qPrintable(prompt));
    QCOMPARE(questionParent, list_);
    QCOMPARE(promptParent, list_);
    QCOMPARE(game_->seams.processes.size(), processes); // cancelled at the password
}

// Runs `ip` in this test's private network, where its changes stay.
QString ip(const QStringList &arguments)
{
    // Waits up to five seconds. Failure to start, a crash or a non-zero exit gives the command
    // line and its standard error, and success gives an empty string.
    QProcess p;
    p.start(QStringLiteral("ip"), arguments);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("ip %1: %2").arg(arguments.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
    return {};
}

void ServerListTest::localNetworkWithoutDefaultRoute()
{
    // A LAN without a gateway: no default route, so the broadcast to every address cannot go;
    // the network's own broadcast address still reaches Delta, which listens on every address.
    // The network is one end of a virtual cable whose other end nothing reads.
    for (const QStringList &a : {QStringList{"link", "add", "lan0", "type", "veth", "peer", "name", "lan1"},
                                 QStringList{"addr", "add", "10.99.0.1/24", "broadcast", "10.99.0.255", "dev", "lan0"},
                                 QStringList{"link", "set", "lan1", "up"}, QStringList{"link", "set", "lan0", "up"}}) {
        const QString failure = ip(a);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Removes the loopback default route that main added, so the all-ones broadcast has no route.
    const QString unrouted = routeBroadcastsToLoopback(SIOCDELRT);
    QVERIFY2(unrouted.isEmpty(), qPrintable(unrouted));
    const QList<quint32> broadcasts = corvane::ui::localBroadcasts();
    QCOMPARE(broadcasts, (QList<quint32>{0x0a6300ff, 0xffffffff})); // not the loopback's

    // With masters and favourites off, only the broadcast can find servers.
    list_->findChild<QCheckBox *>(QStringLiteral("useMasters"))->setChecked(false);
    list_->findChild<QCheckBox *>(QStringLiteral("useFavourites"))->setChecked(false);
    auto *status = list_->findChild<QLabel *>(QStringLiteral("status"));
    auto *rows = list_->findChild<QTableView *>(QStringLiteral("servers"))->model();
    list_->findChild<QPushButton *>(QStringLiteral("refresh"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!list_->query()->running(), 20000);
    QTest::qWait(200);
    // Delta answers on lan0's address, and it is the only row. The status must not mention
    // broadcasts although the all-ones one could not go, because another one got through.
    QCOMPARE(cell("10.99.0.1:27913", corvane::ui::ServerTableModel::Host), QStringLiteral("Delta"));
    QCOMPARE(rows->rowCount(), 1);
    QVERIFY2(!status->text().contains(QStringLiteral("broadcast")), qPrintable(status->text()));

    // With no network but the loopback nothing can be sent, and the window says so.
    QVERIFY(ip({"link", "del", "lan0"}).isEmpty());
    list_->findChild<QPushButton *>(QStringLiteral("refresh"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!list_->query()->running(), 20000);
    QTest::qWait(200);
    // No broadcast can be sent at all. The table is empty, the status says so and adds its reason
    // in parentheses, and the counts read zero.
    QCOMPARE(rows->rowCount(), 0);
    QVERIFY2(status->text().contains(QStringLiteral("local network: no broadcast could be sent (")),
             qPrintable(status->text()));
    QVERIFY2(status->text().contains(QStringLiteral("0 of 0 servers answered")), qPrintable(status->text()));
    QCOMPARE(list_->findChild<QProgressBar *>(QStringLiteral("progress"))->text(), QStringLiteral("0 of 0"));
}

void ServerListTest::cleanupTestCase()
{
    // Releases the game first, then destroys the started servers.
    game_.reset();
    servers_.clear();
}

int main(int argc, char **argv)
{
    // Before any thread exists: a process with threads cannot change its network.
    privateNetworkFailure = testing::enterPrivateNetwork();
    // The loopback route is added only once the private network exists, so the route change never
    // reaches the machine's own network.
    if (privateNetworkFailure.isEmpty())
        privateNetworkFailure = routeBroadcastsToLoopback();
    // QApplication is created only after the network changes. Any failure was saved in
    // privateNetworkFailure, where initTestCase reports it.
    QApplication app(argc, argv);
    ServerListTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_server_list.moc"
