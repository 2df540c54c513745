// Reaching the window from the keyboard and a screen reader: the menus' accelerators, the usual
// shortcuts, and a name for every control whose caption does not say what it is.
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/info_page.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// A combo box says what it sets, as every other control does; Qt's own says its value, which
// is the name a reader hears on Linux.
class NamedComboAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// The main button's description is its tooltip, the command line a press starts, made anew
// whenever it is asked for: never another engine's, never the one before the last change.
class MainButtonAccessible : public QAccessibleWidget
{
public:
    MainButtonAccessible(QPushButton *button, TForm_Zov *form)
        : QAccessibleWidget(button, QAccessible::Button), form_(form)
    {
    }
    QPushButton *button() const { return static_cast<QPushButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text().remove(QLatin1Char('&'));
        if (t == QAccessible::Description && form_) {
            form_->update_launch_tooltip();
            const QString tip = button()->toolTip();
            return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QPointer<TForm_Zov> form_;
};

QAccessibleInterface *windowAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("corvane::ui::TComboBox"))
        return new NamedComboAccessible(static_cast<QComboBox *>(object));
    if (key == QLatin1String("QPushButton") && object->objectName() == QLatin1String("Save_q2config_cfg"))
        if (auto *form = qobject_cast<TForm_Zov *>(static_cast<QWidget *>(object)->window()))
            return new MainButtonAccessible(static_cast<QPushButton *>(object), form);
    return nullptr;
}

} // namespace

void install_window_accessibility()
{
    // Before the window's first control is made: an interface, once made, is kept.
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void TForm_Zov::name_combo_fields(QWidget &root)
{
    // A combo box's field is what holds the focus.
    for (TComboBox *combo : root.findChildren<TComboBox *>())
        if (QLineEdit *field = combo->lineEdit())
            field->setAccessibleName(combo->accessibleName());
}

void TForm_Zov::build_access()
{
    // A control asked about while it was being made (before its name was given) got Qt's own
    // interface: it is made anew, now by ours.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(Save_q2config_cfg);
        made && !dynamic_cast<MainButtonAccessible *>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::queryAccessibleInterface(Save_q2config_cfg);
    }

    // The captions as they stand, each with the letter that opens or runs it from the keyboard.
    const std::pair<QAction *, const char *> accelerators[] = {
        {Menu_File->menuAction(), "&File"},
        {Menu_File_Save, "&Save"},
        {Menu_File_Saveas, "Save &as..."},
        {Menu_File_Load, "&Load..."},
        {Menu_File_Exit, "E&xit"},
        {Menu_ComLn->menuAction(), "&Command Line"},
        {Menu_ComLn_New, "&New game"},
        {Menu_ComLn_d1, "test demo&1"},
        {Menu_ComLn_d2, "test demo&2"},
        {Menu_FindGameData, "&Find game data"},
        {Menu_FilePlaces, "&Where files go..."},
        {Menu_ComLn_Servers, "Ser&vers..."},
        {view->menuAction(), "&View"},
        {Showcommandline1, "Show &command line"},
        {Menu_View_GameLog, "Last game &log"},
        {Menu_Config->menuAction(), "&Settings"},
        {save_set, "&Autosave settings"},
        {close, "&Close before run Quake II"},
        {Menu_Config_Take, "&Take the game's settings"},
        {Menu_Config_Reset, "&Reset all"},
        {Menu_info_About, "&About"},
    };
    for (const auto &[action, caption] : accelerators)
        action->setText(QString::fromLatin1(caption));
    Menu_File_Save->setShortcut(QKeySequence::Save);
    Menu_File_Load->setShortcut(QKeySequence::Open);
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this,
            [this] { corvane::ui::run_guarded([this] { reread_game_folders(); }); });

    // What a screen reader says for a control with no caption of its own: the text beside it.
    const std::pair<QWidget *, const char *> names[] = {
        {TabControl->tabBar(), "Settings pages"},
        {path, "Game executable"},
        {browse, "Choose the game executable"},
        {command, "Added to the command line"},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromLatin1(name));
    name_combo_fields(*this);
}
