// Ending the program from outside the window: a log-out, a shutdown or a terminal's Ctrl+C
// (SIGTERM, SIGHUP, SIGINT) closes the window as its close box does, so the exit save runs; a
// lost X connection, which ends the process from inside Qt, still gets the exit save. During
// start-up, before the window stands, the same signals end the start-up's boxes instead.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QSocketNotifier;
class QWidget;

namespace corvane::ui {

class DesktopEnd : public QObject
{
public:
    // Answers the signals from now on. Until watch() gives it the window, a signal makes every
    // box and file dialog answer at once (what a box says goes to the error output), ends the
    // one open, and sets requested(): start-up then runs to its end without waiting on anyone
    // and without going on into anything new, and the program ends instead of showing the window.
    DesktopEnd();
    // The same, watching `window` at once.
    DesktopEnd(QWidget *window, std::function<void()> lastSave);
    ~DesktopEnd() override;

    // From now on a signal closes `window` as its close box does, with every box from then on
    // on the error output instead: a failing exit save cannot hold up the end. `lastSave` is the exit save,
    // for an end that bypasses the window's close: it runs at most once, only while the window
    // is still shown, and not after this object is gone.
    void watch(QWidget *window, std::function<void()> lastSave);

    // Whether a signal came during start-up.
    static bool requested();

private:
    void signalled();

    QPointer<QWidget> window_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace corvane::ui
