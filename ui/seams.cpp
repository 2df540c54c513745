/*
 * Message boxes, file dialogs, process starts, sample playback and the program's exit all go
 * through the functions here. Each function first calls a replacement script if one is set with
 * its set*Script function; otherwise it calls Qt. resetAll clears every script. setDialogParent
 * gives boxes and dialogs their parent.
 */
#include "ui/seams.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFileDialog>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace corvane::seams {

namespace {

// A script counts as set while its std::function tests true, so assigning nullptr brings back the
// Qt call.
std::function<Answer(const Box &)> boxScript;
std::function<std::optional<QString>(const FileDialogRequest &)> dialogScript;
std::function<std::optional<QString>(const ProcessRequest &)> processScript;
std::function<std::optional<QString>(const QString &)> sampleScript;
std::function<void(int)> exitScript;
// If the parent widget is deleted, QPointer yields null, and boxes and dialogs then open without a
// parent.
QPointer<QWidget> dialogParent;

Answer showBox(const Box &box)
{
    // With a script set, no window appears and the script's Answer is returned as it is.
    if (boxScript)
        return boxScript(box);
    QWidget *parent = dialogParent.data();
    switch (box.kind) {
    case BoxKind::Information:
        QMessageBox::information(parent, box.title, box.text);
        return Answer::Ok;
    case BoxKind::Warning:
        QMessageBox::warning(parent, box.title, box.text);
        return Answer::Ok;
    case BoxKind::Error:
        QMessageBox::critical(parent, box.title, box.text);
        return Answer::Ok;
    case BoxKind::Confirmation: {
        const auto b = QMessageBox::question(parent, box.title, box.text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        // Any result other than Yes or No, including the default Cancel, becomes Answer::Cancel.
        return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
    }
    }
    // This is reached only for a kind outside the four cases: nothing is shown and the result is
    // Ok.
    return Answer::Ok;
}

QString appTitle()
{
    // This title is used only by information boxes; warning takes the caller's title, and error
    // and confirm use fixed ones.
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
    // AnyFile accepts a typed name that does not exist yet. With DontConfirmOverwrite set, the
    // dialog itself never asks before an existing file is chosen for saving.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(r.filters);
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    // Cancelling, or accepting with no selection, gives nullopt; otherwise the first selected path
    // is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void setFileDialogScript(std::function<std::optional<QString>(const FileDialogRequest &)> script)
{
    dialogScript = std::move(script);
}

std::optional<QString> startProcess(const ProcessRequest &r)
{
    if (processScript)
        return processScript(r);
    QProcess process;
    process.setProgram(r.program);
    process.setArguments(r.arguments);
    process.setWorkingDirectory(r.workingDirectory);
    // The detached program reads stdin from the null device rather than from the launcher's input.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    // On success nothing is returned. A failure returns Qt's error text for the caller to show.
    if (!process.startDetached(&pid))
        return process.errorString();
    return std::nullopt;
}

void setProcessScript(std::function<std::optional<QString>(const ProcessRequest &)> script)
{
    processScript = std::move(script);
}

std::optional<QString> playSample(const QString &path)
{
    if (sampleScript)
        return sampleScript(path);
    // One player for the whole run: opening a new sample closes the one before. A broken
    // file makes the player report more than one error; the user hears of it once.
    static QMediaPlayer *player = nullptr;
    static QAudioOutput *output = nullptr;
    static QString playing;
    static bool reported = false;
    if (!player) {
        // The player and output are parented to the application object, so they outlive every
        // call.
        player = new QMediaPlayer(qApp);
        output = new QAudioOutput(qApp);
        player->setAudioOutput(output);
        QObject::connect(player, &QMediaPlayer::errorOccurred, qApp,
                         [](QMediaPlayer::Error, const QString &text) {
                             if (reported)
                                 return;
                             reported = true;
                             error(QStringLiteral("Cannot play %1: %2").arg(playing, text));
                         });
    }
    // Stopping before the new source is set, clearing `reported` and recording `playing` make a
    // failure of this sample produce its own single box, naming this path.
    player->stop();
    playing = path;
    reported = false;
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
    // Playback errors arrive later through the errorOccurred connection, so this path always
    // returns nullopt.
    return std::nullopt;
}

void setSampleScript(std::function<std::optional<QString>(const QString &)> script)
{
    sampleScript = std::move(script);
}

void exitProgram(int code)
{
    if (exitScript) {
        exitScript(code);
        return;
    }
    // The event loop ends with `code`; with an exit script set, only the script runs.
    QCoreApplication::exit(code);
}

void setExitScript(std::function<void(int)> script)
{
    exitScript = std::move(script);
}

void setDialogParent(QWidget *parent)
{
    dialogParent = parent;
}

void resetAll()
{
    // Clearing the scripts leaves the dialog parent as it was.
    boxScript = nullptr;
    dialogScript = nullptr;
    processScript = nullptr;
    sampleScript = nullptr;
    exitScript = nullptr;
}

} // namespace corvane::seams
