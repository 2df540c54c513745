/*
 * Works out which of the window's settings can be taken from what an engine holds after it starts.
 * start_up_values layers the engine's defaults, then its early scripts (bare assignments only to
 * variables already made), then "+set" arguments, then the late scripts. take_engine_settings
 * walks setting_readings; for each variable read, the generator in holders() offers candidate
 * states of its controls. Each candidate is applied to a copy of a base snapshot, the script is
 * written from it, and writes_back checks that every line it writes for that reading matches the
 * engine's value. The first candidate that matches gives the stored keys; with none, the variable
 * is left to the engine.
 */
#include "core/engine_values/take_settings.h"

#include "core/common/readout.h"
#include "core/common/text.h"
#include "core/config/screen_size.h"
#include "core/engine_values/engine_defaults.h"
#include "core/engine_values/engine_script.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <system_error>
#include <unordered_map>

namespace corvane {

namespace {

using Stored = std::vector<std::pair<std::string, std::string>>;

// One state of a setting's controls: how it shows in the snapshot and in the settings file.
struct Candidate
{
    // Sets this state's fields on a snapshot; `stored` holds the settings-file keys and texts that
    // are appended to TakenSettings::stored when this state writes back.
    std::function<void(ConfigSnapshot &)> apply;
    Stored stored;
};
using Candidates = std::vector<Candidate>;
using Generator = std::function<Candidates(Engine, const EngineValues &)>;

// The whole text as a finite number: surrounding spaces and one leading '+' are taken off first,
// because from_chars accepts neither; " +3.5 " gives 3.5.
std::optional<double> number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse ("12abc") fails because `end` must reach the end of the text, and "inf" or
    // "nan", which from_chars accepts, fail the isfinite test; empty text gives nullopt.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Q2PRO saves a window's place with its size, "WxH+X+Y" (VID_SetGeometry's "%dx%d%+d%+d" in
// src/client/refresh.c); the size is what the control holds and what q2config.cfg sets.
std::string geometry_size(std::string geometry)
{
    // The cut is made at the first '+' or '-' after the 'x', so "640x480+10-20" becomes "640x480";
    // text with no 'x', or no sign after it, comes back unchanged.
    if (const size_t x = geometry.find_first_of("xX"); x != std::string::npos)
        if (const size_t place = geometry.find_first_of("+-", x); place != std::string::npos)
            geometry.resize(place);
    return geometry;
}

// Two candidates, off and then on, stored as "0" and "1"; because the first candidate that writes
// back wins, their order decides which one is taken when both would match.
Generator check(std::string key, bool ConfigSnapshot::*field)
{
    return [=](Engine, const EngineValues &) {
        Candidates out;
        for (const bool on : {false, true})
            out.push_back({[=](ConfigSnapshot &s) { s.*field = on; }, {{key, on ? "1" : "0"}}});
        return out;
    };
}

// One candidate for each integer from min to max inclusive, stored as its decimal text; hand (0 to
// 2) gives three.
Generator whole(std::string key, int ConfigSnapshot::*field, int min, int max)
{
    return [=](Engine, const EngineValues &) {
        Candidates out;
        for (int v = min; v <= max; ++v)
            out.push_back({[=](ConfigSnapshot &s) { s.*field = v; }, {{key, std::to_string(v)}}});
        return out;
    };
}

// A spin edit's range is too wide to try whole: its one candidate is the engine's number.
Generator spin(std::string key, int ConfigSnapshot::*field, std::string_view variable, int min, int max)
{
    // `variable` is looked up among the engine's values, while `key` names the settings-file
    // entry; a value that is missing, not a number, out of range or fractional gives no candidate,
    // so the setting is left to the engine. For example, timelimit "20" gives 20, but "20.5" or
    // "700" gives nothing.
    return [=, variable = std::string(variable)](Engine, const EngineValues &values) {
        Candidates out;
        const auto it = values.find(variable);
        if (it == values.end())
            return out;
        const std::optional<double> n = number(it->second);
        if (n && *n >= min && *n <= max && *n == std::floor(*n)) {
            const int v = static_cast<int>(*n);
            out.push_back({[=](ConfigSnapshot &s) { s.*field = v; }, {{key, std::to_string(v)}}});
        }
        return out;
    };
}

// A stepper: its stored position and its readout text, as the window's handler shows it.
Generator stepper(std::string key, std::string ConfigSnapshot::*field, int min, int max, int divisor, int width,
                  int decimals)
{
    // For each position p from min to max, the snapshot field gets the readout text shown for p
    // (integer_readout when divisor is 0, else updownClick), while the settings file stores p
    // itself.
    return [=](Engine, const EngineValues &) {
        Candidates out;
        for (int p = min; p <= max; ++p) {
            const std::string text =
                divisor == 0 ? integer_readout(p) : updownClick(p, divisor, width, decimals);
            out.push_back({[=](ConfigSnapshot &s) { s.*field = text; }, {{key, std::to_string(p)}}});
        }
        return out;
    };
}

// A fixed list of states, copied out on every call; the engine and its values play no part.
Generator choices(Candidates list)
{
    return [list = std::move(list)](Engine, const EngineValues &) { return list; };
}

// The nineteen boxes: the engine's word, when it has no bit that belongs to no box.
Generator dmflags()
{
    static const char *const Keys[19] = {
        "DF_NO_HEALTH",      "DF_NO_ITEMS",      "DF_WEAPONS_STAY",     "DF_NO_FALLING",  "DF_INSTANT_ITEMS",
        "DF_SAME_LEVEL",     "DF_SKINTEAMS",     "DF_MODELTEAMS",       "DF_NO_FRIENDLY_FIRE",
        "DF_SPAWN_FARTHEST", "DF_FORCE_RESPAWN", "DF_NO_ARMOR",         "DF_ALLOW_EXIT",
        "DF_INFINITE_AMMO",  "DF_QUAD_DROP",     "DF_FIXED_FOV",        "DF_CTF_FORCEJOIN",
        "DF_ARMOR_PROTECT",  "DF_CTF_NO_TECH"};
    return [](Engine, const EngineValues &values) {
        Candidates out;
        const auto it = values.find("dmflags");
        const std::optional<double> n = it == values.end() ? std::nullopt : number(it->second);
        // Only a whole number from 0 to 1048575 (the largest 20-bit value) is read; a negative,
        // fractional, larger or missing dmflags gives no candidate.
        if (!n || *n < 0 || *n > 1048575 || *n != std::floor(*n))
            return out;
        const long word = static_cast<long>(*n);
        std::array<bool, 19> flags{};
        // Box i is ticked when the word has the bit that dmflags_sum gives for box i alone; any
        // other bit of the word is not kept in `flags`.
        for (size_t i = 0; i < flags.size(); ++i) {
            std::array<bool, 19> one{};
            one[i] = true;
            flags[i] = (word & dmflags_sum(one)) != 0;
        }
        // The stored keys follow the order of Keys, one "1" or "0" for each box.
        Stored stored;
        for (size_t i = 0; i < flags.size(); ++i)
            stored.push_back({Keys[i], flags[i] ? "1" : "0"});
        out.push_back({[=](ConfigSnapshot &s) { s.dmflags = flags; }, std::move(stored)});
        return out;
    };
}

// A size that is one of the original's modes is stored as that mode's index with an empty
// resolution_size; any other size is stored as resolution -1 plus its text.
Candidate size_candidate(ScreenSize size)
{
    if (const std::optional<int> mode = original_mode_of(size))
        return {[m = *mode](ConfigSnapshot &s) {
                    s.resolution = m;
                    s.resolution_size.clear();
                },
                {{"resolution", std::to_string(*mode)}, {"resolution_size", ""}}};
    const std::string text = size_text(size);
    return {[=](ConfigSnapshot &s) {
                s.resolution = -1;
                s.resolution_size = text;
            },
            {{"resolution", "-1"}, {"resolution_size", text}}};
}

// The size the engine has, found from its own variables; the search proves the rest.
Generator resolution()
{
    // Original reads gl_mode as an index into original_modes(); Yamagi reads r_mode, where -1
    // means r_customwidth by r_customheight; any other engine reads the size part of vid_geometry.
    return [](Engine engine, const EngineValues &values) {
        Candidates out;
        // A missing variable reads as empty text, which number() turns into nullopt.
        auto value = [&](std::string_view name) -> std::string {
            const auto it = values.find(name);
            return it == values.end() ? std::string() : it->second;
        };
        std::optional<ScreenSize> size;
        if (engine == Engine::Original) {
            // The list's first entries are the original's modes, in its order.
            const std::optional<double> mode = number(value("gl_mode"));
            // The index must be whole and below the number of original modes; gl_mode "2" gives
            // resolution 2, while "2.5" or "-1" gives no candidate.
            if (mode && *mode >= 0 && *mode < static_cast<double>(original_modes().size()) &&
                *mode == std::floor(*mode))
                out.push_back(
                    {[m = static_cast<int>(*mode)](ConfigSnapshot &s) {
                         s.resolution = m;
                         s.resolution_size.clear();
                     },
                     {{"resolution", std::to_string(static_cast<int>(*mode))}, {"resolution_size", ""}}});
            return out;
        }
        if (engine == Engine::Yamagi) {
            const std::optional<double> mode = number(value("r_mode"));
            if (mode && *mode == -1) {
                // Both custom sizes must parse; they are truncated to whole numbers before being
                // joined as "WxH" and passed to parse_screen_size.
                const std::optional<double> w = number(value("r_customwidth")), h = number(value("r_customheight"));
                if (w && h)
                    size = parse_screen_size(std::to_string(static_cast<long>(*w)) + "x" +
                                             std::to_string(static_cast<long>(*h)));
            } else if (mode && *mode == std::floor(*mode)) {
                // Reached only for a whole r_mode other than -1; a fractional r_mode leaves `size`
                // empty.
                size = yamagi_mode_size(static_cast<int>(*mode));
            }
        } else {
            size = parse_screen_size(geometry_size(value("vid_geometry")));
        }
        if (size)
            out.push_back(size_candidate(*size));
        return out;
    };
}

using S = ConfigSnapshot;

// How the window holds each setting of the script, by its variable in the original engine.
const std::unordered_map<std::string_view, Generator> &holders()
{
    // Keyed by the original engine's variable, while each holder writes its own settings key,
    // which can differ (vid_fullscreen is stored as Full_screen). Built once, on first use; a
    // variable read but missing here is always left to the engine.
    static const std::unordered_map<std::string_view, Generator> map = {
        {"cl_gun", check("cl_gun", &S::cl_gun)},
        {"gun_x", whole("gun_x", &S::gun_x, -10, 10)},
        {"gun_y", whole("gun_y", &S::gun_y, -10, 10)},
        {"gun_z", whole("gun_z", &S::gun_z, -10, 10)},
        {"hand", whole("hand", &S::hand, 0, 2)},
        {"crosshair", whole("crosshair", &S::crosshair, 0, 3)},
        {"gl_3dlabs_broken", check("gl_3dlabs_broken", &S::gl_3dlabs_broken)},
        {"gl_allow_software", check("gl_allow_software", &S::gl_allow_software)},
        {"gl_bitdepth", check("gl_bitdepth", &S::gl_bitdepth)},
        {"gl_clear", check("gl_clear", &S::gl_clear)},
        {"gl_cull", check("gl_cull", &S::gl_cull)},
        {"gl_ext_compiled_vertex_array", check("gl_ext_compiled_vertex_array", &S::gl_ext_compiled_vertex_array)},
        {"gl_ext_multitexture", check("gl_ext_multitexture", &S::gl_ext_multitexture)},
        {"gl_ext_palettedtexture", check("gl_ext_palettedtexture", &S::gl_ext_palettedtexture)},
        {"gl_ext_point_parameters", check("gl_ext_point_parameters", &S::gl_ext_point_parameters)},
        {"gl_ext_swapinterval", check("gl_ext_swapinterval", &S::gl_ext_swapinterval)},
        {"gl_finish", check("gl_finish", &S::gl_finish)},
        {"gl_flashblend", check("gl_flashblend", &S::gl_flashblend)},
        {"gl_lightmap", check("gl_lightmap", &S::gl_lightmap)},
        {"gl_lockpvs", check("gl_lockpvs", &S::gl_lockpvs)},
        {"gl_log", check("gl_log", &S::gl_log)},
        {"gl_nobind", check("gl_nobind", &S::gl_nobind)},
        {"gl_nosubimage", check("gl_nosubimage", &S::gl_nosubimage)},
        {"gl_polyblend", check("gl_polyblend", &S::gl_polyblend)},
        {"gl_round_down", check("gl_round_down", &S::gl_round_down)},
        {"gl_saturatelighting", check("gl_saturatelighting", &S::gl_saturatelighting)},
        {"gl_shadows", check("gl_shadows", &S::gl_shadows)},
        {"gl_showtris", check("gl_showtris", &S::gl_showtris)},
        {"gl_vertex_arrays", check("gl_vertex_arrays", &S::gl_vertex_arrays)},
        {"gl_ztrick", check("gl_ztrick", &S::gl_ztrick)},
        {"cl_particles", check("cl_particles", &S::cl_particles)},
        {"gl_particle_att_a", stepper("gl_particle_att_a", &S::gl_particle_att_a, 0, 99, 100, 3, 2)},
        {"gl_particle_att_b", stepper("gl_particle_att_b", &S::gl_particle_att_b, 0, 99, 100, 3, 2)},
        {"gl_particle_att_c", stepper("gl_particle_att_c", &S::gl_particle_att_c, 0, 99, 100, 3, 2)},
        {"gl_particle_max_size", stepper("gl_particle_max_size", &S::gl_particle_max_size, 0, 99, 0, 0, 0)},
        {"gl_particle_min_size", stepper("gl_particle_min_size", &S::gl_particle_min_size, 0, 99, 0, 0, 0)},
        {"gl_particle_size", stepper("gl_particle_size", &S::gl_particle_size, 0, 99, 0, 0, 0)},
        {"gl_mode", resolution()},
        {"vid_fullscreen", check("Full_screen", &S::full_screen)},
        {"vid_gamma", stepper("Brightness", &S::brightness, 0, 100, 10, 2, 1)},
        {"gl_swapinterval", stepper("gl_swapinterval", &S::gl_swapinterval, 0, 100, 10, 2, 1)},
        {"gl_modulate", stepper("gl_modulate", &S::gl_modulate, 0, 100, 10, 2, 1)},
        {"intensity", stepper("intensity", &S::intensity, 0, 100, 10, 2, 1)},
        {"gl_monolightmap",
         choices({{[](S &s) { s.lightmap_mono = true, s.lightmap_color = false; },
                   {{"lightmap_mono", "1"}, {"lightmap_color", "0"}}},
                  {[](S &s) { s.lightmap_mono = false, s.lightmap_color = true; },
                   {{"lightmap_mono", "0"}, {"lightmap_color", "1"}}},
                  {[](S &s) { s.lightmap_mono = false, s.lightmap_color = false; },
                   {{"lightmap_mono", "0"}, {"lightmap_color", "0"}}}})},
        {"gl_dynamic", check("gl_dynamic", &S::gl_dynamic)},
        {"gl_texturemode", whole("Texture_mode", &S::texture_mode, 0, 5)},
        {"gl_texturealphamode", whole("Texturealphamode", &S::texture_alpha_mode, 0, 5)},
        {"gl_texturesolidmode", whole("Texturesolidmode", &S::texture_solid_mode, 0, 6)},
        {"gl_skymip", stepper("mipmap_sky_updown", &S::mipmap_sky, 0, 40, 10, 2, 1)},
        {"gl_picmip", stepper("mipmap_texture_updown", &S::mipmap_texture, 0, 40, 10, 2, 1)},
        {"gl_playermip", stepper("mipmap_pl_updown", &S::mipmap_player, 0, 40, 10, 2, 1)},
        {"deathmatch", check("skill_death", &S::deathmatch)},
        {"fraglimit", spin("fraglimit", &S::fraglimit, "fraglimit", 0, 666)},
        {"timelimit", spin("timelimit", &S::timelimit, "timelimit", 0, 666)},
        // "skill_normal" holds the Hard button.
        {"skill", choices({{[](S &s) { s.skill_easy = true, s.skill_normal = false; },
                            {{"skill_easy", "1"}, {"skill_normal", "0"}}},
                           {[](S &s) { s.skill_easy = false, s.skill_normal = true; },
                            {{"skill_easy", "0"}, {"skill_normal", "0"}}},
                           {[](S &s) { s.skill_easy = false, s.skill_normal = false; },
                            {{"skill_easy", "0"}, {"skill_normal", "1"}}}})},
        {"s_volume", whole("s_volume", &S::s_volume, 0, 10)},
        // The pair keys hold the second button of their pair.
        {"s_loadas8bit", choices({{[](S &s) { s.sound_8bit = true; }, {{"sound_8bit", "0"}}},
                                  {[](S &s) { s.sound_8bit = false; }, {{"sound_8bit", "1"}}}})},
        {"s_khz", choices({{[](S &s) { s.sound_11kHz = true; }, {{"sound_11kHz", "0"}}},
                           {[](S &s) { s.sound_11kHz = false; }, {{"sound_11kHz", "1"}}}})},
        {"s_mixahead", stepper("s_mixahead", &S::s_mixahead, 0, 100, 100, 3, 2)},
        {"s_primary", check("s_primary", &S::s_primary)},
        {"cl_footsteps", check("footstep", &S::footstep)},
        {"cd_nocd", check("cd", &S::cd)},
        // The line is written with the box ticked only, which the mouse master does.
        {"in_mouse", choices({{[](S &s) { s.mouse_on = true; }, {{"mouse_on", "1"}}}})},
        {"sensitivity", whole("sensitivity", &S::sensitivity, 0, 15)},
        {"freelook", check("freelook", &S::freelook)},
        {"m_filter", check("m_filter", &S::m_filter)},
        {"m_forward", stepper("m_forward", &S::m_forward, 0, 100, 10, 2, 1)},
        {"m_side", stepper("m_side", &S::m_side, 0, 100, 10, 2, 1)},
        {"m_pitch", stepper("m_pitch", &S::m_pitch, 0, 100, 1000, 2, 3)},
        {"m_yaw", stepper("m_yaw", &S::m_yaw, 0, 100, 1000, 2, 3)},
        {"in_joystick", check("Joystick", &S::joystick)},
        {"ctf", check("CTF", &S::ctf)},
        {"dmflags", dmflags()},
        {"cl_run", check("always_run", &S::always_run)},
        {"timedemo", check("Timedemo", &S::timedemo)},
    };
    return map;
}

// Whether the script written with `s` sets every one of `names` it sets as the engine holds it,
// and sets at least one.
bool writes_back(const ConfigSnapshot &s, Engine engine, const std::vector<std::string_view> &names,
                 const EngineValues &values)
{
    // Only the assignments whose names are in `names` count, and each must name a variable the
    // engine holds with the same value. One that is missing or differs makes the result false, and
    // so does a script that writes none of them.
    bool any = false;
    for (const ScriptAssignment &a : script_assignments(q2config_text(s, engine))) {
        if (std::find(names.begin(), names.end(), a.name) == names.end())
            continue;
        const auto it = values.find(a.name);
        if (it == values.end())
            return false;
        // Q2PRO holds a window place along with the size, so only the size part of its value is
        // compared: an engine "800x600+0+0" matches a written "800x600".
        const bool same = engine == Engine::Q2pro && a.name == "vid_geometry"
                              ? geometry_size(it->second) == a.value
                              : same_engine_value(it->second, a.value);
        if (!same)
            return false;
        any = true;
    }
    return any;
}

} // namespace

EngineValues start_up_values(Engine engine, const StartUp &start)
{
    EngineValues values;
    for (const EngineDefault &d : engine_defaults(engine))
        values.emplace(std::string(d.name), std::string(d.value));
    // The variables of the window made before the scripts run: Q2PRO's timedemo
    // (Qcommon_Init in src/common/common.c). Yamagi makes its own after them (Qcommon_Init in
    // src/common/frame.c runs Qcommon_ExecConfigs first), as id's does (qcommon/common.c).
    std::set<std::string, std::less<>> made;
    // Q2PRO makes timedemo before its scripts run, so a bare "timedemo 1" in them takes effect.
    if (engine == Engine::Q2pro)
        made.insert("timedemo");
    for (const std::string &script : start.before_client)
        for (ScriptAssignment &a : script_assignments(script, engine)) {
            // A bare assignment to a variable not yet made is dropped, as the engine would drop
            // it; values from engine_defaults do not count as made here, only timedemo and the
            // names earlier assignments created.
            if (!a.creates && !made.contains(a.name))
                continue; // "Unknown command"
            // Once a script has created a variable, bare assignments to it in later early scripts
            // apply too.
            made.insert(a.name);
            values[a.name] = std::move(a.value);
        }
    const std::vector<std::string> &args = start.command_line;
    // Needs "+set", a non-empty name and a value: {"+set","gl_mode","3","+map","base1"} sets
    // gl_mode to 3 and then skips the pair it used. A trailing "+set name" with no value is
    // ignored.
    for (size_t i = 0; i + 2 < args.size(); ++i)
        if (args[i] == "+set" && !args[i + 1].empty()) {
            values[args[i + 1]] = args[i + 2];
            i += 2;
        }
    // Late scripts run when every variable exists, so each assignment applies and the last one
    // wins.
    for (const std::string &script : start.after_client)
        for (ScriptAssignment &a : script_assignments(script, engine))
            values[a.name] = std::move(a.value);
    return values;
}

EngineValues engine_values(Engine engine, const std::vector<std::string> &scripts)
{
    // Every script counts as an early one; there is no command line and no late script.
    return start_up_values(engine, {scripts, {}, {}});
}

std::vector<std::string> player_script_paths(const std::vector<std::string> &folders)
{
    // config.cfg first, then autoexec.cfg: for each, the first folder in order that holds it, so
    // at most two paths.
    std::vector<std::string> out;
    for (const char *name : {"config.cfg", "autoexec.cfg"})
        for (const std::string &folder : folders)
            if (const std::string path = join_path(folder, name); file_exists(path)) {
                out.push_back(path);
                break;
            }
    return out;
}

bool same_engine_value(std::string_view a, std::string_view b)
{
    // Two numbers compare as floats, so "1" equals "1.0". When either side is not a number, the
    // texts compare without regard to ASCII letter case, so "1" and "one" differ.
    const std::optional<double> x = number(a), y = number(b);
    if (x && y)
        return static_cast<float>(*x) == static_cast<float>(*y);
    return ascii_lower(a) == ascii_lower(b);
}

TakenSettings take_engine_settings(Engine engine, const EngineValues &values, const ConfigSnapshot &current)
{
    // The original engine's own defaults are not known here: what it holds comes from the
    // scripts alone, and so only the settings they name can be taken (listen_to_game does).
    if (engine == Engine::Original)
        return {};
    // Every reading's variable goes in, whether read or not; the overload below skips those not
    // read.
    std::set<std::string, std::less<>> all;
    for (const SettingReading &r : setting_readings(engine))
        all.insert(std::string(r.variable));
    TakenSettings taken = take_engine_settings(engine, values, current, all);
    if (engine != Engine::Original)
        taken.stored.insert(taken.stored.begin(), {{"sound_on", "1"}, {"mouse_on", "1"}});
    return taken;
}

TakenSettings take_engine_settings(Engine engine, const EngineValues &values, const ConfigSnapshot &current,
                                   const std::set<std::string, std::less<>> &variables)
{
    TakenSettings taken;
    // Every conditional line written, so that each setting can be proven.
    ConfigSnapshot base = current;
    // These toggles are forced on so that the lines they control are written and can be checked;
    // the current snapshot's own left_to_engine is cleared as well.
    base.cl_gun = base.cl_particles = base.deathmatch = base.sound_on = base.mouse_on = true;
    base.left_to_engine.clear();

    for (const SettingReading &r : setting_readings(engine)) {
        // A reading that is not read, or whose variable was not asked for, lands in neither
        // `stored` nor left_to_engine.
        if (!r.read || !variables.contains(r.variable))
            continue;
        const auto holder = holders().find(r.variable);
        bool found = false;
        if (holder != holders().end()) {
            // The generator is run afresh with the engine's values, and each candidate is applied
            // to its own copy of `base`, so no candidate's changes carry into the next; the first
            // one that writes back is kept.
            for (const Candidate &c : holder->second(engine, values)) {
                ConfigSnapshot s = base;
                c.apply(s);
                if (writes_back(s, engine, r.names, values)) {
                    taken.stored.insert(taken.stored.end(), c.stored.begin(), c.stored.end());
                    found = true;
                    break;
                }
            }
        }
        // A variable with no holder, no candidates (an unreadable value) or no candidate that
        // writes back is left to the engine.
        if (!found)
            taken.left_to_engine.insert(std::string(r.variable));
    }
    return taken;
}

} // namespace corvane
