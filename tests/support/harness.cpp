#include "support/harness.h"

#include "window/servers/server_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QPushButton>
#include <QThread>
#include <QTest>

namespace testing {

// dir_ is declared before path_, so the temporary folder exists when path_ is built from it;
// pointing XDG_CONFIG_HOME at that folder makes its corvane subfolder both the config folder and
// the current directory.
StartFolder::StartFolder()
    : path_(dir_.path() + QStringLiteral("/corvane")), previous_(QDir::currentPath()),
      configHome_(qgetenv("XDG_CONFIG_HOME"))
{
    QDir().mkpath(path_);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
    QDir::setCurrent(path_);
}

StartFolder::~StartFolder()
{
    // Restores in the reverse of the constructor's order; the temporary folder itself goes
    // afterwards, when dir_ is destroyed.
    QDir::setCurrent(previous_);
    qputenv("XDG_CONFIG_HOME", configHome_);
}

PrivateHome::PrivateHome() : home_(qgetenv("HOME")), dataHome_(qgetenv("XDG_DATA_HOME"))
{
    qputenv("HOME", QFile::encodeName(dir_.path()));
    qunsetenv("XDG_DATA_HOME");
}

PrivateHome::~PrivateHome()
{
    qputenv("HOME", home_);
    // A null value means the variable was unset at the start, so it is unset again rather than set
    // to empty.
    if (dataHome_.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome_);
}

Seams::Seams()
{
    using namespace corvane::seams;
    setBoxScript([this](const Box &box) {
        boxes.push_back(box);
        // Queued answers are used first, one per box, in order.
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return box.kind == BoxKind::Confirmation ? Answer::Cancel : Answer::Ok;
    });
    setOpenFileScript([this](const QString &path) -> std::optional<QString> {
        openedFolders << path;
        return std::nullopt;
    });
    setShowDialogScript([this](QDialog &dialog) {
        if (onDialog)
            onDialog(dialog);
    });
    setFileDialogScript([this](const FileDialogRequest &r) -> std::optional<QString> {
        dialogs.push_back(r);
        // An empty queue cancels without consuming anything; a queued nullopt is consumed and
        // cancels, so a test can cancel one dialog and answer the next.
        if (dialogAnswers.empty() || !dialogAnswers.front()) {
            if (!dialogAnswers.empty())
                dialogAnswers.pop_front();
            return std::nullopt;
        }
        const QString chosen = *dialogAnswers.front();
        dialogAnswers.pop_front();
        return chosen;
    });
    setProcessScript([this](const ProcessRequest &r) -> std::optional<QString> {
        processes.push_back(r);
        // Faked processes are recorded and reported as started, since nullopt means success,
        // without running anything.
        if (fakeProcesses)
            return std::nullopt;
        QProcess p;
        p.setProgram(r.program);
        p.setArguments(r.arguments);
        p.setWorkingDirectory(r.workingDirectory);
        // Detached, so the child outlives this QProcess; an error string comes back only when it
        // could not be started.
        if (!p.startDetached())
            return p.errorString();
        return std::nullopt;
    });
    setSampleScript([this](const QString &path) -> std::optional<QString> {
        samples.push_back(path);
        return sampleError;
    });
    setExitScript([this](int code) { exits.push_back(code); });
    setGameSearchScript([this] { return gameSearchFolders; });
}

Seams::~Seams()
{
    // Undoes the scripts installed in the constructor, whose lambdas capture this object.
    corvane::seams::resetAll();
}

QStringList Seams::boxTexts() const
{
    QStringList out;
    for (const auto &b : boxes)
        out << b.text;
    return out;
}

std::unique_ptr<TForm_Zov> makeForm(bool runLoad)
{
    auto form = std::make_unique<TForm_Zov>(runLoad);
    // A timeout only warns; the form is returned either way so the test fails on its own checks.
    if (!listsShown(*form))
        qWarning("the file lists were never shown");
    return form;
}

bool listsShown(const TForm_Zov &form)
{
    // Polls, processing events, for up to 10 seconds until none of the four lists is still
    // reading.
    return QTest::qWaitFor(
        [&] {
            for (const TFileListBox *list :
                 {form.gamePage->map_FileListBox, form.gamePage->demo_FileListBox, form.gamePage->map2_FileListBox, form.gamePage->demo2_FileListBox})
                if (list->reading())
                    return false;
            return true;
        },
        10000);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString makeGameTree(const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/baseq2/maps"));
    QDir().mkpath(root + QStringLiteral("/baseq2/demos"));
    // The game's data as its loose files: the launch finds it there.
    writeFile(root + QStringLiteral("/baseq2/pics/colormap.pcx"), "");
    const QString exe = root + QStringLiteral("/quake2");
    // QFile::copy does not overwrite, so an earlier copy is removed first.
    QFile::remove(exe);
    if (!QFile::copy(QStringLiteral(CORVANE_FAKE_GAME), exe))
        qFatal("cannot copy the stand-in game");
    // Execute bits are added to the copy's permissions so it can be launched.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return exe;
}

LocatedGame::LocatedGame(const QString &folder)
    : root(start.file(folder)), exe(makeGameTree(root))
{
    seams.dialogAnswers.push_back(exe);
    form = makeForm();
    form->path->setTextFromCode(exe);
    form->GameRoot = root;
    form->gamePage->Game_Directory->setDirectory(root);
    form->refresh_listClick();
    if (!listsShown(*form))
        qWarning("the file lists were never shown");
    // Boxes shown during setup are dropped so a test sees only its own.
    seams.boxes.clear();
}

void LocatedGame::press()
{
    form->Save_q2config_cfg->click();
}

QStringList LocatedGame::boxes(corvane::seams::BoxKind kind) const
{
    QStringList out;
    for (const auto &b : seams.boxes)
        if (b.kind == kind)
            out << b.text;
    return out;
}

std::optional<GameRun> waitForGame(const QString &exe, int timeoutMs)
{
    const QString record = QFileInfo(exe).canonicalFilePath() + QStringLiteral(".record");
    QElapsedTimer t;
    t.start();
    QByteArray last;
    while (t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        QFile f(record);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            // Stable for a moment means the game finished writing.
            if (!data.isEmpty() && data == last) {
                // Each field ends with a NUL, so splitting "/w", "-a", "b" gives those three and
                // an empty last part; the loop stops before that part, and part 0 is the working
                // directory.
                const QList<QByteArray> parts = data.split('\0');
                GameRun run;
                run.workingDirectory = QString::fromLocal8Bit(parts.value(0));
                for (int i = 1; i + 1 < parts.size(); ++i)
                    run.arguments << QString::fromLocal8Bit(parts[i]);
                return run;
            }
            // Kept for the next poll 50 ms later; a read that still differs means the game may
            // still be writing.
            last = data;
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

QString outputFolder()
{
    // CORVANE_TEST_OUTPUT wins; otherwise a fixed folder under the system temp folder, created
    // when missing.
    QString dir = qEnvironmentVariable("CORVANE_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/corvane-test-output");
    QDir().mkpath(dir);
    return dir;
}

QModelIndex serverRow(const QWidget *serverList, const QString &address)
{
    auto *view = serverList->findChild<QTableView *>(QStringLiteral("servers"));
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, corvane::ui::ServerTableModel::Address).data().toString() == address)
            return model->index(r, 0);
    return {};
}

} // namespace testing
