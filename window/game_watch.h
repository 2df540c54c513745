// The game's run seen from the window: its output goes to a log of the last few runs, and a
// game that fails soon after its start is reported with the last lines it printed.
#pragma once

#include "window/seams.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace corvane::ui {

class GameWatch : public QObject
{
    Q_OBJECT
public:
    explicit GameWatch(QObject *parent);

    // Starts the game as the process seam does, its output going to the log, and watches its
    // end while this object lives. Returns an error text when it could not be started.
    std::optional<QString> start(const QString &program, const QStringList &arguments,
                                 const QString &workingDirectory);

    // Opens the last run's log in the desktop's program for it, or says why not.
    void openLog() const;

    // $XDG_STATE_HOME/corvane/game.log (~/.local/state/corvane/game.log); empty without a home.
    static QString logPath();

    // A failure this long after the start is the player's own ending of the game, not reported.
    void setShortRun(std::chrono::milliseconds limit) { shortRun_ = limit; }

private:
    void ended(const seams::ProcessEnd &end, const QString &program, const QString &log, qint64 runMs);

    std::chrono::milliseconds shortRun_{15000};
};

// The first line of a file's start that tells an engine's failure ("Error:", "couldn't",
// "failed", letter case ignored), as text fit to show; empty when none does.
QString firstErrorLine(const QString &path);

// The last `count` lines of a file's last few kilobytes, as text fit to show.
QString lastLines(const QString &path, int count);

} // namespace corvane::ui
