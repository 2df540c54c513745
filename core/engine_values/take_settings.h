// The window's settings taken from what a modern engine holds: its defaults, then the player's
// own scripts. A setting whose value no state of its controls writes back exactly is left to
// the engine, so the first launch changes nothing the player did not choose.
#pragma once

#include "core/config/q2config.h"
#include "core/engines/engine.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// Each variable with the value the engine holds.
using EngineValues = std::map<std::string, std::string, std::less<>>;

// The engine's defaults, then every assignment of the scripts, in the order given.
EngineValues engine_values(Engine engine, const std::vector<std::string> &scripts);

// The player's scripts the engine runs at its start, in its order: the first config.cfg and
// the first autoexec.cfg found along `folders` (the game folders it searches, first first).
std::vector<std::string> player_script_paths(const std::vector<std::string> &folders);

// Whether the engine reads the two values alike: as the same number when both are numbers
// (the engines keep them as floats), else as the same text apart from ASCII letter case.
bool same_engine_value(std::string_view a, std::string_view b);

struct TakenSettings
{
    // Settings-file keys with the stored text that shows the engine's value in their control.
    std::vector<std::pair<std::string, std::string>> stored;
    // Variables (the original engine's names) no state of their controls writes back as the
    // engine holds them; an unknown value counts as such.
    std::set<std::string, std::less<>> left_to_engine;
};

// What the controls take from `values` for `engine`, starting from the settings on screen
// (`current`): every setting the engine reads, proven by writing it back. Sound and mouse are
// switched on, as the engines start with them. Nothing for the original engine.
TakenSettings take_engine_settings(Engine engine, const EngineValues &values, const ConfigSnapshot &current);

} // namespace corvane
