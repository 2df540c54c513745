// The game data where players keep it: Steam's default library and the others its
// libraryfolders.vdf lists, GOG's folder, names with blanks, and a folder holding only the
// 2023 release, each with the argument every engine gets for it.
#include "core/gamedata/gamedata.h"
#include "core/listings/listing.h"
#include "support/qt_lists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Registering Engine lets check_data use it as a column type and fetch it directly.
Q_DECLARE_METATYPE(corvane::Engine)

class GameDataTest : public QObject
{
    Q_OBJECT
private slots:
    void libraries_data();
    void libraries();
    void found_data();
    void found();
    void check_data();
    void check();
    // It has no data function, so it runs once.
    void q2proKeepsItsMenu();
};

using testing::qlist;

namespace {

// QVERIFY on failure returns only from this helper, so the calling test goes on and fails later on
// the missing file. The default content is four bytes.
void touch(const QString &path, const QByteArray &content = "PACK")
{
    // The parent folders are made first, so deep paths such as those under baseq2 can be written
    // in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

void GameDataTest::libraries_data()
{
    QTest::addColumn<QByteArray>("vdf");
    QTest::addColumn<QStringList>("libraries");
    // Each numbered block's path key is taken in file order, and the apps block and the empty
    // label are passed over. The blank in the second path is kept.
    QTest::newRow("current form")
        << QByteArray("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/p/.local/share/Steam\"\n"
                      "\t\t\"apps\"\n\t\t{\n\t\t\t\"2320\"\t\t\"123\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n"
                      "\t\t\"path\"\t\t\"/mnt/Games Disk/SteamLibrary\"\n\t\t\"label\"\t\t\"\"\n\t}\n}\n")
        << QStringList{"/home/p/.local/share/Steam", "/mnt/Games Disk/SteamLibrary"};
    QTest::newRow("older form, escapes")
        << QByteArray("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n\t\"1\"\t\t\"/mnt/a\\\\b \\\"q\\\"\"\n}\n")
        << QStringList{"/mnt/a\\b \"q\""};
    // Truncated text yields no libraries rather than a partial list.
    QTest::newRow("broken text") << QByteArray("\"libraryfolders\" { \"0\" { \"path\" ") << QStringList{};
}

void GameDataTest::libraries()
{
    QFETCH(QByteArray, vdf);
    QFETCH(QStringList, libraries);
    QCOMPARE(qlist(corvane::parse_steam_libraries(vdf.toStdString())), libraries);
}

void GameDataTest::found_data()
{
    QTest::addColumn<QString>("layout"); // what the home folder holds, ';'-separated
    QTest::addColumn<QString>("root");   // the first folder found, relative to the home folder
    QTest::addColumn<bool>("usable");    // holds the original data
    QTest::newRow("Steam's default library")
        << ".local/share/Steam/steamapps/common/Quake 2/baseq2/pak0.pak"
        << ".local/share/Steam/steamapps/common/Quake 2" << true;
    // A part after '=' becomes the content of a minimal VDF written at the part before it. @HOME@
    // stands in for the temporary home, which is only known at run time.
    QTest::newRow("a second Steam library named in libraryfolders.vdf, with blanks")
        << ".steam/steam/steamapps/libraryfolders.vdf=@HOME@/Second Disk/Steam Library;"
           "Second Disk/Steam Library/steamapps/common/Quake 2/baseq2/pak0.pak"
        << "Second Disk/Steam Library/steamapps/common/Quake 2" << true;
    // The extra music file does not move the root away from the GOG folder.
    QTest::newRow("GOG") << "GOG Games/Quake II/baseq2/pak0.pak;GOG Games/Quake II/music/Track02.ogg"
                         << "GOG Games/Quake II" << true;
    // The root is the Steam folder itself, not its rerelease subfolder, and it is marked rerelease
    // rather than original.
    QTest::newRow("the 2023 release alone")
        << ".local/share/Steam/steamapps/common/Quake 2/rerelease/baseq2/pak0.pak"
        << ".local/share/Steam/steamapps/common/Quake 2" << false;
    QTest::newRow("nothing") << "Documents/notes.txt" << "" << false;
}

void GameDataTest::found()
{
    QFETCH(QString, layout);
    QFETCH(QString, root);
    QFETCH(bool, usable);
    // The temporary home and everything written into it are removed when the test ends.
    QTemporaryDir home;
    for (const QString &item : layout.split(QLatin1Char(';'))) {
        QStringList parts = item.split(QLatin1Char('='));
        QByteArray content = "PACK";
        if (parts.size() == 2)
            content = "\"libraryfolders\" { \"0\" { \"path\" \"" +
                      parts[1].replace(QStringLiteral("@HOME@"), home.path()).toUtf8() + "\" } }";
        touch(home.filePath(parts[0]), content);
    }
    corvane::UserEnvironment env;
    // Only the home folder is set, and the rest of the environment keeps its defaults.
    env.home = home.path().toStdString();
    const auto found = corvane::find_game_data(env);
    if (root.isEmpty()) {
        QVERIFY(found.empty());
        return;
    }
    QVERIFY(!found.empty());
    const std::string expected = home.filePath(root).toStdString();
    // Only the first folder found is checked, and in these rows original and rerelease are always
    // opposites.
    QCOMPARE(found.front().root, expected);
    QCOMPARE(found.front().original, usable);
    QCOMPARE(found.front().rerelease, !usable);
    // Q2PRO reads the 2023 release (its rerelease folder, with Q2Game.kpf); Yamagi does not.
    QCOMPARE(corvane::readable_data_root(found.front(), corvane::Engine::Q2pro),
             usable ? expected : expected + "/rerelease");
    // An empty string means Yamagi has no folder it can read for this install.
    QCOMPARE(corvane::readable_data_root(found.front(), corvane::Engine::Yamagi),
             usable ? expected : std::string());
    // What each engine is told: its own option, the folder as one argument, blanks and all.
    if (usable) {
        // The folder stays one argument after the option, however many blanks it holds.
        QCOMPARE(qlist(corvane::data_root_arguments(corvane::Engine::Yamagi, expected)),
                 (QStringList{"-datadir", QString::fromStdString(expected)}));
        QCOMPARE(qlist(corvane::data_root_arguments(corvane::Engine::Q2pro, expected)),
                 (QStringList{"+set", "basedir", QString::fromStdString(expected)}));
        QVERIFY(corvane::data_root_arguments(corvane::Engine::Original, expected).empty());
    }
}

void GameDataTest::check_data()
{
    QTest::addColumn<corvane::Engine>("engine");
    QTest::addColumn<QString>("files");   // ';'-separated, under the tree
    QTest::addColumn<QString>("foundIn"); // empty: not found
    using corvane::Engine;
    // A map alone under baseq2 is not enough, while the loose colormap.pcx in the next row but one
    // is.
    QTest::newRow("Yamagi, nothing anywhere") << Engine::Yamagi << "work/baseq2/maps/x.bsp"
                                              << "";
    QTest::newRow("Yamagi, pak0.pak where it starts") << Engine::Yamagi << "work/baseq2/pak0.pak"
                                                      << "work/baseq2";
    QTest::newRow("Yamagi, loose files in the home folder")
        << Engine::Yamagi << "home/.yq2/baseq2/pics/colormap.pcx"
        << "home/.yq2/baseq2";
    // Both folders hold data, and the per-user one wins because it is searched first. A .pk3
    // counts as well.
    QTest::newRow("Yamagi, the per-user folder before the engine's")
        << Engine::Yamagi << "engine/baseq2/pak0.pak;home/.yq2/baseq2/pak0.pk3"
        << "home/.yq2/baseq2";
    // The name is matched case-sensitively.
    QTest::newRow("Yamagi, a name in capitals is not opened") << Engine::Yamagi << "work/baseq2/PAK0.PAK"
                                                              << "";
    // Only the baseq2 folder counts, not a mod's.
    QTest::newRow("Yamagi, a mod's pak is not the base game's") << Engine::Yamagi << "work/ctf/pak0.pak"
                                                                << "";
    QTest::newRow("original, beside the game") << Engine::Original << "work/baseq2/pak0.pak"
                                               << "work/baseq2";
    // The original engine does not search the per-user folder.
    QTest::newRow("original, not in a home folder") << Engine::Original << "home/.yq2/baseq2/pak0.pak"
                                                    << "";
    QTest::newRow("Q2PRO, its .pkz") << Engine::Q2pro << "home/.q2pro/baseq2/pak0.pkz"
                                     << "home/.q2pro/baseq2";
}

// Whether the engine finds the game's data in the folders it searches, and which they are.
void GameDataTest::check()
{
    QFETCH(corvane::Engine, engine);
    QFETCH(QString, files);
    QFETCH(QString, foundIn);
    QTemporaryDir tree;
    for (const QString &file : files.split(QLatin1Char(';')))
        touch(tree.filePath(file));
    // It is made in every row, so the per-user folder exists even where no file was put in it.
    QDir().mkpath(tree.filePath(QStringLiteral("home/.yq2")));
    auto at = [&](const char *relative) {
        return tree.filePath(QString::fromLatin1(relative)).toStdString();
    };
    corvane::GameInstall install;
    install.detected = engine;
    // Only Yamagi and Q2PRO are marked recognised.
    install.recognised = engine != corvane::Engine::Original;
    install.yamagi_home = corvane::YamagiHome::Classic;
    install.q2pro_system_wide = true;
    // Only Yamagi gets an executable, and its folder is the second search root the expected list
    // shows.
    install.executable = engine == corvane::Engine::Yamagi ? at("engine/quake2") : std::string();
    install.working_folder = at("work");
    // The working folder and data root are the same, so they yield one search root, the last in
    // Yamagi's list.
    install.data_root = at("work");
    const corvane::UserEnvironment env{at("home"), {}};

    const corvane::GameDataCheck check = corvane::check_game_data(install, engine, env);
    QCOMPARE(check.found, !foundIn.isEmpty());
    // found_in holds the full baseq2 path, and it is empty when nothing was found.
    QCOMPARE(check.found_in, foundIn.isEmpty() ? std::string() : tree.filePath(foundIn).toStdString());
    std::vector<std::string> searched;
    for (const std::string &root : corvane::search_roots(install, engine, env))
        searched.push_back(root + "/baseq2");
    // check_game_data must report exactly the roots search_roots gives, each with /baseq2
    // appended, in the same order.
    QCOMPARE(check.searched, searched);
    if (engine == corvane::Engine::Yamagi)
        QCOMPARE(searched,
                 (std::vector<std::string>{at("home/.yq2/baseq2"), at("engine/baseq2"), at("work/baseq2")}));
}

// Told another base folder, Q2PRO would lose its menu: it is linked where Q2PRO then reads.
void GameDataTest::q2proKeepsItsMenu()
{
    QTemporaryDir tree;
    auto at = [&](const char *relative) {
        return tree.filePath(QString::fromLatin1(relative)).toStdString();
    };
    // These are the folders Q2PRO reads, and the first is where the link is expected.
    const std::vector<std::string> roots{at("home/.q2pro"), at("steam")};
    // Nothing to keep when the engine's folder has no menu.
    QCOMPARE(corvane::keep_q2pro_menu(at("own"), roots), std::string());
    // Nothing is created when there is no menu, not even the per-user folder.
    QVERIFY(!QFileInfo::exists(tree.filePath(QStringLiteral("home/.q2pro"))));

    touch(tree.filePath(QStringLiteral("own/baseq2/q2pro.menu")), "begin main\nend\n");
    QCOMPARE(corvane::keep_q2pro_menu(at("own"), roots), std::string());
    const QString linked = tree.filePath(QStringLiteral("home/.q2pro/baseq2/q2pro.menu"));
    // The link goes into home/.q2pro/baseq2, whose folders are made for it, and it points at the
    // engine's own menu. Reading through it gives the same bytes.
    QCOMPARE(QFileInfo(linked).symLinkTarget(), tree.filePath(QStringLiteral("own/baseq2/q2pro.menu")));
    QFile menu(linked);
    QVERIFY(menu.open(QIODevice::ReadOnly));
    QCOMPARE(menu.readAll(), QByteArray("begin main\nend\n"));
    // Again: left as it is.
    QCOMPARE(corvane::keep_q2pro_menu(at("own"), roots), std::string());

    // A menu of the player's own, wherever Q2PRO reads one, is left alone.
    QTemporaryDir other;
    // This time the player's menu sits in the second root, and that is enough to stop a link in
    // the first.
    touch(other.filePath(QStringLiteral("steam/baseq2/q2pro.menu")), "mine");
    const std::vector<std::string> mine{other.filePath(QStringLiteral("home/.q2pro")).toStdString(),
                                        other.filePath(QStringLiteral("steam")).toStdString()};
    QCOMPARE(corvane::keep_q2pro_menu(at("own"), mine), std::string());
    QVERIFY(!QFileInfo::exists(other.filePath(QStringLiteral("home/.q2pro/baseq2/q2pro.menu"))));
}

// GUILESS runs on QCoreApplication, since no widgets are needed. The .moc include is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(GameDataTest)
#include "test_game_data.moc"
