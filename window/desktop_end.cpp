#include "window/desktop_end.h"
#include "window/seams.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvane::ui {

namespace {

#ifndef _WIN32
constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};
int wakeUp[2] = {-1, -1};

// Only async-signal-safe calls here: the window is closed on the event loop, where the
// notifier reads this byte.
void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : EndSignals)
        sigaction(s, &action, nullptr);
}
#endif

// The exit save for an end that passes by the window's close: Qt ends the process with exit()
// when the X connection breaks. A window hidden by now has ended the normal way.
std::function<void()> pendingSave;
QPointer<QWidget> savedWindow;
bool endDuringStart = false;

// Nothing may be shown any more: what a box would say goes to the error output, and a question
// gets the answer that changes nothing.
void boxesToErrorOutput()
{
    seams::setBoxScript([](const seams::Box &box) {
        std::fprintf(stderr, "corvane: %s\n", box.text.toLocal8Bit().constData());
        return box.kind == seams::BoxKind::Confirmation ? seams::Answer::Cancel : seams::Answer::Ok;
    });
}

void saveAtExit()
{
    if (!pendingSave || !savedWindow || !savedWindow->isVisible())
        return;
    const std::function<void()> save = std::move(pendingSave);
    pendingSave = nullptr;
    boxesToErrorOutput();
    try {
        save();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "corvane: %s\n", e.what());
    }
}

} // namespace

DesktopEnd::DesktopEnd()
{
#ifndef _WIN32
    if (wakeUp[0] < 0 && ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { signalled(); });
    setHandler(onEndSignal);
#endif
}

DesktopEnd::DesktopEnd(QWidget *window, std::function<void()> lastSave) : DesktopEnd()
{
    setParent(window);
    watch(window, std::move(lastSave));
}

void DesktopEnd::watch(QWidget *window, std::function<void()> lastSave)
{
    window_ = window;
#ifndef _WIN32
    // A broken X connection must reach Qt as an error, which ends through exit() and so the
    // exit save, not as SIGPIPE, which would end the process without it. The game does not
    // inherit this: it starts with every signal at its default.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    static const bool registered = std::atexit(saveAtExit) == 0;
    if (registered) {
        pendingSave = std::move(lastSave);
        savedWindow = window;
    }
}

bool DesktopEnd::requested()
{
    return endDuringStart;
}

DesktopEnd::~DesktopEnd()
{
    pendingSave = nullptr;
#ifndef _WIN32
    if (notifier_)
        setHandler(SIG_DFL);
#endif
}

void DesktopEnd::signalled()
{
#ifndef _WIN32
    char bytes[16];
    while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
    }
    // A second signal ends the program at once, should the close itself hang.
    setHandler(SIG_DFL);
#endif
    // Nobody may be there to answer a box any more: a failing exit save says so on the error
    // output, and the program ends all the same.
    boxesToErrorOutput();
    if (window_) {
        window_->close();
        return;
    }
    endDuringStart = true;
    seams::setFileDialogScript([](const seams::FileDialogRequest &) { return std::optional<QString>(); });
    if (QWidget *open = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(open))
            dialog->reject();
        else
            open->close();
    }
}

} // namespace corvane::ui
