// Ending the real program from outside the window: a signal from the desktop or a terminal, or
// the loss of its X server, still runs the exit save ("Autosave settings" is checked).
#include "support/harness.h"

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
    void lostXServerSavesTheSettings();
};

namespace {

// True once the process handles `signal` itself, which the program does from the moment its
// window stands.
bool handles(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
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
bool startProgram(QProcess &program, const testing::StartFolder &start, const QProcessEnvironment &env)
{
    program.setProgram(QStringLiteral(CORVANE_PROGRAM));
    program.setWorkingDirectory(start.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
    if (!program.waitForStarted())
        return false;
    const bool ready = QTest::qWaitFor(
        [&] { return handles(program.processId(), SIGTERM) || program.state() == QProcess::NotRunning; },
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

QTEST_MAIN(DesktopEndTest)
#include "test_desktop_end.moc"
