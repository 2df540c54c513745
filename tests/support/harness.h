// Shared test fixtures: a temporary start folder, scripted seams (boxes, dialogs, processes,
// samples, exit), a game tree with the stand-in game, and reading back what the game got.
#pragma once

#include "window/TForm_Zov.h"
#include "window/pages/game_page.h"
#include "window/pages/gun_page.h"
#include "window/pages/opengl_page.h"
#include "window/pages/sound_mouse_page.h"
#include "window/seams.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace testing {

// A fresh temporary folder made the program's own folder (as $XDG_CONFIG_HOME/corvane) and the
// process's current directory for the fixture's life.
class StartFolder
{
public:
    StartFolder();
    ~StartFolder();
    QString path() const { return path_; }
    QString file(const QString &name) const { return path_ + QLatin1Char('/') + name; }

private:
    QTemporaryDir dir_;
    QString path_;
    QString previous_;
    QByteArray configHome_;
};

// A fresh temporary folder made HOME, with XDG_DATA_HOME unset so that the engines' per-user
// folders are the home's own; both come back when it goes.
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString &relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    QByteArray home_, dataHome_;
};

// Replaces every seam with a script for the fixture's life and records what passed through.
class Seams
{
public:
    Seams();
    ~Seams();

    // Boxes: answered from the queue, then with the default (OK, or Cancel for a question).
    std::vector<corvane::seams::Box> boxes;
    std::deque<corvane::seams::Answer> answers;
    QStringList boxTexts() const;

    // File dialogs: answered from the queue (nullopt = cancel), then cancelled.
    std::vector<corvane::seams::FileDialogRequest> dialogs;
    std::deque<std::optional<QString>> dialogAnswers;

    // Processes are really started unless `fakeProcesses` is set; each is recorded.
    std::vector<corvane::seams::ProcessRequest> processes;
    bool fakeProcesses = false;

    std::vector<QString> samples;
    std::optional<QString> sampleError;

    std::vector<int> exits;

    // Files and folders opened in the desktop; dialogs of the program's own are handed to
    // `onDialog` instead of waiting for a person (nothing happens to them without it).
    QStringList openedFolders;
    std::function<void(QDialog &)> onDialog;

    // Where an installed game is looked for: nowhere unless a test says so, whatever this
    // machine has installed.
    QStringList gameSearchFolders;
};

// Builds the window in the current folder. The window's Load runs unless told otherwise, and
// the file lists it reads are shown.
std::unique_ptr<TForm_Zov> makeForm(bool runLoad = true);

// The file lists are read on a thread of their own: waits until the window shows what the
// last refresh read. False when it never does.
bool listsShown(const TForm_Zov &form);

// A game tree: <root>/quake2 (the stand-in game), <root>/baseq2/maps and baseq2/demos, and the
// game's data (baseq2/pics/colormap.pcx, empty).
// Returns the executable's path.
QString makeGameTree(const QString &root);

// Writes a file, creating its folder.
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

// The window with the stand-in game found in <start folder>/<folder>, as after a first run in
// which the user picked it, with the base game's lists read and no box left over.
struct LocatedGame
{
    StartFolder start;
    Seams seams;
    QString root;
    QString exe;
    std::unique_ptr<TForm_Zov> form;

    explicit LocatedGame(const QString &folder = QStringLiteral("game"));
    QString baseq2(const QString &name) const { return root + QStringLiteral("/baseq2/") + name; }
    // Presses the main button as the user does.
    void press();
    // The texts of the boxes of one kind shown so far.
    QStringList boxes(corvane::seams::BoxKind kind) const;
};

struct GameRun
{
    QString workingDirectory;
    QStringList arguments;
};
// Waits up to a few seconds for the stand-in game at `exe` to have run; nothing if it did not.
std::optional<GameRun> waitForGame(const QString &exe, int timeoutMs = 5000);

// The folder where tests leave pictures for review.
QString outputFolder();

// The Servers window's row of `address` (its first cell), or an invalid index when not shown.
QModelIndex serverRow(const QWidget *serverList, const QString &address);

} // namespace testing
