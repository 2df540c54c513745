// The browser shows the player's content as the engine sees it: the maps inside the archives
// the engine in use loads, marked and not deletable, each with its level's title, launched as
// a loose map is; the demos tell their map, player and length, or that they cannot be read.
#include "support/game_content.h"
#include "support/thread_io.h"
#include "support/harness.h"

#include "core/engines/engine.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <filesystem>

using corvane::seams::Answer;
using corvane::seams::BoxKind;

// Runs each test slot against a game folder built on disk, reading rows through the list's model
// the way the view does; init and cleanup bracket each slot because several slots point HOME at a
// temporary folder.
class BrowserContentTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void archivedMapsListedAndLaunched();
    void listFollowsTheEngine_data();
    void listFollowsTheEngine();
    void mapTitlesAsTheEngineHasThem_data();
    void mapTitlesAsTheEngineHasThem();
    void demosTellWhatTheyHold();
    void hostileContentLeavesTheWindowFree();
    void refreshOfAHugeArchiveLeavesTheWindowFree();

private:
    // The HOME value seen before each test, put back afterwards so a slot that redirects HOME to
    // its own folder does not leak into the next one.
    QByteArray home_;
};

namespace {

// A row's text once what its file holds has been read, which happens off the window's thread.
QString text(const TFileListBox *list, int row, int role = Qt::DisplayRole)
{
    // Asking for the tooltip is what starts the row's off-thread read; the loop then waits up to
    // 10 seconds for rowRead, and on timeout returns a marker string so the caller's QCOMPARE
    // fails showing which row was never read instead of hanging.
    const QModelIndex index = list->model()->index(row, 0);
    index.data(Qt::ToolTipRole);
    if (!QTest::qWaitFor([&] { return list->rowRead(row); }, 10000))
        return QStringLiteral("<row %1 never read>").arg(row);
    return index.data(role).toString();
}

int rowOf(const TFileListBox *list, const QString &name)
{
    // indexOf gives -1 when the name is not listed, so a missing map surfaces as a wrong row in
    // the later comparisons.
    return static_cast<int>(list->items().indexOf(name));
}

// Appends a version line to the executable so the engine is detected as the marked one;
// mapTitlesAsTheEngineHasThem checks engine_name to confirm the marker took effect. Failing to
// append aborts the whole run.
void markYamagi(const QString &exe)
{
    QFile f(exe);
    if (!f.open(QIODevice::Append) || f.write("\nYamagi Quake II v8.20\n") <= 0)
        qFatal("cannot mark the stand-in game");
}

} // namespace

void BrowserContentTest::init()
{
    // qgetenv returns an empty array when HOME is unset, and that empty value is what cleanup
    // restores.
    home_ = qgetenv("HOME");
}

void BrowserContentTest::cleanup()
{
    qputenv("HOME", home_);
}

void BrowserContentTest::archivedMapsListedAndLaunched()
{
    testing::LocatedGame g;
    const std::string base = (g.root + QStringLiteral("/baseq2")).toStdString();
    // The loose file and pak0 both hold maps/loose.bsp with different titles, and pak0 and pak1
    // both hold base1.bsp, so the titles shown reveal which copy won.
    QVERIFY(testing::writeBytes(base + "/maps/loose.bsp", testing::minimalBsp("Loose Level")));
    QVERIFY(testing::writeBytes(base + "/pak0.pak",
                                testing::pakArchive({{"maps/base1.bsp", testing::minimalBsp("Outer Base")},
                                                     {"maps/loose.bsp", testing::minimalBsp("Packed Loose")}})));
    QVERIFY(testing::writeBytes(base + "/pak1.pak",
                                testing::pakArchive({{"maps/base1.bsp", testing::minimalBsp("Patched Base")}})));
    // The loose maps.lst titles q2dm1, while pak2's copy of the map says "The Edge"; the expected
    // row shows the listed title, so the list takes precedence over the map's own.
    QVERIFY(testing::writeBytes(base + "/maps.lst", "q2dm1 \"The Edge (listed)\"\n"));
    QVERIFY(testing::writeBytes(base + "/pak2.pak",
                                testing::pakArchive({{"maps/q2dm1.bsp", testing::minimalBsp("The Edge")}})));
    g.form->gamePage->refresh_list->click();

    TFileListBox *maps = g.form->gamePage->map_FileListBox;
    // Each name once, from where the game loads it: the later pak over the earlier, a pak over
    // the loose file of its folder.
    QCOMPARE(maps->items(), (QStringList{"base1.bsp", "loose.bsp", "q2dm1.bsp"}));
    const int base1 = rowOf(maps, "base1.bsp"), loose = rowOf(maps, "loose.bsp"), q2dm1 = rowOf(maps, "q2dm1.bsp");
    QCOMPARE(text(maps, base1), QStringLiteral("base1.bsp  \u2014 Patched Base"));
    QCOMPARE(text(maps, loose), QStringLiteral("loose.bsp  \u2014 Packed Loose"));
    QCOMPARE(text(maps, q2dm1), QStringLiteral("q2dm1.bsp  \u2014 The Edge (listed)"));
    QVERIFY2(text(maps, base1, Qt::ToolTipRole).contains("pak1.pak"), qPrintable(text(maps, base1, Qt::ToolTipRole)));
    // archiveOf gives the full path of the winning archive, pak1 and not pak0, matching the
    // tooltip checked above.
    QCOMPARE(maps->archiveOf(base1), g.root + "/baseq2/pak1.pak");

    // Delete says why an archived map stays, and deletes nothing.
    maps->setItemIndex(base1);
    // Cleared so the counts that follow hold only the boxes raised by this one Delete click.
    g.seams.boxes.clear();
    g.form->gamePage->Delete_file->click();
    QCOMPARE(g.boxes(BoxKind::Confirmation), QStringList());
    QCOMPARE(g.boxes(BoxKind::Information).size(), 1);
    QVERIFY(g.boxes(BoxKind::Information).first().contains("cannot be deleted"));
    // The archive must still exist after Delete, proving nothing was removed from disk.
    QVERIFY(QFile::exists(g.root + "/baseq2/pak1.pak"));

    // Chosen, it launches as a loose map does.
    maps->setItemIndex(base1);
    // The click handler is called directly after selecting the row, then press starts the game;
    // the launched process's arguments must carry "+map" followed by the bare name "base1", the
    // .bsp suffix dropped as for a loose map.
    g.form->map_FileListBoxClick();
    g.press();
    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    const int at = static_cast<int>(game->arguments.indexOf("+map"));
    QVERIFY2(at >= 0 && at + 1 < game->arguments.size() && game->arguments.at(at + 1) == "base1",
             qPrintable(game->arguments.join(' ')));
}

void BrowserContentTest::listFollowsTheEngine_data()
{
    QTest::addColumn<bool>("yamagi");
    QTest::addColumn<QStringList>("maps");
    // Only pak0.pak is a recognised name for the unmarked engine, so zz.pak, extra.pk3 and the pak
    // under HOME are all ignored.
    QTest::newRow("original engine: pak0 to pak9 only") << false << QStringList{"inpak.bsp"};
    // The marked engine adds zz.pak, the zip-format extra.pk3 and mine.pak from HOME/.yq2/baseq2;
    // the expected list is sorted by name, not by archive.
    QTest::newRow("Yamagi: every archive, and the player's own")
        << true << QStringList{"inpak.bsp", "inzip.bsp", "mine.bsp", "other.bsp"};
}

void BrowserContentTest::listFollowsTheEngine()
{
    QFETCH(bool, yamagi);
    QFETCH(QStringList, maps);
    testing::StartFolder start;
    testing::Seams seams;
    const QString home = start.file(QStringLiteral("home"));
    // HOME points into the test's folder, so the pak written under .yq2 is the only player content
    // seen and cleanup restores the real value.
    qputenv("HOME", QFile::encodeName(home));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    if (yamagi)
        markYamagi(exe);
    const std::string base = (root + QStringLiteral("/baseq2")).toStdString();
    QVERIFY(testing::writeBytes(base + "/pak0.pak", testing::pakArchive({{"maps/inpak.bsp", testing::minimalBsp("A")}})));
    QVERIFY(testing::writeBytes(base + "/zz.pak", testing::pakArchive({{"maps/other.bsp", testing::minimalBsp("B")}})));
    QVERIFY(testing::writeZipArchive(base + "/extra.pk3", {{"maps/inzip.bsp", testing::minimalBsp("C")}}));
    QVERIFY(testing::writeBytes((home + "/.yq2/baseq2/mine.pak").toStdString(),
                                testing::pakArchive({{"maps/mine.bsp", testing::minimalBsp("D")}})));
    // Queued before makeForm so the form, once created, is given exe as the game to use.
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    QCOMPARE(form->gamePage->map_FileListBox->items(), maps);
}

void BrowserContentTest::mapTitlesAsTheEngineHasThem_data()
{
    // baseq2 holds maps/q2dm1.bsp titled "The Edge", and the row's files.
    QTest::addColumn<QString>("engine");
    // An empty array in any of these byte columns means that file is not written at all.
    QTest::addColumn<QByteArray>("looseList"); // baseq2/maps.lst
    QTest::addColumn<QByteArray>("pakList");   // maps.lst inside baseq2/pak0.pak
    QTest::addColumn<QByteArray>("ent");       // baseq2/maps/q2dm1.ent
    QTest::addColumn<bool>("qbsp");            // the map in Q2PRO's own format
    QTest::addColumn<bool>("inMod");           // the map in a mod "ctf" instead, the mod chosen
    QTest::addColumn<QByteArray>("config");    // the player's config.cfg, as the game saves it
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("unloadable");
    // none stays empty, so passing it skips the corresponding write in the test body.
    const QByteArray none, loose = "q2dm1 \"Loose\"\n", listed = "q2dm1 \"The Edge (in pak)\"\n";
    const QByteArray ent = "{\n\"classname\" \"worldspawn\"\n\"message\" \"The Edge, fixed\"\n}\n";
    QTest::newRow("Yamagi: maps.lst in a pak")
        << "Yamagi" << none << listed << none << false << false << none << "The Edge (in pak)" << false;
    QTest::newRow("original: maps.lst in a pak")
        << "Original" << none << listed << none << false << false << none << "The Edge (in pak)" << false;
    // Without a mod the loose maps.lst beats the one inside pak0.
    QTest::newRow("Yamagi, no mod: the loose maps.lst first")
        << "Yamagi" << loose << listed << none << false << false << none << "Loose" << false;
    // With a mod chosen the archives are searched first, including the base folder's pak0, so the
    // pak's list wins over the loose one.
    QTest::newRow("Yamagi in a mod: the archives first, the base game's too")
        << "Yamagi" << loose << listed << none << false << true << none << "The Edge (in pak)" << false;
    QTest::newRow("Q2PRO reads no maps.lst")
        << "Q2PRO" << loose << listed << none << false << false << none << "The Edge" << false;
    QTest::newRow("Yamagi: the entity file names the level")
        << "Yamagi" << none << none << ent << false << false << none << "The Edge, fixed" << false;
    // The saved config turning sv_entfile off makes the title fall back to the map's own "The
    // Edge" even though the .ent file exists.
    QTest::newRow("Yamagi with sv_entfile 0: the map's own")
        << "Yamagi" << none << none << ent << false << false << QByteArray("set sv_entfile \"0\"\n")
        << "The Edge" << false;
    QTest::newRow("original: no entity files")
        << "Original" << none << none << ent << false << false << none << "The Edge" << false;
    // Only the unloadable column differs from the row below: both engines show the title, but only
    // this one flags the map as unloadable.
    QTest::newRow("Yamagi: a QBSP map does not load")
        << "Yamagi" << none << none << none << true << false << none << "The Edge" << true;
    QTest::newRow("Q2PRO loads a QBSP map")
        << "Q2PRO" << none << none << none << true << false << none << "The Edge" << false;
}

void BrowserContentTest::mapTitlesAsTheEngineHasThem()
{
    QFETCH(QString, engine);
    QFETCH(QByteArray, looseList);
    QFETCH(QByteArray, pakList);
    QFETCH(QByteArray, ent);
    QFETCH(bool, qbsp);
    QFETCH(QString, title);
    QFETCH(bool, unloadable);
    QFETCH(bool, inMod);
    QFETCH(QByteArray, config);
    testing::StartFolder start;
    testing::Seams seams;
    qputenv("HOME", QFile::encodeName(start.file(QStringLiteral("home"))));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    if (engine == "Yamagi")
        markYamagi(exe);
    // The Q2PRO marker also carries a home folder line, appended the same way as markYamagi.
    if (engine == "Q2PRO") {
        QFile f(exe);
        QVERIFY(f.open(QIODevice::Append) && f.write("\nQ2PRO r3000\n~/.q2pro\n") > 0);
    }
    const std::string base = (root + QStringLiteral("/baseq2")).toStdString();
    std::string map = testing::minimalBsp("The Edge");
    // Overwriting the first four bytes swaps the map's magic for "QBSP", leaving the rest of the
    // file, and so its title, unchanged.
    if (qbsp)
        map.replace(0, 4, "QBSP");
    const std::string mod = (root + QStringLiteral("/ctf")).toStdString();
    // In the mod case the map lives only in ctf, while maps.lst, pak0 and the .ent file stay in
    // baseq2.
    QVERIFY(testing::writeBytes((inMod ? mod : base) + "/maps/q2dm1.bsp", map));
    if (!config.isEmpty())
        QVERIFY(
            testing::writeBytes(start.file(QStringLiteral("home")).toStdString() + "/.yq2/baseq2/config.cfg",
                                config.toStdString()));
    if (!looseList.isEmpty())
        QVERIFY(testing::writeBytes(base + "/maps.lst", looseList.toStdString()));
    if (!pakList.isEmpty())
        QVERIFY(testing::writeBytes(base + "/pak0.pak",
                                    testing::pakArchive({{"maps.lst", pakList.toStdString()}})));
    if (!ent.isEmpty())
        QVERIFY(testing::writeBytes(base + "/maps/q2dm1.ent", ent.toStdString()));
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    if (inMod) {
        // Choosing ctf and calling the change handler makes it the game folder; the refresh
        // reloads the lists, and the mod's maps are read from map2_FileListBox.
        form->gamePage->Game_Directory->setDirectory(root + QStringLiteral("/ctf"));
        form->Game_DirectoryChange();
        QCOMPARE(form->GameName, QStringLiteral("ctf"));
        form->gamePage->refresh_list->click();
    }
    // Confirms the marker was detected, so a title mismatch below cannot come from testing the
    // wrong engine.
    QCOMPARE(QString::fromUtf8(corvane::engine_name(form->engine_in_use())),
             engine == "Original" ? QStringLiteral("Quake II")
             : engine == "Yamagi" ? QStringLiteral("Yamagi Quake II")
                                  : engine);
    TFileListBox *maps = inMod ? form->gamePage->map2_FileListBox : form->gamePage->map_FileListBox;
    const int row = rowOf(maps, "q2dm1.bsp");
    QCOMPARE(text(maps, row), QStringLiteral("q2dm1.bsp  \u2014 ") + title);
    QCOMPARE(text(maps, row, Qt::ToolTipRole).contains(QStringLiteral("cannot load this map")), unloadable);
}

void BrowserContentTest::demosTellWhatTheyHold()
{
    testing::LocatedGame g;
    using namespace testing;
    std::string frames;
    // Frames numbered 10 to 760 step 10; both expected lengths in this file match the span counted
    // in tenths of a second: 760 - 10 = 750 gives 1:15 here, and 610 - 10 = 600 gives 1:00 below.
    for (int f = 10; f <= 760; f += 10)
        frames += demoBlock(frame(f));
    const std::string demo = demoBlock(serverData(34, "baseq2", 1, "Outer Base") + configString(33, "maps/base1.bsp") +
                                       configString(1313, "Ranger\\male/grunt")) +
                             frames + demoEnd();
    QVERIFY(writeBytes(g.baseq2("demos/good.dm2").toStdString(), demo));
    // Half the bytes plus one cuts the demo mid-stream, which must be reported as "cut short" and
    // not as unreadable garbage.
    QVERIFY(writeBytes(g.baseq2("demos/cut.dm2").toStdString(), demo.substr(0, demo.size() / 2 + 1)));
    QVERIFY(writeBytes(g.baseq2("demos/garbage.dm2").toStdString(), "not a demo"));
    // A level title that is markup: its tooltip shows the characters.
    const std::string markup = "<h2 style=color:red>Big</h2><img src=/etc/x.png>";
    QVERIFY(writeBytes(g.baseq2("demos/rich.dm2").toStdString(),
                       demoBlock(serverData(34, "baseq2", 1, markup) + configString(33, "maps/base1.bsp")) + frames +
                           demoEnd()));
    g.form->gamePage->refresh_list->click();
    TFileListBox *demos = g.form->gamePage->demo_FileListBox;
    // Sorted names fix the rows used below: 0 cut, 1 garbage, 2 good, 3 rich.
    QCOMPARE(demos->items(), (QStringList{"cut.dm2", "garbage.dm2", "good.dm2", "rich.dm2"}));
    const QString tip = text(demos, 3, Qt::ToolTipRole);
    QTextDocument shown;
    // The tooltip is rendered the way a tooltip would decide to render it; the plain text must
    // still hold the raw markup, so the title was escaped and not interpreted.
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    QVERIFY2(shown.toPlainText().startsWith(QStringLiteral("Map: base1 (") + QString::fromStdString(markup) + ')'),
             qPrintable(shown.toPlainText()));
    QCOMPARE(text(demos, 2, Qt::ToolTipRole),
             QStringLiteral("Map: base1 (Outer Base)\nPlayer: Ranger\nLength: 1:15"));
    QVERIFY(text(demos, 0, Qt::ToolTipRole).startsWith("Cannot read this demo: it is cut short"));
    // The garbage file only needs the general prefix, without saying why.
    QVERIFY(text(demos, 1, Qt::ToolTipRole).startsWith("Cannot read this demo"));
    QCOMPARE(text(demos, 2), QStringLiteral("good.dm2  \u2014 base1, Ranger, 1:15"));
}

// An archive of 160,000 maps, a pk3 whose map claims its title 40 MB in, and a demo of 1 GB,
// nearly all a hole: the window lists them, and showing their rows reads nothing of them on
// the window's thread; what the rows hold arrives afterwards, read within its limits.
void BrowserContentTest::hostileContentLeavesTheWindowFree()
{
    using namespace testing;
    StartFolder start;
    Seams seams;
    const QString home = start.file(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = makeGameTree(root);
    markYamagi(exe);
    const std::string base = (root + QStringLiteral("/baseq2")).toStdString();
    const std::string map = minimalBsp("Outer Base");
    // A pak header: magic, directory offset just past the one map copy (12 + map size), and a
    // directory of 160,000 entries of 64 bytes each.
    std::string pak = "PACK" + le32(12 + static_cast<int>(map.size())) + le32(160000 * 64) + map;
    for (int i = 0; i < 160000; ++i) {
        std::string name = "maps/m" + std::to_string(100000 + i) + ".bsp";
        name.resize(56, '\0');
        // Each entry is a name padded to 56 bytes, then offset 12 and the map's size, so every
        // entry points at the same single map body.
        pak += name + le32(12) + le32(static_cast<int>(map.size()));
    }
    QVERIFY(writeBytes(base + "/pak0.pak", pak));
    // The map's first 160 bytes, 40 MB of zeros, then an entity block carrying a title.
    std::string bomb = map.substr(0, 160) + std::string(40u << 20, '\0') + "{ \"message\" \"Never\" }";
    // Bytes 8 to 15 are rewritten to an offset and length that point past the zeros; the expected
    // row a_bomb.bsp shows no title, so that far-off text must never be reached.
    bomb.replace(8, 8, le32(160 + (40 << 20)) + le32(20));
    QVERIFY(writeZipArchive(base + "/bomb.pk3", {{"maps/a_bomb.bsp", bomb}}));
    // Frees the 40 MB buffer once it is written.
    bomb = std::string();
    // No demoEnd is written and the file is then grown to 1 GiB of zeros, which is why its length
    // is expected only as a lower bound.
    std::string demo =
        demoBlock(serverData(34, "baseq2", 0, "Outer Base") + configString(33, "maps/base1.bsp"));
    for (int f = 10; f <= 610; f += 10)
        demo += demoBlock(frame(f));
    const std::string sparse = base + "/demos/sparse.dm2";
    QVERIFY(writeBytes(sparse, demo));
    std::filesystem::resize_file(sparse, 1ull << 30);

    seams.dialogAnswers.push_back(exe);
    auto form = makeForm();
    form->show();
    TFileListBox *maps = form->gamePage->map_FileListBox;
    TFileListBox *demos = form->gamePage->demo_FileListBox;
    // 160,000 pak entries plus a_bomb.bsp, which sorts first because 'a' comes before 'm'.
    QCOMPARE(maps->count(), 160001);
    QCOMPARE(demos->items(), QStringList{"sparse.dm2"});
    QCOMPARE(maps->items().first(), QStringLiteral("a_bomb.bsp"));

    // Counting starts after the form is built, so only the row requests and the window being shown
    // are measured.
    const quint64 before = testing::bytesRead();
    for (int row = 0; row < 40; ++row) {
        maps->model()->index(row, 0).data(Qt::DisplayRole);
        maps->model()->index(row, 0).data(Qt::ToolTipRole);
    }
    demos->model()->index(0, 0).data(Qt::ToolTipRole);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const quint64 read = testing::bytesRead() - before;
    // Forty rows of text and tooltips plus the demo's tooltip together must read under 1 MiB on
    // this thread.
    QVERIFY2(read < (1u << 20), qPrintable(QStringLiteral("%1 bytes read on the window's thread").arg(read)));

    // text now waits for the off-thread results: the bomb without a title, a pak row titled from
    // the shared map body.
    QCOMPARE(text(maps, 0), QStringLiteral("a_bomb.bsp"));
    QCOMPARE(text(maps, 1), QStringLiteral("m100000.bsp  \u2014 Outer Base"));
    QCOMPARE(text(demos, 0, Qt::ToolTipRole),
             QStringLiteral("Map: base1 (Outer Base)\nRecorded by the server\nLength: at least 1:00"));
    // Removed explicitly so the 1 GiB file does not outlive the test.
    std::filesystem::remove(sparse);
}

// Refresh over an archive of 160,000 maps that changed since it was last read: the window's
// thread reads none of its directory and keeps turning while it is indexed; the list shows
// its maps when they are read.
void BrowserContentTest::refreshOfAHugeArchiveLeavesTheWindowFree()
{
    using namespace testing;
    LocatedGame g;
    const std::string pakFile = (g.root + QStringLiteral("/baseq2/pak0.pak")).toStdString();
    const std::string map = minimalBsp("Outer Base");
    constexpr int Maps = 160000;
    std::string pak = "PACK" + le32(12 + static_cast<int>(map.size())) + le32(Maps * 64) + map;
    // Reserving room for all directory entries up front avoids repeated reallocation while roughly
    // 10 MB are appended.
    pak.reserve(pak.size() + std::size_t(Maps) * 64);
    for (int i = 0; i < Maps; ++i) {
        std::string name = "maps/m" + std::to_string(100000 + i) + ".bsp";
        name.resize(56, '\0');
        pak += name + le32(12) + le32(static_cast<int>(map.size()));
    }
    // The pak is written after the located game's form already exists, so the next refresh meets
    // an archive it has not read.
    QVERIFY(writeBytes(pakFile, pak));

    TFileListBox *maps = g.form->gamePage->map_FileListBox;
    int turnsWhileReading = 0;
    QTimer ticker;
    // An interval of zero fires once per turn of the event loop; counting turns only while
    // reading() is true shows the loop kept running during indexing.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, [&] { turnsWhileReading += maps->reading() ? 1 : 0; });
    ticker.start();
    const quint64 before = bytesRead();
    g.form->gamePage->refresh_list->click();
    const quint64 read = bytesRead() - before;
    // The click must read less than a tenth of the archive on this thread, and must return while
    // indexing is still in progress.
    QVERIFY2(read < pak.size() / 10, qPrintable(QStringLiteral("%1 bytes read on the window's thread").arg(read)));
    QVERIFY(maps->reading());
    // Waits up to 20 seconds for every entry to appear; reading must then be over.
    QTRY_COMPARE_WITH_TIMEOUT(maps->count(), Maps, 20000);
    QVERIFY(!maps->reading());
    QVERIFY(turnsWhileReading > 0);
    QCOMPARE(maps->items().first(), QStringLiteral("m100000.bsp"));
}

QTEST_MAIN(BrowserContentTest)
#include "test_browser_content.moc"
