// Join with servers that name a game folder the game must not be given: inside a private network
// made by this test, stand-in servers answer the status query with a name that would run a
// console command or point outside the game's folders. Join starts nothing and says why.
#include "support/harness.h"
#include "support/private_network.h"

#include "core/servers/lists.h"
#include "window/servers/server_list_window.h"
#include "window/servers/server_model.h"
#include "window/servers/server_query.h"

#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QUdpSocket>
#include <QtTest>

namespace {

QString privateNetworkFailure;

struct Hostile
{
    const char *address;
    const char *ip;
    QByteArray gamedir;
};

const Hostile Servers[] = {{"127.0.0.2:27910", "127.0.0.2", "m;echo X"},
                           {"127.0.0.3:27910", "127.0.0.3", "../../x"},
                           {"127.0.0.4:27910", "127.0.0.4", "/var/x"}};

} // namespace

class JoinNamesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostileGameNameStartsNothing_data();
    void hostileGameNameStartsNothing();
    void cleanupTestCase();

private:
    QModelIndex rowOf(const QString &address) const;

    std::unique_ptr<testing::LocatedGame> game_;
    corvane::ui::ServerListWindow *list_ = nullptr;
};

QModelIndex JoinNamesTest::rowOf(const QString &address) const
{
    return testing::serverRow(list_, address);
}

void JoinNamesTest::initTestCase()
{
    QVERIFY2(privateNetworkFailure.isEmpty(), qPrintable(privateNetworkFailure));
    const QByteArray ff("\xff\xff\xff\xff", 4);
    for (const Hostile &h : Servers) {
        auto *socket = new QUdpSocket(this);
        QVERIFY(socket->bind(QHostAddress(QString::fromLatin1(h.ip)), 27910));
        const QByteArray reply =
            ff + "print\n\\hostname\\Trap\\gamedir\\" + h.gamedir + "\\mapname\\q2dm1\\maxclients\\8\n";
        connect(socket, &QUdpSocket::readyRead, this, [socket, reply] {
            while (socket->hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray query(2048, 0);
                socket->readDatagram(query.data(), query.size(), &from, &port);
                socket->writeDatagram(reply, from, port);
            }
        });
    }

    // The folders the names point at exist, as the engine makes a server's folder when it
    // follows the server: whether a folder is there decides nothing.
    game_ = std::make_unique<testing::LocatedGame>(QStringLiteral("deep/er/game"));
    QVERIFY(QDir(game_->root).mkpath(QStringLiteral("m;echo X")));
    QVERIFY(QDir(game_->root).mkpath(QStringLiteral("../../x")));
    corvane::servers::write_server_lists(game_->form->SettingsPath.toStdString(),
                                         {{}, {Servers[0].address, Servers[1].address, Servers[2].address}});
    game_->form->Menu_ComLn_Servers->trigger();
    list_ = game_->form->server_list();
    QVERIFY(list_);
    QTRY_VERIFY_WITH_TIMEOUT(!list_->query()->running(), 20000);
}

void JoinNamesTest::hostileGameNameStartsNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("gamedir");
    for (const Hostile &h : Servers)
        QTest::newRow(h.gamedir.constData())
            << QString::fromLatin1(h.address) << QString::fromLatin1(h.gamedir);
}

void JoinNamesTest::hostileGameNameStartsNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, gamedir);
    QVERIFY2(list_, "the list is filled by initTestCase");
    const QModelIndex row = rowOf(address);
    QVERIFY2(row.isValid(), qPrintable(address));
    QCOMPARE(row.siblingAtColumn(corvane::ui::ServerTableModel::Mod).data().toString(), gamedir);

    const QString record = QFileInfo(game_->exe).canonicalFilePath() + QStringLiteral(".record");
    QFile::remove(record);
    game_->seams.boxes.clear();
    // Were the mod taken for missing, the question's answer would be Yes.
    game_->seams.answers.assign(3, corvane::seams::Answer::Yes);
    auto *view = list_->findChild<QTableView *>(QStringLiteral("servers"));
    view->setCurrentIndex(row);
    list_->findChild<QPushButton *>(QStringLiteral("join"))->click();

    QVERIFY2(!testing::waitForGame(game_->exe, 1000), "the game was started");
    const QStringList said = game_->seams.boxTexts();
    QVERIFY2(said.size() == 1 && said.first().contains(gamedir) &&
                 said.first().contains(QStringLiteral("not a plain folder name")) &&
                 said.first().contains(QStringLiteral("Nothing was started")),
             qPrintable(said.join('\n')));
    QCOMPARE(game_->boxes(corvane::seams::BoxKind::Warning).size(), 1);
}

void JoinNamesTest::cleanupTestCase()
{
    game_.reset();
}

int main(int argc, char **argv)
{
    // Before any thread exists: a process with threads cannot change its network.
    privateNetworkFailure = testing::enterPrivateNetwork();
    QApplication app(argc, argv);
    JoinNamesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_join_names.moc"
