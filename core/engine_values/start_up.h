// Finding the scripts an engine runs as it starts, where it finds them: default.cfg from the
// data (inside its archives or loose), Yamagi's yq2.cfg, the player's config.cfg and autoexec.cfg.
#pragma once

#include "core/engine_values/take_settings.h"
#include "core/engines/engine.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

struct FoundStartUp
{
    StartUp scripts;
    std::vector<std::string> player_files;           // config.cfg and autoexec.cfg read, as paths
    std::set<std::string, std::less<>> player_names; // every variable those assign
    std::vector<std::string> data_files;             // default.cfg and yq2.cfg read ("pak0.pak/default.cfg")
};

// The start-up of `engine` along `folders` (the game folders it searches, first first). Each
// engine runs default.cfg, then config.cfg, then autoexec.cfg (Qcommon_Init in id's
// qcommon/common.c and CL_Init in client/cl_main.c; FS_AddConfigFiles in Q2PRO's
// src/common/files.c); Yamagi runs yq2.cfg after default.cfg (Qcommon_ExecConfigs in
// src/common/frame.c). default.cfg and yq2.cfg are found as any game file: in each folder the
// archives first, the last loaded first, then the loose file. config.cfg and autoexec.cfg are
// the player's loose files (Q2PRO reads them only so, FS_TYPE_REAL).
FoundStartUp find_start_up(Engine engine, const std::vector<std::string> &folders);

// The game file `name` (a path inside a game folder, "maps.lst", "maps/e1m1.ent") as the engine
// finds it along `folders`, and where it was found ("pak0.pak/maps.lst"): in each folder the
// archives it loads, the last loaded first, then the loose file. Nothing past ScriptSizeLimit.
std::optional<std::pair<std::string, std::string>>
find_game_file(Engine engine, const std::vector<std::string> &folders, std::string_view name);

} // namespace corvane
