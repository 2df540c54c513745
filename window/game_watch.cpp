// The game's run seen from the window: the log of its output, kept to the last few runs, and
// the box for a game that fails soon after its start.
#include "window/game_watch.h"
#include "window/local_text.h"
#include "window/settings_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedPointer>
#include <cstring>
#include <filesystem>

namespace corvane::ui {

namespace {

// game.log is the last run, game.log.1 and game.log.2 the two before it.
constexpr int KeptRuns = 3;

// Shifts the older logs up one before a run, highest number first so that no log is overwritten
// before it moves: with KeptRuns 3, game.log.1 replaces game.log.2, then game.log becomes
// game.log.1. A rename that fails, as on a first run with no logs yet, is ignored through ec.
void rotate(const QString &log)
{
    for (int i = KeptRuns - 1; i >= 1; --i) {
        const QString older = log + QStringLiteral(".%1").arg(i);
        const QString newer = i == 1 ? log : log + QStringLiteral(".%1").arg(i - 1);
        std::error_code ec;
        std::filesystem::rename(local(newer), local(older), ec);
    }
}

QString signalName(int signal)
{
    // strsignal can give null; the text is then the bare number, such as "11" instead of "11, "
    // and the name.
    const char *name = strsignal(signal);
    return name ? QStringLiteral("%1, %2").arg(signal).arg(QString::fromLocal8Bit(name)) : QString::number(signal);
}

} // namespace

GameWatch::GameWatch(QObject *parent) : QObject(parent)
{
}

QString GameWatch::logPath()
{
    const std::string folder = state_folder(home_inputs());
    // With no state folder there is no log: start runs the game without an output file, and
    // openLog says no log exists.
    if (folder.empty())
        return {};
    return QDir::toNativeSeparators(fromLocal(folder) + QStringLiteral("/game.log"));
}

std::optional<QString> GameWatch::start(const QString &program, const QStringList &arguments,
                                        const QString &workingDirectory)
{
    seams::ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    request.workingDirectory = workingDirectory;
    QString log = logPath();
    if (!log.isEmpty()) {
        std::error_code ec;
        std::filesystem::create_directories(local(QFileInfo(log).path()), ec);
        // A log folder that cannot be made drops the log rather than the run, so the game still
        // starts.
        if (ec)
            log.clear();
    }
    if (!log.isEmpty()) {
        rotate(log);
        // A line of its own tells one run from the next when the log is read as a whole.
        QFile head(log);
        // Only a log whose first line was written becomes the output file; otherwise outputFile
        // stays empty and the game runs without a log.
        if (head.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            head.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            head.write(QStringLiteral("Corvane started %1 at %2\n")
                           .arg(program, QDateTime::currentDateTime().toString(Qt::ISODate))
                           .toLocal8Bit());
            head.close();
            request.outputFile = log;
        }
    }
    // The timer is shared, so the ended callback, kept by the seam after start returns, measures
    // the time from this start.
    auto clock = QSharedPointer<QElapsedTimer>::create();
    clock->start();
    request.watcher = this;
    // Captures request.outputFile rather than log, so ended gets an empty path whenever the header
    // could not be written.
    request.ended = [this, program, log = request.outputFile, clock](const seams::ProcessEnd &end) {
        ended(end, program, log, clock->elapsed());
    };
    return seams::startProcess(request);
}

void GameWatch::ended(const seams::ProcessEnd &end, const QString &program, const QString &log, qint64 runMs)
{
    // Only a signal or a nonzero status before shortRun_ is reported: with the default 15000 ms,
    // status 1 after 3000 ms gives a box, status 1 after 20000 ms or status 0 at any time gives
    // none.
    if ((!end.signalled && end.code == 0) || runMs >= shortRun_.count())
        return;
    // The cause comes first: a failing engine prints it early and then pages of shutdown.
    const QString cause = log.isEmpty() ? QString() : firstErrorLine(log);
    QString text = end.signalled
                       ? QStringLiteral("The game %1 was ended by signal %2 soon after it started.")
                             .arg(shownText(program), signalName(end.code))
                       : QStringLiteral("The game %1 ended with status %2 soon after it started.")
                             .arg(shownText(program))
                             .arg(end.code);
    if (!log.isEmpty()) {
        const QString tail = lastLines(log, 12);
        if (!tail.isEmpty())
            text += QStringLiteral("\n\nIts last lines:\n%1").arg(tail);
        text += QStringLiteral("\n\nIts whole output is in %1 (View, Last game log).").arg(shownText(log));
    }
    if (!cause.isEmpty())
        text = cause + QStringLiteral("\n\n") + text;
    seams::error(text);
}

void GameWatch::openLog() const
{
    const QString log = logPath();
    if (log.isEmpty() || !QFileInfo::exists(log)) {
        seams::information(QStringLiteral("No game has been started from Corvane yet, so there is no log "
                                          "of its output."));
        return;
    }
    if (const auto failure = seams::openFile(log))
        seams::error(QStringLiteral("Cannot open %1: %2").arg(shownText(log), *failure));
}

QString firstErrorLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An engine that fails at its start says why within its first lines.
    constexpr qint64 Head = 256 * 1024;
    // At most 256 KiB is read; a line cut at that limit is still searched.
    const QList<QByteArray> lines = file.read(Head).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        // The header line from start is skipped, since the program name in it could contain
        // "failed".
        if (i == 0 && line.startsWith("Corvane started "))
            continue;
        const QByteArray lower = line.toLower();
        // The match is on lower-cased bytes, so "ERROR:" and "Error:" both count, and the first
        // matching line wins.
        if (lower.contains("error:") || lower.contains("couldn't") || lower.contains("could not") ||
            lower.contains("failed"))
            return shownText(fromLocal(line.trimmed().toStdString()));
    }
    return {};
}

QString lastLines(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 Tail = 4096;
    const qint64 size = file.size();
    // Only the last 4096 bytes are read; in a larger file the seek lands inside a line, so the
    // first piece is dropped below.
    if (size > Tail)
        file.seek(size - Tail);
    QList<QByteArray> lines = file.read(Tail).split('\n');
    if (size > Tail && !lines.isEmpty())
        lines.removeFirst(); // cut in the middle
    // Corvane's own first line is not the game's.
    if (size <= Tail && !lines.isEmpty() && lines.first().startsWith("Corvane started "))
        lines.removeFirst();
    // A final newline leaves an empty last element; blank tail lines are dropped before counting,
    // so count holds printed lines.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    QStringList out;
    for (const QByteArray &line : lines)
        out << shownText(fromLocal(line.toStdString())).remove(QLatin1Char('\r'));
    return out.join(QLatin1Char('\n'));
}

} // namespace corvane::ui
