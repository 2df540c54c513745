// The original game's data where players keep it: Steam's libraries (the default one and those
// libraryfolders.vdf lists) and GOG installs; whether a folder holds data these engines read,
// and how each engine is told to read another data folder than its own.
#pragma once

#include "core/engines/engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Steam's lists are read up to this size, and this many libraries from each: a player has a
// handful, and each costs a look at the disk.
constexpr std::size_t SteamListLimit = 1u << 20;
constexpr std::size_t SteamLibraryLimit = 64;

// The library folders listed in Steam's libraryfolders.vdf: each "path" value (and, in the
// older form, each numbered key's value), unescaped, in the file's order, the first
// SteamLibraryLimit of them.
std::vector<std::string> parse_steam_libraries(std::string_view vdf);

enum class GameDataStore { Steam, Gog };

struct GameDataFolder
{
    std::string root;  // the folder holding baseq2 and the mods
    GameDataStore store = GameDataStore::Steam;
    bool original = false;  // baseq2/pak0.pak is there: the engines can read it
    bool rerelease = false; // the 2023 release's rerelease/ is there
};

// The folder `engine` is told to read for this store's folder: the original data's, or for
// Q2PRO, which reads the 2023 release (its baseq2 and Q2Game.kpf), its rerelease folder when
// only that holds data. Empty when the engine can read neither.
std::string readable_data_root(const GameDataFolder &folder, Engine engine);

// Where the game's folder may lie for this user, likeliest first, each folder once (a link
// to a folder already named counts as that folder): Steam's "Quake 2" in every library of
// ~/.steam/steam, ~/.local/share/Steam and Flatpak's Steam, then GOG's "Quake II" in
// ~/GOG Games and Heroic's ~/Games/Heroic.
std::vector<GameDataFolder> game_data_candidates(const UserEnvironment &env);

// The candidates that exist and hold the original data or the 2023 release's folder.
std::vector<GameDataFolder> find_game_data(const UserEnvironment &env);

// Looks into one folder.
GameDataFolder inspect_game_data(const std::string &root, GameDataStore store);

// Whether a game folder (baseq2) holds the game's data: its first pak (pak0.pak, or the zip
// forms Yamagi and Q2PRO also read) or, loose, the palette every engine loads first.
bool holds_game_data(const std::string &game_folder);

// Whether the engine will find the game's data where it searches.
struct GameDataCheck
{
    bool found = false;
    std::string found_in;              // the baseq2 folder that holds it
    std::vector<std::string> searched; // every baseq2 folder the engine searches, in its order
};
// `install` as the launch uses it: its data root the one the engine is told to read.
GameDataCheck check_game_data(const GameInstall &install, Engine engine, const UserEnvironment &env);

// Q2PRO's menu (q2pro.menu) lies in its own data folder's baseq2, which "+set basedir"
// replaces. Links it into the first folder Q2PRO then searches, when none there holds one, so
// the game keeps its menu: `own_root` is the engine's own data folder, `roots` what
// search_roots() gives with the data root it is told to read. Returns why it could not;
// empty when it is there or nothing was needed.
std::string keep_q2pro_menu(const std::string &own_root, const std::vector<std::string> &roots);

// Whether this system is Debian's or one built on it, where game-data-packager makes a package
// of the game's data: /etc/debian_version under `root`.
bool debian_system(const std::string &root = "/");

// The engine's own option for reading its data from `data_root`: Yamagi "-datadir DIR",
// Q2PRO "+set basedir DIR"; the original engine reads the folder it starts in and has none.
std::vector<std::string> data_root_arguments(Engine engine, const std::string &data_root);

} // namespace corvane
