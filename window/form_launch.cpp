// The launch on the window: run_q, starting the game, and the Command Line menu. The command
// line itself is built by core/launch/command_line.h from a snapshot of the controls.
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/game_page.h"
#include "window/local_text.h"

#include "core/listings/listing.h"
#include "core/launch/autoexec.h"
#include "core/launch/autoexec_place.h"
#include "core/launch/command_line.h"
#include "core/common/text.h"
#include "window/game_watch.h"
#include "window/pages/sound_mouse_page.h"
#include "window/seams.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <filesystem>

using corvane::ui::fromLocal;
using corvane::ui::local;

namespace {

corvane::ListChoice choice(const TFileListBox *list)
{
    corvane::ListChoice c;
    c.index = list->itemIndex();
    const int row = list->selectedRow();
    if (row >= 0)
        c.name = local(list->items().at(row));
    return c;
}

// Refreshes the main button's tooltip just before it shows, so it is never stale and nothing
// else has to remember to refresh it.
class LaunchTooltip : public QObject
{
public:
    explicit LaunchTooltip(TForm_Zov *form) : QObject(form), form_(form) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            form_->update_launch_tooltip();
        return false;
    }

private:
    TForm_Zov *form_;
};

} // namespace

// A box shown on the way returns also when the program ended while it was open (the close box,
// a signal, a lost display end every event loop): each stage first asks whether the program
// still runs, so that nothing of the launch goes on after the end.
void TForm_Zov::run_q()
{
    listen_to_game();
    savesettings(SettingsPath);
    // A server's Join starts the game whatever "run" says: starting it is what was asked.
    const bool starting = run->isChecked() || joining_;
    // Told before anything is written for a start that would miss its settings or its data.
    if (starting && !prepare_launch())
        return;
    write_q2config();
    if (ended_)
        return;
    remember_launch();
    if (starting)
        launch_game();
    if (close->isChecked())
        end_program();
}

void TForm_Zov::launch_game()
{
    // The game starts in its own folder; the program's current directory stays where it is.
    // The original engine starts in the folder the list shows; the others in the folder of
    // the path as chosen (or the base folder Debian's launcher names), where they look too.
    const corvane::GameInstall install = game_install();
    QString workingDirectory = GameRoot;
    if (engine_in_use() != corvane::Engine::Original && !install.working_folder.empty())
        workingDirectory = fromLocal(install.working_folder);
    if (!corvane::can_enter_directory(local(workingDirectory))) {
        corvane::seams::warning(QStringLiteral("Cannot find directory"), QStringLiteral("Warning"));
        if (ended_)
            return;
        workingDirectory = StartDir;
    }
    const corvane::LaunchCommand command = corvane::build_launch_command(launch_snapshot());
    // A name the game would read as something else starts nothing, not a different game.
    if (!command.refusal.empty()) {
        corvane::seams::error(corvane::ui::shownText(fromLocal(command.refusal)));
        return;
    }

    // The hook goes where the engine runs it without hiding the player's own file; a game
    // never located has no folder to hook.
    if (!GameRoot.isEmpty())
        for (const std::vector<std::string> &search : corvane::autoexec_searches(
                 install, engine_in_use(), corvane::process_environment(), local(GameName))) {
            hook_autoexec(search);
            if (ended_)
                return;
        }

    QStringList arguments;
    for (const std::string &a : command.arguments)
        arguments << fromLocal(a);
    // Started as CreateProcessSimple starts a program, its output kept and its end watched.
    const QString program = fromLocal(command.program);
    if (const auto failure = game_watch_->start(program, arguments, workingDirectory))
        corvane::seams::error(
            QStringLiteral("Cannot start %1: %2").arg(corvane::ui::shownText(program), *failure));
}

void TForm_Zov::Menu_View_GameLogClick()
{
    game_watch_->openLog();
}

void TForm_Zov::hook_autoexec(const std::vector<std::string> &search)
{
    if (search.empty())
        return;
    auto unable = [](const std::string &file, const std::string &why) {
        corvane::seams::error(QStringLiteral("Unable to write to %1: %2")
                                  .arg(corvane::ui::shownText(QDir::toNativeSeparators(fromLocal(file))),
                                       QString::fromLocal8Bit(why)));
    };
    const std::filesystem::path front(search.front());
    // A new file goes into the first folder, made with its per-user root.
    auto make_front = [&] {
        return corvane::make_config_folder(game_install(), front.parent_path().string(),
                                           front.filename().string());
    };
    // A system-wide build's data folder is every user's: its file is copied, not changed.
    const corvane::AutoexecPlace place = corvane::place_autoexec_hook(search, game_install().system_data);
    if (place.folder == search.front()) {
        if (const std::string failure = make_front(); !failure.empty()) {
            unable(corvane::join_path(search.front(), "autoexec.cfg"), failure);
            return;
        }
    }
    const std::filesystem::path at(place.folder);
    corvane::AutoexecResult hook =
        place.copy_from.empty() ? corvane::rewrite_autoexec(at.parent_path().string(), at.filename().string())
                                : corvane::copy_autoexec_hooked(place.folder, place.copy_from);
    // The player's file further along cannot be changed where it lies: a new one in front
    // starts with its lines, so they still run.
    if (hook.outcome == corvane::AutoexecResult::Outcome::NotWritten && place.folder != search.front() &&
        make_front().empty())
        hook = corvane::copy_autoexec_hooked(search.front(), hook.path);
    if (hook.outcome == corvane::AutoexecResult::Outcome::Unreadable)
        corvane::seams::warning(
            QStringLiteral("Cannot read %1 (%2). It was left as it was, so the game "
                           "may not run q2config.cfg.")
                .arg(corvane::ui::shownText(fromLocal(hook.path)), QString::fromStdString(hook.error)));
    else if (hook.outcome == corvane::AutoexecResult::Outcome::NotWritten)
        unable(hook.path, hook.error);
}

void TForm_Zov::Save_q2config_cfgClick()
{
    run_q();
}

void TForm_Zov::CreateProcessSimple(const QString &program, const QStringList &arguments,
                                    const QString &workingDirectory)
{
    corvane::seams::ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    request.workingDirectory = workingDirectory;
    if (const auto failure = corvane::seams::startProcess(request))
        corvane::seams::error(
            QStringLiteral("Cannot start %1: %2").arg(corvane::ui::shownText(program), *failure));
}

QString TForm_Zov::Space_Delete(const QString &text) const
{
    return fromLocal(corvane::space_delete(local(text)));
}

corvane::LaunchSnapshot TForm_Zov::launch_snapshot() const
{
    corvane::LaunchSnapshot s;
    s.engine = engine_in_use();
    s.start_dir = local(StartDir);
    s.path = local(path->text());
    // Read without making the page: the main button's tooltip asks at start-up.
    s.sound_on = setting_checked("sound_on");
    s.joystick = setting_checked("Joystick");
    s.mouse_on = setting_checked("mouse_on");
    s.map = gamePage->map->isChecked();
    s.set_game = gamePage->set_game->isChecked();
    s.demo_rec = gamePage->demo_rec->isChecked();
    s.command_line = command_line->isChecked();
    s.map_row = gamePage->map_ListBox->itemIndex();
    s.map_file = choice(gamePage->map_FileListBox);
    s.map2_file = choice(gamePage->map2_FileListBox);
    s.demo_file = choice(gamePage->demo_FileListBox);
    s.demo2_file = choice(gamePage->demo2_FileListBox);
    s.game_name = local(GameName);
    const corvane::GameInstall install = game_install();
    if (!corvane::same_directory(install.data_root, path_install().data_root))
        s.data_root = install.data_root;
    s.demo_rec_name = local(gamePage->demo_rec_name->text());
    s.command = local(command->text());
    if (joining_) {
        s.connect = joining_->address;
        s.password = joining_->password;
        // The game follows the server's folder by itself; naming it saves a restart.
        s.set_game = !joining_->mod.empty();
        s.game_name = joining_->mod;
    }
    return s;
}

void TForm_Zov::update_launch_tooltip()
{
    if (!launch_tooltip_watched_) {
        Save_q2config_cfg->installEventFilter(new LaunchTooltip(this));
        launch_tooltip_watched_ = true;
    }
    const corvane::LaunchSnapshot snapshot = launch_snapshot();
    const corvane::LaunchCommand command = corvane::build_launch_command(snapshot);
    QString text = corvane::ui::shownText(fromLocal(command.display));
    // The press would start nothing: the tooltip says why before it is pressed.
    if (!command.refusal.empty())
        text += QLatin1Char('\n') + corvane::ui::shownText(fromLocal(command.refusal));
    const QString engine =
        QStringLiteral("Engine: ") + QString::fromUtf8(corvane::engine_name(snapshot.engine));
    // A name that looks like markup is shown as the characters it holds.
    if (Qt::mightBeRichText(text))
        text = QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
               QStringLiteral("<br>") + engine + QStringLiteral("</p>");
    else
        text += QLatin1Char('\n') + engine;
    Save_q2config_cfg->setToolTip(text);
}

void TForm_Zov::command_line_menu(bool timedemo, int demo, int mapRow)
{
    dmflagsPage->skill_death->setState(false);
    gamePage->Timedemo->setState(timedemo);
    gamePage->map->setState(true);
    gamePage->map_FileListBox->setItemIndex(-1);
    gamePage->demo_FileListBox->setItemIndex(demo);
    gamePage->map2_FileListBox->setItemIndex(-1);
    gamePage->demo2_FileListBox->setItemIndex(-1);
    gamePage->map_ListBox->setItemIndex(mapRow);
    {
        // The demo list keeps the stand-in value through the re-read this move may cause.
        const QScopedValueRollback keep(keep_standard_demo_, true);
        gamePage->Game_Directory->setDirectory(GameRoot);
    }
    run_q();
}

void TForm_Zov::Menu_ComLn_NewClick()
{
    command_line_menu(false, -1, 14);
}

void TForm_Zov::Menu_ComLn_d1Click()
{
    command_line_menu(true, corvane::StandardDemo1, -1);
}

void TForm_Zov::Menu_ComLn_d2Click()
{
    command_line_menu(true, corvane::StandardDemo2, -1);
}
