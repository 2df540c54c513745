// What each engine makes of a game's maps beyond the files themselves: the titles its
// start-server menu takes from maps.lst, the entity files that replace a map's own, and the
// map formats it loads.
#pragma once

#include "core/engines/engine.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The titles of the maps.lst `engine` reads, by file name in lower case (the engines look the
// names up in upper case), along `folders` (the game folders it searches, the game's own
// first). Yamagi loads it as any game file, an archive's too, except that with no mod a loose
// maps.lst in any folder comes before every archive (FS_FOpenFile in src/common/filesystem.c). The
// original engine reads the game folder's loose file, else any (M_Menu_StartServer in
// client/menu.c). Q2PRO has no use for it: its menu lists the maps themselves.
std::map<std::string, std::string, std::less<>> engine_maps_list(Engine engine,
                                                                 const std::vector<std::string> &folders);

// The title the engine gives the level `name` (the file without ".bsp") when an entity file
// replaces the map's entities (`entities`, the map's own): Yamagi, with sv_entfile on as it
// starts, loads maps/<name>@<crc>.ent (the CRC of the map's entity text) or else
// maps/<name>.ent along its search path in their place (CMod_LoadEntityString in
// src/common/collision.c), so the level is named by that file's worldspawn. Nothing when no
// such file counts.
std::optional<std::string> entity_file_title(Engine engine, const std::vector<std::string> &folders,
                                             std::string_view name, std::string_view entities);

// Whether the engine can load a map whose file starts with `header`: Yamagi's renderers take
// only "IBSP" (Mod_ForName in src/client/refresh/gl1/gl1_model.c and the others), as the
// original's do (ref_gl/gl_model.c); Q2PRO takes its "QBSP" as well.
bool engine_loads_map(Engine engine, std::string_view header);

// Whether the engine loads entity files at all, as its start-up along `folders` leaves
// sv_entfile (on unless the player's scripts turn it off): Yamagi only.
bool reads_entity_files(Engine engine, const std::vector<std::string> &folders);

// The first bytes of a map file, loose in `folder` or inside `archive` when it is not empty;
// empty when it cannot be read.
std::string read_map_header(const std::string &folder, const std::string &archive, const std::string &file);
// The entity text of that map file; nothing when it is no map or cannot be read.
std::optional<std::string> read_map_entities(const std::string &folder, const std::string &archive,
                                             const std::string &file);

} // namespace corvane
