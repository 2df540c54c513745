#include "core/config/q2config.h"

#include "core/listings/listing.h"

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

class Lines
{
public:
    void line(const std::string &text)
    {
        out_ += text;
        out_ += "\r\n";
    }
    void set(const std::string &variable, const std::string &value)
    {
        line("set " + variable + " \"" + value + '"');
    }
    void set(const std::string &variable, int value) { set(variable, std::to_string(value)); }
    void flag(const std::string &variable, bool value) { set(variable, value ? "1" : "0"); }
    // A value from a fixed table; an index outside it leaves the line out, so the game keeps
    // its own value.
    template <size_t N> void choice(const std::string &variable, const char *const (&table)[N], int index)
    {
        if (index >= 0 && static_cast<size_t>(index) < N)
            set(variable, table[index]);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Tenths written as the game reads a volume: 7 gives "0.7", 10 gives "1.0".
std::string tenths(int value)
{
    return std::to_string(value / 10) + "." + std::to_string(value % 10);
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

std::string q2config_text(const ConfigSnapshot &s)
{
    Lines f;
    f.line("//Corvane file");

    f.line("//Gun");
    f.flag("cl_gun", s.cl_gun);
    if (s.cl_gun) {
        f.set("gun_x", s.gun_x);
        f.set("gun_y", s.gun_y);
        f.set("gun_z", s.gun_z);
    }
    f.set("hand", s.hand);
    f.set("crosshair", s.crosshair);
    f.line("//");

    f.line("//OpenGL");
    f.flag("gl_3dlabs_broken", s.gl_3dlabs_broken);
    f.flag("gl_allow_software", s.gl_allow_software);
    f.flag("gl_bitdepth", s.gl_bitdepth);
    f.flag("gl_clear", s.gl_clear);
    f.flag("gl_cull", s.gl_cull);
    f.flag("gl_ext_compiled_vertex_array", s.gl_ext_compiled_vertex_array);
    f.flag("gl_ext_multitexture", s.gl_ext_multitexture);
    f.flag("gl_ext_palettedtexture", s.gl_ext_palettedtexture);
    f.flag("gl_ext_point_parameters", s.gl_ext_point_parameters);
    f.flag("gl_ext_swapinterval", s.gl_ext_swapinterval);
    f.flag("gl_finish", s.gl_finish);
    f.flag("gl_flashblend", s.gl_flashblend);
    f.flag("gl_lightmap", s.gl_lightmap);
    f.flag("gl_lockpvs", s.gl_lockpvs);
    f.flag("gl_log", s.gl_log);
    f.flag("gl_nobind", s.gl_nobind);
    f.flag("gl_nosubimage", s.gl_nosubimage);
    f.flag("gl_polyblend", s.gl_polyblend);
    f.flag("gl_round_down", s.gl_round_down);
    f.flag("gl_saturatelighting", s.gl_saturatelighting);
    f.flag("gl_shadows", s.gl_shadows);
    f.flag("gl_showtris", s.gl_showtris);
    f.flag("gl_vertex_arrays", s.gl_vertex_arrays);
    f.flag("gl_ztrick", s.gl_ztrick);
    f.flag("cl_particles", s.cl_particles);
    if (s.cl_particles) {
        f.set("gl_particle_att_a", s.gl_particle_att_a);
        f.set("gl_particle_att_b", s.gl_particle_att_b);
        f.set("gl_particle_att_c", s.gl_particle_att_c);
        f.set("gl_particle_max_size", s.gl_particle_max_size);
        f.set("gl_particle_min_size", s.gl_particle_min_size);
        f.set("gl_particle_size", s.gl_particle_size);
    }
    f.set("gl_mode", s.resolution);
    f.flag("vid_fullscreen", s.full_screen);
    f.set("vid_gamma", s.brightness);
    f.set("gl_swapinterval", s.gl_swapinterval);
    // The game looks variables up with their letter case, so these two must be lower case.
    f.set("gl_modulate", s.gl_modulate);
    f.set("intensity", s.intensity);
    f.set("gl_monolightmap", s.lightmap_mono ? "0" : s.lightmap_color ? "C" : "1");
    f.flag("gl_dynamic", s.gl_dynamic);
    f.choice("gl_texturemode", TextureModes, s.texture_mode);
    f.choice("gl_texturealphamode", TextureAlphaModes, s.texture_alpha_mode);
    f.choice("gl_texturesolidmode", TextureSolidModes, s.texture_solid_mode);
    f.set("gl_skymip", s.mipmap_sky);
    f.set("gl_picmip", s.mipmap_texture);
    f.set("gl_playermip", s.mipmap_player);
    f.line("vid_restart");
    f.line("//");

    f.line("//Skill");
    f.flag("deathmatch", s.deathmatch);
    if (s.deathmatch) {
        // With "set", so the limits hold even before the server has made these variables.
        f.set("fraglimit", s.fraglimit);
        f.set("timelimit", s.timelimit);
    }
    f.set("skill", s.skill_easy ? "0" : s.skill_normal ? "1" : "2");
    f.line("//");

    f.line("//Sound");
    if (s.sound_on) {
        f.set("s_volume", tenths(s.s_volume));
        f.flag("s_loadas8bit", s.sound_8bit);
        f.set("s_khz", s.sound_11kHz ? "11" : "22");
        f.set("s_mixahead", s.s_mixahead);
        f.flag("s_primary", s.s_primary);
        f.flag("cl_footsteps", s.footstep);
        f.flag("cd_nocd", !s.cd);
    }
    f.line("//");

    f.line("//Mouse");
    if (s.mouse_on) {
        f.flag("in_mouse", true);
        f.set("sensitivity", s.sensitivity);
        f.flag("freelook", s.freelook);
        f.flag("m_filter", s.m_filter);
        f.set("m_forward", s.m_forward);
        f.set("m_side", s.m_side);
        f.set("m_pitch", s.m_pitch);
        f.set("m_yaw", s.m_yaw);
    }
    f.flag("in_joystick", s.joystick);
    f.line("//");

    f.line("//DMFlags");
    f.flag("ctf", s.ctf);
    f.set("dmflags", std::to_string(dmflags_sum(s.dmflags)));
    f.line("//");

    f.line("//Other");
    f.flag("cl_run", s.always_run);
    f.flag("timedemo", s.timedemo);
    return f.take();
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
