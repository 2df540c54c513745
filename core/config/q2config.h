// The game's console script q2config.cfg: the plain values it is made from, its exact bytes,
// and where it is written.
#pragma once

#include "core/engines/engine.h"

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The settings on screen as the script needs them. Readouts are the labels' texts as shown,
// never recomputed from their steppers.
struct ConfigSnapshot
{
    // Gun
    bool cl_gun = false;
    int gun_x = 0, gun_y = 0, gun_z = 0;
    int hand = 0, crosshair = 0; // selected index, -1 for none

    // OpenGL
    bool gl_3dlabs_broken = false, gl_allow_software = false, gl_bitdepth = false, gl_clear = false,
         gl_cull = false, gl_ext_compiled_vertex_array = false, gl_ext_multitexture = false,
         gl_ext_palettedtexture = false, gl_ext_point_parameters = false, gl_ext_swapinterval = false,
         gl_finish = false, gl_flashblend = false, gl_lightmap = false, gl_lockpvs = false, gl_log = false,
         gl_nobind = false, gl_nosubimage = false, gl_polyblend = false, gl_round_down = false,
         gl_saturatelighting = false, gl_shadows = false, gl_showtris = false, gl_vertex_arrays = false,
         gl_ztrick = false;
    bool cl_particles = false;
    std::string gl_particle_att_a, gl_particle_att_b, gl_particle_att_c, gl_particle_max_size,
        gl_particle_min_size, gl_particle_size;
    int resolution = 0; // the list's index; the original engine's modes are the first ten
    // The size chosen when it is none of those ten ("1366x768"): a later entry or one typed in.
    std::string resolution_size;
    bool full_screen = false;
    std::string brightness, gl_swapinterval, gl_modulate, intensity;
    bool lightmap_mono = false, lightmap_color = false; // neither: lightmap "1"
    bool gl_dynamic = false;
    int texture_mode = 0, texture_alpha_mode = 0, texture_solid_mode = 0;
    std::string mipmap_sky, mipmap_texture, mipmap_player;

    // Skill
    bool deathmatch = false;
    int fraglimit = 0, timelimit = 0;
    bool skill_easy = false, skill_normal = false; // neither: hard

    // Sound
    bool sound_on = false;
    int s_volume = 0; // 0..10 tenths
    bool sound_8bit = false;
    bool sound_11kHz = false;
    std::string s_mixahead;
    bool s_primary = false, footstep = false, cd = false;

    // Mouse
    bool mouse_on = false;
    int sensitivity = 0;
    bool freelook = false, m_filter = false;
    std::string m_forward, m_side, m_pitch, m_yaw;
    bool joystick = false;

    // Deathmatch flags, in the column order of the dmflags tab (DF_NO_HEALTH first).
    bool ctf = false;
    std::array<bool, 19> dmflags{};

    // Other
    bool always_run = false, timedemo = false;

    // Settings left as the engine has them, by their variable in the original engine (as
    // SettingReading::variable): the window could not show the engine's value, and the player
    // has not changed the control since. Their lines are left out.
    std::set<std::string, std::less<>> left_to_engine;
};

// The game's deathmatch flag word: the sum of the bits of the ticked boxes.
long dmflags_sum(const std::array<bool, 19> &flags);

// The whole file for the engine that will read it, every line ended by CR LF. Each setting is
// written under the name(s) that engine reads, with the value that means the user's choice
// there; a setting the engine has no equivalent for is left out.
std::string q2config_text(const ConfigSnapshot &s, Engine engine = Engine::Original);

// How one engine treats the setting that some controls of the window hold.
struct SettingReading
{
    std::string_view variable; // the original engine's name, as the settings tabs show it
    std::string_view controls; // the window's controls holding it, separated by blanks
    bool read = true;          // false: the engine has no equivalent, nothing is written
    std::string_view note;     // what the user should know about it in this engine, if anything
    std::vector<std::string_view> names; // the variables the engine is written, in line order
};
// Every setting of the script, in file order.
std::vector<SettingReading> setting_readings(Engine engine);

// Where the script goes: into the game (mod) folder the launch will use when the path field
// names an existing file and the game has been located, otherwise into the start folder.
std::string q2config_location(const std::string &start_dir, const std::string &game_root,
                              const std::string &game_name, bool path_names_file);

} // namespace corvane
