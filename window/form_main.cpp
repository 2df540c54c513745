// The window itself: start-up, tab pages, the bottom strip and the menu.
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/game_page.h"
#include "window/pages/info_page.h"
#include "window/local_text.h"

#include "core/listings/listing.h"
#include "core/settings/file_replace.h"
#include "window/desktop_end.h"
#include "window/game_watch.h"
#include "window/pages/gun_page.h"
#include "window/pages/sound_mouse_page.h"
#include "window/seams.h"
#include "window/settings_home.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

TForm_Zov *Form_Zov = nullptr;

namespace {


// The window's size at start-up: the client area below the menu at the default font.
constexpr int StartWidth = 457;
constexpr int StartClientHeight = 520;

// A note for the player goes into the first empty line of the notes that the settings file
// keeps, or after the last line when none is free.
void add_note(QPlainTextEdit *memo, const QString &note)
{
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < 10; ++i) {
        if (i >= lines.size())
            lines << QString();
        if (lines[i].trimmed().isEmpty()) {
            lines[i] = note;
            memo->setPlainText(lines.join(QLatin1Char('\n')));
            return;
        }
    }
    memo->appendPlainText(note);
}

} // namespace

// The names and descriptions a screen reader gets of the window's own kinds (form_access.cpp).
void install_window_accessibility();

TForm_Zov::TForm_Zov(bool runLoad) : QMainWindow(nullptr)
{
    install_window_accessibility();
    Form_Zov = this;
    QFont windowFont(QStringLiteral("Sans Serif"));
    windowFont.setPointSize(8);
    setFont(windowFont);
    setWindowTitle(QStringLiteral("Corvane   v1.0"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint);
    corvane::seams::setDialogParent(this);
    game_watch_ = new corvane::ui::GameWatch(this);
    build_controls();
    bind_handlers();
    build_access();
    move(251, 0);
    resize(StartWidth, menuBar()->sizeHint().height() + StartClientHeight);
    apply_command_line_height();
    Timer->start();
    if (runLoad) {
        try {
            Load();
        } catch (const std::exception &e) {
            corvane::seams::error(QString::fromStdString(e.what()));
        } catch (...) {
            corvane::seams::error(QStringLiteral("Unexpected error"));
        }
    }
    // The page of the tab the settings chose, made now if loading has not made it.
    TabControlChange();
    // The caption follows "Run Quake II" from the end of start-up on.
    Save_q2config_cfg->setText(run->isChecked() ? QStringLiteral("Save Q2config.cfg and run QUAKE II")
                                                : QStringLiteral("Save Q2config.cfg"));
    Save_q2config_cfg->setDefault(true);
    Save_q2config_cfg->setFocus();
    setFocusProxy(nullptr);
}

TForm_Zov::~TForm_Zov()
{
    if (Form_Zov == this)
        Form_Zov = nullptr;
}

void TForm_Zov::Load()
{
    gamePage->fill_lists();
    lists_filled_ = true;
    if (corvane::ui::GunPage *gun = gunPage.built())
        gun->fill_lists();

    GameName = QStringLiteral("baseq2");
    const corvane::ui::SettingsHome home =
        corvane::ui::open_settings_home(corvane::ui::home_inputs(), QCoreApplication::applicationDirPath());
    StartDir = home.folder;
    SettingsPath = default_settings_path();
    if (!home.warning.isEmpty())
        corvane::seams::warning(home.warning);
    if (corvane::ui::DesktopEnd::requested())
        return;
    loadsettings(SettingsPath);
    // The game may be started without this program: a save of its scripts that a kill stopped
    // part-way is put back now rather than at the next launch.
    if (!GameRoot.isEmpty())
        for (const std::string &root : engine_config_roots())
            for (const char *script : {"autoexec.cfg", "q2config.cfg"})
                corvane::repair_interrupted_write(
                    corvane::join_path(corvane::join_path(root, corvane::ui::local(GameName)), script));
    for (const QString &note : home.notes)
        add_note(infoPage->Memo1, note);
}

QString TForm_Zov::default_settings_path() const
{
    return StartDir + QDir::separator() + QStringLiteral("crvx.ini");
}

void TForm_Zov::TabControlChange()
{
    // The open page stays shown: hiding it on the way would take the focus from its field and
    // lay out and draw all of it again.
    build_page(TabControl->tabIndex());
    TabControl->showPage(TabControl->tabIndex());
}

void TForm_Zov::apply_command_line_height()
{
    // The window grows or shrinks by the strip's height, the pages keeping theirs.
    const bool show = Showcommandline1->isChecked();
    if (Frame_more->isHidden() != show)
        return;
    const int strip = Frame_more->sizeHint().height();
    const int before = height();
    Frame_more->setVisible(show);
    centralWidget()->layout()->activate();
    layout()->activate();
    resize(width(), before + (show ? strip : -strip));
}

void TForm_Zov::Showcommandline1Click()
{
    Showcommandline1->setChecked(!Showcommandline1->isChecked());
    apply_command_line_height();
}

void TForm_Zov::Menu_File_ExitClick()
{
    end_program();
}

void TForm_Zov::Menu_info_AboutClick()
{
    corvane::seams::information(QStringLiteral("e-mail: corvane@users.sourceforge.net"));
}

void TForm_Zov::closeClick()
{
    close->setChecked(!close->isChecked());
}

void TForm_Zov::runClick()
{
    if (run->isChecked()) {
        command_line->setEnabled(true);
        Save_q2config_cfg->setText(QStringLiteral("Save Q2config.cfg and run QUAKE II"));
        if (command_line->isChecked())
            command->setEnabled(true);
    } else {
        command_line->setEnabled(false);
        command->setEnabled(false);
        Save_q2config_cfg->setText(QStringLiteral("Save Q2config.cfg"));
    }
}

void TForm_Zov::command_lineClick()
{
    command->setEnabled(command_line->isChecked());
}

void TForm_Zov::end_program()
{
    if (ended_)
        return;
    ended_ = true;
    if (!destroyed_) {
        destroyed_ = true;
        corvane::ui::run_guarded([this] { FormDestroy(); });
    }
    hide();
    corvane::seams::exitProgram(ExitCode);
}

void TForm_Zov::closeEvent(QCloseEvent *event)
{
    event->accept();
    end_program();
}
