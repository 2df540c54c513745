/*
 * Holds the single table of stored settings (section, key, form, fallback, initial value, range,
 * readout and radio group) and the helpers that work from it. Look-ups by key name go through a
 * hash index built on first use, and settings_key_index turns the entry found back into its place
 * in the table. in_range applies a key's ValueRange to a value, and stored_boolean and
 * stored_integer give the text a save writes. StoredSettings hands every (section, key) pair of
 * the table to a ProfileReader once, then answers each read by looking the key up and passing the
 * table's fallback to the reader.
 */
#include "core/settings/keys.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace corvane {

namespace {

using enum ValueForm;
using enum ValueRange;

// The executable's name the path field shows at creation.
constexpr std::string_view Quake2Name = "quake2";
// The file lists hold as many items as the folders have files.
constexpr int Unbounded = std::numeric_limits<int>::max();

// Section, key, form and default of every stored setting, in the order of writing. Files
// already written rely on every name and on the order of the sections.
constexpr SettingKey Keys[] = {
    {"Main", "TabControl", Integer, 0, 0, {}, ItemOrFirst, 0, 5},
    {"Main", "save_set", Boolean, 1, 1},
    {"Main", "Showcommandline1", Boolean, 1, 1},
    {"Main", "close", Boolean, 1, 0},
    {"Main", "run", Boolean, 1, 1},
    {"Main", "command_line", Boolean, 1, 0},
    {"Main", "path", String, 0, 0, Quake2Name},
    {"Main", "command", String, 0, 0},
    // Added later: the engine chosen in the menu, 0 (found from the game path) when absent.
    {"Main", "engine", Integer, 0, 0, {}, ItemOrFirst, 0, 3},
    // Added later: the game's data folder found in a store; empty for the engine's own.
    {"Main", "datadir", String, 0, 0},
    {"DMFlags", "CTF", Boolean, 1, 0},
    {"DMFlags", "DF_NO_HEALTH", Boolean, 1, 0},
    {"DMFlags", "DF_NO_ITEMS", Boolean, 1, 0},
    {"DMFlags", "DF_WEAPONS_STAY", Boolean, 1, 0},
    {"DMFlags", "DF_NO_FALLING", Boolean, 1, 0},
    {"DMFlags", "DF_INSTANT_ITEMS", Boolean, 1, 0},
    {"DMFlags", "DF_SAME_LEVEL", Boolean, 1, 0},
    {"DMFlags", "DF_SKINTEAMS", Boolean, 1, 0},
    {"DMFlags", "DF_MODELTEAMS", Boolean, 1, 0},
    {"DMFlags", "DF_NO_FRIENDLY_FIRE", Boolean, 1, 0},
    {"DMFlags", "DF_SPAWN_FARTHEST", Boolean, 1, 0},
    {"DMFlags", "DF_FORCE_RESPAWN", Boolean, 1, 0},
    {"DMFlags", "DF_NO_ARMOR", Boolean, 1, 0},
    {"DMFlags", "DF_ALLOW_EXIT", Boolean, 1, 0},
    {"DMFlags", "DF_INFINITE_AMMO", Boolean, 1, 0},
    {"DMFlags", "DF_QUAD_DROP", Boolean, 1, 0},
    {"DMFlags", "DF_FIXED_FOV", Boolean, 1, 0},
    {"DMFlags", "DF_CTF_FORCEJOIN", Boolean, 1, 0},
    {"DMFlags", "DF_ARMOR_PROTECT", Boolean, 1, 0},
    {"DMFlags", "DF_CTF_NO_TECH", Boolean, 1, 0},
    {"OpenGL", "gl_3dlabs_broken", Boolean, 1, 1},
    {"OpenGL", "gl_allow_software", Boolean, 1, 0},
    {"OpenGL", "gl_bitdepth", Boolean, 1, 0},
    {"OpenGL", "gl_clear", Boolean, 1, 0},
    {"OpenGL", "gl_cull", Boolean, 1, 0},
    {"OpenGL", "gl_ext_compiled_vertex_array", Boolean, 1, 0},
    {"OpenGL", "gl_ext_multitexture", Boolean, 1, 1},
    {"OpenGL", "gl_ext_palettedtexture", Boolean, 1, 0},
    {"OpenGL", "gl_ext_point_parameters", Boolean, 1, 1},
    {"OpenGL", "gl_ext_swapinterval", Boolean, 1, 1},
    {"OpenGL", "gl_finish", Boolean, 1, 0},
    {"OpenGL", "gl_flashblend", Boolean, 1, 0},
    {"OpenGL", "gl_lightmap", Boolean, 1, 0},
    {"OpenGL", "gl_lockpvs", Boolean, 1, 0},
    {"OpenGL", "gl_log", Boolean, 1, 0},
    {"OpenGL", "gl_nobind", Boolean, 1, 0},
    {"OpenGL", "gl_nosubimage", Boolean, 1, 0},
    {"OpenGL", "gl_polyblend", Boolean, 1, 1},
    {"OpenGL", "gl_round_down", Boolean, 1, 0},
    {"OpenGL", "gl_saturatelighting", Boolean, 1, 0},
    {"OpenGL", "gl_shadows", Boolean, 1, 0},
    {"OpenGL", "gl_showtris", Boolean, 1, 0},
    {"OpenGL", "gl_vertex_arrays", Boolean, 1, 0},
    {"OpenGL", "gl_ztrick", Boolean, 1, 0},
    {"OpenGL", "Full_screen", Boolean, 1, 1},
    {"OpenGL", "gl_dynamic", Boolean, 1, 1},
    {"OpenGL", "cl_particles", Boolean, 1, 1},
    {"OpenGL", "lightmap_mono", Boolean, 1, 1, {}, Free, 0, 1, 0, 0, "lightmap"},
    {"OpenGL", "lightmap_color", Boolean, 1, 0, {}, Free, 0, 1, 0, 0, "lightmap"},
    {"OpenGL", "mipmap_pl_updown", Integer, 0, 0, {}, Nearest, 0, 40, 10, 1},
    {"OpenGL", "mipmap_texture_updown", Integer, 0, 0, {}, Nearest, 0, 40, 10, 1},
    {"OpenGL", "mipmap_sky_updown", Integer, 0, 0, {}, Nearest, 0, 40, 10, 1},
    {"OpenGL", "gl_particle_att_a", Integer, 0, 1, {}, Nearest, 0, 99, 100, 2},
    {"OpenGL", "gl_particle_att_b", Integer, 0, 0, {}, Nearest, 0, 99, 100, 2},
    {"OpenGL", "gl_particle_att_c", Integer, 0, 1, {}, Nearest, 0, 99, 100, 2},
    {"OpenGL", "gl_particle_max_size", Integer, 0, 40, {}, Nearest, 0, 99, 1, 0},
    {"OpenGL", "gl_particle_min_size", Integer, 0, 2, {}, Nearest, 0, 99, 1, 0},
    {"OpenGL", "gl_particle_size", Integer, 0, 40, {}, Nearest, 0, 99, 1, 0},
    {"OpenGL", "intensity", Integer, 0, 20, {}, Nearest, 0, 100, 10, 1},
    {"OpenGL", "gl_modulate", Integer, 0, 10, {}, Nearest, 0, 100, 10, 1},
    {"OpenGL", "gl_swapinterval", Integer, 0, 10, {}, Nearest, 0, 100, 10, 1},
    {"OpenGL", "Brightness", Integer, 0, 10, {}, Nearest, 0, 100, 10, 1},
    {"OpenGL", "resolution", Integer, 0, 3, {}, ItemOrNone, 0, 9},
    {"OpenGL", "Texture_mode", Integer, 0, 2, {}, ItemOrNone, 0, 5},
    {"OpenGL", "Texturealphamode", Integer, 0, 0, {}, ItemOrNone, 0, 5},
    {"OpenGL", "Texturesolidmode", Integer, 0, 0, {}, ItemOrNone, 0, 6},
    {"Gun", "cl_gun", Boolean, 1, 1},
    {"Gun", "hand", Integer, 0, 0, {}, ItemOrNone, 0, 2},
    {"Gun", "crosshair", Integer, 0, 1, {}, ItemOrNone, 0, 3},
    {"Gun", "gun_z", Integer, 0, 0, {}, Nearest, -10, 10},
    {"Gun", "gun_x", Integer, 0, 0, {}, Nearest, -10, 10},
    {"Gun", "gun_y", Integer, 0, 0, {}, Nearest, -10, 10},
    {"Gun", "gun_img.top", Integer, 0, 112, {}, Nearest, -32768, 32767},
    {"Gun", "gun_img.left", Integer, 0, 136, {}, Nearest, -32768, 32767},
    {"Sound", "sound_on", Boolean, 1, 1},
    {"Sound", "cd", Boolean, 1, 0},
    {"Sound", "footstep", Boolean, 1, 1},
    {"Sound", "s_primary", Boolean, 1, 1},
    {"Sound", "sound_8bit", Boolean, 1, 0, {}, Free, 0, 1, 0, 0, "sample_bits"},
    {"Sound", "sound_11kHz", Boolean, 1, 0, {}, Free, 0, 1, 0, 0, "sample_rate"},
    {"Sound", "s_volume", Integer, 0, 7, {}, Nearest, 0, 10},
    {"Sound", "s_mixahead", Integer, 0, 20, {}, Nearest, 0, 100, 100, 2},
    {"Mouse", "mouse_on", Boolean, 1, 1},
    {"Mouse", "freelook", Boolean, 1, 0},
    {"Mouse", "m_filter", Boolean, 1, 0},
    {"Mouse", "Joystick", Boolean, 1, 0},
    {"Mouse", "sensitivity", Integer, 0, 3, {}, Nearest, 0, 15},
    {"Mouse", "m_forward", Integer, 0, 10, {}, Nearest, 0, 100, 10, 1},
    {"Mouse", "m_side", Integer, 0, 8, {}, Nearest, 0, 100, 10, 1},
    {"Mouse", "m_pitch", Integer, 0, 22, {}, Nearest, 0, 100, 1000, 3},
    {"Mouse", "m_yaw", Integer, 0, 22, {}, Nearest, 0, 100, 1000, 3},
    {"Skill", "skill_easy", Boolean, 1, 0, {}, Free, 0, 1, 0, 0, "skill"},
    {"Skill", "skill_normal", Boolean, 1, 0, {}, Free, 0, 1, 0, 0, "skill"},
    {"Skill", "skill_death", Boolean, 1, 0},
    {"Skill", "fraglimit", Integer, 0, 0, {}, Nearest, 0, 666},
    {"Skill", "timelimit", Integer, 0, 0, {}, Nearest, 0, 666},
    {"Etc.", "set_game", Boolean, 1, 0},
    {"Etc.", "always_run", Boolean, 1, 0},
    {"Etc.", "Timedemo", Boolean, 1, 0},
    {"Etc.", "map", Boolean, 1, 0},
    {"Etc.", "demo_rec", Boolean, 1, 0},
    {"Etc.", "map_ListBox", Integer, -1, -1, {}, ItemOrNone, 0, 52},
    {"Etc.", "map_FileListBox", Integer, -1, -1, {}, ItemOrNone, 0, Unbounded},
    {"Etc.", "demo_FileListBox", Integer, -1, -1, {}, ItemOrNone, 0, Unbounded},
    {"Etc.", "map2_FileListBox", Integer, -1, -1, {}, ItemOrNone, 0, Unbounded},
    {"Etc.", "demo2_FileListBox", Integer, -1, -1, {}, ItemOrNone, 0, Unbounded},
    {"Etc.", "Game_Directory", String, 0, 0},
    {"Etc.", "demo_rec_name", String, 0, 0},
    {"Etc.", "set_game_enabled", Boolean, 1, 1},
    {"Info", "line 0", String, 0, 0},
    {"Info", "line 1", String, 0, 0},
    {"Info", "line 2", String, 0, 0},
    {"Info", "line 3", String, 0, 0},
    {"Info", "line 4", String, 0, 0},
    {"Info", "line 5", String, 0, 0},
    {"Info", "line 6", String, 0, 0},
    {"Info", "line 7", String, 0, 0},
    {"Info", "line 8", String, 0, 0},
    {"Info", "line 9", String, 0, 0},
    {"Info", "line 10", String, 0, 0},
    {"Info", "line 11", String, 0, 0},
    {"Info", "line 12", String, 0, 0},
    {"Info", "line 13", String, 0, 0},
    {"Info", "line 14", String, 0, 0},
    {"Info", "line 15", String, 0, 0},
    {"Info", "line 16", String, 0, 0},
    {"Info", "line 17", String, 0, 0},
    {"Info", "line 18", String, 0, 0},
    {"Info", "line 19", String, 0, 0},
    {"Info", "line 20", String, 0, 0},
    {"Info", "line 21", String, 0, 0},
    {"Info", "line 22", String, 0, 0},
    {"Info", "line 23", String, 0, 0},
    {"Info", "line 24", String, 0, 0},
    {"Info", "line 25", String, 0, 0},
    {"Info", "line 26", String, 0, 0},
    {"Info", "line 27", String, 0, 0},
    {"Info", "line 28", String, 0, 0},
    // Added later, each in a section of its own so the older ones stay as they were; files
    // without them read as before. The size chosen in the resolution list when it is none of
    // the original's ten modes ("1366x768"), and the settings left as the engine has them
    // (their variables' names, separated by blanks).
    {"Screen", "resolution_size", String, 0, 0},
    {"Engine", "left_to_engine", String, 0, 0},
};

// The 146 keys every settings file has had, the engine's, the two above and the data folder's.
static_assert(std::size(Keys) == 150);

} // namespace

std::span<const SettingKey> settings_keys()
{
    // The span views the constexpr array itself, so it stays valid for the whole run and its order
    // is the order a save writes.
    return Keys;
}

const SettingKey &settings_key(std::string_view key)
{
    // Built once, on the first call, as a function-local static, so later calls only search the
    // map. It is keyed by the key name alone, without the section, which is why key names must be
    // unique across sections; with a duplicate, emplace would keep the first entry and the later
    // one could not be found by name.
    static const auto index = [] {
        std::unordered_map<std::string_view, const SettingKey *> map;
        // The map holds views into the table's own constexpr strings and pointers into the table,
        // so no text is copied and nothing dangles.
        for (const SettingKey &k : Keys)
            map.emplace(k.key, &k);
        return map;
    }();
    const auto it = index.find(key);
    // A name missing from the table is a caller's mistake, not a file's: every accessor below
    // passes this exception on rather than reading a default.
    if (it == index.end())
        throw std::out_of_range("no settings key " + std::string(key));
    return *it->second;
}

std::size_t settings_key_index(std::string_view key)
{
    // settings_key returns a reference into Keys itself, so its distance from the array's start is
    // its index; "save_set", the second entry, gives 1.
    return static_cast<std::size_t>(&settings_key(key) - Keys);
}

// Examples from the table: gun_z (Nearest, -10 to 10) turns 15 into 10; resolution (ItemOrNone, 0
// to 9) turns 12 into -1; TabControl (ItemOrFirst, 0 to 5) turns 7 into 0; every key of a Free
// range gets its value back unchanged.
int in_range(const SettingKey &key, int value)
{
    switch (key.range) {
    case Free:
        return value;
    case Nearest:
        return std::clamp(value, key.min, key.max);
    case ItemOrNone:
        return value >= key.min && value <= key.max ? value : -1;
    case ItemOrFirst:
        return value >= key.min && value <= key.max ? value : key.min;
    }
    // Reached only for a ValueRange outside the four named ones; the value then passes unchanged,
    // as for Free.
    return value;
}

std::string memo_line_key(int line)
{
    return "line " + std::to_string(line);
}

std::string stored_boolean(bool value)
{
    // The reader takes a boolean as an integer in which any nonzero value is true, so "1" and "0"
    // read back exactly.
    return value ? "1" : "0";
}

std::string stored_integer(int value)
{
    // Plain decimal, with a minus sign for negatives, which parse_profile_integer reads back for
    // every int value.
    return std::to_string(value);
}

// The reader gets the (section, key) pair of every table entry, so it keeps the values of these
// keys and nothing else from the text.
StoredSettings::StoredSettings(std::string_view text)
    : reader_(text, []() -> const std::vector<ProfileKey> & {
          // The list of wanted keys is built once and shared by reference by every StoredSettings
          // made later, with the table's names converted to std::string.
          static const std::vector<ProfileKey> wanted = [] {
              std::vector<ProfileKey> keys;
              for (const SettingKey &k : Keys)
                  keys.push_back({std::string(k.section), std::string(k.key)});
              return keys;
          }();
          return wanted;
      }())
{
}

bool StoredSettings::boolean(std::string_view key) const
{
    const SettingKey &k = settings_key(key);
    // The table's fallback decides a missing or malformed value, not its initial value: "close"
    // starts unchecked in the window (initial 0), but a file without it reads true (fallback 1).
    return reader_.read_boolean(k.section, k.key, k.fallback != 0);
}

int StoredSettings::integer(std::string_view key) const
{
    const SettingKey &k = settings_key(key);
    // A missing or malformed value gives the fallback, such as -1 (no selection) for map_ListBox.
    // A value that does parse comes back as stored, not passed through in_range, so an
    // out-of-range number reaches the caller unchanged.
    return reader_.read_integer(k.section, k.key, k.fallback);
}

std::string StoredSettings::text(std::string_view key, const std::string &fallback) const
{
    // The table supplies only the section here: the key's fallback and initial_text are not used,
    // so a missing text is the caller's fallback, empty by default. That is how "Game_Directory"
    // can fall back to the start folder, which only the window knows. The key's form is not
    // checked, so any key may be read as text.
    const SettingKey &k = settings_key(key);
    return reader_.read_string(k.section, k.key, fallback);
}

} // namespace corvane
