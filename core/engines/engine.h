// Which Quake II engine a game path runs, where that engine finds the game's data, and where it
// reads its start-up scripts (autoexec.cfg) first, so what we write is what the game reads.
//
// Use: inspect_game_path() once per chosen path (it reads the file), choose_engine() with the
// user's menu choice, then config_roots()/config_folders() with the user's environment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The engines whose names, values and folders we know. Original: id Software's 3.21 and
// anything we cannot name, which reads the game's own names beside its executable.
enum class Engine { Original, Yamagi, Q2pro };
inline constexpr Engine AllEngines[] = {Engine::Original, Engine::Yamagi, Engine::Q2pro};

// The user's choice in the window's Engine menu; stored as its number, so the order is fixed.
enum class EngineChoice { Automatic = 0, Original = 1, Yamagi = 2, Q2pro = 3 };
// A stored number as a choice; anything unknown reads as Automatic.
EngineChoice engine_choice_from_number(int number);

// The engine's name as the window shows it: "Quake II", "Yamagi Quake II", "Q2PRO".
std::string_view engine_name(Engine engine);

// What a Yamagi build does with its per-user folder: builds without XDG support (every one
// before 8.70, whose binaries have no XDG line at all) always use ~/.yq2; XDG builds use
// ~/.yq2 only when it exists and otherwise $XDG_DATA_HOME/YamagiQ2.
enum class YamagiHome { Unknown, Classic, Xdg };

// The sandbox a launcher starts the engine in, which gives it per-user folders of its own.
enum class Sandbox { None, Snap, Flatpak };

// What the game path shows about the engine behind it.
struct GameInstall
{
    Engine detected = Engine::Original;
    // False when nothing named an engine: the path is written for as the original's.
    bool recognised = false;
    // The engine's own executable: the path with symbolic links followed, a wrapper script
    // followed to the engine it runs, or for Debian's game-data-packager launcher the first
    // engine its launch file names that exists. Empty when there is none.
    std::string executable;
    // The folder that holds baseq2 and the mods: a system-wide build's compiled-in data folder
    // (Yamagi's SYSTEMDIR, Q2PRO's DATADIR), the base folder Debian's launcher passes, Yamagi's
    // executable folder (or the working folder when only that holds baseq2), a portable Q2PRO's
    // working folder; for the original engine, which reads the folder it starts in, the folder
    // of the path as chosen.
    std::string data_root;
    // Where the game starts: the folder of the path as chosen, links not followed, or the base
    // folder Debian's launcher names.
    std::string working_folder;
    // The compiled-in data folder of a system-wide build, when it holds baseq2; else empty.
    std::string system_data;
    YamagiHome yamagi_home = YamagiHome::Unknown;
    // A Q2PRO build made for installing system-wide reads ~/.q2pro ahead of its data folder;
    // a portable build reads only its working folder.
    bool q2pro_system_wide = false;
    Sandbox sandbox = Sandbox::None;
    std::string sandbox_name; // the Snap's name or the Flatpak's application id
};

// Inspects the game path (absolute). A missing or unreadable file is the original engine
// with its data beside the path. Only the first MBs of an executable are read.
GameInstall inspect_game_path(const std::string &path);

// The engine the user's choice means for this install.
Engine choose_engine(const GameInstall &install, EngineChoice choice);

// The parts of the user's environment the engines read; tests pass temporary folders.
struct UserEnvironment
{
    std::string home;          // $HOME; empty when unset or no full path
    std::string xdg_data_home; // $XDG_DATA_HOME; empty when unset or no full path
};
UserEnvironment process_environment();

// The folders that hold the game folders (baseq2, mods) where `engine` looks for its
// scripts first, for this install and user. Where the build cannot be told apart, every
// folder it may read first is listed, the likeliest first. Never empty.
//   Original: the data root.
//   Yamagi: ~/.yq2 when it exists or the build always uses it; $XDG_DATA_HOME/YamagiQ2
//     (default ~/.local/share/YamagiQ2) for an XDG build, or when that folder exists and the
//     build is unknown: creating ~/.yq2 then would hide it from the build that made it.
//   Q2PRO: ~/.q2pro for a system-wide build, the data root for a portable one.
// A Snap's home is ~/snap/<name>/current, a Flatpak's XDG_DATA_HOME ~/.var/app/<id>/data.
std::vector<std::string> config_roots(const GameInstall &install, Engine engine, const UserEnvironment &env);

// config_roots, each joined with the game (mod) folder's name: where q2config.cfg and the
// autoexec.cfg hook go.
std::vector<std::string> config_folders(const GameInstall &install, Engine engine, const UserEnvironment &env,
                                        const std::string &game);

// The folders holding baseq2 and the mods that `engine` reads game files from, in the order it
// searches them (every mod folder is searched before any baseq2). Yamagi: its per-user folder,
// its executable's folder, its data folder (where it starts, or the one -datadir names) and a
// system-wide build's data folder; Q2PRO: its per-user folder, then its base folder; the
// original: its data root.
std::vector<std::string> search_roots(const GameInstall &install, Engine engine, const UserEnvironment &env);

// The game folders whose autoexec.cfg the engine may run at start for `game`, in the order its
// "exec autoexec.cfg" looks: it runs the first that exists. Yamagi searches its per-user
// folder, its executable's folder, the working folder and a system-wide data folder, the mod's
// folders before the base game's; Q2PRO runs the mod's (per-user, then data) apart from the
// base game's; the original runs only the one in its data root. The first is where a new one
// goes. One search for each build the engine may be, when that cannot be told.
std::vector<std::vector<std::string>> autoexec_searches(const GameInstall &install, Engine engine,
                                                        const UserEnvironment &env, const std::string &game);

// A game folder where the launch writes q2config.cfg and the autoexec.cfg hook but cannot,
// and why: checked before the launch, so the player can choose not to start without them.
struct UnwritableFolder
{
    std::string folder;
    std::string why;
    bool package = false; // a folder of the system's packages, never written into
};
// For each folder of config_folders(); when the engine reads only folders of the system's
// packages (the original engine chosen for Debian's install), the one it reads. Creates nothing.
std::vector<UnwritableFolder> unwritable_config_folders(const GameInstall &install, Engine engine,
                                                        const UserEnvironment &env, const std::string &game);

// A folder of the system's packages (under /usr, except /usr/local): never written into.
bool package_folder(const std::string &path);

// Creates the folder and its missing parents. Returns an empty text on success (also when it
// was there), otherwise why not.
std::string make_folder(const std::string &dir);

// Makes <root>/<game>, one of config_folders(), before writing into it. A per-user root is
// made with it; the data root never is, so a game folder removed stays removed.
std::string make_config_folder(const GameInstall &install, const std::string &root, const std::string &game);

} // namespace corvane
