// The game data found where a store keeps it, offered by "Find game data" and used through the
// engine's own option, with the lists following it; and the dialog that tells where every file
// goes, whose buttons open the folders.
#include "support/game_content.h"
#include "support/harness.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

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
    QCOMPARE(seams.boxTexts(),
             QStringList{QStringLiteral("Use the game data in \"%1\" for %2?")
                             .arg(data, mark == "Q2PRO" ? "Q2PRO" : "Yamagi Quake II")});
    QCOMPARE(form->GameRoot, data);
    QCOMPARE(form->map_FileListBox->items(), QStringList{"base1.bsp"});

    form->map_FileListBox->setItemIndex(0);
    form->map_FileListBoxClick();
    form->run->setState(true);
    form->Save_q2config_cfg->click();
    QVERIFY(!seams.processes.empty());
    const QStringList arguments = seams.processes.back().arguments;
    option.replaceInStrings("@DATA@", data);
    QCOMPARE(arguments.mid(0, option.size()), option);
    QVERIFY(arguments.contains("base1"));

    // Kept in the settings: the next start reads from the same data.
    form->Menu_File_Save->trigger();
    auto again = testing::makeForm();
    QCOMPARE(again->GameRoot, data);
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
    QVERIFY(form->map_FileListBox->items().isEmpty());
    form->Save_q2config_cfg->click();
    const QStringList own = seams.processes.back().arguments;
    QVERIFY2(!own.contains("-datadir") && !own.contains("basedir") && !own.contains(data),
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

QTEST_MAIN(GameDataPlacesTest)
#include "test_game_data_places.moc"
