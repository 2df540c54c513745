/*
 * Runs the dedicated server q2ded for tests in two ways: once to its end, reading back the
 * cvarlist it printed, or left running and probed over UDP until it answers. Both give it a narrow
 * environment (HOME, PATH, LANG) and merged output. As root, both copy the engine into a temporary
 * folder, hand the home folder to user 65534, open the folders above them for that user, and start
 * q2ded through setpriv. The helpers in the anonymous namespace do the copying, ownership,
 * permissions and cvarlist parsing.
 */
#include "support/yamagi_server.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QUdpSocket>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

namespace {

// The user and group id the server runs as when this process is root, and the owner given to its
// home folder.
constexpr uid_t Nobody = 65534;

QString packageFolder()
{
    // A path fixed at build time; the engine lies below it under usr/lib/yamagi-quake2.
    return QStringLiteral(CORVANE_YAMAGI_DIR);
}

// Copies a folder tree, keeping the files' permissions.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The target keeps the source's path below `from`: from "/a/e" and source
        // "/a/e/baseq2/game.so" give to + "/baseq2/game.so".
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            // QFile::copy refuses an existing target, so copying into a folder that already holds
            // a file fails there.
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// Lets every user pass through the folders from the temporary folder down to `path`.
void openWayTo(const QString &path)
{
    // Both paths are canonical, so symbolic links cannot make the prefix test miss; starting at
    // `path`, the loop walks up and stops just below the temporary folder, so /tmp/a/b changes
    // /tmp/a/b and /tmp/a but not /tmp.
    const QString top = QDir(QDir::tempPath()).canonicalPath();
    QString dir = QFileInfo(path).canonicalFilePath();
    // The added '/' keeps a sibling such as /tmpx from passing as inside /tmp; a path outside the
    // temporary folder changes nothing.
    while (dir.size() > top.size() && dir.startsWith(top + QLatin1Char('/'))) {
        struct stat st;
        const QByteArray native = QFile::encodeName(dir);
        // Only directories this user owns are changed; the mask keeps their existing bits,
        // including setuid and sticky, and adds read and search for others.
        if (::stat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() && S_ISDIR(st.st_mode))
            ::chmod(native.constData(), (st.st_mode & 07777) | S_IXOTH | S_IROTH);
        dir = QFileInfo(dir).absolutePath();
    }
}

// lchown changes links themselves, never their targets; the call comes before `&& ok` so every
// entry is still tried after a failure, and the result is false if any one failed.
bool handTree(const QString &path, uid_t user)
{
    bool ok = ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), user, user) == 0 && ok;
    return ok;
}

// The cvarlist block: lines of four flag characters, the name and the quoted value, closed by
// the count. Anything else printed in between starts the block over.
QMap<QString, QString> cvarList(const QString &output)
{
    // A matching line such as `* S- maxclients "4"` gives maxclients = 4; the greedy value runs up
    // to the line's last quote.
    static const QRegularExpression line(QString::fromLatin1(R"re(^[* ][U ][S ][-L ] (\S+) "(.*)"$)re"));
    static const QRegularExpression count(QString::fromLatin1(R"(^\d+ cvars$)"));
    QMap<QString, QString> pending, last;
    for (const QString &text : output.split(QLatin1Char('\n'))) {
        // Drops a trailing carriage return so lines that end in CRLF still match.
        const QString l = text.endsWith(QLatin1Char('\r')) ? text.chopped(1) : text;
        if (const auto m = line.match(l); m.hasMatch()) {
            pending.insert(m.captured(1), m.captured(2));
        } else {
            // A block counts only once its count line closes it, so the last closed block wins and
            // an unclosed block at the end is dropped; empty output gives an empty map.
            if (count.match(l).hasMatch())
                last = pending;
            pending.clear();
        }
    }
    return last;
}

} // namespace

QString yamagiEngineFolder()
{
    const QString folder = packageFolder() + QStringLiteral("/usr/lib/yamagi-quake2");
    // Empty when q2ded is missing or not executable, which both runners report as their error.
    return QFileInfo(folder + QStringLiteral("/q2ded")).isExecutable() ? folder : QString();
}

ServerRun runYamagiServer(const QString &home, const QString &dataRoot, const QStringList &extraArguments)
{
    return runYamagiServer(home, dataRoot, extraArguments, {});
}

ServerRun runYamagiServer(const QString &home, const QString &dataRoot, const QStringList &extraArguments,
                          const QList<ConsoleLine> &console)
{
    ServerRun run;
    QString engine = yamagiEngineFolder();
    if (engine.isEmpty()) {
        run.error = QStringLiteral("Yamagi Quake II is not unpacked in %1: the test command fetches it "
                                   "(sh scripts/fetch-yamagi.sh %1 does it alone)")
                        .arg(packageFolder());
        return run;
    }

    QProcess server;
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    server.setProcessEnvironment(env);
    server.setWorkingDirectory(dataRoot);
    // With no console lines the server reads end of file at once; with lines, stdin stays open for
    // the writes below.
    if (console.isEmpty())
        server.setStandardInputFile(QProcess::nullDevice());
    server.setProcessChannelMode(QProcess::MergedChannels);

    // cvarlist comes after the extra arguments so it prints the values they left.
    const QStringList serverArguments = extraArguments + QStringList{"+cvarlist", "+quit"};
    // The copy lives until this function returns, after the server has been waited for.
    QTemporaryDir copy;
    if (::geteuid() == 0) {
        // The build tree may lie where that user cannot reach (a clone in /root): run a copy.
        if (!copy.isValid() || !copyTree(engine, copy.path() + QStringLiteral("/engine"))) {
            run.error = QStringLiteral("cannot copy the engine into a temporary folder");
            return run;
        }
        engine = copy.path() + QStringLiteral("/engine");
        openWayTo(engine);
        openWayTo(dataRoot);
        openWayTo(home);
        if (!handTree(home, Nobody)) {
            run.error = QStringLiteral("cannot hand %1 to user %2").arg(home).arg(Nobody);
            return run;
        }
        // setpriv switches the real and effective user and group to 65534, drops supplementary
        // groups, then runs q2ded.
        server.setProgram(QStringLiteral("setpriv"));
        server.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(Nobody),
                                        QStringLiteral("--regid=%1").arg(Nobody), "--clear-groups", "--",
                                        engine + QStringLiteral("/q2ded")} +
                            serverArguments);
    } else {
        server.setProgram(engine + QStringLiteral("/q2ded"));
        server.setArguments(serverArguments);
    }

    server.start();
    bool quit = false; // waiting again for a process that has ended would report a failure
    // Each line waits its afterMs first; a server that ends during a wait stops the typing, e.g.
    // {500, "cvarlist"}, {500, "quit"} types each half a second apart.
    for (const ConsoleLine &line : console) {
        if ((quit = server.waitForFinished(line.afterMs)))
            break;
        server.write(line.line + '\n');
        server.waitForBytesWritten(1000);
    }
    // Closing stdin after the last line gives the server end of file.
    if (!console.isEmpty())
        server.closeWriteChannel();
    const bool ended = quit || server.waitForFinished(60000);
    if (!ended)
        server.kill();
    server.waitForFinished();
    // The process has ended by now, so one readAll takes the whole merged output.
    run.output = QString::fromUtf8(server.readAll());
    if (!ended)
        run.error = QStringLiteral("q2ded did not quit within a minute");
    else if (server.exitStatus() != QProcess::NormalExit || server.exitCode() != 0)
        run.error = QStringLiteral("q2ded failed (%1, exit code %2)")
                        .arg(server.errorString())
                        .arg(server.exitCode());
    // The cvars are parsed even after a failure; a missing cvarlist is reported only when nothing
    // else failed.
    run.cvars = cvarList(run.output);
    if (run.error.isEmpty() && run.cvars.isEmpty())
        run.error = QStringLiteral("q2ded printed no cvarlist");
    return run;
}

LiveServer::~LiveServer()
{
    // Kills a server still running and waits up to five seconds for it to go.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

std::unique_ptr<LiveServer> startYamagiServer(const QStringList &arguments,
                                              const QList<QPair<QString, QByteArray>> &homeFiles)
{
    // A LiveServer comes back in every case; the caller must check its error.
    auto server = std::make_unique<LiveServer>();
    QString engine = yamagiEngineFolder();
    if (engine.isEmpty()) {
        server->error = QStringLiteral("Yamagi Quake II is not unpacked in %1").arg(packageFolder());
        return server;
    }
    const QString home = server->files.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // Subfolders are created first: ".yq2/baseq2/maps/x.bsp" creates home/.yq2/baseq2/maps.
    for (const auto &[path, bytes] : homeFiles) {
        QFile file(home + QLatin1Char('/') + path);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size()) {
            server->error = QStringLiteral("cannot write %1").arg(file.fileName());
            return server;
        }
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    server->process.setProcessEnvironment(env);
    server->process.setStandardInputFile(QProcess::nullDevice());
    server->process.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0) {
        const QString copy = server->files.filePath(QStringLiteral("engine"));
        if (!copyTree(engine, copy) || !handTree(home, Nobody)) {
            server->error = QStringLiteral("cannot prepare the engine for user %1").arg(Nobody);
            return server;
        }
        engine = copy;
        openWayTo(engine);
        openWayTo(home);
        server->process.setProgram(QStringLiteral("setpriv"));
        // The server ends with the test, even one that crashes.
        server->process.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(Nobody),
                                                 QStringLiteral("--regid=%1").arg(Nobody), "--clear-groups",
                                                 "--pdeathsig", "KILL", "--",
                                                 engine + QStringLiteral("/q2ded")} +
                                     arguments);
    } else {
        server->process.setProgram(engine + QStringLiteral("/q2ded"));
        server->process.setArguments(arguments);
    }
    server->process.setWorkingDirectory(engine);
    // As root the signal set here is cleared when setpriv changes the user, which is why setpriv
    // also gets --pdeathsig there.
    server->process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    server->process.start();
    // Its output is buffered while it runs: the server is up when it answers "status".
    const int ip = arguments.indexOf(QStringLiteral("ip"));
    const int port = arguments.indexOf(QStringLiteral("port"));
    const QHostAddress address(ip > 0 ? arguments.value(ip + 1) : QStringLiteral("127.0.0.1"));
    const quint16 number = port > 0 ? arguments.value(port + 1).toUShort() : 27910;
    QUdpSocket probe;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && server->process.state() != QProcess::NotRunning) {
        probe.writeDatagram(QByteArray("\xff\xff\xff\xffstatus\n"), address, number);
        // Any datagram back counts as an answer; each try waits 200 ms, for 20 seconds at most.
        if (probe.waitForReadyRead(200) && probe.hasPendingDatagrams())
            return server;
        // A zero wait lets QProcess notice an exit, so the loop ends early when the server dies.
        server->process.waitForFinished(0);
    }
    const QByteArray output = server->process.readAll();
    // Only the last 2000 bytes of its output go into the error.
    server->error = QStringLiteral("q2ded did not answer (%1)").arg(QString::fromUtf8(output.right(2000)));
    return server;
}

} // namespace testing
