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
    bool rerelease = false; // the 2023 release's rerelease/ is there, which they cannot read
};

// Where the game's folder may lie for this user, likeliest first, each folder once (a link
// to a folder already named counts as that folder): Steam's "Quake 2" in every library of
// ~/.steam/steam, ~/.local/share/Steam and Flatpak's Steam, then GOG's "Quake II" in
// ~/GOG Games and Heroic's ~/Games/Heroic.
std::vector<GameDataFolder> game_data_candidates(const UserEnvironment &env);

// The candidates that exist and hold the original data or the 2023 release's folder.
std::vector<GameDataFolder> find_game_data(const UserEnvironment &env);

// Looks into one folder.
GameDataFolder inspect_game_data(const std::string &root, GameDataStore store);

// The engine's own option for reading its data from `data_root`: Yamagi "-datadir DIR",
// Q2PRO "+set basedir DIR"; the original engine reads the folder it starts in and has none.
std::vector<std::string> data_root_arguments(Engine engine, const std::string &data_root);

} // namespace corvane
