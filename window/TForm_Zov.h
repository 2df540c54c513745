// The main window: a shell of the tab strip, the menu, the main button and the bottom strip
// over the six pages (window/pages/), each owning its controls; every setting is the state of
// the control named after its key. The window's methods are the handlers that tie the pages,
// the game and the launch together, in one file per subsystem: form_main.cpp (window, tabs,
// menu), form_previews.cpp (samples and interlocks), form_settings.cpp, form_game.cpp,
// form_launch.cpp, form_browser.cpp and the rest.
#pragma once

#include "window/pages/page_slot.h"
#include "window/widgets/controls.h"
#include "window/widgets/filelists.h"
#include "window/widgets/picture.h"
#include "window/widgets/tabcontrol.h"
#include "window/widgets/updown.h"

#include "core/engines/engine.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace corvane::ui {
class DmflagsPage;
class InfoPage;
class GameWatch;
class GamePage;
class GunPage;
class ListRefresh;
class OpenGLPage;
class SoundMousePage;
class ServerListWindow;
struct JoinRequest;
}
namespace corvane {
class StoredSettings;
struct ConfigSnapshot;
struct LaunchSnapshot;
struct GameInstall;
struct GameDataCheck;
}

using corvane::ui::TCheckBox;
using corvane::ui::TComboBox;
using corvane::ui::TDirectoryListBox;
using corvane::ui::TEdit;
using corvane::ui::TFileListBox;
using corvane::ui::TListBox;
using corvane::ui::TMouseDownButton;
using corvane::ui::TPicture;
using corvane::ui::TRadioButton;
using corvane::ui::TReadout;
using corvane::ui::TSpinEdit;
using corvane::ui::TTabControl;
using corvane::ui::TTrackBar;
using corvane::ui::TUpDown;

class TForm_Zov : public QMainWindow
{
    Q_OBJECT
public:
    // Builds every control at its value at creation, then runs Load. `runLoad` false stops
    // before Load, for tests that need the bare window.
    explicit TForm_Zov(bool runLoad = true);
    ~TForm_Zov() override;

    // ---- Program-wide values ---------------------------------------------------------
    QString StartDir;
    QString SettingsPath;
    QString GameRoot;
    QString GameName = QStringLiteral("baseq2");
    int GruntTicks = 0;

    // ---- Tab control and pages -------------------------------------------------------
    TTabControl *TabControl;
    corvane::ui::GamePage *gamePage = nullptr;
    // Pages made when first reached (see PageSlot): the page on screen at start, the rest when
    // the window is idle after its first paint, or sooner when code reaches for one.
    corvane::ui::PageSlot<corvane::ui::OpenGLPage> openglPage;
    corvane::ui::PageSlot<corvane::ui::SoundMousePage> soundPage;
    corvane::ui::PageSlot<corvane::ui::GunPage> gunPage;
    corvane::ui::PageSlot<corvane::ui::DmflagsPage> dmflagsPage;
    corvane::ui::PageSlot<corvane::ui::InfoPage> infoPage;
    // Makes the page of tab `index`, or every page, where not yet made.
    void build_page(int index) const;
    void build_pages() const;

    // Main button and the bottom strip
    QPushButton *Save_q2config_cfg;
    QGroupBox *Frame_more;
    TCheckBox *run, *command_line;
    TEdit *path, *command;
    TMouseDownButton *browse;
    QTimer *Timer;

    // Menu
    QMenu *Menu_File, *Menu_ComLn, *view, *Menu_Config;
    QAction *Menu_File_Save, *Menu_File_Saveas, *Menu_File_Load, *N1, *Menu_File_Exit;
    QAction *Menu_ComLn_New, *N2, *Menu_ComLn_d1, *Menu_ComLn_d2;
    // Opens the server list.
    QAction *Menu_ComLn_Servers;
    // The engine the game is written for, in the Command Line menu: its title names the engine
    // in use; its items are "found from the game path" and the three engines.
    QMenu *Menu_Engine;
    QAction *Menu_Engine_Auto, *Menu_Engine_Original, *Menu_Engine_Yamagi, *Menu_Engine_Q2pro;
    // The game's data where a store keeps it, and where every file goes (form_gamedata.cpp).
    QAction *Menu_FindGameData, *Menu_FilePlaces;
    QAction *Showcommandline1;
    QAction *save_set, *close, *Menu_Config_Take, *Menu_Config_Reset;
    QAction *Menu_info_About;
    // View, "Last game log": the log of the game's output.
    QAction *Menu_View_GameLog;

    // Proposed file name of the save dialog: "default" until the first confirmed "Save as...".
    QString SaveDialogFileName = QStringLiteral("default");

    // ---- Window, tabs, menu (form_main.cpp) --------------------------------------------
    void Load();
    void TabControlChange();
    void Showcommandline1Click();
    void Menu_File_ExitClick();
    void Menu_info_AboutClick();
    void closeClick();
    void runClick();
    void command_lineClick();
    // The window's outer height follows the check of "Show command line": the whole client
    // area while checked, cut at the top of the bottom strip while not.
    void apply_command_line_height();
    // Ends the program: the destroy handler runs once, then the event loop ends with code 0.
    void end_program();
    // The exit code the program ends with.
    static constexpr int ExitCode = 0;

    // ---- Settings file (form_settings.cpp) ------------------------------------
    void loadsettings(const QString &file);
    void savesettings(const QString &file);
    void Menu_File_SaveClick();
    void Menu_File_SaveasClick();
    void Menu_File_LoadClick();
    void Menu_Config_ResetClick();
    void FormDestroy();
    // Whether start-up read the settings file (or wrote the first one): only then has an exit
    // save something of its own to write.
    bool settings_loaded() const { return settings_loaded_; }
    void save_setClick();
    QString default_settings_path() const;
    // Puts the given settings-file values into the tabs' controls as loading does, every other
    // key keeping the value its control holds.
    void apply_settings_values(const std::vector<std::pair<std::string, std::string>> &values);
    // Whether the box holding `key` is checked, or will be when its page is made.
    bool setting_checked(std::string_view key) const;

    // ---- Game configuration and location (form_game.cpp), launch (form_launch.cpp)
    QString BoolToStr(bool value) const;
    void run_q();
    void Save_q2config_cfgClick();
    void CreateProcessSimple(const QString &program, const QStringList &arguments,
                             const QString &workingDirectory);
    QString Space_Delete(const QString &text) const;
    void Menu_ComLn_NewClick();
    void Menu_ComLn_d1Click();
    void Menu_ComLn_d2Click();
    void browseMouseDown();
    void Find_Quake2();
    void Set_Quake2_Path();
    // Stage 2 of run_q: writes q2config.cfg where it belongs (form_game.cpp).
    void write_q2config();
    corvane::ConfigSnapshot config_snapshot() const;
    corvane::LaunchSnapshot launch_snapshot() const;
    // Keeps the main button's tooltip on the command line a press would start.
    void update_launch_tooltip();
    void Menu_View_GameLogClick();

    // ---- The engine that runs the game (form_game.cpp) ----------------------------------
    corvane::EngineChoice engine_choice() const;
    // Ticks the choice's menu item and shows what it means; raises nothing else.
    void set_engine_choice(corvane::EngineChoice choice);
    // What the path field's executable shows about its engine and data root, read again only
    // when the path or the file changes (the browser asks on every refresh).
    const corvane::GameInstall &path_install() const;
    // The same, except that the original engine's data root is GameRoot.
    corvane::GameInstall game_install() const;
    corvane::Engine engine_in_use() const;
    // The folders holding the game folders where the engine in use reads its scripts first.
    std::vector<std::string> engine_config_roots() const;
    // The Engine menu's texts and the tooltips of the controls the engine in use treats its
    // own way; run whenever the engine in use may have changed.
    void update_engine_display();

    // ---- The game's own values and today's screen sizes (form_engine_values.cpp) -------
    // Settings left as the engine has them (their variables' names in the original engine):
    // their lines stay out of q2config.cfg until the player changes one of their controls.
    std::set<std::string, std::less<>> LeftToEngine;
    void Menu_Config_TakeClick();
    // Puts what the engine in use holds (its defaults, then the player's config.cfg and
    // autoexec.cfg) into the controls; nothing for the original engine or without a game.
    // Returns what was read, for the caller to tell.
    QStringList take_game_settings();
    // The game folders the engine looks through for its scripts, first first.
    std::vector<std::string> engine_script_folders() const;
    // Before a launch writes anything: the settings the player changed in the game since the
    // last launch come into the window; after it, what the engine and q2config.cfg held is kept.
    void listen_to_game();
    void remember_launch();
    // The controls of settings left to the engine: marked, the engine's value in their tooltip
    // and accessible description.
    void mark_left_settings(corvane::Engine engine);
    // Any user change of a setting's controls under `root` gives that setting back to the window.
    void watch_left_settings(QWidget &root);
    // A size typed into the screen size list is kept, selected when the list has it; anything
    // the engine in use cannot take is refused, and the list goes back to its choice.
    void resolutionEditingFinished();

    // ---- The game's data and where files go (form_gamedata.cpp) -------------------------
    // The game's data folder found in a store, read instead of the engine's own by Yamagi and
    // Q2PRO (the original engine reads its own folder); empty: the engine's own. Stored.
    QString DataRoot;
    void Menu_FindGameDataClick();
    void Menu_FilePlacesClick();
    // Offers the data found, when the engine's own folder holds none; true when one was taken.
    bool offer_game_data(bool always);
    // DataRoot when the engine in use reads it: the data root the game's folders follow.
    std::string chosen_data_root(const corvane::GameInstall &install) const;
    // Whether the engine in use will find the game's data, and where it looks.
    corvane::GameDataCheck game_data_check() const;
    // When it will not: a box names the folders searched and offers the ways to the data ("Find
    // game data", choosing its folder, Debian's game-data-packager); with `launching`, also
    // "Start anyway". True when the data is found after it, or the player starts anyway.
    bool offer_missing_game_data(bool launching);
    // The checks before a start: the settings' files can be written where the engine reads
    // them, and its data is there; the player is told and chooses. False: do not start.
    bool prepare_launch();

    // ---- Maps, demos and game directories (form_browser.cpp) ------------------
    void map_ListBoxClick();
    void map_ListBoxDblClick();
    void map_FileListBoxClick();
    void map_FileListBoxDblClick();
    void map2_FileListBoxClick();
    void map2_FileListBoxDblClick();
    void demo_FileListBoxClick();
    void demo_FileListBoxDblClick();
    void demo2_FileListBoxClick();
    void demo2_FileListBoxDblClick();
    void mapClick();
    void set_gameClick();
    void Game_DirectoryChange();
    QString game_name(const QString &dir) const;
    void demo_recClick();
    void demo_rec_nameChange();
    void refresh_listClick();
    void Delete_fileClick();
    QString Space_Replace(const QString &text) const;

    // ---- Servers (form_servers.cpp) -----------------------------------------------------
    void Menu_ComLn_ServersClick();
    // The server list's Join: the launch of run_q, connected to the server.
    void join_server(const corvane::ui::JoinRequest &request);
    // The server list, once opened.
    corvane::ui::ServerListWindow *server_list() const { return server_list_; }

    // ---- Previews and interlocks (form_previews.cpp) -------------------------------
    void Random_pict();
    void sound_play();
    void sound_8bitMouseUp();
    void sound_16bitMouseUp();
    void sound_11kHzMouseUp();
    void sound_22kHzMouseUp();
    void sound_gruntClick();
    // The generator behind Random_pict: the same sequence in every run.
    std::mt19937 Random{1u};

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_controls();
    // The pages made later: how each is made, and what every page gets once made.
    void setup_pages();
    void page_made(QWidget *page);
    // The slot of tab `index`; null for the game's page, made with the window.
    const corvane::ui::AnyPageSlot *page_slot(int index) const;
    bool page_made_at(int index) const;
    // The stored values of a page's own controls, and the notes.
    void load_tabs(const std::shared_ptr<const corvane::StoredSettings> &stored);
    void load_page(QWidget *page, const corvane::StoredSettings &s);
    void load_notes(const corvane::StoredSettings &s);
    // A combo box's field says what the box sets too (form_access.cpp).
    static void name_combo_fields(QWidget &root);
    // The pages not yet made, made one at a time while the window has nothing else to do.
    void build_pages_when_idle();
    bool idle_building_ = false;
    // What the last load gave pages not yet made: they take it when made.
    std::shared_ptr<const corvane::StoredSettings> pending_tabs_, pending_notes_;
    // Start-up has filled the pages' lists.
    bool lists_filled_ = false;
    void bind_handlers();
    // Menu accelerators, shortcuts and the names screen readers say.
    void build_access();
    bool destroyed_ = false;
    bool ended_ = false;

    // ---- Private state of the subsystems (each adds its own below its heading) ---------
    // settings
    // Settings files found but not readable in this run: the exit save must not replace what
    // it could not read.
    QStringList unreadable_settings_;
    bool settings_loaded_ = false;
    // game (configuration and location)
    // The no-game state: placeholder in the path field, launch and game folders switched off.
    void enter_no_game();
    // The first run's box on the game found at `installed`; adopts it for "Use it" and "Find
    // game data". Returns the FirstRunBox::Choice made.
    int first_run_box(const std::string &installed);
    // launch
    // Stage 3 of run_q: the autoexec.cfg hook and the game's start.
    void launch_game();
    // Hooks q2config.cfg into the autoexec.cfg the engine runs first along `search` (one of
    // autoexec_searches), making the folder of a new one; a failure is told and the launch
    // goes on.
    void hook_autoexec(const std::vector<std::string> &search);
    // The Command Line menu's steps 1 to 9 with the command's values, then run_q.
    void command_line_menu(bool timedemo, int demo, int mapRow);
    bool launch_tooltip_watched_ = false;
    // The game's output and its end while the window is open.
    corvane::ui::GameWatch *game_watch_ = nullptr;
    // The last game path inspected, keyed by its path, size and time, so a tooltip or a press
    // does not read the executable again.
    mutable std::optional<std::pair<std::string, corvane::GameInstall>> install_cache_;
    // previews
    // A sample that could not play was told in a box this run; later ones are said quietly.
    bool sample_failure_told_ = false;
    // browser
    // Set while the Command Line menu points the directory list at the game root.
    bool keep_standard_demo_ = false;
    // Reads the file lists off the window's thread; made on the first refresh.
    corvane::ui::ListRefresh *list_refresh_ = nullptr;
    // The folders that hold game folders which the path's engine reads ahead of its data root
    // (the player's own, such as ~/.yq2); none for the original engine.
    std::vector<std::string> player_roots() const;
    // The player's game folders to show among the sub-folders of `shown` when that is the data
    // root: those the data root lacks.
    QStringList player_game_folders(const QString &shown) const;
    // "+map" is unticked when a re-read left it nothing to start.
    void untick_map_without_selection();
    // Refresh and F5: the game folders and the lists read anew.
    void reread_game_folders();
    // servers
    corvane::ui::ServerListWindow *server_list_ = nullptr;
    // The server being joined while run_q runs for it.
    struct Joining
    {
        std::string address, password, mod;
    };
    std::optional<Joining> joining_;
};

// The one window, reachable program-wide; set before its construction begins.
extern TForm_Zov *Form_Zov;
