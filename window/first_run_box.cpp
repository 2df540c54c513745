/*
 * Builds the first run's dialog from a FoundGame and a GameDataState: two plain-text lines, made
 * by engineText and dataText, followed by a row of buttons. Each choice button stores its Choice
 * in choice_ and accepts, so a caller reads choice() after exec() returns. Cancel rejects and
 * leaves choice_ at its initial Cancel. The default button depends on whether the data was found.
 */
#include "window/first_run_box.h"

#include "window/local_text.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using corvane::ui::fromLocal;
using corvane::ui::shownText;

namespace {

// The path is converted from the local encoding and given native separators before shownText.
QString shownPath(const std::string &path)
{
    return shownText(QDir::toNativeSeparators(fromLocal(path)));
}

} // namespace

QString FirstRunBox::engineText(const corvane::FoundGame &game)
{
    // An engine that is not recognised gets a fixed wording in place of engine_name.
    QString name = game.recognised
                       ? QString::fromUtf8(corvane::engine_name(game.engine))
                       : QStringLiteral("An engine Corvane cannot name (written for as Quake II)");
    // With a name "X" and a version "1.2" the line reads "X 1.2"; with no version it reads "X
    // (version not known)".
    if (!game.version.empty())
        name += QStringLiteral(" ") + QString::fromStdString(game.version);
    else
        name += QStringLiteral(" (version not known)");
    QString text = QStringLiteral("Found: %1 at %2.").arg(name, shownPath(game.path));
    // If the executable is empty or the same as the path, the sentence stays generic; otherwise it
    // names the executable the script starts.
    if (game.launcher_script)
        text += game.executable.empty() || game.executable == game.path
                    ? QStringLiteral(" It is a launcher script, which starts the engine.")
                    : QStringLiteral(" It is a launcher script, which starts %1.")
                          .arg(shownPath(game.executable));
    return text;
}

QString FirstRunBox::dataText(const corvane::GameDataState &data, const QString &engineName)
{
    if (data.found)
        return QStringLiteral("Game data: found in %1.").arg(shownPath(data.folder));
    // Every searched folder is listed, joined with ", ".
    QStringList searched;
    for (const std::string &folder : data.searched)
        searched << shownPath(folder);
    return QStringLiteral("Game data: missing. %1 finds no pak0.pak in %2. \"Find game data\" looks where "
                          "Steam and GOG keep it; on Debian, game-data-packager quake2 makes a package of "
                          "your own copy.")
        .arg(engineName, searched.join(QStringLiteral(", ")));
}

FirstRunBox::FirstRunBox(const corvane::FoundGame &game, const corvane::GameDataState &data, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FirstRunBox"));
    setWindowTitle(QStringLiteral("Quake II found"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    // engine_name is used here even for an engine that is not recognised; it feeds dataText and
    // the description of Use it.
    const QString name = QString::fromUtf8(corvane::engine_name(game.engine));
    // Each line is plain text that wraps and can be selected, and its accessible name is its whole
    // text, so a reader hears it exactly as shown.
    auto line = [this, layout](const QString &object, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(object);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAccessibleName(text);
        layout->addWidget(label);
    };
    line(QStringLiteral("found_engine"), engineText(game));
    line(QStringLiteral("found_data"), dataText(data, name));

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const QString &object, const QString &text, const QString &description,
                                  Choice choice) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(object);
        b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        b->setAccessibleDescription(description);
        b->setToolTip(description);
        // choice_ is set before accept(), so choice() is already right when exec() returns.
        connect(b, &QPushButton::clicked, this, [this, choice] {
            choice_ = choice;
            accept();
        });
        buttons->addWidget(b);
        return b;
    };
    QPushButton *use = button(QStringLiteral("use_it"), QStringLiteral("&Use it"),
                              QStringLiteral("Start %1 from this path").arg(name), UseIt);
    button(QStringLiteral("choose_another"), QStringLiteral("&Choose another\u2026"),
           QStringLiteral("Pick the game's executable in a file chooser"), ChooseAnother);
    // find is kept so that it can become the default button when the data is missing.
    QPushButton *find = button(QStringLiteral("find_game_data"), QStringLiteral("&Find game data"),
                               QStringLiteral("Use this engine and look for the game's data where Steam and "
                                              "GOG keep it"),
                               FindGameData);
    // Cancel is made apart from the others: it only rejects, so choice() stays Cancel.
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    (data.found ? use : find)->setDefault(true);
}
