// Listening to the game before each launch: what the engine held at the last launch is kept,
// so that a setting the player changed in the game since comes back into the window rather
// than being overwritten by q2config.cfg.
#pragma once

#include "core/config/q2config.h"
#include "core/engine_values/take_settings.h"
#include "core/engines/engine.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// One engine folder at a launch.
struct LaunchMemory
{
    EngineValues engine;  // what the engine's own start-up gave, q2config.cfg apart
    EngineValues written; // every variable q2config.cfg set
};

// Every assignment q2config.cfg makes for `engine` with the settings `s`.
EngineValues written_values(const ConfigSnapshot &s, Engine engine);

// The memory as a small text file, and back; nothing for a text that is not one.
std::string memory_text(const LaunchMemory &memory);
std::optional<LaunchMemory> parse_memory(std::string_view text);

struct Heard
{
    // Settings-file keys that show the game's values, for the settings taken.
    std::vector<std::pair<std::string, std::string>> stored;
    // The settings (the original engine's names) the player changed in the game since the
    // last launch and not here: taken, or left to the engine when no control shows the value.
    std::set<std::string, std::less<>> taken, left;
    // Changed in the game and here too: the window's value stands.
    std::set<std::string, std::less<>> kept;
    // The engine's names of `taken` and `kept`, for the notes.
    std::vector<std::string> taken_names, kept_names;
};

// What changed in the game since `last`. Nothing when the start-up values `now` are the last
// launch's (the game did not save). Else a variable the player's scripts set (`saved`: the
// game saves only some of its variables) to other than the game would have saved with no
// change: q2config.cfg's value where it set one, else the last start-up's. `current` is the
// window's settings now.
Heard listen_to_game(Engine engine, const LaunchMemory &last, const EngineValues &now,
                     const std::set<std::string, std::less<>> &saved, const ConfigSnapshot &current);

} // namespace corvane
