// The browser's rules without a window: which game a folder belongs to, demo names, how a
// folder is listed, how the four lists are read anew and how a file is deleted, against one
// real game tree in a temporary folder.
#include "core/listings/content.h"
#include "core/listings/listing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

// Each slot reads the same tree, which initTestCase builds once under tmp_. Only
// deleteFileTakesOnlyTheFile writes to it, into a scratch folder of its own. playerFoldersAhead
// makes its own temporary folder.
class BrowserLogicTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void gameNameAndInside_data();
    void gameNameAndInside();
    void spaceReplace_data();
    void spaceReplace();
    void listingOrderAndMask();
    void playerFoldersAhead_data();
    void playerFoldersAhead();
    void refreshReadsEveryListAnew();
    void deleteFileTakesOnlyTheFile();

private:
    // Owns the temporary folder, which stays on disk until the test object is destroyed after the
    // last slot has run.
    QTemporaryDir tmp_;
    // Kept in the file system's own byte encoding (QFile::encodeName), so non-ASCII names reach
    // the std::string functions as they are spelled on disk.
    std::string root_;
    // Joins with exactly one "/", so rel is written without a leading slash.
    std::string path(const char *rel) const { return root_ + "/" + rel; }
};

namespace {

// Makes every missing parent folder, then an empty file. The mkpath result is ignored, so a folder
// that could not be made shows up as a failed open and a false result.
bool touch(const std::string &path)
{
    // decodeName reverses encodeName, so a path that went out as bytes names the same file on the
    // Qt side.
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    return f.open(QIODevice::WriteOnly);
}

// symlink_status does not follow links, so a link counts as present even when its target is
// missing. The error code keeps a missing path from throwing; the status is then not found and the
// result is false.
bool exists_no_follow(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

} // namespace

// root/quake2: baseq2 with maps and demos, a mod "ctf" with demos but no maps, and a sibling
// folder quake2-mods/ctf beside the root.
void BrowserLogicTest::initTestCase()
{
    QVERIFY(tmp_.isValid());
    root_ = QFile::encodeName(tmp_.path() + QStringLiteral("/quake2")).toStdString();
    const std::string maps = path("baseq2/maps");
    // The names cover sorting that ignores letter case, the extension in three casings, two files
    // that must not match, a non-ASCII name, shell syntax and a line end inside a name.
    for (const char *name : {"b.bsp", "A.BSP", "a.bsp", "c.Bsp", "notes.txt", "x.bsp.txt", "café.bsp",
                             "my map; $(touch pwned) 'q\" .bsp", "new\nline.bsp"})
        QVERIFY(touch(maps + "/" + name));
    // A folder whose name matches the mask. It must stay out of the file list but appear among the
    // subfolders.
    QVERIFY(QDir().mkpath(QString::fromStdString(maps + "/sub.bsp")));
    // The link targets are relative to the maps folder: link.bsp resolves to a.bsp, and
    // dangling.bsp names nothing.
    std::filesystem::create_symlink("a.bsp", maps + "/link.bsp");
    std::filesystem::create_symlink("missing.bsp", maps + "/dangling.bsp");
    QVERIFY(touch(path("baseq2/demos/duel.dm2")));
    QVERIFY(touch(path("ctf/demos/flag.dm2")));
    // Built from tmp_.path() rather than root_, so this folder lies beside the game root and not
    // inside it.
    QVERIFY(touch(tmp_.path().toStdString() + "/quake2-mods/ctf/maps/x.bsp"));
}

void BrowserLogicTest::gameNameAndInside_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");

    // clang-format off
    QTest::newRow("a mod") << "/g/quake2" << "/g/quake2/ctf" << "ctf";
    QTest::newRow("mod/maps") << "/g/quake2" << "/g/quake2/ctf/maps" << "ctf";
    QTest::newRow("CTF spelled on disk") << "/g/quake2" << "/g/quake2/CTF/demos" << "CTF";
    QTest::newRow("baseq2 below the root") << "/g/quake2" << "/g/quake2/baseq2/maps" << "baseq2";
    // The root itself belongs to no game, so the name is empty.
    QTest::newRow("the root itself") << "/g/quake2" << "/g/quake2" << "";
    QTest::newRow("the root with a separator") << "/g/quake2" << "/g/quake2/" << "";
    // "/g/quake2-mods" starts with the text "/g/quake2", but the empty name shows that the root is
    // matched as whole path components.
    QTest::newRow("sibling quake2-mods/ctf") << "/g/quake2" << "/g/quake2-mods/ctf" << "";
    QTest::newRow("above the root") << "/g/quake2" << "/g" << "";
    // The root has to lead the path; finding it further along does not count.
    QTest::newRow("root inside another path") << "/g/quake2" << "/x/g/quake2/ctf" << "";
    QTest::newRow("root ending in a separator") << "/g/quake2/" << "/g/quake2/ctf/maps" << "ctf";
    QTest::newRow("its root itself") << "/g/quake2/" << "/g/quake2/" << "";
    // With "/" as the root, the first component below it is the game.
    QTest::newRow("file system root") << "/" << "/ctf/maps" << "ctf";
    QTest::newRow("blanks and non-ASCII") << "/g/quake 2" << "/g/quake 2/my mod é/maps" << "my mod é";
    // An empty root contains nothing, so no folder is inside a game.
    QTest::newRow("empty root") << "" << "/g/quake2/ctf" << "";
    // clang-format on
}

// inside_game must be true exactly where game_name gives a non-empty name.
void BrowserLogicTest::gameNameAndInside()
{
    QFETCH(QString, root);
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(corvane::game_name(dir.toStdString(), root.toStdString())), name);
    QCOMPARE(corvane::inside_game(dir.toStdString(), root.toStdString()), !name.isEmpty());
}

void BrowserLogicTest::spaceReplace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    // Blanks at either end are dropped and each inner run of spaces becomes one underscore. Only '
    // ' counts as a blank, as the tab row shows.
    QTest::newRow("two leading, inner run, one trailing") << "  my  demo " << "my_demo";
    QTest::newRow("every inner blank") << "a b c" << "a_b_c";
    QTest::newRow("tab is no blank") << "a\tb " << "a\tb";
    QTest::newRow("underscore kept") << "a_ b" << "a__b";
    QTest::newRow("non-ASCII") << " été  2 " << "été_2";
    // 200000 inner blanks still give a single underscore. In the next row, 100000 pairs of "x  "
    // lose their last run to trimming, which leaves 99999 "x_" and a final "x".
    QTest::newRow("long inner run") << "a" + QString(200000, QLatin1Char(' ')) + "b" << "a_b";
    QTest::newRow("many pairs") << QStringLiteral("x  ").repeated(100000) << QStringLiteral("x_").repeated(99999) + "x";
    // clang-format on
}

void BrowserLogicTest::spaceReplace()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(corvane::space_replace(text.toStdString())), expected);
}

// Ordinary files matching the mask in any letter case (a link by what it names), sorted
// without regard to case; folders, dangling links and other extensions are left out. Names
// that a shell would treat specially are plain names here.
void BrowserLogicTest::listingOrderAndMask()
{
    // A.BSP comes before a.bsp, and c.Bsp before café.bsp because "." sorts before "a". link.bsp
    // is listed through its target, while dangling.bsp, sub.bsp, notes.txt and x.bsp.txt are not.
    const auto names = corvane::list_matching_files(path("baseq2/maps"), "*.bsp");
    const std::vector<std::string> expected = {
        "A.BSP",
        "a.bsp",
        "b.bsp",
        "c.Bsp",
        "café.bsp",
        "link.bsp",
        "my map; $(touch pwned) 'q\" .bsp",
        "new\nline.bsp",
    };
    QCOMPARE(names, expected);
    QCOMPARE(corvane::list_subdirectories(path("baseq2/maps")), std::vector<std::string>{"sub.bsp"});
    // A folder that does not exist throws std::runtime_error rather than giving an empty list.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, corvane::list_matching_files(path("nowhere"), "*.bsp"));
}

// Every list goes to the root first, then to its own folder; the mod's missing maps folder
// falls back to the root. A vanished root stops the first step; an empty one reads nothing.
void BrowserLogicTest::playerFoldersAhead_data()
{
    // Files as "folder/name"; the folders are data (the list's own), home and home2 (the
    // player's, read first in that order); "missing" is never made.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("ahead");
    QTest::addColumn<QStringList>("listed"); // "folder/name" in list order
    QTest::newRow("data only") << QStringList{"data/b.dm2", "data/a.dm2"} << QStringList{"home"}
                               << QStringList{"data/a.dm2", "data/b.dm2"};
    // All matching names form one list sorted without regard to case, and each name keeps the
    // folder it came from. note.txt fails the mask.
    QTest::newRow("the player's files among the data's")
        << QStringList{"data/b.dm2", "home/a.dm2", "home/C.dm2", "home/note.txt"} << QStringList{"home"}
        << QStringList{"home/a.dm2", "data/b.dm2", "home/C.dm2"};
    // A name found in several folders is listed once, from the first player folder that holds it.
    QTest::newRow("the player's copy stands for the data's")
        << QStringList{"data/a.dm2", "home/a.dm2", "home2/a.dm2"} << QStringList{"home", "home2"}
        << QStringList{"home/a.dm2"};
    QTest::newRow("the first player folder that has it")
        << QStringList{"data/a.dm2", "home2/a.dm2"} << QStringList{"home", "home2"}
        << QStringList{"home2/a.dm2"};
    // Names are told apart by exact case, so A.dm2 and a.dm2 both appear, the capital first.
    QTest::newRow("letter case makes another name")
        << QStringList{"data/a.dm2", "home/A.dm2"} << QStringList{"home"}
        << QStringList{"home/A.dm2", "data/a.dm2"};
    // A missing player folder is passed over without error, unlike a missing data folder, which
    // throws.
    QTest::newRow("missing player folder")
        << QStringList{"data/a.dm2"} << QStringList{"missing"} << QStringList{"data/a.dm2"};
    // The data folder given again with a trailing slash still lists a.dm2 only once.
    QTest::newRow("the data folder named again")
        << QStringList{"data/a.dm2"} << QStringList{"data/"} << QStringList{"data/a.dm2"};
}

void BrowserLogicTest::playerFoldersAhead()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, ahead);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Encoded the same way as root_, so the prefix checks below compare bytes as they are on disk.
    const std::string top = QFile::encodeName(dir.path()).toStdString();
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
    for (const QString &f : files)
        QVERIFY(touch(top + "/" + f.toStdString()));
    std::vector<std::string> folders;
    for (const QString &a : ahead)
        folders.push_back(top + "/" + a.toStdString());

    QStringList got;
    for (const corvane::ListedFile &f : corvane::list_matching_files(top + "/data", folders, "*.dm2")) {
        // Every entry's folder must be one of the folders under top, written with top as its
        // prefix.
        QVERIFY(f.folder.rfind(top + "/", 0) == 0);
        QString folder = QString::fromStdString(f.folder.substr(top.size() + 1));
        // A folder can come back with the trailing slash it was given (the "data/" row), so it is
        // dropped before comparing.
        if (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        got << folder + QLatin1Char('/') + QString::fromStdString(f.name);
    }
    QCOMPARE(got, listed);

    // The player folders exist and hold files, yet a missing data folder still throws.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             corvane::list_matching_files(top + "/missing", folders, "*.dm2"));
}

void BrowserLogicTest::refreshReadsEveryListAnew()
{
    std::vector<std::pair<int, std::string>> visits;
    auto point = [&](corvane::FileList list, const std::string &dir) {
        // Listing the folder makes a visit to a missing folder throw from inside the callback, as
        // the real lists do.
        corvane::list_matching_files(dir, "*"); // throws as the lists do for a folder they cannot enter
        visits.emplace_back(list, dir);
    };
    // With the mod ctf the callback gets the four lists in order 0 to 3: maps and demos from
    // baseq2, then the root, then ctf's own demos.
    corvane::refresh_lists(root_, "ctf", point);
    const std::vector<std::pair<int, std::string>> expected = {
        {0, path("baseq2/maps")},
        {1, path("baseq2/demos")},
        {2, root_},
        {3, path("ctf/demos")},
    };
    QCOMPARE(visits, expected);

    visits.clear();
    // An empty root produces no visit at all.
    corvane::refresh_lists("", "baseq2", point);
    QVERIFY(visits.empty());

    visits.clear();
    // point throws before it records anything, so the empty list only shows that no visit was
    // completed before the exception.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, corvane::refresh_lists(path("gone"), "baseq2", point));
    QVERIFY(visits.empty());
}

void BrowserLogicTest::deleteFileTakesOnlyTheFile()
{
    const std::string scratch = path("scratch");
    QVERIFY(touch(scratch + "/target.dm2"));
    QVERIFY(touch(scratch + "/plain; rm -rf $(pwd).dm2"));
    std::filesystem::create_symlink("target.dm2", scratch + "/link.dm2");
    QVERIFY(QDir().mkpath(QString::fromStdString(scratch + "/folder.dm2")));

    // Deleting a link removes the link itself and leaves its target in place.
    QVERIFY(corvane::delete_file(scratch + "/link.dm2"));
    QVERIFY(!exists_no_follow(scratch + "/link.dm2"));
    QVERIFY(exists_no_follow(scratch + "/target.dm2"));

    // A name with shell syntax is removed as a plain name, and only that file goes.
    QVERIFY(corvane::delete_file(scratch + "/plain; rm -rf $(pwd).dm2"));
    QVERIFY(!exists_no_follow(scratch + "/plain; rm -rf $(pwd).dm2"));

    // A folder is refused with false and stays where it is; a missing file also gives false.
    QVERIFY(!corvane::delete_file(scratch + "/folder.dm2"));
    QVERIFY(exists_no_follow(scratch + "/folder.dm2"));
    QVERIFY(!corvane::delete_file(scratch + "/missing.dm2"));
}

QTEST_MAIN(BrowserLogicTest)
#include "test_browser.moc"
