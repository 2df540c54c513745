// Which chosen file counts as the game, and what the dialog that asks for it shows.
#include "core/location/locate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Data-driven checks of the game locating rules; acceptance rows share one tree built by
// initTestCase, while installedGame builds a fresh folder for each row.
class LocateTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void acceptance_data();
    void acceptance();
    void dialog();
    void searchFolders_data();
    void searchFolders();
    void installedGame_data();
    void installedGame();

private:
    // Made once and kept for every acceptance row, so the rows can name files in it by relative
    // path.
    QTemporaryDir tree_;
    // Gives the native byte form of a path inside the tree, as the locate functions take
    // std::string paths; an empty relative path gives the tree's own folder, which serves as the
    // start folder.
    std::string local(const QString &relative) const
    {
        return QFile::encodeName(tree_.filePath(relative)).toStdString();
    }
};

// Runs once before every row and creates each listed file empty and without the executable bit,
// yet several rows expect those files accepted.
void LocateTest::initTestCase()
{
    QVERIFY(tree_.isValid());
    // Case variants such as q/q2pro and q/Q2PRO are separate files on a case-sensitive disk;
    // games/quake2/baseq2/pak0.pak also makes the games/quake2 folder that one row tests.
    for (const char *file : {"a/quake2", "b/QUAKE2", "c/yquake2", "d/quake2.bak", "q/q2pro", "q/Q2PRO",
                             "s/q2ded", "s/quake2-server", "s/q2proded", "s/Q2DED",
                             "games/quake2/baseq2/pak0.pak", "e/q2", "f/quake2.exe", "g/Quake2.exe"}) {
        const QString path = tree_.filePath(QString::fromLatin1(file));
        // Parents must exist before QFile can create a nested file.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        // Opening for writing creates the empty file, which is closed when f leaves scope.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

// An empty startDir means pathText is relative to the tree and is made absolute; a non-empty one
// means pathText is passed as typed, to be joined to that start folder.
void LocateTest::acceptance_data()
{
    QTest::addColumn<QString>("startDir");
    QTest::addColumn<QString>("pathText");
    QTest::addColumn<bool>("accepted");
    const QString none;
#ifdef _WIN32
    QTest::newRow("quake2.exe") << none << "f/quake2.exe" << true;
    QTest::newRow("upper case, lowered") << none << "g/quake2.exe" << true;
    QTest::newRow("inside a quake2.exe folder") << none << "f/quake2.exe" << true;
    QTest::newRow("a kept path is tested as it stands") << none << "g/Quake2.exe" << false;
    QTest::newRow("q2") << none << "e/q2" << false;
#else
    // Acceptance goes by the file's own name: quake2 in any case, yquake2, quake2.bak, Quake2.exe
    // and q2pro pass, while server builds, q2, folders and files merely under a quake2 folder are
    // refused.
    QTest::newRow("quake2") << none << "a/quake2" << true;
    QTest::newRow("QUAKE2") << none << "b/QUAKE2" << true;
    QTest::newRow("yquake2") << none << "c/yquake2" << true;
    QTest::newRow("a backup of quake2") << none << "d/quake2.bak" << true;
    QTest::newRow("Quake2.exe under Linux") << none << "g/Quake2.exe" << true;
    QTest::newRow("pak0.pak in a quake2 folder") << none << "games/quake2/baseq2/pak0.pak" << false;
    QTest::newRow("the quake2 folder itself") << none << "games/quake2" << false;
    QTest::newRow("q2") << none << "e/q2" << false;
    QTest::newRow("q2pro") << none << "q/q2pro" << true;
    QTest::newRow("Q2PRO") << none << "q/Q2PRO" << true;
    QTest::newRow("Yamagi's server") << none << "s/q2ded" << false;
    QTest::newRow("Yamagi's server, upper case") << none << "s/Q2DED" << false;
    QTest::newRow("Debian's server") << none << "s/quake2-server" << false;
    QTest::newRow("Q2PRO's server") << none << "s/q2proded" << false;
    // No h folder was ever created.
    QTest::newRow("missing file") << none << "h/quake2" << false;
    // The bare name is looked up in the start folder: a holds quake2, while e holds only q2.
    QTest::newRow("relative, in the start folder") << "a"
                                                   << "quake2" << true;
    QTest::newRow("relative, not in the start folder") << "e"
                                                       << "quake2" << false;
    // The placeholder text is refused even though the start folder a holds quake2.
    QTest::newRow("placeholder") << "a" << QString::fromStdString(corvane::game_path_placeholder()) << false;
#endif
}

void LocateTest::acceptance()
{
    QFETCH(QString, startDir);
    QFETCH(QString, pathText);
    QFETCH(bool, accepted);
    // Rows name paths inside the tree; relative rows are taken against a start folder in it.
    const std::string start = startDir.isEmpty() ? local(QString()) : local(startDir);
    // Relative rows pass the text untouched, so accepts_game_path does the joining to start.
    const std::string text = startDir.isEmpty() ? local(pathText) : QFile::encodeName(pathText).toStdString();
    QCOMPARE(corvane::accepts_game_path(start, text), accepted);
}

void LocateTest::dialog()
{
    const std::string placeholder = corvane::game_path_placeholder();
    // The placeholder is 82 bytes, and its first 47 are spaces.
    QCOMPARE(placeholder.size(), size_t(82));
    QCOMPARE(placeholder.find_first_not_of(' '), size_t(47));

    const corvane::GameDialogTexts texts = corvane::game_dialog_texts();
#ifdef _WIN32
    QCOMPARE(texts.default_suffix, std::string("EXE"));
#else
    // A default suffix would turn a typed "quake2" into "quake2.EXE", which is then refused.
    QCOMPARE(texts.title, std::string("Select your quake2"));
    QCOMPARE(texts.default_suffix, std::string());
    QCOMPARE(texts.filters[0], std::string("quake2 (*quake2* *q2pro*)"));
    QCOMPARE(texts.filters[1], std::string("All files (*)"));
    // A chosen path comes back unchanged outside Windows.
    QCOMPARE(corvane::chosen_game_path("/Games/Quake2/quake2"), std::string("/Games/Quake2/quake2"));

    // The dialog opens in the game's folder for an absolute path, and in the start folder for a
    // bare name or the placeholder.
    QCOMPARE(corvane::game_dialog_directory("/start", "/games/q2/quake2"), std::string("/games/q2"));
    QCOMPARE(corvane::game_dialog_directory("/start", "quake2"), std::string("/start"));
    QCOMPARE(corvane::game_dialog_directory("/start", placeholder), std::string("/start"));
#endif
}

// Only non-Windows rows exist, so on Windows the test runs with no data.
void LocateTest::searchFolders_data()
{
    QTest::addColumn<QString>("pathVariable");
    QTest::addColumn<QStringList>("folders");
#ifndef _WIN32
    const QStringList installed = {"/usr/games", "/usr/lib/yamagi-quake2", "/usr/local/bin"};
    // PATH entries come first in their own order, then the installed folders not already present:
    // /usr/games and /usr/local/bin are in PATH, so only /usr/lib/yamagi-quake2 is appended.
    QTest::newRow("Debian's PATH") << "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
                                   << QStringList{"/usr/local/bin",   "/usr/bin",   "/bin",
                                                  "/usr/local/games", "/usr/games", "/usr/lib/yamagi-quake2"};
    QTest::newRow("no PATH") << "" << installed;
    // bin and . are relative and the :: gap is empty, so all three are dropped; /opt/q2/ and
    // /usr/games/ lose their trailing slash, and /usr/games then counts as already present.
    QTest::newRow("relative and empty entries left out, slashes trimmed")
        << "bin::/opt/q2/:.:/usr/games/" << QStringList{"/opt/q2"} + installed;
#endif
}

void LocateTest::searchFolders()
{
    QFETCH(QString, pathVariable);
    QFETCH(QStringList, folders);
    QStringList got;
    for (const std::string &f : corvane::game_search_folders(pathVariable.toStdString()))
        got << QString::fromStdString(f);
    QCOMPARE(got, folders);
}

void LocateTest::installedGame_data()
{
    // A further form, "name->target", makes a symbolic link to target.
    QTest::addColumn<QStringList>("files"); // "name" an executable, "name!" a plain file, "name/" a folder
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("found");
#ifndef _WIN32
    // Folders are searched in the order listed, and the expected path is relative to each row's
    // fresh folder.
    QTest::newRow("quake2") << QStringList{"a/quake2"} << QStringList{"a"} << "a/quake2";
    // Folder order wins: a has no game, and c comes before b in the list.
    QTest::newRow("the first folder that has one")
        << QStringList{"b/quake2", "c/quake2"} << QStringList{"a", "c", "b"} << "c/quake2";
    // Within one folder quake2 is preferred even though yquake2 was created first.
    QTest::newRow("quake2 before yquake2 in one folder")
        << QStringList{"a/yquake2", "a/quake2"} << QStringList{"a"} << "a/quake2";
    QTest::newRow("yquake2") << QStringList{"a/yquake2"} << QStringList{"a"} << "a/yquake2";
    // a/quake2 lacks the executable bit, so the search moves on to b.
    QTest::newRow("not executable") << QStringList{"a/quake2!", "b/quake2"} << QStringList{"a", "b"}
                                    << "b/quake2";
    // An empty found means the search returns an empty string.
    QTest::newRow("a folder called quake2") << QStringList{"a/quake2/"} << QStringList{"a"} << "";
    QTest::newRow("only the dedicated server") << QStringList{"a/q2ded"} << QStringList{"a"} << "";
    QTest::newRow("missing folder") << QStringList{} << QStringList{"nowhere"} << "";
    // launcher/run is listed first, so the link's target already exists and is executable; the
    // result is the link's own path, not where it points.
    QTest::newRow("a link, kept as the link")
        << QStringList{"launcher/run", "a/quake2->../launcher/run"} << QStringList{"a"} << "a/quake2";
#endif
}

void LocateTest::installedGame()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Taken by value because the link part is cut off below.
    for (QString file : files) {
        // Splits "name->target"; the target text follows the two arrow bytes.
        const qsizetype arrow = file.indexOf(QStringLiteral("->"));
        const QString target = arrow < 0 ? QString() : file.mid(arrow + 2);
        if (arrow >= 0)
            file.truncate(arrow);
        // The trailing '!' is dropped from the path, while file keeps it for the permission check
        // below.
        const QString path = dir.filePath(file.endsWith(QLatin1Char('!')) ? file.chopped(1) : file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (file.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else if (!target.isEmpty()) {
            // The target text is stored as given, so a relative target resolves against the link's
            // folder.
            QVERIFY(QFile::link(target, path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Plain files get the owner's executable bit unless marked with '!'.
            if (!file.endsWith(QLatin1Char('!')))
                QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        }
    }
    std::vector<std::string> where;
    for (const QString &folder : folders)
        where.push_back(QFile::encodeName(dir.filePath(folder)).toStdString());
    // An empty found becomes an empty string, which is what find_installed_game returns when
    // nothing matches.
    const std::string expected =
        found.isEmpty() ? std::string() : QFile::encodeName(dir.filePath(found)).toStdString();
    QCOMPARE(corvane::find_installed_game(where), expected);
}

QTEST_MAIN(LocateTest)
#include "test_locate.moc"
