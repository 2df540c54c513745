// Ending the real program from outside the window: a signal from the desktop or a terminal, or
// the loss of its X server, still runs the exit save ("Autosave settings" is checked); a signal
// while a box is open inside the launch or during start-up ends the program there, with nothing
// of the launch or the start-up going on.
#include "support/harness.h"

#include "window/desktop_end.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

class DesktopEndTest : public QObject
{
    Q_OBJECT
private slots:
    void signalSavesTheSettings_data();
    void signalSavesTheSettings();
    void signalWithAFailingExitSave();
    void lostXServerSavesTheSettings();
    void signalInsideTheLaunch();
    void signalDuringStartUp_data();
    void signalDuringStartUp();
};

namespace {

// True once the process's signal mask `field` ("SigCgt:" handled, "SigIgn:" ignored) holds
// `signal`. The program handles the end signals from the start on, and ignores SIGPIPE from
// the moment its window stands.
bool hasSignal(qint64 pid, const char *field, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The start folder as a first run leaves it: the settings file names the stand-in game, so the
// program starts without a question.
void firstRun(const testing::StartFolder &start)
{
    testing::Seams seams;
    seams.dialogAnswers.push_back(testing::makeGameTree(start.file(QStringLiteral("game"))));
    auto form = testing::makeForm();
    form->end_program();
    QVERIFY(QFile::exists(start.file(QStringLiteral("crvx.ini"))));
}

// Starts the program in the start folder and waits until its window stands; then removes the
// settings file, so that only an exit save can bring it back.
bool startProgram(QProcess &program, const testing::StartFolder &start, const QProcessEnvironment &env,
                  QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    program.setProgram(QStringLiteral(CORVANE_PROGRAM));
    program.setWorkingDirectory(start.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(channels);
    program.start();
    if (!program.waitForStarted())
        return false;
    const bool ready = QTest::qWaitFor(
        [&] { return hasSignal(program.processId(), "SigIgn:", SIGPIPE) || program.state() == QProcess::NotRunning; },
        30000);
    return ready && program.state() == QProcess::Running &&
           QFile::remove(start.file(QStringLiteral("crvx.ini")));
}

} // namespace

void DesktopEndTest::signalSavesTheSettings_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (log-out, shutdown)") << int(SIGTERM);
    QTest::newRow("SIGHUP (the terminal closed)") << int(SIGHUP);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void DesktopEndTest::signalSavesTheSettings()
{
    QFETCH(int, signal);
    testing::StartFolder start;
    firstRun(start);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    QVERIFY(startProgram(program, start, env));

    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);

    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(testing::readFile(start.file(QStringLiteral("crvx.ini"))).contains("save_set=1"));
}

// SIGTERM when the exit save cannot write (a folder stands where the settings file was): the
// program says so on the error output and ends, instead of waiting on a box nobody answers.
void DesktopEndTest::signalWithAFailingExitSave()
{
    testing::StartFolder start;
    firstRun(start);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    QVERIFY(startProgram(program, start, env, QProcess::SeparateChannels));
    QVERIFY(QDir().mkdir(start.file(QStringLiteral("crvx.ini"))));

    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);

    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("corvane: Unable to write to %1: it is a folder")
                                 .arg(start.file(QStringLiteral("crvx.ini")))),
             qPrintable(errors));
}

void DesktopEndTest::lostXServerSavesTheSettings()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("no Xvfb to lose");
    testing::StartFolder start;
    firstRun(start);
    // A display number no server holds.
    int display = 90;
    while (display < 200 && (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)) ||
                             QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))))
        ++display;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(xvfb,
                 {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)), 30000);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    QProcess program;
    QVERIFY(startProgram(program, start, env));

    server.terminate();
    QVERIFY(server.waitForFinished(30000));

    QVERIFY(program.waitForFinished(30000));
    QVERIFY(testing::readFile(start.file(QStringLiteral("crvx.ini"))).contains("save_set=1"));
}

// SIGTERM while the box about a read-only autoexec.cfg is open: the window closes with the
// exit save, and when the box returns the launch stops there: the game never starts.
void DesktopEndTest::signalInsideTheLaunch()
{
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    f->show();
    const QString autoexec = g.baseq2(QStringLiteral("autoexec.cfg"));
    testing::writeFile(autoexec, "bind x \"say hi\"\r\n");
    QVERIFY(QFile::setPermissions(autoexec, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    corvane::ui::DesktopEnd end(f, [f] { f->FormDestroy(); });
    // The box stays open until the signal has ended the program, as a box the user leaves open.
    corvane::seams::setBoxScript([&g](const corvane::seams::Box &box) {
        g.seams.boxes.push_back(box);
        ::kill(::getpid(), SIGTERM);
        [[maybe_unused]] const bool ended = QTest::qWaitFor([&g] { return !g.seams.exits.empty(); }, 10000);
        return corvane::seams::Answer::Ok;
    });
    QVERIFY(f->run->isChecked());

    g.press();

    QCOMPARE(g.seams.exits, std::vector<int>{0});
    QCOMPARE(g.seams.boxes.size(), size_t(1));
    QVERIFY2(g.seams.boxes.front().text.contains(QStringLiteral("autoexec.cfg")),
             qPrintable(g.seams.boxes.front().text));
    QVERIFY(g.seams.processes.empty());
    QVERIFY(!testing::waitForGame(g.exe, 1500));
    QCOMPARE(testing::readFile(autoexec), QByteArray("bind x \"say hi\"\r\n"));
}

void DesktopEndTest::signalDuringStartUp_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: a first run, which asks for the game
    QTest::newRow("first run, the game asked for") << QByteArray();
    QTest::newRow("\"Quake2 not found!\" shown")
        << QByteArray("[Main]\r\npath=/nowhere/quake2\r\n\r\n[Info]\r\nline 0=my note\r\n");
}

// SIGTERM while start-up waits on a box or a file dialog: the program ends at once with code 0,
// with the exit save of the settings it read (the note kept, every key written) or, when it
// read none, with nothing written at all.
void DesktopEndTest::signalDuringStartUp()
{
    QFETCH(QByteArray, settings);
    testing::StartFolder start;
    const QString ini = start.file(QStringLiteral("crvx.ini"));
    if (!settings.isEmpty())
        testing::writeFile(ini, settings);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/nowhere"));
    QProcess program;
    program.setProgram(QStringLiteral(CORVANE_PROGRAM));
    program.setWorkingDirectory(start.path());
    program.setProcessEnvironment(env);
    program.start();
    QVERIFY(program.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return hasSignal(program.processId(), "SigCgt:", SIGTERM); }, 30000));

    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);

    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    if (settings.isEmpty()) {
        QVERIFY(!QFile::exists(ini));
    } else {
        const QByteArray saved = testing::readFile(ini);
        QVERIFY2(saved.contains("line 0=my note\r\n"), saved.constData());
        QVERIFY2(saved.contains("save_set=1\r\n"), saved.constData());
    }
    // The sound samples are put in the folder before anything is loaded; nothing else is written.
    QStringList written = QDir(start.path()).entryList(QDir::Files | QDir::Hidden);
    written.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".wav")); });
    QCOMPARE(written, settings.isEmpty() ? QStringList() : QStringList{QStringLiteral("crvx.ini")});
}

QTEST_MAIN(DesktopEndTest)
#include "test_desktop_end.moc"
