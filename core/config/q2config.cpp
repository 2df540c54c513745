#include "core/config/q2config.h"

#include "core/config/screen_size.h"
#include "core/listings/listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace corvane {

namespace {

// The game's values for the three texture combo boxes, by selected index.
const char *const TextureModes[] = {"GL_NEAREST",
                                    "GL_LINEAR",
                                    "GL_NEAREST_MIPMAP_NEAREST",
                                    "GL_LINEAR_MIPMAP_NEAREST",
                                    "GL_NEAREST_MIPMAP_LINEAR",
                                    "GL_LINEAR_MIPMAP_LINEAR"};
const char *const TextureAlphaModes[] = {"default",  "GL_RGBA",  "GL_RGBA2",
                                         "GL_RGBA4", "GL_RGBA8", "GL_RGB5_A1"};
const char *const TextureSolidModes[] = {"default", "GL_RGB",  "GL_RGB2",    "GL_RGB4",
                                         "GL_RGB5", "GL_RGB8", "GL_R3_G3_B2"};

// The game's own deathmatch bits; 65536 belongs to no box.
constexpr long DmflagBits[19] = {1,    2,    4,    8,    16,    32,    64,     128,    256,   512,
                                 1024, 2048, 4096, 8192, 16384, 32768, 131072, 262144, 524288};

// Tenths written as the game reads a volume: 7 gives "0.7", 10 gives "1.0".
std::string tenths(int value)
{
    return std::to_string(value / 10) + "." + std::to_string(value % 10);
}

std::string flag(bool value)
{
    return value ? "1" : "0";
}

// The resolution list's choice: the index of one of the original's ten modes, else the size
// chosen ("1366x768"), else the index as it stands ("-1" for none).
std::string mode_choice(const ConfigSnapshot &s)
{
    if (s.resolution >= 0 && s.resolution < static_cast<int>(original_modes().size()))
        return std::to_string(s.resolution);
    if (parse_screen_size(s.resolution_size))
        return s.resolution_size;
    return std::to_string(s.resolution);
}

// A value from a fixed table; an index outside it gives no line, so the game keeps its own.
template <size_t N> std::optional<std::string> choice(const char *const (&table)[N], int index)
{
    if (index >= 0 && static_cast<size_t>(index) < N)
        return std::string(table[index]);
    return std::nullopt;
}

// How an engine's value is made from the original's text.
enum class Shape {
    Same,
    Inverted,     // "1" and "0" swapped: the box means the opposite variable
    OriginalMode, // the list's choice as one of the original's ten modes, or none
    YamagiMode,   // the list's choice as Yamagi's r_mode, or -1 with the custom size lines
    ModeSize,     // the list's choice as "WxH"
    Reciprocal,   // vid_gamma: the original darkens as it grows, Yamagi brightens
    KeepLightmap, // gl_monolightmap with the "F" that stops the renderer's start-up reset
    Vsync,        // Yamagi's r_vsync: only 1 (and 2, adaptive) wait; the original waits from 1 up
    ColorLightmap, // Q2PRO's gl_coloredlightmaps: "0" (no colour) for the monochrome "1"
};

// The names one engine reads a setting under (none: no equivalent) and how its value is made.
struct Reading
{
    std::array<std::string_view, 2> names{};
    Shape shape = Shape::Same;
    std::string_view note{};
};

constexpr Reading as(std::string_view name, Shape shape = Shape::Same, std::string_view note = {})
{
    return {{name, {}}, shape, note};
}
constexpr Reading both(std::string_view first, std::string_view second, Shape shape = Shape::Same,
                       std::string_view note = {})
{
    return {{first, second}, shape, note};
}
constexpr Reading none(std::string_view note = {})
{
    return {{}, Shape::Same, note};
}

// The master box a line depends on; its section's comments are written in any case.
enum class When { Always, Gun, Particles, Deathmatch, Sound, Mouse };

using Value = std::optional<std::string> (*)(const ConfigSnapshot &);

// One line of the script: a comment (no value), a console command (no value, names only), or
// a setting with the original's name and value and every engine's reading of it.
struct Row
{
    std::string_view text; // the comment, the command, or the original engine's variable
    When when;
    Value value;
    std::string_view controls;
    Reading original, yamagi, q2pro;
};

constexpr std::string_view Gl1 = "Yamagi Quake II reads this only in its OpenGL 1 renderer.";
constexpr std::string_view SdlSound =
    "Yamagi Quake II uses this only with its SDL sound (s_openal 0), not with OpenAL.";
constexpr std::string_view WindowsOnly = "Q2PRO reads this only on Windows.";

Row comment(std::string_view text)
{
    return {text, When::Always, nullptr, {}, {}, {}, {}};
}

#define VALUE(expr) []([[maybe_unused]] const ConfigSnapshot &s) -> std::optional<std::string> { return expr; }
#define FLAG(field) VALUE(flag(s.field))

// Every line in file order, and how each engine reads each setting. The original engine's
// names are the file's own, except gl_ext_pointparameters, which the original's renderer
// spells without the underscore, and the lightmap mode, which its start-up reset would undo.
const Row Rows[] = {
    comment("//Corvane file"),
    comment("//Gun"),
    {"cl_gun", When::Always, FLAG(cl_gun), "cl_gun", as("cl_gun"), as("cl_gun"), as("cl_gun")},
    {"gun_x", When::Gun, VALUE(std::to_string(s.gun_x)), "gun_x", as("gun_x"), as("gun_x"), as("gun_x")},
    {"gun_y", When::Gun, VALUE(std::to_string(s.gun_y)), "gun_y", as("gun_y"), as("gun_y"), as("gun_y")},
    {"gun_z", When::Gun, VALUE(std::to_string(s.gun_z)), "gun_z", as("gun_z"), as("gun_z"), as("gun_z")},
    {"hand", When::Always, VALUE(std::to_string(s.hand)), "hand", as("hand"), as("hand"), as("hand")},
    {"crosshair", When::Always, VALUE(std::to_string(s.crosshair)), "crosshair", as("crosshair"),
     as("crosshair"), as("crosshair")},
    comment("//"),
    comment("//OpenGL"),
    {"gl_3dlabs_broken", When::Always, FLAG(gl_3dlabs_broken), "gl_3dlabs_broken", as("gl_3dlabs_broken"),
     none(), none()},
    {"gl_allow_software", When::Always, FLAG(gl_allow_software), "gl_allow_software", as("gl_allow_software"),
     none(), as("gl_allow_software", Shape::Same, WindowsOnly)},
    {"gl_bitdepth", When::Always, FLAG(gl_bitdepth), "gl_bitdepth", as("gl_bitdepth"), none(), none()},
    {"gl_clear", When::Always, FLAG(gl_clear), "gl_clear", as("gl_clear"), as("r_clear"), as("gl_clear")},
    // Yamagi read gl_cull up to 8.20 and r_cull from 8.30 on.
    {"gl_cull", When::Always, FLAG(gl_cull), "gl_cull", as("gl_cull"), both("gl_cull", "r_cull"), none()},
    {"gl_ext_compiled_vertex_array", When::Always, FLAG(gl_ext_compiled_vertex_array),
     "gl_ext_compiled_vertex_array", as("gl_ext_compiled_vertex_array"), none(), none()},
    {"gl_ext_multitexture", When::Always, FLAG(gl_ext_multitexture), "gl_ext_multitexture",
     as("gl_ext_multitexture"),
     as("gl1_multitexture", Shape::Same,
        "Yamagi Quake II reads this only in its OpenGL 1 renderer, from 8.40 on."),
     none()},
    // Yamagi's GL1 renderer called it gl1_palettedtexture before it became r_palettedtextures.
    {"gl_ext_palettedtexture", When::Always, FLAG(gl_ext_palettedtexture), "gl_ext_palettedtexture",
     as("gl_ext_palettedtexture"), both("gl1_palettedtexture", "r_palettedtextures", Shape::Same, Gl1),
     none()},
    {"gl_ext_point_parameters", When::Always, FLAG(gl_ext_point_parameters), "gl_ext_point_parameters",
     as("gl_ext_pointparameters"), as("gl1_pointparameters", Shape::Same, Gl1), none()},
    {"gl_ext_swapinterval", When::Always, FLAG(gl_ext_swapinterval), "gl_ext_swapinterval",
     as("gl_ext_swapinterval"), none(), none()},
    {"gl_finish", When::Always, FLAG(gl_finish), "gl_finish", as("gl_finish"), as("gl_finish"),
     as("gl_finish")},
    {"gl_flashblend", When::Always, FLAG(gl_flashblend), "gl_flashblend", as("gl_flashblend"),
     as("gl1_flashblend", Shape::Same, Gl1), none()},
    {"gl_lightmap", When::Always, FLAG(gl_lightmap), "gl_lightmap", as("gl_lightmap"), as("r_lightmap"),
     as("gl_lightmap")},
    {"gl_lockpvs", When::Always, FLAG(gl_lockpvs), "gl_lockpvs", as("gl_lockpvs"), as("r_lockpvs"),
     as("gl_lockpvs")},
    {"gl_log", When::Always, FLAG(gl_log), "gl_log", as("gl_log"), none(), none()},
    {"gl_nobind", When::Always, FLAG(gl_nobind), "gl_nobind", as("gl_nobind"), as("gl_nobind"),
     as("gl_nobind")},
    {"gl_nosubimage", When::Always, FLAG(gl_nosubimage), "gl_nosubimage", as("gl_nosubimage"), none(),
     none()},
    // Yamagi read gl1_polyblend up to 8.20 and gl_polyblend from 8.30 on.
    {"gl_polyblend", When::Always, FLAG(gl_polyblend), "gl_polyblend", as("gl_polyblend"),
     both("gl1_polyblend", "gl_polyblend"), as("gl_polyblend")},
    {"gl_round_down", When::Always, FLAG(gl_round_down), "gl_round_down", as("gl_round_down"),
     as("gl1_round_down", Shape::Same, Gl1), as("gl_round_down")},
    {"gl_saturatelighting", When::Always, FLAG(gl_saturatelighting), "gl_saturatelighting",
     as("gl_saturatelighting"), as("gl1_saturatelighting", Shape::Same, Gl1), none()},
    {"gl_shadows", When::Always, FLAG(gl_shadows), "gl_shadows", as("gl_shadows"), as("r_shadows"),
     as("gl_shadows")},
    {"gl_showtris", When::Always, FLAG(gl_showtris), "gl_showtris", as("gl_showtris"), as("gl_showtris"),
     as("gl_showtris")},
    {"gl_vertex_arrays", When::Always, FLAG(gl_vertex_arrays), "gl_vertex_arrays", as("gl_vertex_arrays"),
     none(), none()},
    {"gl_ztrick", When::Always, FLAG(gl_ztrick), "gl_ztrick", as("gl_ztrick"),
     as("gl1_ztrick", Shape::Same, Gl1), none()},
    {"cl_particles", When::Always, FLAG(cl_particles), "cl_particles", as("cl_particles"), as("cl_particles"),
     as("cl_particles")},
    {"gl_particle_att_a", When::Particles, VALUE(s.gl_particle_att_a), "gl_particle_att_a",
     as("gl_particle_att_a"), as("gl1_particle_att_a", Shape::Same, Gl1), none()},
    {"gl_particle_att_b", When::Particles, VALUE(s.gl_particle_att_b), "gl_particle_att_b",
     as("gl_particle_att_b"), as("gl1_particle_att_b", Shape::Same, Gl1), none()},
    {"gl_particle_att_c", When::Particles, VALUE(s.gl_particle_att_c), "gl_particle_att_c",
     as("gl_particle_att_c"), as("gl1_particle_att_c", Shape::Same, Gl1), none()},
    {"gl_particle_max_size", When::Particles, VALUE(s.gl_particle_max_size), "gl_particle_max_size",
     as("gl_particle_max_size"), as("gl1_particle_max_size", Shape::Same, Gl1), none()},
    {"gl_particle_min_size", When::Particles, VALUE(s.gl_particle_min_size), "gl_particle_min_size",
     as("gl_particle_min_size"), as("gl1_particle_min_size", Shape::Same, Gl1), none()},
    {"gl_particle_size", When::Particles, VALUE(s.gl_particle_size), "gl_particle_size",
     as("gl_particle_size"), both("gl1_particle_size", "gl3_particle_size"), none()},
    // Q2PRO picks a full-screen mode by its number in vid_modelist, counted from 1: a list of
    // the one chosen size makes vid_fullscreen "1" mean it, and vid_geometry sizes the window.
    {"gl_mode", When::Always, VALUE(mode_choice(s)), "resolution", as("gl_mode", Shape::OriginalMode),
     as("r_mode", Shape::YamagiMode), both("vid_geometry", "vid_modelist", Shape::ModeSize)},
    {"vid_fullscreen", When::Always, FLAG(full_screen), "Full_screen", as("vid_fullscreen"),
     as("vid_fullscreen"), as("vid_fullscreen")},
    {"vid_gamma", When::Always, VALUE(s.brightness), "Brightness Brightness_txt", as("vid_gamma"),
     as("vid_gamma", Shape::Reciprocal,
        "Yamagi Quake II brightens as vid_gamma grows; the value written is the reciprocal, so the "
        "picture looks as chosen, within Yamagi's own 0.1 to 2.0."),
     as("vid_gamma")},
    {"gl_swapinterval", When::Always, VALUE(s.gl_swapinterval), "gl_swapinterval gl_swapinterval_txt",
     as("gl_swapinterval"), as("r_vsync", Shape::Vsync), as("gl_swapinterval")},
    // The game looks variables up with their letter case, so these two must be lower case.
    {"gl_modulate", When::Always, VALUE(s.gl_modulate), "gl_modulate gl_modulate_txt", as("gl_modulate"),
     as("r_modulate"), as("gl_modulate")},
    {"intensity", When::Always, VALUE(s.intensity), "intensity intensity_txt", as("intensity"),
     both("gl1_intensity", "gl3_intensity"), as("intensity")},
    {"gl_monolightmap", When::Always,
     VALUE(std::string(s.lightmap_mono    ? "0"
                       : s.lightmap_color ? "C"
                                          : "1")),
     "lightmap_mono lightmap_color lightmap_1", as("gl_monolightmap", Shape::KeepLightmap), none(),
     as("gl_coloredlightmaps", Shape::ColorLightmap)},
    {"gl_dynamic", When::Always, FLAG(gl_dynamic), "gl_dynamic", as("gl_dynamic"),
     as("gl1_dynamic", Shape::Same, Gl1), as("gl_dynamic")},
    {"gl_texturemode", When::Always, VALUE(choice(TextureModes, s.texture_mode)), "Texture_mode",
     as("gl_texturemode"), as("gl_texturemode"), as("gl_texturemode")},
    {"gl_texturealphamode", When::Always, VALUE(choice(TextureAlphaModes, s.texture_alpha_mode)),
     "Texturealphamode", as("gl_texturealphamode"), as("gl1_texturealphamode", Shape::Same, Gl1), none()},
    {"gl_texturesolidmode", When::Always, VALUE(choice(TextureSolidModes, s.texture_solid_mode)),
     "Texturesolidmode", as("gl_texturesolidmode"), as("gl1_texturesolidmode", Shape::Same, Gl1), none()},
    {"gl_skymip", When::Always, VALUE(s.mipmap_sky), "mipmap_sky_updown mipmap_sky_txt", as("gl_skymip"),
     none(), none()},
    {"gl_picmip", When::Always, VALUE(s.mipmap_texture), "mipmap_texture_updown mipmap_texture_txt",
     as("gl_picmip"), as("gl1_picmip", Shape::Same, Gl1), as("gl_picmip")},
    {"gl_playermip", When::Always, VALUE(s.mipmap_player), "mipmap_pl_updown mipmap_pl_txt",
     as("gl_playermip"), none(), none()},
    // Only the original engine has the command when autoexec.cfg runs (CL_Init, after the video
    // started). Yamagi and Q2PRO run autoexec.cfg before the client adds it (Yamagi's
    // Qcommon_ExecConfigs before CL_Init and VID_Init in src/client/vid/vid.c; Q2PRO's
    // FS_AddConfigFiles before CL_Init), so it is an unknown command there at every start, and
    // both apply the video settings as they start anyway.
    {"vid_restart", When::Always, nullptr, {}, as("vid_restart"), none(), none()},
    comment("//"),
    comment("//Skill"),
    {"deathmatch", When::Always, FLAG(deathmatch), "skill_death", as("deathmatch"), as("deathmatch"),
     as("deathmatch")},
    // With "set", so the limits hold even before the server has made these variables.
    {"fraglimit", When::Deathmatch, VALUE(std::to_string(s.fraglimit)), "Fraglimit", as("fraglimit"),
     as("fraglimit"), as("fraglimit")},
    {"timelimit", When::Deathmatch, VALUE(std::to_string(s.timelimit)), "Timelimit", as("timelimit"),
     as("timelimit"), as("timelimit")},
    {"skill", When::Always,
     VALUE(std::string(s.skill_easy     ? "0"
                       : s.skill_normal ? "1"
                                        : "2")),
     "skill_easy skill_normal skill_hard", as("skill"), as("skill"), as("skill")},
    comment("//"),
    comment("//Sound"),
    {"s_volume", When::Sound, VALUE(tenths(s.s_volume)), "s_volume", as("s_volume"), as("s_volume"),
     as("s_volume")},
    {"s_loadas8bit", When::Sound, FLAG(sound_8bit), "sound_8bit sound_16bit", as("s_loadas8bit"),
     as("s_loadas8bit", Shape::Same, SdlSound), none()},
    {"s_khz", When::Sound, VALUE(std::string(s.sound_11kHz ? "11" : "22")), "sound_11kHz sound_22kHz",
     as("s_khz"), as("s_khz", Shape::Same, SdlSound), as("s_khz")},
    {"s_mixahead", When::Sound, VALUE(s.s_mixahead), "s_mixahead s_mixahead_txt", as("s_mixahead"),
     as("s_mixahead", Shape::Same, SdlSound), as("s_mixahead")},
    {"s_primary", When::Sound, FLAG(s_primary), "s_primary", as("s_primary"), none(), none()},
    {"cl_footsteps", When::Sound, FLAG(footstep), "footstep", as("cl_footsteps"), as("cl_footsteps"),
     as("cl_footsteps")},
    // Both play the soundtrack from Ogg files instead of the CD: the box turns that on.
    {"cd_nocd", When::Sound, VALUE(flag(!s.cd)), "cd", as("cd_nocd"), as("ogg_enable", Shape::Inverted),
     as("ogg_enable", Shape::Inverted)},
    comment("//"),
    comment("//Mouse"),
    {"in_mouse", When::Mouse, VALUE(flag(true)), "mouse_on", as("in_mouse"), none(), as("in_enable")},
    {"sensitivity", When::Mouse, VALUE(std::to_string(s.sensitivity)), "sensitivity", as("sensitivity"),
     as("sensitivity"), as("sensitivity")},
    {"freelook", When::Mouse, FLAG(freelook), "freelook", as("freelook"), as("freelook"), as("freelook")},
    {"m_filter", When::Mouse, FLAG(m_filter), "m_filter", as("m_filter"), as("m_filter"), as("m_filter")},
    {"m_forward", When::Mouse, VALUE(s.m_forward), "m_forward m_forward_txt", as("m_forward"),
     as("m_forward"), as("m_forward")},
    {"m_side", When::Mouse, VALUE(s.m_side), "m_side m_side_txt", as("m_side"), as("m_side"), as("m_side")},
    {"m_pitch", When::Mouse, VALUE(s.m_pitch), "m_pitch m_pitch_txt", as("m_pitch"), as("m_pitch"),
     as("m_pitch")},
    {"m_yaw", When::Mouse, VALUE(s.m_yaw), "m_yaw m_yaw_txt", as("m_yaw"), as("m_yaw"), as("m_yaw")},
    {"in_joystick", When::Always, FLAG(joystick), "Joystick", as("in_joystick"),
     none("Yamagi Quake II has no in_joystick; unticked, the command line still keeps the joystick off "
          "(in_initjoy 0)."),
     none()},
    comment("//"),
    comment("//DMFlags"),
    // Read by the game library, whichever engine runs it. The CTF library's own default is 1,
    // so an unticked box switches Capture the Flag off there.
    {"ctf", When::Always, FLAG(ctf), "CTF", as("ctf"), as("ctf"), as("ctf")},
    {"dmflags", When::Always, VALUE(std::to_string(dmflags_sum(s.dmflags))),
     "DF_NO_HEALTH DF_NO_ITEMS DF_WEAPONS_STAY DF_NO_FALLING DF_INSTANT_ITEMS DF_SAME_LEVEL DF_SKINTEAMS "
     "DF_MODELTEAMS DF_NO_FRIENDLY_FIRE DF_SPAWN_FARTHEST DF_FORCE_RESPAWN DF_NO_ARMOR DF_ALLOW_EXIT "
     "DF_INFINITE_AMMO DF_QUAD_DROP DF_FIXED_FOV DF_CTF_FORCEJOIN DF_ARMOR_PROTECT DF_CTF_NO_TECH",
     as("dmflags"), as("dmflags"), as("dmflags")},
    comment("//"),
    comment("//Other"),
    {"cl_run", When::Always, FLAG(always_run), "always_run", as("cl_run"), as("cl_run"), as("cl_run")},
    {"timedemo", When::Always, FLAG(timedemo), "Timedemo", as("timedemo"), as("timedemo"), as("timedemo")},
};

#undef FLAG
#undef VALUE

const Reading &reading(const Row &row, Engine engine)
{
    switch (engine) {
    case Engine::Yamagi:
        return row.yamagi;
    case Engine::Q2pro:
        return row.q2pro;
    case Engine::Original:
        break;
    }
    return row.original;
}

bool master_on(When when, const ConfigSnapshot &s)
{
    switch (when) {
    case When::Gun:
        return s.cl_gun;
    case When::Particles:
        return s.cl_particles;
    case When::Deathmatch:
        return s.deathmatch;
    case When::Sound:
        return s.sound_on;
    case When::Mouse:
        return s.mouse_on;
    case When::Always:
        break;
    }
    return true;
}

std::optional<int> whole_number(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> number(const std::string &readout)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(readout.data(), readout.data() + readout.size(), value);
    if (ec != std::errc() || end != readout.data() + readout.size())
        return std::nullopt;
    return value;
}

// The reciprocal of a readout such as "0.8", to two decimals without trailing zeros ("1.25",
// "2.0"), within Yamagi's own range of 0.1 to 2.0: beyond 2.0 its software renderer's
// 2.1 - vid_gamma turns the picture white.
std::optional<std::string> reciprocal(const std::string &readout)
{
    const std::optional<double> value = number(readout);
    if (!value || *value < 0)
        return std::nullopt;
    const long hundredths = std::clamp(std::lround(100.0 / std::max(*value, 0.01)), 10L, 200L);
    std::string out = std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10);
    if (hundredths % 10 != 0)
        out += std::to_string(hundredths % 10);
    return out;
}

// The size of the list's choice as mode_choice() gives it.
std::optional<ScreenSize> chosen_size(const std::string &choice)
{
    if (const std::optional<int> index = whole_number(choice)) {
        if (*index < 0 || *index >= static_cast<int>(original_modes().size()))
            return std::nullopt;
        return original_modes()[static_cast<size_t>(*index)];
    }
    return parse_screen_size(choice);
}

// Yamagi takes a size its mode table lacks as r_mode -1 and these two.
constexpr std::string_view YamagiCustomWidth = "r_customwidth", YamagiCustomHeight = "r_customheight";

std::optional<std::string> shaped(Shape shape, const std::string &value)
{
    switch (shape) {
    case Shape::Same:
        return value;
    case Shape::Inverted:
        return value == "1" ? "0" : "1";
    case Shape::OriginalMode: {
        // No selection stays "-1"; a size the original has no mode for gives no line.
        if (whole_number(value))
            return value;
        const std::optional<int> mode = original_mode_of(*parse_screen_size(value));
        return mode ? std::optional(std::to_string(*mode)) : std::nullopt;
    }
    case Shape::YamagiMode:
    case Shape::ModeSize: {
        const std::optional<ScreenSize> size = chosen_size(value);
        if (!size)
            return std::nullopt;
        if (shape == Shape::ModeSize)
            return size_text(*size);
        return std::to_string(yamagi_mode_of(*size).value_or(-1));
    }
    case Shape::Reciprocal:
        return reciprocal(value);
    case Shape::Vsync: {
        const std::optional<double> interval = number(value);
        if (!interval)
            return std::nullopt;
        return std::string(*interval >= 1 ? "1" : "0");
    }
    case Shape::ColorLightmap:
        return std::string(value == "1" ? "0" : "1");
    case Shape::KeepLightmap:
        // The renderer resets every value whose second letter is not F to "0" when it starts;
        // only the first letter says how lightmaps are drawn. "0" is what the reset gives.
        return value == "0" ? value : value + "F";
    }
    return value;
}

} // namespace

long dmflags_sum(const std::array<bool, 19> &flags)
{
    long sum = 0;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            sum += DmflagBits[i];
    return sum;
}

std::string q2config_text(const ConfigSnapshot &s, Engine engine)
{
    std::string out;
    auto line = [&out](std::string_view text) {
        out += text;
        out += "\r\n";
    };
    for (const Row &row : Rows) {
        if (row.original.names[0].empty()) { // a comment
            line(row.text);
            continue;
        }
        const Reading &r = reading(row, engine);
        if (!master_on(row.when, s) || r.names[0].empty() || s.left_to_engine.contains(row.text))
            continue;
        if (!row.value) {
            line(r.names[0]);
            continue;
        }
        const std::optional<std::string> original = row.value(s);
        if (!original)
            continue;
        const std::optional<std::string> value = shaped(r.shape, *original);
        if (!value)
            continue;
        for (const std::string_view name : r.names)
            if (!name.empty())
                line("set " + std::string(name) + " \"" + *value + '"');
        if (r.shape == Shape::YamagiMode && *value == "-1") {
            const ScreenSize size = *chosen_size(*original);
            line("set " + std::string(YamagiCustomWidth) + " \"" + std::to_string(size.width) + '"');
            line("set " + std::string(YamagiCustomHeight) + " \"" + std::to_string(size.height) + '"');
        }
    }
    return out;
}

std::vector<SettingReading> setting_readings(Engine engine)
{
    std::vector<SettingReading> out;
    for (const Row &row : Rows) {
        if (!row.value)
            continue;
        const Reading &r = reading(row, engine);
        std::vector<std::string_view> names;
        for (const std::string_view name : r.names)
            if (!name.empty())
                names.push_back(name);
        if (r.shape == Shape::YamagiMode) {
            names.push_back(YamagiCustomWidth);
            names.push_back(YamagiCustomHeight);
        }
        out.push_back({row.text, row.controls, !r.names[0].empty(), r.note, std::move(names)});
    }
    return out;
}

std::string q2config_location(const std::string &start_dir, const std::string &game_root,
                              const std::string &game_name, bool path_names_file)
{
    // An empty game root would put the file at the file system's root.
    if (!path_names_file || game_root.empty())
        return join_path(start_dir, "q2config.cfg");
    return join_path(join_path(game_root, game_name), "q2config.cfg");
}

} // namespace corvane
