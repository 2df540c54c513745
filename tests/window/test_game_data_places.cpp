// The game data found where a store keeps it, offered by "Find game data" and used through the
// engine's own option, with the lists following it; and the dialog that tells where every file
// goes, whose buttons open the folders.
#include "core/gamedata/gamedata.h"
#include "support/game_content.h"
#include "support/harness.h"
#include "support/yamagi_server.h"
#include "window/file_places_dialog.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

using corvane::seams::Answer;
using corvane::seams::BoxKind;

class GameDataPlacesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findGameData_data();
    void findGameData();
    void filePlaces();
    void missingDataBeforeTheStart();
    void unwritableSettingsBeforeTheStart();

private:
    QByteArray home_, dataHome_;
};

void GameDataPlacesTest::init()
{
    home_ = qgetenv("HOME");
    dataHome_ = qgetenv("XDG_DATA_HOME");
}

void GameDataPlacesTest::cleanup()
{
    qputenv("HOME", home_);
    qputenv("XDG_DATA_HOME", dataHome_);
}

void GameDataPlacesTest::findGameData_data()
{
    QTest::addColumn<QByteArray>("mark");     // what the stand-in game's bytes name
    QTest::addColumn<QString>("store");       // the game's folder below the home folder
    QTest::addColumn<bool>("rerelease");      // only the 2023 release's data is there
    QTest::addColumn<QStringList>("option");  // what the engine is given before the rest
    const QString steam = QStringLiteral(".local/share/Steam/steamapps/common/Quake 2");
    QTest::newRow("Steam, Yamagi") << QByteArray("Yamagi Quake II") << steam << false
                                   << QStringList{"-datadir", "@DATA@"};
    QTest::newRow("Steam, Q2PRO") << QByteArray("Q2PRO") << steam << false
                                  << QStringList{"+set", "basedir", "@DATA@"};
    QTest::newRow("GOG, Yamagi") << QByteArray("Yamagi Quake II") << QStringLiteral("GOG Games/Quake II") << false
                                 << QStringList{"-datadir", "@DATA@"};
    QTest::newRow("Steam, original engine: its own folder") << QByteArray() << steam << false << QStringList{};
    QTest::newRow("2023 release only") << QByteArray("Yamagi Quake II") << steam << true << QStringList{};
    // Q2PRO reads the 2023 release's folder, Q2Game.kpf and all.
    QTest::newRow("2023 release only, Q2PRO")
        << QByteArray("Q2PRO") << steam << true << QStringList{"+set", "basedir", "@DATA@/rerelease"};
}

void GameDataPlacesTest::findGameData()
{
    QFETCH(QByteArray, mark);
    QFETCH(QString, store);
    QFETCH(bool, rerelease);
    QFETCH(QStringList, option);
    testing::StartFolder start;
    testing::Seams seams;
    seams.fakeProcesses = true;
    const QString home = start.file(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    // Steam's folder under ~/.local/share is looked for where XDG_DATA_HOME says.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    if (!mark.isEmpty()) {
        QFile f(exe);
        QVERIFY(f.open(QIODevice::Append));
        f.write("\n" + mark + "\n");
    }
    if (mark == "Q2PRO")
        testing::writeFile(root + "/baseq2/q2pro.menu", "begin main\nend\n");
    const QString data = home + QLatin1Char('/') + store;
    const QString pak = data + (rerelease ? "/rerelease/baseq2/pak0.pak" : "/baseq2/pak0.pak");
    QVERIFY(testing::writeBytes(pak.toStdString(),
                                testing::pakArchive({{"maps/base1.bsp", testing::minimalBsp("Outer Base")}})));
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    const bool taken = !option.isEmpty();
    // The first run already offers the data found when the engine's own folder has none.
    QCOMPARE(seams.boxes.size(), std::size_t(taken ? 1 : 0));
    seams.boxes.clear();
    if (!taken) {
        form->Menu_FindGameData->trigger();
        QCOMPARE(seams.boxes.size(), std::size_t(1));
        QCOMPARE(seams.boxes.front().kind, BoxKind::Information);
        QVERIFY2(seams.boxes.front().text.contains(rerelease ? "2023 release" : "Engine menu"),
                 qPrintable(seams.boxes.front().text));
        QCOMPARE(form->GameRoot, root);
        return;
    }
    seams.answers = {Answer::Yes};
    form->Menu_FindGameData->trigger();
    const QString read = rerelease ? data + "/rerelease" : data;
    QCOMPARE(
        seams.boxTexts(),
        QStringList{QStringLiteral("Use %1 in \"%2\" for %3?")
                        .arg(rerelease ? "the 2023 release's game data (with Q2Game.kpf)" : "the game data",
                             read, mark == "Q2PRO" ? "Q2PRO" : "Yamagi Quake II")});
    QCOMPARE(form->GameRoot, read);
    QCOMPARE(form->gamePage->map_FileListBox->items(), QStringList{"base1.bsp"});

    form->gamePage->map_FileListBox->setItemIndex(0);
    form->map_FileListBoxClick();
    form->run->setState(true);
    form->Save_q2config_cfg->click();
    QVERIFY(!seams.processes.empty());
    const QStringList arguments = seams.processes.back().arguments;
    option.replaceInStrings("@DATA@", data);
    // Told another base folder, Q2PRO still finds its menu: linked where it now reads.
    if (mark == "Q2PRO")
        QCOMPARE(testing::readFile(read + "/baseq2/q2pro.menu"), QByteArray("begin main\nend\n"));
    QCOMPARE(arguments.mid(0, option.size()), option);
    QVERIFY(arguments.contains("base1"));

    // Kept in the settings: the next start reads from the same data.
    form->Menu_File_Save->trigger();
    auto again = testing::makeForm();
    QCOMPARE(again->GameRoot, read);
    again.reset();

    // The way back: the engine's own data folder, with no option at the launch and the lists
    // following; kept in the settings too.
    seams.boxes.clear();
    seams.answers = {Answer::Yes};
    form->Menu_FindGameData->trigger();
    QCOMPARE(seams.boxes.size(), std::size_t(1));
    QVERIFY2(seams.boxes.front().text.contains("engine's own data folder, \"" + root + "\""),
             qPrintable(seams.boxes.front().text));
    QCOMPARE(form->GameRoot, root);
    QVERIFY(form->gamePage->map_FileListBox->items().isEmpty());
    form->Save_q2config_cfg->click();
    const QStringList own = seams.processes.back().arguments;
    QVERIFY2(!own.contains("-datadir") && !own.contains("basedir") && !own.contains(read),
             qPrintable(own.join(" ")));
    form->Menu_File_Save->trigger();
    QCOMPARE(testing::makeForm()->GameRoot, root);
}

void GameDataPlacesTest::filePlaces()
{
    testing::LocatedGame g;
    // Corvane keeps the game's output in its own log, under the state folder.
    const QString state = g.start.file(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(state + "/corvane"));
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    QStringList shown;
    g.seams.onDialog = [&](QDialog &dialog) {
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            shown << label->text();
        QPushButton *open = dialog.findChild<QPushButton *>(QStringLiteral("open_0"));
        QVERIFY(open && !open->accessibleName().isEmpty());
        open->click();
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->accessibleName() == QLatin1String("Open the folder of The game's log (game.log)"))
                button->click();
    };
    g.form->Menu_FilePlaces->trigger();
    qputenv("XDG_STATE_HOME", stateHome);
    QVERIFY2(shown.contains("Game data") && shown.contains(QDir::toNativeSeparators(g.root)), qPrintable(shown.join('|')));
    QVERIFY2(shown.contains(g.root + "/baseq2/demos"), qPrintable(shown.join('|')));
    QVERIFY(shown.contains("The engine's own console log (when logfile is set)"));
    const int settings = shown.indexOf("Corvane's settings (crvx.ini)");
    QVERIFY(settings >= 0 && settings + 1 < shown.size());
    QCOMPARE(shown.at(settings + 1), g.start.path());
    const int log = shown.indexOf("The game's log (game.log)");
    QVERIFY2(log >= 0 && log + 1 < shown.size(), qPrintable(shown.join('|')));
    QCOMPARE(shown.at(log + 1), state + "/corvane");
    QCOMPARE(g.seams.openedFolders, (QStringList{g.root, state + "/corvane"}));
}

namespace {

// Answers the game data box with the button named `button`, keeping what it said.
struct DataBox
{
    QStringList texts;
    void answer(testing::Seams &seams, const QString &button)
    {
        seams.onDialog = [this, button](QDialog &dialog) {
            if (!qobject_cast<GameDataDialog *>(&dialog))
                return;
            for (const QLabel *label : dialog.findChildren<QLabel *>())
                texts << label->accessibleDescription();
            QPushButton *pressed = dialog.findChild<QPushButton *>(button);
            QVERIFY2(pressed && !pressed->accessibleName().isEmpty(), qPrintable(button));
            pressed->click();
        };
    }
};

} // namespace

// Debian's Yamagi Quake II chosen as the game with an empty data folder: before the start a box
// names the folders the engine searches (the real server's own search path among them) and
// offers the ways to the data; it starts only when the player says so or the data is found.
void GameDataPlacesTest::missingDataBeforeTheStart()
{
    const QString engine = testing::yamagiEngineFolder();
    if (engine.isEmpty())
        QSKIP("Yamagi Quake II is not unpacked in the build tree");
    testing::StartFolder start;
    testing::Seams seams;
    seams.fakeProcesses = true;
    const QString home = start.file(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + "/.yq2"));
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_DATA_HOME");
    // The real engine under the client's name, in a folder with an empty baseq2.
    const QString folder = start.file(QStringLiteral("yq2"));
    QVERIFY(QDir().mkpath(folder + "/baseq2"));
    const QString exe = folder + "/quake2";
    QVERIFY(QFile::copy(engine + "/q2ded", exe));
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    QCOMPARE(form->engine_in_use(), corvane::Engine::Yamagi);
    QVERIFY(!form->game_data_check().found);
    seams.boxes.clear();
    form->run->setState(true);
    form->close->setChecked(false);

    DataBox box;
    box.answer(seams, QStringLiteral("cancel"));
    form->Save_q2config_cfg->click();
    QCOMPARE(box.texts.size(), 1);
    QVERIFY(seams.processes.empty());
    const QString text = box.texts.front();
    for (const QString &searched : {home + "/.yq2/baseq2", folder + "/baseq2"})
        QVERIFY2(text.contains(searched), qPrintable(text));
    QVERIFY2(text.contains("pak0.pak") && text.contains("Find game data"), qPrintable(text));
    QCOMPARE(text.contains("game-data-packager quake2"), QFileInfo::exists("/etc/debian_version"));
    // Nothing was written for a start that did not happen.
    QVERIFY(!QFileInfo::exists(home + "/.yq2/baseq2/q2config.cfg"));

    // The real server started the same way searches exactly these folders of the player's.
    const testing::ServerRun run = testing::runYamagiServer(home, folder, {QStringLiteral("+path")});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + '\n' + run.output));
    const int listed = run.output.indexOf(QStringLiteral("Current search path:"));
    QVERIFY2(listed >= 0, qPrintable(run.output));
    int mine = 0;
    for (const QString &line : run.output.mid(listed).split('\n').mid(1)) {
        const QString path = line.trimmed();
        if (!path.startsWith('/'))
            break;
        if (path.startsWith(start.path()) && !path.endsWith(" files)")) {
            ++mine;
            QVERIFY2(text.contains(QDir::cleanPath(path)), qPrintable(path + " not in " + text));
        }
    }
    QVERIFY2(mine >= 2, qPrintable(run.output));

    // "Where files go" says so too.
    QStringList places;
    seams.onDialog = [&](QDialog &dialog) {
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            places << label->text();
    };
    form->Menu_FilePlaces->trigger();
    QVERIFY2(places.filter("Game data: MISSING").size() == 1, qPrintable(places.join('|')));

    // Start anyway: the game starts.
    box.texts.clear();
    box.answer(seams, QStringLiteral("start_anyway"));
    form->Save_q2config_cfg->click();
    QCOMPARE(box.texts.size(), 1);
    QCOMPARE(seams.processes.size(), std::size_t(1));

    // Choosing the copy's pak0.pak: the engine is told to read its folder, and nothing is asked.
    const QString copy = start.file(QStringLiteral("my copy"));
    testing::writeFile(copy + "/baseq2/pak0.pak", "PACK");
    box.texts.clear();
    box.answer(seams, QStringLiteral("choose_folder"));
    seams.dialogAnswers.push_back(copy + "/baseq2/pak0.pak");
    form->Save_q2config_cfg->click();
    QCOMPARE(box.texts.size(), 1);
    QCOMPARE(seams.processes.size(), std::size_t(2));
    QCOMPARE(seams.processes.back().arguments.mid(0, 2), (QStringList{"-datadir", copy}));
    QVERIFY(form->game_data_check().found);
    box.texts.clear();
    form->Save_q2config_cfg->click();
    QVERIFY(box.texts.isEmpty());
    QCOMPARE(seams.processes.size(), std::size_t(3));
}

// The original engine in a game folder the player cannot write: before any start the player
// is told which folder and why, and the game starts only when they choose it. Root passes every
// permission check, so as root this test runs itself again as the unprivileged user 65534.
void GameDataPlacesTest::unwritableSettingsBeforeTheStart()
{
    const QByteArray given = qgetenv("CORVANE_TEST_READ_ONLY_GAME");
    if (geteuid() == 0) {
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther));
        const QString exe = testing::makeGameTree(dir.filePath(QStringLiteral("game")));
        // Only the stand-in's record is the player's.
        const QString record = exe + QStringLiteral(".record");
        testing::writeFile(record, "");
        QVERIFY(::chown(QFile::encodeName(record).constData(), 65534, 65534) == 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_TEST_READ_ONLY_GAME"), exe);
        env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("unwritableSettingsBeforeTheStart")});
        QVERIFY2(child.waitForFinished(120000), "the unprivileged run did not end");
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : GameDataPlacesTest::unwritableSettingsBeforeTheStart()"),
                 output.constData());
        return;
    }
    if (given.isEmpty())
        QSKIP("needs root to make a game folder the player cannot write");

    const QString exe = QString::fromLocal8Bit(given);
    const QString root = QFileInfo(exe).path();
    testing::StartFolder start;
    testing::Seams seams;
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    QCOMPARE(form->engine_in_use(), corvane::Engine::Original);
    seams.boxes.clear();
    form->run->setState(true);
    form->close->setChecked(false);

    seams.answers = {Answer::No};
    form->Save_q2config_cfg->click();
    QCOMPARE(seams.boxes.size(), std::size_t(1));
    QCOMPARE(seams.boxes[0].kind, BoxKind::Confirmation);
    const QString told = seams.boxes[0].text;
    QVERIFY2(told.contains(root + "/baseq2") && told.contains("Permission denied") &&
                 told.contains("q2config.cfg") && told.contains("Start it anyway?"),
             qPrintable(told));
    QVERIFY(!testing::waitForGame(exe, 1500));

    seams.boxes.clear();
    seams.answers = {Answer::Yes};
    form->Save_q2config_cfg->click();
    QVERIFY(!seams.boxes.empty());
    QCOMPARE(seams.boxes[0].text, told);
    QVERIFY(testing::waitForGame(exe));
}

QTEST_MAIN(GameDataPlacesTest)
#include "test_game_data_places.moc"
