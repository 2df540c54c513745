// A game started from the window: its output goes to the log of the last runs, a game that
// fails soon after its start is shown in a box with its last lines and the log's path, and one
// that runs on or ends normally says nothing. The real process start, the stand-in game.
#include "support/harness.h"

#include "window/game_watch.h"

#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

class GameWatchTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failureIsShown_data();
    void failureIsShown();
    void logKeepsTheLastRuns();
    void menuOpensTheLog();

private:
    QTemporaryDir state_;
};

namespace {

struct Mode
{
    explicit Mode(const QByteArray &mode) { qputenv("CORVANE_FAKE_GAME_MODE", mode); }
    ~Mode() { qunsetenv("CORVANE_FAKE_GAME_MODE"); }
};

// The located stand-in game, started by the main button through the real process start.
struct Started : testing::LocatedGame
{
    explicit Started(const QByteArray &mode) : mode(mode)
    {
        corvane::seams::setProcessScript(nullptr);
        form->close->setChecked(false);
        form->findChild<corvane::ui::GameWatch *>()->setShortRun(1500ms);
    }
    Mode mode;
};

} // namespace

void GameWatchTest::init()
{
    QVERIFY(state_.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
}

void GameWatchTest::cleanup()
{
    qunsetenv("XDG_STATE_HOME");
    QDir(state_.path() + QStringLiteral("/corvane")).removeRecursively();
}

void GameWatchTest::failureIsShown_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QStringList>("shown"); // the box's parts; none: no box at all
    QTest::newRow("exits 1 with an error")
        << QByteArray("fail")
        << QStringList{"ended with status 1", "Error: Couldn't load pics/colormap.pcx", "Quake II stand-in"};
    // The cause leads, however many lines of shutdown follow it.
    QTest::newRow("error, then shutdown noise")
        << QByteArray("fail-noisy")
        << QStringList{"Error: Couldn't load pics/colormap.pcx\n\nThe game", "ended with status 1",
                       "recursive shutdown"};
    QTest::newRow("killed by a signal")
        << QByteArray("signal") << QStringList{"ended by signal 9", "about to be killed"};
    QTest::newRow("fails after running a while") << QByteArray("run:2500:1") << QStringList();
    QTest::newRow("ends normally at once") << QByteArray("run:0:0") << QStringList();
}

void GameWatchTest::failureIsShown()
{
    QFETCH(QByteArray, mode);
    QFETCH(QStringList, shown);
    Started g(mode);
    const QString log = state_.path() + QStringLiteral("/corvane/game.log");
    QCOMPARE(corvane::ui::GameWatch::logPath(), log);

    g.press();

    QVERIFY(testing::waitForGame(g.exe));
    if (shown.isEmpty()) {
        // Long enough for the run to end and its end to be seen.
        QTest::qWait(3500);
        QCOMPARE(g.seams.boxTexts(), QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(g.seams.boxes.size(), size_t(1), 5000);
        const QString text = g.seams.boxes[0].text;
        QCOMPARE(g.seams.boxes[0].kind, corvane::seams::BoxKind::Error);
        for (const QString &part : shown + QStringList{g.exe, log})
            QVERIFY2(text.contains(part), qPrintable(text));
        if (mode.startsWith("fail"))
            QVERIFY2(text.startsWith("Error: Couldn't load pics/colormap.pcx\n"), qPrintable(text));
    }
    // The log holds the run's output whatever its end.
    QTRY_VERIFY(testing::readFile(log).contains("Quake II stand-in"));
}

void GameWatchTest::logKeepsTheLastRuns()
{
    Started g("run:0:0");
    const QString log = state_.path() + QStringLiteral("/corvane/game.log");
    for (int run = 0; run < 4; ++run) {
        g.press();
        QTRY_VERIFY(testing::readFile(log).contains("Quake II stand-in"));
        testing::writeFile(log, testing::readFile(log) + QByteArray("run ") + QByteArray::number(run) + '\n');
    }
    QVERIFY(testing::readFile(log).endsWith("run 3\n"));
    QVERIFY(testing::readFile(log + QStringLiteral(".1")).endsWith("run 2\n"));
    QVERIFY(testing::readFile(log + QStringLiteral(".2")).endsWith("run 1\n"));
    QVERIFY(!QFileInfo::exists(log + QStringLiteral(".3")));
    QCOMPARE(g.seams.boxTexts(), QStringList());
}

void GameWatchTest::menuOpensTheLog()
{
    Started g("run:0:0");
    QStringList opened;
    corvane::seams::setOpenFileScript([&](const QString &path) -> std::optional<QString> {
        opened << path;
        return std::nullopt;
    });

    // No game started yet: nothing to open, and the box says so.
    g.form->Menu_View_GameLog->trigger();
    QCOMPARE(opened, QStringList());
    QCOMPARE(g.seams.boxes.size(), size_t(1));
    QVERIFY(g.seams.boxes[0].text.contains(QStringLiteral("No game has been started")));

    g.press();
    QVERIFY(testing::waitForGame(g.exe));
    g.form->Menu_View_GameLog->trigger();
    QCOMPARE(opened, QStringList{state_.path() + QStringLiteral("/corvane/game.log")});
}

QTEST_MAIN(GameWatchTest)
#include "test_game_watch.moc"
