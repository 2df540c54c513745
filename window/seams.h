// What a test cannot click: message boxes, file dialogs, starting a process, playing a sample,
// the machine's installed programs and ending the program all pass through here. Tests replace
// a seam with a script; the program uses the real thing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QObject;
class QWidget;

namespace corvane::seams {

enum class BoxKind { Information, Warning, Error, Confirmation };
enum class Answer { Ok, Yes, No, Cancel };

struct Box
{
    BoxKind kind;
    QString title;
    QString text;
};

// Information, warning and error boxes have one OK button; a confirmation has Yes, No and
// Cancel. Each returns the answer given.
Answer information(const QString &text);
Answer warning(const QString &text, const QString &title = QStringLiteral("Warning"));
Answer error(const QString &text);
Answer confirm(const QString &text);
void setBoxScript(std::function<Answer(const Box &)> script);

struct FileDialogRequest
{
    bool save = false;
    QString title;      // empty: the system's own title
    QString directory;
    QString fileName;
    QString defaultSuffix;
    QStringList filters; // "Description (*.ext)"
};
// The chosen full path, or nothing when the user cancels.
std::optional<QString> chooseFile(const FileDialogRequest &request);
void setFileDialogScript(std::function<std::optional<QString>(const FileDialogRequest &)> script);

// How a process ended: its exit status, or the signal that ended it.
struct ProcessEnd
{
    bool signalled = false;
    int code = 0;
};
// A line, a secret line (shown as dots) or lines of text the player types; nothing when the
// player cancels.
enum class TextKind { Line, Secret, Lines };
struct TextRequest
{
    TextKind kind = TextKind::Line;
    QString title;
    QString label;
    QString text; // what the field holds at first
};
std::optional<QString> askText(const TextRequest &request);
void setTextScript(std::function<std::optional<QString>(const TextRequest &)> script);

struct ProcessRequest
{
    QString program;
    QStringList arguments;
    QString workingDirectory;
    // Standard output and error go to the end of this file; empty: they are the program's own.
    QString outputFile;
    // Told on the program's own thread how the process ended, when it ends while `watcher`
    // still exists. The process lives on after the program ends all the same.
    QObject *watcher = nullptr;
    std::function<void(const ProcessEnd &)> ended;
};
// Starts the program (a full path, never searched on PATH) with the arguments as they stand, no
// shell between, in its own session with input from the null device, and does not wait for it.
// Returns an error text when it could not be started.
std::optional<QString> startProcess(const ProcessRequest &request);
void setProcessScript(std::function<std::optional<QString>(const ProcessRequest &)> script);

// Plays a WAV file without waiting; returns an error text when it cannot be played at all (no
// player, no sound device). A file the player then fails on is reported in an error box.
std::optional<QString> playSample(const QString &path);
// The same through the sample player module `moduleFile`, wherever it lies.
std::optional<QString> playSampleWith(const QString &moduleFile, const QString &path);
void setSampleScript(std::function<std::optional<QString>(const QString &)> script);

// Opens a file in the program the desktop has for its kind, a folder in its file manager;
// returns an error text when it cannot.
std::optional<QString> openFile(const QString &path);
void setOpenFileScript(std::function<std::optional<QString>(const QString &)> script);

// Ends the program's event loop with the exit code.
void exitProgram(int code);
void setExitScript(std::function<void(int)> script);

// The folders where an installed game is looked for before the player is asked: PATH's, then
// the usual install folders.
QStringList gameSearchFolders();
void setGameSearchScript(std::function<QStringList()> script);

// Shows a dialog of the program's own and waits until it is closed.
void showDialog(QDialog &dialog);
void setShowDialogScript(std::function<void(QDialog &)> script);

// The window that boxes and dialogs belong to.
void setDialogParent(QWidget *parent);
// While one lives, boxes and dialogs belong to (and are centred on) `parent`, a window of the
// program's own such as the server list; then to the window before.
class DialogOwner
{
public:
    explicit DialogOwner(QWidget *parent);
    ~DialogOwner();
    DialogOwner(const DialogOwner &) = delete;
    DialogOwner &operator=(const DialogOwner &) = delete;

private:
    QWidget *before_;
};
// The window boxes and dialogs belong to now; null when none is set.
QWidget *dialogParentWindow();

// Back to the real seams.
void resetAll();

} // namespace corvane::seams
