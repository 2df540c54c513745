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

// The scripts an engine runs as it starts, in its order (the caller finds them).
struct StartUp
{
    // Run before the client makes its variables, where a bare "name value" changes only a
    // variable made already: default.cfg from the data, Yamagi's yq2.cfg, config.cfg, and in
    // Yamagi and Q2PRO autoexec.cfg too.
    std::vector<std::string> before_client;
    // Run once the client has started, where every variable exists: the original engine's
    // autoexec.cfg (CL_Init in client/cl_main.c calls FS_ExecAutoexec).
    std::vector<std::string> after_client;
    // The engine's arguments: each "+set name value" runs after before_client and ahead of
    // after_client (Cbuf_AddEarlyCommands(true) in id's qcommon/common.c and Yamagi's
    // src/common/frame.c, Com_AddEarlyCommands(true) in Q2PRO's src/common/common.c).
    std::vector<std::string> command_line;
};

// What the engine holds after its start-up: its defaults, then every assignment that applies.
EngineValues start_up_values(Engine engine, const StartUp &start);
// The same with every script run before the client.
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
// switched on, as the engines start with them. Nothing for the original engine, whose own
// defaults are not known here.
TakenSettings take_engine_settings(Engine engine, const EngineValues &values, const ConfigSnapshot &current);
// The same for the settings of `variables` alone (the original engine's names), sound and
// mouse as they are; for every engine, the original included.
TakenSettings take_engine_settings(Engine engine, const EngineValues &values, const ConfigSnapshot &current,
                                   const std::set<std::string, std::less<>> &variables);

} // namespace corvane
