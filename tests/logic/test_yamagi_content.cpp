// The real Yamagi Quake II server loads every map its map list shows, loose or from an archive
// of the data folder or the player's own, and refuses a name the list would not show; a demo
// it records on such a map reads back with its map, title and length.
#include "core/archives/archive.h"
#include "core/demos/demo.h"
#include "core/listings/listing.h"
#include "core/maps/bsp.h"
#include "support/game_content.h"
#include "support/yamagi_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace testing;

class YamagiContentTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsWhatTheListShows_data();
    void loadsWhatTheListShows();
    void recordsAReadableDemo();

private:
    QTemporaryDir dir_;
    QString home_, data_;
    std::vector<corvane::MapSource> list_;
};

void YamagiContentTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    home_ = dir_.filePath(QStringLiteral("home"));
    data_ = dir_.filePath(QStringLiteral("data"));
    const std::string base = (data_ + QStringLiteral("/baseq2")).toStdString();
    const std::string mine = (home_ + QStringLiteral("/.yq2/baseq2")).toStdString();
    QVERIFY(writeBytes(base + "/maps/loose.bsp", minimalBsp("Loose Level")));
    QVERIFY(writeBytes(base + "/pak0.pak", pakArchive({{"maps/inpak.bsp", minimalBsp("Pak Level")}})));
    QVERIFY(writeZipArchive(base + "/extra.pk3", {{"maps/inzip.bsp", minimalBsp("Zip Level")}}));
    // An archive no engine loads, and the player's own pak in ~/.yq2.
    QVERIFY(writeZipArchive(base + "/other.pk4", {{"maps/hidden.bsp", minimalBsp("Hidden")}}));
    QVERIFY(writeBytes(mine + "/mine.pak", pakArchive({{"maps/mymap.bsp", minimalBsp("My Level")}})));
    list_ = corvane::list_maps(base + "/maps", {mine + "/maps"}, corvane::Engine::Yamagi);
}

void YamagiContentTest::loadsWhatTheListShows_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("listed");
    QTest::newRow("loose file") << "loose" << "Loose Level" << true;
    QTest::newRow("in pak0.pak") << "inpak" << "Pak Level" << true;
    QTest::newRow("in a .pk3") << "inzip" << "Zip Level" << true;
    QTest::newRow("in the player's own pak") << "mymap" << "My Level" << true;
    QTest::newRow("in a .pk4, which no engine loads") << "hidden" << "" << false;
    QTest::newRow("nowhere") << "nosuchmap" << "" << false;
}

void YamagiContentTest::loadsWhatTheListShows()
{
    QFETCH(QString, map);
    QFETCH(QString, title);
    QFETCH(bool, listed);
    const auto entry = std::find_if(list_.begin(), list_.end(), [&](const corvane::MapSource &m) {
        return m.name == map.toStdString() + ".bsp";
    });
    QCOMPARE(entry != list_.end(), listed);
    if (listed) {
        const auto shown = entry->archive.empty()
                               ? corvane::read_map_title(corvane::join_path(entry->folder, entry->name))
                               : corvane::read_archived_map_title(entry->archive, entry->name);
        QCOMPARE(QString::fromStdString(shown.value_or("<none>")), title);
    }
    const ServerRun run = runYamagiServer(home_, data_, {QStringLiteral("+map"), map},
                                          {{500, "cvarlist"}, {0, "quit"}});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    // The map's own name is in the server's map variable only once it has loaded.
    QCOMPARE(run.cvars.value(QStringLiteral("mapname")) == map, listed);
}

void YamagiContentTest::recordsAReadableDemo()
{
    // The server records the level's frames, ten a second, for about three seconds.
    const ServerRun run = runYamagiServer(home_, data_, {"+map", "inpak"},
                                          {{300, "serverrecord rec"}, {3000, "serverstop"}, {200, "cvarlist"},
                                           {0, "quit"}});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    const std::string file = (home_ + QStringLiteral("/.yq2/baseq2/demos/rec.dm2")).toStdString();
    std::string why;
    const auto demo = corvane::read_demo_summary(file, why);
    QVERIFY2(demo, qPrintable(QString::fromStdString(why) + QLatin1Char('\n') + run.output));
    QCOMPARE(demo->map, std::string("inpak"));
    QCOMPARE(demo->title, std::string("Pak Level"));
    QCOMPARE(demo->player, std::string()); // the server's own recording
    QVERIFY2(demo->seconds >= 2 && demo->seconds <= 4, qPrintable(QString::number(demo->seconds)));

    // The same file cut in its middle, and bytes that are no demo, read as unreadable.
    QFile whole(QString::fromStdString(file));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const std::string cut = dir_.filePath(QStringLiteral("cut.dm2")).toStdString();
    QVERIFY(writeBytes(cut, bytes.left(bytes.size() / 2 + 3).toStdString()));
    QVERIFY(!corvane::read_demo_summary(cut, why));
    const std::string garbage = dir_.filePath(QStringLiteral("garbage.dm2")).toStdString();
    QVERIFY(writeBytes(garbage, bytes.mid(7, 200).toStdString()));
    QVERIFY(!corvane::read_demo_summary(garbage, why));
}

QTEST_GUILESS_MAIN(YamagiContentTest)
#include "test_yamagi_content.moc"
