// What the first run tells the player about the game it found: the engine behind the path (its
// name, version and whether the path is a launcher script) and whether that engine will find
// the game's data.
#pragma once

#include "core/engines/engine.h"

#include <string>
#include <vector>

namespace corvane {

struct FoundGame
{
    std::string path;       // as found, links not followed
    std::string executable; // the engine the path runs; empty when it could not be told
    Engine engine = Engine::Original;
    bool recognised = false;
    std::string version; // "8.20", "r3000", "3.21"; empty when the file does not say
    // The path is a script (Debian's launcher, a wrapper) that starts the engine.
    bool launcher_script = false;
};

// Reads the path (and the engine it runs) as inspect_game_path does, plus the version mark
// and the script's "#!"; only the first MBs of a file are read.
FoundGame describe_found_game(const std::string &path);

// The version an engine's executable names in its first bytes, empty when none.
std::string engine_version(Engine engine, const std::string &head);

struct GameDataState
{
    bool found = false;
    std::string folder;                // the game folder holding pak0.pak, when found
    std::vector<std::string> searched; // the game folders looked in, in the engine's order
};

// Whether `engine` will find the base game's data (baseq2/pak0.pak) in a folder it searches:
// its per-user folders and its data root.
GameDataState game_data_state(const GameInstall &install, Engine engine, const UserEnvironment &env);

} // namespace corvane
