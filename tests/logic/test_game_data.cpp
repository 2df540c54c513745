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

class GameDataTest : public QObject
{
    Q_OBJECT
private slots:
    void libraries_data();
    void libraries();
    void found_data();
    void found();
};

using testing::qlist;

namespace {

void touch(const QString &path, const QByteArray &content = "PACK")
{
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
    QTest::newRow("current form")
        << QByteArray("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/p/.local/share/Steam\"\n"
                      "\t\t\"apps\"\n\t\t{\n\t\t\t\"2320\"\t\t\"123\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n"
                      "\t\t\"path\"\t\t\"/mnt/Games Disk/SteamLibrary\"\n\t\t\"label\"\t\t\"\"\n\t}\n}\n")
        << QStringList{"/home/p/.local/share/Steam", "/mnt/Games Disk/SteamLibrary"};
    QTest::newRow("older form, escapes")
        << QByteArray("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n\t\"1\"\t\t\"/mnt/a\\\\b \\\"q\\\"\"\n}\n")
        << QStringList{"/mnt/a\\b \"q\""};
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
    QTest::newRow("a second Steam library named in libraryfolders.vdf, with blanks")
        << ".steam/steam/steamapps/libraryfolders.vdf=@HOME@/Second Disk/Steam Library;"
           "Second Disk/Steam Library/steamapps/common/Quake 2/baseq2/pak0.pak"
        << "Second Disk/Steam Library/steamapps/common/Quake 2" << true;
    QTest::newRow("GOG") << "GOG Games/Quake II/baseq2/pak0.pak;GOG Games/Quake II/music/Track02.ogg"
                         << "GOG Games/Quake II" << true;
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
    env.home = home.path().toStdString();
    const auto found = corvane::find_game_data(env);
    if (root.isEmpty()) {
        QVERIFY(found.empty());
        return;
    }
    QVERIFY(!found.empty());
    const std::string expected = home.filePath(root).toStdString();
    QCOMPARE(found.front().root, expected);
    QCOMPARE(found.front().original, usable);
    QCOMPARE(found.front().rerelease, !usable);
    // What each engine is told: its own option, the folder as one argument, blanks and all.
    if (usable) {
        QCOMPARE(qlist(corvane::data_root_arguments(corvane::Engine::Yamagi, expected)),
                 (QStringList{"-datadir", QString::fromStdString(expected)}));
        QCOMPARE(qlist(corvane::data_root_arguments(corvane::Engine::Q2pro, expected)),
                 (QStringList{"+set", "basedir", QString::fromStdString(expected)}));
        QVERIFY(corvane::data_root_arguments(corvane::Engine::Original, expected).empty());
    }
}

QTEST_GUILESS_MAIN(GameDataTest)
#include "test_game_data.moc"
