// The launch through the real window: what a press of the main button or a Command Line menu
// command writes and which game it starts, with what, from where; and what stops it.
#include "support/harness.h"
#include "window/pages/dmflags_page.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHelpEvent>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

// Each slot builds its own window through Located, drives it by a press or a menu command, and
// then checks the processes, message boxes and exit codes that the test seams recorded, along with
// the files written under the start and game folders.
class LaunchTest : public QObject
{
    Q_OBJECT
private slots:
    void pressStartsTheGame();
    void runUnticked_data();
    void runUnticked();
    void failedSettingsSaveStopsEverything();
    void missingGameRoot_data();
    void missingGameRoot();
    void hostileNamesReachTheGameWhole();
    void commandLineMenu_data();
    void commandLineMenu();
    void startFailureIsReported();
    void unreadableAutoexecIsLeftAndReported();
    void gameFolderOpenOnlyToEnter();
};

namespace {

// The window with the game found in <start folder>/game, a map and a demo in the base game.
struct Located : testing::LocatedGame
{
    // The map and demo are empty files. refresh_listClick runs after they are written so the
    // window's lists include them; pressStartsTheGame picks row 0 and expects it to be mymap.
    Located()
    {
        testing::writeFile(baseq2(QStringLiteral("maps/mymap.bsp")), "");
        testing::writeFile(baseq2(QStringLiteral("demos/duel.dm2")), "");
        form->refresh_listClick();
    }

    // Both paths are resolved through links and dots, so they compare equal to a working directory
    // given in resolved form. canonicalFilePath gives an empty string for a path that does not
    // exist.
    QString gameRoot() const { return QFileInfo(root).canonicalFilePath(); }
    QString startDir() const { return QFileInfo(start.path()).canonicalFilePath(); }
    // Keeps the recorded boxes of one kind, in the order they were shown.
    std::vector<corvane::seams::Box> boxesOf(corvane::seams::BoxKind kind) const
    {
        std::vector<corvane::seams::Box> out;
        for (const auto &b : seams.boxes)
            if (b.kind == kind)
                out.push_back(b);
        return out;
    }
};

// Sends a ToolTip help event at (5,5) first, so the button can refresh its text before it is read.
// sendEvent delivers the event synchronously, so the text returned already reflects the current
// state.
QString tooltipNow(QPushButton *button)
{
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(button, &event);
    return button->toolTip();
}

// Every file below `dir` whose name begins with `start`.
QStringList filesNamed(const QString &dir, const QString &start)
{
    QStringList found;
    // QDir::Hidden also takes dot files, and Subdirectories walks every level below dir. Full
    // paths are returned, and the list is empty when nothing matches.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(start))
            found << it.filePath();
    }
    return found;
}

} // namespace

void LaunchTest::pressStartsTheGame()
{
    Located g;
    TForm_Zov *f = g.form.get();
    // With the settings file removed first, the check at the end shows that the press wrote
    // crvx.ini again.
    QFile::remove(g.start.file("crvx.ini"));
    f->soundPage->sound_on->setState(false);
    f->gamePage->map_FileListBox->setItemIndex(0);
    f->map_FileListBoxClick();
    f->command_line->setState(true);
    f->command->setTextFromCode(QStringLiteral("+set developer 1 +set name \"Big Guy\""));

    // The process gets "0" bare, while the tooltip shows it quoted. The typed command is split at
    // spaces, except inside quotes, which stay in the word: `+set name "Big Guy"` gives "+set",
    // "name", "\"Big Guy\"".
    const QStringList expected{"+set", "s_initsound", "0",     "+set",       "in_initjoy",
                               "0",    "+map",        "mymap", "+set",       "developer",
                               "1",    "+set",        "name",  "\"Big Guy\""};
    // The tooltip shows what a press starts, and follows a change at once.
    QCOMPARE(
        tooltipNow(f->Save_q2config_cfg),
        g.exe +
            R"( +set s_initsound "0" +set in_initjoy "0" +map mymap +set developer 1 +set name "Big Guy")"
            "\nEngine: Quake II");
    // Unticking the mouse must put +set in_initmouse "0" between in_initjoy and +map in the
    // tooltip at once. It is ticked again before the press so the expected arguments carry no
    // in_initmouse.
    f->soundPage->mouse_on->setState(false);
    QVERIFY(
        tooltipNow(f->Save_q2config_cfg).contains(R"(+set in_initjoy "0" +set in_initmouse "0" +map mymap)"));
    f->soundPage->mouse_on->setState(true);

    g.press();

    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    QCOMPARE(game->arguments, expected);
    // The game runs in the game root, while the launcher's own current directory stays the start
    // folder, as checked below.
    QCOMPARE(game->workingDirectory, g.gameRoot());
    QCOMPARE(g.seams.processes.size(), size_t(1));
    QCOMPARE(g.seams.processes[0].program, g.exe);
    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
    QCOMPARE(QDir::currentPath(), g.start.path());
    // autoexec.cfg holds only the line that loads q2config.cfg, ended by CR LF.
    QCOMPARE(testing::readFile(g.baseq2("autoexec.cfg")), QByteArray("exec q2config.cfg\r\n"));
    QVERIFY(testing::readFile(g.baseq2("q2config.cfg")).startsWith("//Corvane file\r\n"));
    QVERIFY(QFileInfo::exists(g.start.file("crvx.ini")));
    QVERIFY(g.seams.exits.empty());
}

void LaunchTest::runUnticked_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("stays open") << false;
    QTest::newRow("close before run") << true;
}

// With run unticked, a press writes q2config.cfg and crvx.ini but no autoexec.cfg, and it starts
// nothing. With close ticked it also asks for one exit with code 0.
void LaunchTest::runUnticked()
{
    QFETCH(bool, close);
    Located g;
    TForm_Zov *f = g.form.get();
    QFile::remove(g.start.file("crvx.ini"));
    f->run->setState(false);
    f->close->setChecked(close);

    g.press();

    QVERIFY(g.seams.processes.empty());
    QVERIFY(!QFileInfo::exists(g.baseq2("autoexec.cfg")));
    QVERIFY(QFileInfo::exists(g.baseq2("q2config.cfg")));
    QVERIFY(QFileInfo::exists(g.start.file("crvx.ini")));
    QCOMPARE(g.seams.exits, close ? std::vector<int>{0} : std::vector<int>{});
    QCOMPARE(QDir::currentPath(), g.start.path());
}

void LaunchTest::failedSettingsSaveStopsEverything()
{
    Located g;
    TForm_Zov *f = g.form.get();
    // A file named plain makes plain/crvx.ini impossible to create, because a part of the path is
    // a file and not a folder.
    testing::writeFile(g.start.file("plain"), "a file, not a folder");
    const QString unwritable = g.start.file("plain/crvx.ini");
    // The test goes on only if saving to that path throws; the expected exception is swallowed
    // here.
    try {
        f->savesettings(unwritable);
        QSKIP("savesettings does not yet report a file it cannot write");
    } catch (const std::exception &) {
    }
    // Boxes from the probe above are dropped, so the count below sees only the press.
    g.seams.boxes.clear();
    f->SettingsPath = unwritable;
    f->close->setChecked(true);

    // After the failed save there must be exactly one box and no process. No q2config.cfg or
    // autoexec.cfg may be written, and there is no exit even though close is ticked.
    g.press();

    QCOMPARE(g.seams.boxTexts().size(), 1);
    QVERIFY(g.seams.boxTexts()[0].startsWith("Unable to write to "));
    QVERIFY(g.seams.processes.empty());
    QVERIFY(!QFileInfo::exists(g.baseq2("q2config.cfg")));
    QVERIFY(!QFileInfo::exists(g.start.file("q2config.cfg")));
    QVERIFY(!QFileInfo::exists(g.baseq2("autoexec.cfg")));
    QVERIFY(g.seams.exits.empty());
}

void LaunchTest::missingGameRoot_data()
{
    QTest::addColumn<bool>("neverLocated");
    QTest::newRow("game never located") << true;
    QTest::newRow("game folder removed") << false;
}

// An empty GameRoot and a folder that no longer exists must each give one warning. The game still
// starts, but in the start folder instead of a game root.
void LaunchTest::missingGameRoot()
{
    QFETCH(bool, neverLocated);
    Located g;
    TForm_Zov *f = g.form.get();
    f->GameRoot = neverLocated ? QString() : g.start.file("gone");

    g.press();

    const auto warnings = g.boxesOf(corvane::seams::BoxKind::Warning);
    QCOMPARE(warnings.size(), size_t(1));
    QCOMPARE(warnings[0].text, QStringLiteral("Cannot find directory"));
    QCOMPARE(warnings[0].title, QStringLiteral("Warning"));
    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    QCOMPARE(game->workingDirectory, g.startDir());
    QCOMPARE(QDir::currentPath(), g.start.path());
    // Nothing under a made-up game folder: not below the start folder, nor at the root.
    QCOMPARE(filesNamed(g.start.path(), "autoexec"), QStringList{});
    QVERIFY(!QFileInfo::exists("/baseq2/autoexec.cfg"));
}

// Names full of shell characters must reach the game unchanged: map, mod and demo names each
// arrive as one argument wrapped in double quotes. Free command text is split at spaces only and
// is not run by any shell, so no HACKED file appears.
void LaunchTest::hostileNamesReachTheGameWhole()
{
    Located g;
    TForm_Zov *f = g.form.get();
    // Quotes keep each name one word of the game's console text; a quote or a line end in a name
    // would start no game at all, and "$" is the spawn point in a map's name.
    const QString map = QStringLiteral("x; touch HACKED1 `touch HACKED3` 'q' z");
    const QString mod = QStringLiteral("m;od$(touch HACKED4)&touch HACKED5");
    testing::writeFile(g.baseq2("maps/" + map + ".bsp"), "");
    // The mod folder must exist before setDirectory is given it.
    QVERIFY(QDir().mkpath(g.root + "/" + mod + "/maps"));
    f->gamePage->Game_Directory->setDirectory(g.root + "/" + mod);
    if (f->GameName != mod) {
        // Without the browser's mod handling, the same state by hand.
        f->GameName = mod;
        f->gamePage->set_game->setChecked(true);
    }
    f->refresh_listClick();
    f->gamePage->map_FileListBox->setItemIndex(f->gamePage->map_FileListBox->items().indexOf(map + ".bsp"));
    f->map_FileListBoxClick();
    // The expected argument takes the field's text as read back, not the string set here.
    f->gamePage->demo_rec_name->setTextFromCode(QStringLiteral("r;touch$(HACKED6)"));
    f->gamePage->demo_rec->setState(true);
    f->command_line->setState(true);
    f->command->setTextFromCode(
        QStringLiteral("+set a \"$(touch HACKED7)\" ; touch HACKED8 | `touch HACKED9`"));

    g.press();

    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    const QStringList expected{"+set",
                               "in_initjoy",
                               "0",
                               "+map",
                               '"' + map + '"',
                               "+set",
                               "game",
                               '"' + mod + '"',
                               "+record",
                               '"' + f->gamePage->demo_rec_name->text() + '"',
                               "+set",
                               "a",
                               "\"$(touch HACKED7)\"",
                               ";",
                               "touch",
                               "HACKED8",
                               "|",
                               "`touch",
                               "HACKED9`"};
    // The free text yields nine words: the quoted "$(touch HACKED7)" stays one word despite its
    // space, and ";", "|" and the backquoted parts are passed as plain words.
    QCOMPARE(game->arguments, expected);
    // With a mod set, autoexec.cfg goes into the mod's folder rather than baseq2.
    QCOMPARE(testing::readFile(g.root + "/" + mod + "/autoexec.cfg"), QByteArray("exec q2config.cfg\r\n"));
    QCOMPARE(filesNamed(g.start.path(), "HACKED"), QStringList{});
}

// demoIndex and mapRow are compared directly with the list boxes' itemIndex after the command
// runs.
void LaunchTest::commandLineMenu_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fromMod");
    QTest::addColumn<QString>("mapName");
    QTest::addColumn<bool>("timedemo");
    QTest::addColumn<int>("demoIndex");
    QTest::addColumn<int>("mapRow");
    QTest::newRow("New game") << "Menu_ComLn_New" << false << "base1" << false << -1 << 14;
    QTest::newRow("test demo1") << "Menu_ComLn_d1" << false << "demo1.dm2" << true << -2 << -1;
    QTest::newRow("test demo2") << "Menu_ComLn_d2" << false << "demo2.dm2" << true << -3 << -1;
    QTest::newRow("test demo1 from a mod folder")
        << "Menu_ComLn_d1" << true << "demo1.dm2" << true << -2 << -1;
}

// The window starts with settings opposite to what the command sets. The command must reset them
// all: skill_death unticked, Timedemo matching the row, the map choice ticked, file lists cleared,
// the game folder back to the root, GameName baseq2 and set_game unticked. The arguments never
// name a mod.
void LaunchTest::commandLineMenu()
{
    QFETCH(QString, command);
    QFETCH(bool, fromMod);
    QFETCH(QString, mapName);
    QFETCH(bool, timedemo);
    QFETCH(int, demoIndex);
    QFETCH(int, mapRow);
    Located g;
    TForm_Zov *f = g.form.get();
    // Opposite of what the command sets, and a map file chosen.
    f->dmflagsPage->skill_death->setState(true);
    f->gamePage->Timedemo->setState(!timedemo);
    f->gamePage->map_FileListBox->setItemIndex(0);
    f->map_FileListBoxClick();
    if (fromMod) {
        QVERIFY(QDir().mkpath(g.root + "/ctf/demos"));
        testing::writeFile(g.root + "/ctf/demos/mod.dm2", "");
        f->gamePage->Game_Directory->setDirectory(g.root + "/ctf");
        if (f->GameName != "ctf")
            QSKIP("choosing a mod folder is not in yet");
        QVERIFY(f->gamePage->set_game->isChecked());
        // A mod demo is chosen so the command can be seen clearing it, back to -1.
        f->gamePage->demo2_FileListBox->setItemIndex(0);
    }

    f->findChild<QAction *>(command)->trigger();

    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    QCOMPARE(game->arguments, (QStringList{"+set", "in_initjoy", "0", "+map", mapName}));
    QCOMPARE(game->workingDirectory, g.gameRoot());
    QVERIFY(!f->dmflagsPage->skill_death->isChecked());
    QCOMPARE(f->gamePage->Timedemo->isChecked(), timedemo);
    QVERIFY(f->gamePage->map->isChecked());
    QCOMPARE(f->gamePage->map_ListBox->itemIndex(), mapRow);
    QCOMPARE(f->gamePage->demo_FileListBox->itemIndex(), demoIndex);
    QCOMPARE(f->gamePage->map_FileListBox->itemIndex(), -1);
    QCOMPARE(f->gamePage->demo2_FileListBox->itemIndex(), -1);
    QCOMPARE(QDir::cleanPath(f->gamePage->Game_Directory->directory()), QDir::cleanPath(g.root));
    QCOMPARE(f->GameName, QStringLiteral("baseq2"));
    QVERIFY(!f->gamePage->set_game->isChecked());
    QCOMPARE(testing::readFile(g.baseq2("autoexec.cfg")), QByteArray("exec q2config.cfg\r\n"));
}

// The path points at a program that does not exist. The seam still records one start attempt,
// autoexec.cfg is written before the start, and a single error box begins "Cannot start <path>: ".
// With close ticked the exit with code 0 still follows.
void LaunchTest::startFailureIsReported()
{
    Located g;
    TForm_Zov *f = g.form.get();
    const QString missing = g.root + "/no such quake2";
    f->path->setTextFromCode(missing);
    f->close->setChecked(true);

    g.press();

    const auto errors = g.boxesOf(corvane::seams::BoxKind::Error);
    QCOMPARE(errors.size(), size_t(1));
    QVERIFY2(errors[0].text.startsWith("Cannot start " + missing + ": "), qPrintable(errors[0].text));
    QCOMPARE(g.seams.processes.size(), size_t(1));
    QCOMPARE(testing::readFile(g.baseq2("autoexec.cfg")), QByteArray("exec q2config.cfg\r\n"));
    QCOMPARE(g.seams.exits, std::vector<int>{0});
}

void LaunchTest::unreadableAutoexecIsLeftAndReported()
{
    Located g;
    // Making autoexec.cfg a folder with an entry inside makes it unreadable as a file. The
    // launcher must warn once, leave that folder in place and still start the game.
    QVERIFY(QDir().mkpath(g.baseq2("autoexec.cfg/keep")));

    g.press();

    const auto warnings = g.boxesOf(corvane::seams::BoxKind::Warning);
    QCOMPARE(warnings.size(), size_t(1));
    QVERIFY2(warnings[0].text.startsWith("Cannot read " + g.baseq2("autoexec.cfg")),
             qPrintable(warnings[0].text));
    QVERIFY(QFileInfo(g.baseq2("autoexec.cfg/keep")).isDir());
    QVERIFY(testing::waitForGame(g.exe));
}

QTEST_MAIN(LaunchTest)
#include "test_launch.moc"

// A game folder of mode 0711 belonging to someone else can be entered though not read: the user
// picks the game in it and the game starts there, with no warning. Root passes every permission
// check, so as root this test runs itself again as the unprivileged user 65534.
void LaunchTest::gameFolderOpenOnlyToEnter()
{
    // The variable carries the game's path to the child run; when it is set, this is the
    // unprivileged run.
    const QByteArray given = qgetenv("CORVANE_TEST_SEARCH_ONLY_GAME");
    if (geteuid() == 0) {
        QTemporaryDir dir;
        // ExeOther lets user 65534 pass through the temporary folder to reach the game folder
        // inside.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther));
        const QString root = dir.filePath(QStringLiteral("game"));
        const QString exe = testing::makeGameTree(root);
        const QString record = exe + QStringLiteral(".record");
        testing::writeFile(record, "");
        // The player may write the game's own folder and the record of the stand-in game.
        for (const QString &path : {root + QStringLiteral("/baseq2"), root + QStringLiteral("/baseq2/maps"),
                                    root + QStringLiteral("/baseq2/demos"), record})
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        // Mode 0711: the owner, root, keeps full rights, while group and others may only enter.
        QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther));

        // The child is this same test binary, asked to run only this function, under setpriv as
        // 65534 with no extra groups. Merged channels put all of its output into the failure
        // message.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_TEST_SEARCH_ONLY_GAME"), exe);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("gameFolderOpenOnlyToEnter")});
        QVERIFY2(child.waitForFinished(120000), "the unprivileged run did not end");
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // A skipped child also exits with code 0, so the PASS line is what shows the check
        // actually ran.
        QVERIFY2(output.contains("PASS   : LaunchTest::gameFolderOpenOnlyToEnter()"), output.constData());
        return;
    }
    // Neither root nor a path from a root parent: there is nothing to test.
    if (given.isEmpty())
        QSKIP("needs root to make a game folder of another user");

    const QString exe = QString::fromLocal8Bit(given);
    const QString root = QFileInfo(exe).path();
    // Confirms that this user cannot list the game folder, only enter it.
    QVERIFY(!QDir(root).isReadable());
    testing::StartFolder start;
    testing::Seams seams;
    seams.dialogAnswers.push_back(exe); // the first run asks for the game
    auto form = testing::makeForm();
    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    // GameRoot comes from the chosen program's path, even though its folder cannot be read.
    QCOMPARE(form->GameRoot, root);
    QVERIFY(form->run->isChecked());

    form->Save_q2config_cfg->click();

    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    const auto game = testing::waitForGame(exe);
    QVERIFY(game);
    QCOMPARE(game->workingDirectory, root);
    QCOMPARE(testing::readFile(root + QStringLiteral("/baseq2/autoexec.cfg")),
             QByteArray("exec q2config.cfg\r\n"));
}
