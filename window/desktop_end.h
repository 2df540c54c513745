// Ending the program from outside the window: a log-out, a shutdown or a terminal's Ctrl+C
// (SIGTERM, SIGHUP, SIGINT) closes the window as its close box does, so the exit save runs; a
// lost X connection, which ends the process from inside Qt, still gets the exit save.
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
    // `lastSave` is the exit save, for an end that bypasses the window's close: it runs at
    // most once, only while the window is still shown, and not after this object is gone.
    DesktopEnd(QWidget *window, std::function<void()> lastSave);
    ~DesktopEnd() override;

private:
    void signalled();

    QPointer<QWidget> window_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace corvane::ui
