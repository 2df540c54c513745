// Runs the real engine in tests: Debian's Yamagi Quake II dedicated server (unpacked into the
// build tree by scripts/fetch-yamagi.sh) on a player's home folder, and what its variables became.
#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testing {

struct ServerRun
{
    QString error;  // why the server did not run to its end; empty when it did
    QString output; // everything it printed
    // Every console variable with the value it ended with, as its "cvarlist" printed them.
    QMap<QString, QString> cvars;
};

// The unpacked package's engine folder (q2ded, baseq2/game.so); empty when it is not there.
QString yamagiEngineFolder();

// Starts q2ded with HOME at `home` (so it reads ~/.yq2/<game>/ first) in the working folder
// `dataRoot` (its default basedir), runs its start-up scripts, then `extraArguments`, then
// "+cvarlist +quit". It refuses to run as root, so as root it runs as the unprivileged user
// 65534 with its own copy of the engine: `home` is handed to that user, and the folders that
// lead to `home` and `dataRoot` inside the temporary folder are opened for it to pass.
ServerRun runYamagiServer(const QString &home, const QString &dataRoot,
                          const QStringList &extraArguments = {});

// A line typed at the server's console, `afterMs` milliseconds after the previous one.
struct ConsoleLine
{
    int afterMs;
    QByteArray line;
};

// The same, with `console` typed at the server's console once it runs: once a map is up the
// server keeps the command line's later commands for a player to arrive, so a run that loads
// a map ends with "cvarlist" and "quit" typed here.
ServerRun runYamagiServer(const QString &home, const QString &dataRoot, const QStringList &extraArguments,
                          const QList<ConsoleLine> &console);
// A dedicated server left running for a test, ended when this goes. The test must have made
// its private network first: the server announces itself to a fixed master address.
class LiveServer
{
public:
    ~LiveServer();
    QString error; // why it could not start; empty when it runs
    QProcess process;
    QTemporaryDir files; // its home and, as root, its copy of the engine
};

// Starts q2ded with `arguments` (its "+set ip"/"+set port" and "+map" among them) and waits until
// it answers on that address (127.0.0.1 when it binds every address). `homeFiles` are written
// into its home first, by path under it (".yq2/baseq2/maps/x.bsp" gives it a map).
std::unique_ptr<LiveServer> startYamagiServer(const QStringList &arguments,
                                              const QList<QPair<QString, QByteArray>> &homeFiles = {});

} // namespace testing
