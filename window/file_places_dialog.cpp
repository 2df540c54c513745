/*
 * Builds two dialogs. FilePlacesDialog lays out one grid row per Place: its name, its folder as
 * selectable text with native separators, and an Open button that hands the folder to
 * seams::openFile and reports a failure through seams::error. GameDataDialog shows the given text
 * above a row of buttons, and each button ends the dialog with its own Choice as the result code.
 */
#include "window/file_places_dialog.h"

#include "window/local_text.h"
#include "window/seams.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FilePlacesDialog::FilePlacesDialog(const QString &title, const std::vector<Place> &places, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FilePlacesDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    for (const Place &place : places) {
        auto *what = new QLabel(place.what, this);
        // The folder is shown with native separators and passed through shownText, and the same
        // string feeds the accessible name below.
        const QString shown = corvane::ui::shownText(QDir::toNativeSeparators(place.folder));
        auto *where = new QLabel(shown, this);
        where->setTextFormat(Qt::PlainText);
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        where->setAccessibleName(place.what + QStringLiteral(": ") + shown);
        auto *open = new QPushButton(QStringLiteral("Open"), this);
        // Object names follow the row order, so the first place's button is open_0 and the third
        // is open_2.
        open->setObjectName(QStringLiteral("open_%1").arg(row));
        open->setAccessibleName(QStringLiteral("Open the folder of ") + place.what);
        // A folder not made yet (the game has not written there) has nothing to open.
        open->setEnabled(QDir(place.folder).exists());
        // The lambda keeps its own copy of the folder, because `place` refers into `places`, which
        // need not outlive the dialog.
        const QString folder = place.folder;
        connect(open, &QPushButton::clicked, this, [folder] {
            // An empty optional means the folder opened; otherwise the box names the folder and
            // gives the reason returned.
            if (const auto failure = corvane::seams::openFile(folder))
                corvane::seams::error(QStringLiteral("Cannot open the folder %1: %2")
                                          .arg(corvane::ui::shownText(folder), *failure));
        });
        grid->addWidget(what, row, 0);
        grid->addWidget(where, row, 1);
        grid->addWidget(open, row, 2);
        ++row;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    // Only Close is in this box, and it rejects the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

GameDataDialog::GameDataDialog(const QString &text, bool launching, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GameDataDialog"));
    setWindowTitle(QStringLiteral("The game's data is missing"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(windowTitle());
    label->setAccessibleDescription(text);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(this);
    auto add = [&](const QString &caption, const char *name, Choice choice,
                   QDialogButtonBox::ButtonRole role) {
        auto *button = buttons->addButton(caption, role);
        button->setObjectName(QString::fromLatin1(name));
        // Dropping the '&' mnemonic marker turns "&Choose a folder..." into "Choose a folder...".
        button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        // done() makes exec() return the Choice, so "Choose a folder..." returns 2. Esc or the
        // close box rejects, which returns 0, the same as Cancel.
        connect(button, &QPushButton::clicked, this, [this, choice] { done(choice); });
        return button;
    };
    // As the default button, Find game data is what Enter presses.
    add(QStringLiteral("&Find game data"), "find_game_data", FindGameData, QDialogButtonBox::ActionRole)
        ->setDefault(true);
    add(QStringLiteral("&Choose a folder..."), "choose_folder", ChooseFolder, QDialogButtonBox::ActionRole);
    if (launching)
        add(QStringLiteral("&Start anyway"), "start_anyway", StartAnyway, QDialogButtonBox::AcceptRole);
    // Whichever caption it gets, this button returns Cancel.
    add(launching ? QStringLiteral("Do&n't start") : QStringLiteral("&Close"), "cancel", Cancel,
        QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
}
