#include "window/seams.h"
#include "window/local_text.h"
#include "window/text_viewer.h"

#include "core/location/locate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QUrl>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLibrary>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#ifdef _WIN32
#include <QProcess>
#else
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;
#endif

namespace corvane::seams {

namespace {

std::function<Answer(const Box &)> boxScript;
std::function<std::optional<QString>(const FileDialogRequest &)> dialogScript;
std::function<std::optional<QString>(const ProcessRequest &)> processScript;
std::function<std::optional<QString>(const QString &)> sampleScript;
std::function<std::optional<QString>(const QString &)> openFileScript;
std::function<void(int)> exitScript;
std::function<QStringList()> gameSearchScript;
std::function<void(QDialog &)> showDialogScript;
std::function<std::optional<QString>(const TextRequest &)> textScript;
QPointer<QWidget> dialogParent;

Answer showBox(const Box &box)
{
    if (boxScript)
        return boxScript(box);
    // The texts name files, servers and what they said: shown as the characters they are, never
    // read as markup (a server's name must not dress a box as something else).
    static const QMessageBox::Icon Icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Question};
    const bool question = box.kind == BoxKind::Confirmation;
    QMessageBox dialog(Icons[static_cast<int>(box.kind)], box.title, box.text,
                       question ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok,
                       dialogParent.data());
    dialog.setTextFormat(Qt::PlainText);
    dialog.setDefaultButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
    const int b = dialog.exec();
    if (!question)
        return Answer::Ok;
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

QString appTitle()
{
    return QStringLiteral("Corvane");
}

} // namespace

Answer information(const QString &text)
{
    return showBox({BoxKind::Information, appTitle(), text});
}

Answer warning(const QString &text, const QString &title)
{
    return showBox({BoxKind::Warning, title, text});
}

Answer error(const QString &text)
{
    return showBox({BoxKind::Error, QStringLiteral("Error"), text});
}

Answer confirm(const QString &text)
{
    return showBox({BoxKind::Confirmation, QStringLiteral("Confirm"), text});
}

void setBoxScript(std::function<Answer(const Box &)> script)
{
    boxScript = std::move(script);
}

std::optional<QString> chooseFile(const FileDialogRequest &r)
{
    if (dialogScript)
        return dialogScript(r);
    QFileDialog dialog(dialogParent.data(), r.title, r.directory);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(r.filters);
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void setFileDialogScript(std::function<std::optional<QString>(const FileDialogRequest &)> script)
{
    dialogScript = std::move(script);
}

std::optional<QString> askText(const TextRequest &r)
{
    if (textScript)
        return textScript(r);
    QInputDialog dialog(dialogParent.data());
    dialog.setWindowTitle(r.title);
    dialog.setLabelText(r.label);
    // The label may name a server: its characters, never markup.
    if (auto *label = dialog.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    if (r.kind == TextKind::Lines)
        dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    else if (r.kind == TextKind::Secret)
        dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setTextValue(r.text);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void setTextScript(std::function<std::optional<QString>(const TextRequest &)> script)
{
    textScript = std::move(script);
}

#ifndef _WIN32
namespace {

// Nobody waits for the process here; this keeps it from lingering as a zombie once it ends.
void reapUnseen(pid_t pid)
{
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The process's end wakes the event loop through its pidfd; the watcher then reaps it and is
// told. Without the watcher, or where the system has no pidfd, it is reaped unseen.
void watchEnd(pid_t pid, const ProcessRequest &r)
{
    // Debian 12's glibc declares pidfd_open without C linkage for C++: the system call itself.
    const int pidfd = r.watcher && r.ended ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (pidfd < 0) {
        reapUnseen(pid);
        return;
    }
    auto *notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, r.watcher);
    auto reaped = std::make_shared<bool>(false);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, reaped, ended = r.ended] {
        notifier->setEnabled(false);
        int status = 0;
        pid_t done;
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        *reaped = true;
        notifier->deleteLater();
        if (done != pid)
            return;
        ProcessEnd end;
        end.signalled = WIFSIGNALED(status);
        end.code = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
        ended(end);
    });
    QObject::connect(notifier, &QObject::destroyed, [pidfd, pid, reaped] {
        ::close(pidfd);
        if (!*reaped)
            reapUnseen(pid);
    });
}

// QProcess would encode the names anew and lose the bytes of one that is not UTF-8: the
// program, its arguments and its folder go to the system as the file system's own bytes.
std::optional<QString> spawnDetached(const ProcessRequest &r)
{
    std::vector<std::string> words{ui::local(r.program)};
    for (const QString &a : r.arguments)
        words.push_back(ui::local(a));
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string directory = ui::local(r.workingDirectory);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    int output = -1;
    if (!r.outputFile.isEmpty()) {
        output = ::open(ui::local(r.outputFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        if (output >= 0) {
            posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        }
    }
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // The game gets a session of its own and the signal state of a freshly started program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Failures of the folder change and of exec come back here as the error number.
    const int failure = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (output >= 0)
        ::close(output);
    if (failure != 0)
        return QString::fromLocal8Bit(std::generic_category().message(failure));
    watchEnd(pid, r);
    return std::nullopt;
}

} // namespace
#endif

std::optional<QString> startProcess(const ProcessRequest &r)
{
    if (processScript)
        return processScript(r);
#ifndef _WIN32
    return spawnDetached(r);
#else
    QProcess process;
    process.setProgram(r.program);
    process.setArguments(r.arguments);
    process.setWorkingDirectory(r.workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!r.outputFile.isEmpty()) {
        process.setStandardOutputFile(r.outputFile, QIODevice::Append);
        process.setStandardErrorFile(r.outputFile, QIODevice::Append);
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return process.errorString();
    return std::nullopt;
#endif
}

void setProcessScript(std::function<std::optional<QString>(const ProcessRequest &)> script)
{
    processScript = std::move(script);
}

namespace {

// The sample player's two entries, as the module exports them; none when it is not found.
struct SoundModule
{
    using Play = void (*)(const QString &, void (*)(const QString &));
    using Device = bool (*)();
    Play play = nullptr;
    Device device = nullptr;
};

SoundModule loadSoundModule(const QString &file)
{
    QLibrary module(file);
    return {reinterpret_cast<SoundModule::Play>(module.resolve("corvane_play_sample")),
            reinterpret_cast<SoundModule::Device>(module.resolve("corvane_sound_device"))};
}

std::optional<QString> playThrough(const SoundModule &module, const QString &path)
{
    if (!module.play)
        return QStringLiteral("the sound module corvane_sound is not installed");
    // Told at once, so the caller decides how often to say it.
    if (module.device && !module.device())
        return QStringLiteral("no sound device");
    module.play(path, [](const QString &text) { error(text); });
    return std::nullopt;
}

} // namespace

std::optional<QString> playSample(const QString &path)
{
    if (sampleScript)
        return sampleScript(path);
    // The player lives in a module loaded on the first sample (window/sound): beside the program
    // in the build, in its library folder once installed.
    static const SoundModule module = [] {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString &file : {dir + QStringLiteral("/corvane_sound"),
                                    dir + QStringLiteral("/" CORVANE_SOUND_MODULE_DIR "/corvane_sound")}) {
            const SoundModule found = loadSoundModule(file);
            if (found.play)
                return found;
        }
        return SoundModule{};
    }();
    return playThrough(module, path);
}

std::optional<QString> playSampleWith(const QString &moduleFile, const QString &path)
{
    return playThrough(loadSoundModule(moduleFile), path);
}

void setSampleScript(std::function<std::optional<QString>(const QString &)> script)
{
    sampleScript = std::move(script);
}

std::optional<QString> openFile(const QString &path)
{
    std::optional<QString> failure;
    if (openFileScript)
        failure = openFileScript(path);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failure = QStringLiteral("the desktop has no program to open it");
    // A file the desktop cannot show (no text viewer set up) is shown by the program itself.
    if (failure && QFileInfo(path).isFile()) {
        TextViewer viewer(path, dialogParent.data());
        showDialog(viewer);
        return std::nullopt;
    }
    return failure;
}

void setOpenFileScript(std::function<std::optional<QString>(const QString &)> script)
{
    openFileScript = std::move(script);
}

void exitProgram(int code)
{
    if (exitScript) {
        exitScript(code);
        return;
    }
    QCoreApplication::exit(code);
}

void setExitScript(std::function<void(int)> script)
{
    exitScript = std::move(script);
}

QStringList gameSearchFolders()
{
    if (gameSearchScript)
        return gameSearchScript();
    QStringList folders;
    for (const std::string &folder : corvane::game_search_folders(qgetenv("PATH").toStdString()))
        folders << ui::fromLocal(folder);
    return folders;
}

void setGameSearchScript(std::function<QStringList()> script)
{
    gameSearchScript = std::move(script);
}

void showDialog(QDialog &dialog)
{
    if (showDialogScript)
        showDialogScript(dialog);
    else
        dialog.exec();
}

void setShowDialogScript(std::function<void(QDialog &)> script)
{
    showDialogScript = std::move(script);
}

void setDialogParent(QWidget *parent)
{
    dialogParent = parent;
}

QWidget *dialogParentWindow()
{
    return dialogParent.data();
}

DialogOwner::DialogOwner(QWidget *parent) : before_(dialogParent.data())
{
    dialogParent = parent;
}

DialogOwner::~DialogOwner()
{
    dialogParent = before_;
}

void resetAll()
{
    boxScript = nullptr;
    dialogScript = nullptr;
    processScript = nullptr;
    sampleScript = nullptr;
    openFileScript = nullptr;
    exitScript = nullptr;
    gameSearchScript = nullptr;
    showDialogScript = nullptr;
    textScript = nullptr;
}

} // namespace corvane::seams
