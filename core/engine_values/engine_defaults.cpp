/*
 * Holds, for each engine that sets values of its own, a fixed table of variable names, the default
 * the engine gives each and where that default is set, and answers lookups into it.
 * engine_defaults picks the table by engine, and engine_default searches that table for one name.
 * The tables are constexpr arrays of string_views over string literals, so the spans and views
 * handed out point at static storage and stay valid for the whole run. Nothing here allocates or
 * changes state.
 */
#include "core/engine_values/engine_defaults.h"

#include <algorithm>

namespace corvane {

namespace {

// Yamagi Quake II 8.20 (tag QUAKE2_8_20, 09d7c41a), the release Debian 12 ships; names that
// later releases brought in are cited at 8.70 (tag QUAKE2_8_70, 76e81f9f). A variable made in
// several places keeps the value of the first: the client's ahead of the renderer's.
constexpr EngineDefault YamagiDefaults[] = {
    {"cl_gun", "2", "8.20 src/client/cl_main.c:499"},
    {"gun_x", "0", "8.20 src/game/savegame/savegame.c:194"},
    {"gun_y", "0", "8.20 src/game/savegame/savegame.c:195"},
    {"gun_z", "0", "8.20 src/game/savegame/savegame.c:196"},
    {"hand", "0", "8.20 src/client/cl_main.c:537"},
    {"crosshair", "0", "8.20 src/client/cl_view.c:668"},
    {"r_clear", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1254"},
    {"gl_cull", "1", "8.20 src/client/refresh/gl1/gl1_main.c:1255"},
    {"r_cull", "1", "8.70 src/client/refresh/gl1/gl1_main.c:1267"},
    {"gl1_multitexture", "1", "8.70 src/client/refresh/gl1/gl1_main.c:1282"},
    {"gl1_palettedtexture", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1266"},
    {"r_palettedtextures", "0", "8.70 src/client/refresh/gl1/gl1_main.c:1280"},
    {"gl1_pointparameters", "1", "8.20 src/client/refresh/gl1/gl1_main.c:1267"},
    {"gl_finish", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1253"},
    {"gl1_flashblend", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1257"},
    {"r_lightmap", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1242"},
    {"r_lockpvs", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1264"},
    {"gl_nobind", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1246"},
    {"gl1_polyblend", "1", "8.20 src/client/refresh/gl1/gl1_main.c:1256"},
    {"gl_polyblend", "1", "8.70 src/client/refresh/gl1/gl1_main.c:1268"},
    {"gl1_round_down", "1", "8.20 src/client/refresh/gl1/gl1_main.c:1247"},
    {"gl1_saturatelighting", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1272"},
    {"r_shadows", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1243"},
    {"gl_showtris", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1249"},
    {"gl1_ztrick", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1251"},
    {"cl_particles", "1", "8.20 src/client/cl_main.c:496"},
    {"gl1_particle_att_a", "0.01", "8.20 src/client/refresh/gl1/gl1_main.c:1235"},
    {"gl1_particle_att_b", "0.0", "8.20 src/client/refresh/gl1/gl1_main.c:1236"},
    {"gl1_particle_att_c", "0.01", "8.20 src/client/refresh/gl1/gl1_main.c:1237"},
    {"gl1_particle_max_size", "40", "8.20 src/client/refresh/gl1/gl1_main.c:1233"},
    {"gl1_particle_min_size", "2", "8.20 src/client/refresh/gl1/gl1_main.c:1232"},
    {"gl1_particle_size", "40", "8.20 src/client/refresh/gl1/gl1_main.c:1234"},
    {"gl3_particle_size", "40", "8.20 src/client/refresh/gl3/gl3_main.c:215"},
    {"r_mode", "4", "8.20 src/client/refresh/gl1/gl1_main.c:1241"},
    {"r_customwidth", "1024", "8.20 src/client/refresh/gl1/gl1_main.c:1277"},
    {"r_customheight", "768", "8.20 src/client/refresh/gl1/gl1_main.c:1278"},
    {"vid_fullscreen", "0", "8.20 src/client/vid/vid.c:570"},
    {"vid_gamma", "1.0", "8.20 src/client/vid/vid.c:569"},
    {"r_vsync", "1", "8.20 src/client/refresh/gl1/gl1_main.c:1270"},
    {"r_modulate", "1", "8.20 src/client/refresh/gl1/gl1_main.c:1240"},
    {"gl1_intensity", "2", "8.20 src/client/refresh/gl1/gl1_image.c:1452"},
    {"gl3_intensity", "1.5", "8.20 src/client/refresh/gl3/gl3_main.c:247"},
    {"gl1_dynamic", "1", "8.20 src/client/refresh/gl1/gl1_main.c:1245"},
    {"gl_texturemode", "GL_LINEAR_MIPMAP_NEAREST", "8.20 src/client/refresh/gl1/gl1_main.c:1260"},
    {"gl1_texturealphamode", "default", "8.20 src/client/refresh/gl1/gl1_main.c:1261"},
    {"gl1_texturesolidmode", "default", "8.20 src/client/refresh/gl1/gl1_main.c:1262"},
    {"gl1_picmip", "0", "8.20 src/client/refresh/gl1/gl1_main.c:1248"},
    {"skill", "1", "8.20 src/server/sv_main.c:586"},
    {"deathmatch", "0", "8.20 src/server/sv_main.c:588"},
    {"dmflags", "16", "8.20 src/server/sv_main.c:590 (DF_INSTANT_ITEMS)"},
    {"fraglimit", "0", "8.20 src/server/sv_main.c:591"},
    {"timelimit", "0", "8.20 src/server/sv_main.c:592"},
    {"s_volume", "0.7", "8.20 src/client/sound/sound.c:1533"},
    {"s_khz", "44", "8.20 src/client/sound/sound.c:1534"},
    {"s_loadas8bit", "0", "8.20 src/client/sound/sound.c:1535"},
    {"s_mixahead", "0.14", "8.20 src/client/sound/sound.c:1536"},
    {"cl_footsteps", "1", "8.20 src/client/cl_main.c:500"},
    {"ogg_enable", "1", "8.20 src/client/sound/ogg.c:666"},
    {"sensitivity", "3", "8.20 src/client/input/sdl.c:1726"},
    {"freelook", "1", "8.20 src/client/input/sdl.c:1717"},
    {"m_filter", "0", "8.20 src/client/input/sdl.c:1720"},
    {"m_forward", "1", "8.20 src/client/input/sdl.c:1722"},
    {"m_side", "0.8", "8.20 src/client/input/sdl.c:1724"},
    {"m_pitch", "0.022", "8.20 src/client/input/sdl.c:1723"},
    {"m_yaw", "0.022", "8.20 src/client/input/sdl.c:1725"},
    {"cl_run", "0", "8.20 src/client/cl_main.c:512"},
    {"timedemo", "0", "8.20 src/common/frame.c:369"},
};

// Q2PRO at commit 3aa0d40b (skullernet/q2pro).
constexpr EngineDefault Q2proDefaults[] = {
    {"cl_gun", "1", "src/client/main.c:2726"},
    {"gun_x", "0", "src/game/g_main.c:107"},
    {"gun_y", "0", "src/game/g_main.c:108"},
    {"gun_z", "0", "src/game/g_main.c:109"},
    {"hand", "0", "src/client/main.c:2823"},
    {"crosshair", "0", "src/client/screen.c:1413"},
    {"gl_allow_software", "0", "src/windows/wgl.c:291"},
    {"gl_clear", "0", "src/refresh/main.c:1134"},
    {"gl_finish", "0", "src/refresh/main.c:1138"},
    {"gl_lightmap", "0", "src/refresh/main.c:1142"},
    {"gl_lockpvs", "0", "src/refresh/main.c:1141"},
    {"gl_nobind", "0", "src/refresh/main.c:1128"},
    {"gl_polyblend", "1", "src/refresh/main.c:1148"},
    {"gl_round_down", "0", "src/refresh/texture.c:1270"},
    {"gl_shadows", "0", "src/refresh/main.c:1081"},
    {"gl_showtris", "0", "src/refresh/main.c:1121"},
    {"gl_coloredlightmaps", "1", "src/refresh/main.c:1086"},
    {"cl_particles", "1", "src/client/view.c:578"},
    {"vid_geometry", "640x480", "src/client/refresh.c:345, meson_options.txt:156"},
    {"vid_fullscreen", "0", "src/client/refresh.c:343"},
    {"vid_gamma", "1", "src/refresh/texture.c:1278"},
    {"gl_swapinterval", "1", "src/refresh/main.c:1111"},
    {"gl_modulate", "1", "src/refresh/main.c:1082"},
    {"intensity", "2", "src/refresh/texture.c:1276"},
    {"gl_dynamic", "1", "src/refresh/main.c:1092"},
    {"gl_texturemode", "GL_LINEAR_MIPMAP_LINEAR", "src/refresh/texture.c:1263"},
    {"gl_picmip", "0", "src/refresh/texture.c:1271"},
    {"skill", "1", "src/server/main.c:2181"},
    {"deathmatch", "1", "src/server/main.c:2182"},
    {"dmflags", "16", "src/server/main.c:2185 (DF_INSTANT_ITEMS)"},
    {"fraglimit", "0", "src/server/main.c:2186"},
    {"timelimit", "0", "src/server/main.c:2187"},
    {"s_volume", "0.7", "src/client/sound/main.c:148"},
    {"s_khz", "44", "src/client/sound/dma.c:560"},
    {"s_mixahead", "0.1", "src/client/sound/dma.c:561"},
    {"cl_footsteps", "1", "src/client/main.c:2733"},
    {"ogg_enable", "1", "src/client/sound/ogg.c:806"},
    {"in_enable", "1", "src/client/input.c:187"},
    {"sensitivity", "3", "src/client/input.c:715"},
    {"freelook", "1", "src/client/input.c:712"},
    {"m_filter", "0", "src/client/input.c:721"},
    {"m_forward", "1", "src/client/input.c:719"},
    {"m_side", "1", "src/client/input.c:720"},
    {"m_pitch", "0.022", "src/client/input.c:717"},
    {"m_yaw", "0.022", "src/client/input.c:718"},
    {"cl_run", "1", "src/client/input.c:710"},
    {"timedemo", "0", "src/common/common.c:928"},
};

} // namespace

// Chooses the table with a switch that has no default label, so an Engine value the switch does
// not name falls through to the empty span at the end, as the original engine does. A C array
// converts to the span implicitly and carries its length. The entries keep their listing order,
// which is not sorted by name.
std::span<const EngineDefault> engine_defaults(Engine engine)
{
    switch (engine) {
    case Engine::Yamagi:
        return YamagiDefaults;
    case Engine::Q2pro:
        return Q2proDefaults;
    // The original engine has no table: its values at creation are the window's, so it breaks out
    // to the empty span.
    case Engine::Original:
        break;
    }
    // An empty span has no entries, so engine_default finds nothing in it and returns nullopt for
    // every name.
    return {};
}

// Looks a name up in the engine's table by exact, case-sensitive comparison, so "CL_GUN" does not
// match "cl_gun". For example, "cl_gun" gives "2" for Yamagi, "1" for Q2PRO and nothing for the
// original engine. "r_mode" gives nothing for Q2PRO, whose table lists vid_geometry instead.
std::optional<std::string_view> engine_default(Engine engine, std::string_view name)
{
    // The span refers to the static table, so this local holds only a pointer and a length.
    const std::span<const EngineDefault> table = engine_defaults(engine);
    // Scans linearly from the front, with no index kept. If a name were listed twice, the earlier
    // entry would be the one returned.
    const auto it = std::find_if(table.begin(), table.end(), [&](const EngineDefault &d) { return d.name == name; });
    if (it == table.end())
        return std::nullopt;
    // The returned view points into the table's literal, not into `name`, so it stays valid after
    // the caller's argument is gone.
    return it->value;
}

} // namespace corvane
