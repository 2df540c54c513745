// The game's console script: its exact bytes for whole settings states, each value form, the
// texture lines outside their tables, and where the file goes.
#include "core/config/q2config.h"

#include <QFile>
#include <QtTest>

#include <random>

using corvane::ConfigSnapshot;

// Qt Test fixture whose slots run as separate test functions; each slot with a matching _data slot
// runs once per row that slot adds, with the row's columns read back by QFETCH.
class Q2configTest : public QObject
{
    Q_OBJECT
private slots:
    // Builds the two whole-state rows, the bytes written for allOn() and allOff(), each paired
    // with its fixture file and that file's expected count of CRLF-ended lines.
    void wholeFile_data();
    // Compares the written bytes byte for byte with a fixture file, after checking that the
    // fixture itself still has the expected line count and header.
    void wholeFile();
    void valueForms_data();
    void valueForms();
    // Checks the Original engine's output against the frozen writer in before_engines across 2000
    // random states, allowing only the two known rewrites.
    void originalAsBefore();
    // Each row names an engine, a change to allOn(), lines that must appear in that order, and
    // variable names that no line may start with.
    void engineLines_data();
    void engineLines();
    // Cross-checks the per-engine setting readings against the number of set lines actually
    // written.
    void readings();
    // Rows select one of the three texture fields, an index outside its table (-1 or one past the
    // end), and the variable whose line must then vanish.
    void textureLineOutsideTable_data();
    void textureLineOutsideTable();
    // Rows give whether the path names a file, the game root and the game directory name, and the
    // full path expected for q2config.cfg.
    void location_data();
    void location();
};

namespace {

// The 24 renderer flags in their line order, from a pattern of '0' and '1'.
void setOpenGlFlags(ConfigSnapshot &s, const char *pattern)
{
    // Pointer table so the pattern's character i lands in the flag the writer puts on the i-th
    // OpenGL line; the pattern must hold at least 24 characters, and any character other than '1'
    // clears the flag.
    bool *flags[] = {&s.gl_3dlabs_broken,
                     &s.gl_allow_software,
                     &s.gl_bitdepth,
                     &s.gl_clear,
                     &s.gl_cull,
                     &s.gl_ext_compiled_vertex_array,
                     &s.gl_ext_multitexture,
                     &s.gl_ext_palettedtexture,
                     &s.gl_ext_point_parameters,
                     &s.gl_ext_swapinterval,
                     &s.gl_finish,
                     &s.gl_flashblend,
                     &s.gl_lightmap,
                     &s.gl_lockpvs,
                     &s.gl_log,
                     &s.gl_nobind,
                     &s.gl_nosubimage,
                     &s.gl_polyblend,
                     &s.gl_round_down,
                     &s.gl_saturatelighting,
                     &s.gl_shadows,
                     &s.gl_showtris,
                     &s.gl_vertex_arrays,
                     &s.gl_ztrick};
    // std::size gives 24 here, so only the first 24 characters of the pattern are read.
    for (size_t i = 0; i < std::size(flags); ++i)
        *flags[i] = pattern[i] == '1';
}

// Every master box on, every value away from its default where the line can show it.
ConfigSnapshot allOn()
{
    ConfigSnapshot s;
    s.cl_gun = true;
    s.gun_x = -7;
    s.gun_y = 10;
    s.gun_z = 0;
    s.hand = 2;
    s.crosshair = 3;
    // Alternating bits, so a swap of two neighbouring flags in the writer changes the output.
    setOpenGlFlags(s, "101010101010101010101010");
    s.cl_particles = true;
    s.gl_particle_att_a = "0.01";
    s.gl_particle_att_b = "0.99";
    s.gl_particle_att_c = "0.05";
    s.gl_particle_max_size = "99";
    s.gl_particle_min_size = "2";
    s.gl_particle_size = "40";
    s.resolution = 9;
    s.full_screen = true;
    s.brightness = "1.3";
    s.gl_swapinterval = "0.0";
    s.gl_modulate = "2.5";
    s.intensity = "10.0";
    s.lightmap_color = true;
    s.gl_dynamic = true;
    // Index 5 is the last TextureModes entry; 5 and 6 below are the last entries of the alpha and
    // solid tables, GL_RGB5_A1 and GL_R3_G3_B2.
    s.texture_mode = 5;
    s.texture_alpha_mode = 5;
    s.texture_solid_mode = 6;
    s.mipmap_sky = "4.0";
    s.mipmap_texture = "0.5";
    s.mipmap_player = "1.2";
    s.deathmatch = true;
    s.fraglimit = 20;
    s.timelimit = 666;
    s.sound_on = true;
    s.s_volume = 10;
    s.sound_8bit = true;
    s.sound_11kHz = true;
    s.s_mixahead = "0.20";
    s.s_primary = true;
    s.cd = true;
    s.mouse_on = true;
    s.sensitivity = 15;
    s.freelook = true;
    s.m_forward = "1.0";
    s.m_side = "0.8";
    s.m_pitch = "0.022";
    s.m_yaw = "0.100";
    s.joystick = true;
    s.ctf = true;
    // With every box ticked, the engine rows expect dmflags "983039".
    s.dmflags.fill(true);
    s.always_run = true;
    s.timedemo = true;
    return s;
}

// cl_gun, cl_particles, skill_death, sound_on and mouse_on off; their values still set, so a
// line that leaks through shows.
ConfigSnapshot allOff()
{
    // Starts from allOn() so the values behind the five cleared boxes stay set and would show if a
    // guarded line were written anyway.
    ConfigSnapshot s = allOn();
    s.cl_gun = s.cl_particles = s.deathmatch = s.sound_on = s.mouse_on = false;
    s.gun_x = -3;
    s.hand = 0;
    s.crosshair = -1;
    // Pairs of bits, a pattern different from allOn's, so each flag line differs between the two
    // fixtures.
    setOpenGlFlags(s, "110011001100110011001100");
    // No resolution chosen; the original writer still writes it, as gl_mode "-1".
    s.resolution = -1;
    s.full_screen = false;
    s.brightness = "0.0";
    s.gl_swapinterval = "1.0";
    s.gl_modulate = "1.0";
    s.intensity = "2.0";
    // lightmap_color stays true from allOn(); mono takes precedence, so the line becomes "0".
    s.lightmap_mono = true;
    s.gl_dynamic = false;
    // Index 0 is inside every table, so all three texture lines still appear, with their first
    // entries.
    s.texture_mode = s.texture_alpha_mode = s.texture_solid_mode = 0;
    s.mipmap_sky = "0.0";
    s.mipmap_texture = "0.0";
    s.mipmap_player = "4.0";
    // skill_easy wins over anything else, giving skill "0".
    s.skill_easy = true;
    s.joystick = false;
    s.ctf = false;
    s.dmflags.fill(false);
    // The valueForms row "dmflags 1 + 131072" shows these two indexes sum to 131073.
    s.dmflags[0] = true;  // DF_NO_HEALTH
    s.dmflags[16] = true; // DF_CTF_FORCEJOIN
    s.always_run = s.timedemo = false;
    return s;
}

// The writer as it was before it learnt other engines' names, kept word for word: the original
// engine's file must stay what it was, apart from the two lines its renderer reads otherwise.
namespace before_engines {

// The game's values for the three texture combo boxes, by selected index.
const char *const TextureModes[] = {"GL_NEAREST",
                                    "GL_LINEAR",
                                    "GL_NEAREST_MIPMAP_NEAREST",
                                    "GL_LINEAR_MIPMAP_NEAREST",
                                    "GL_NEAREST_MIPMAP_LINEAR",
                                    "GL_LINEAR_MIPMAP_LINEAR"};
// Six entries, so an alpha-mode index of 6 or more leaves its line out.
const char *const TextureAlphaModes[] = {"default",  "GL_RGBA",  "GL_RGBA2",
                                         "GL_RGBA4", "GL_RGBA8", "GL_RGB5_A1"};
// Seven entries, one more than the other two tables, so the solid mode accepts index 6.
const char *const TextureSolidModes[] = {"default", "GL_RGB",  "GL_RGB2",    "GL_RGB4",
                                         "GL_RGB5", "GL_RGB8", "GL_R3_G3_B2"};

// Builds the file text by appending lines, each ended by CRLF; take() hands the buffer over.
class Lines
{
public:
    // Appends text as one line with no change, as used for comment and command lines.
    void line(const std::string &text)
    {
        out_ += text;
        out_ += "\r\n";
    }
    // Writes a variable assignment with the value in double quotes, e.g. set("hand", "2") gives
    // set hand "2" followed by CRLF.
    void set(const std::string &variable, const std::string &value)
    {
        line("set " + variable + " \"" + value + '"');
    }
    // Integers are written with std::to_string, so -7 gives "-7" with no padding.
    void set(const std::string &variable, int value) { set(variable, std::to_string(value)); }
    // Booleans become the strings "1" and "0".
    void flag(const std::string &variable, bool value) { set(variable, value ? "1" : "0"); }
    // A value from a fixed table; an index outside it leaves the line out, so the game keeps
    // its own value.
    template <size_t N> void choice(const std::string &variable, const char *const (&table)[N], int index)
    {
        // Checks negative indexes first so the cast to size_t cannot turn -1 into a huge in-range
        // value; N is deduced from the array itself.
        if (index >= 0 && static_cast<size_t>(index) < N)
            set(variable, table[index]);
    }
    // Moves the text out, leaving the buffer in a moved-from state, so it is meant to be called
    // once at the end.
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Tenths written as the game reads a volume: 7 gives "0.7", 10 gives "1.0".
std::string tenths(int value)
{
    // Integer division and remainder split the value into whole and tenth digits; 0 gives "0.0".
    return std::to_string(value / 10) + "." + std::to_string(value % 10);
}

// Frozen copy of the Original engine's writer; section comment lines and "//" separators count
// toward the fixture line totals (90 for allOn, 64 for allOff).
std::string written_before_engines(const ConfigSnapshot &s)
{
    Lines f;
    f.line("//Corvane file");

    f.line("//Gun");
    f.flag("cl_gun", s.cl_gun);
    // The three offsets are written only while the gun is shown; hand and crosshair follow either
    // way.
    if (s.cl_gun) {
        f.set("gun_x", s.gun_x);
        f.set("gun_y", s.gun_y);
        f.set("gun_z", s.gun_z);
    }
    f.set("hand", s.hand);
    f.set("crosshair", s.crosshair);
    f.line("//");

    f.line("//OpenGL");
    // The flag lines follow the same order as setOpenGlFlags, so a pattern character maps to one
    // line.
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
    // The six particle values depend on cl_particles; with it off, 6 fewer lines.
    if (s.cl_particles) {
        f.set("gl_particle_att_a", s.gl_particle_att_a);
        f.set("gl_particle_att_b", s.gl_particle_att_b);
        f.set("gl_particle_att_c", s.gl_particle_att_c);
        f.set("gl_particle_max_size", s.gl_particle_max_size);
        f.set("gl_particle_min_size", s.gl_particle_min_size);
        f.set("gl_particle_size", s.gl_particle_size);
    }
    // The resolution index is written as it stands, including -1 when nothing is selected.
    f.set("gl_mode", s.resolution);
    f.flag("vid_fullscreen", s.full_screen);
    f.set("vid_gamma", s.brightness);
    f.set("gl_swapinterval", s.gl_swapinterval);
    // The game looks variables up with their letter case, so these two must be lower case.
    f.set("gl_modulate", s.gl_modulate);
    f.set("intensity", s.intensity);
    // Mono is checked before colour: mono gives "0", colour alone gives "C", neither gives "1".
    f.set("gl_monolightmap", s.lightmap_mono ? "0" : s.lightmap_color ? "C" : "1");
    f.flag("gl_dynamic", s.gl_dynamic);
    // Each texture line goes through choice(), so an index outside its table drops only that one
    // line.
    f.choice("gl_texturemode", TextureModes, s.texture_mode);
    f.choice("gl_texturealphamode", TextureAlphaModes, s.texture_alpha_mode);
    f.choice("gl_texturesolidmode", TextureSolidModes, s.texture_solid_mode);
    f.set("gl_skymip", s.mipmap_sky);
    f.set("gl_picmip", s.mipmap_texture);
    f.set("gl_playermip", s.mipmap_player);
    // A command line, not an assignment, so it is not counted among the "set" lines.
    f.line("vid_restart");
    f.line("//");

    f.line("//Skill");
    // Turning deathmatch off drops the two limit lines but keeps the skill line.
    f.flag("deathmatch", s.deathmatch);
    if (s.deathmatch) {
        // With "set", so the limits hold even before the server has made these variables.
        f.set("fraglimit", s.fraglimit);
        f.set("timelimit", s.timelimit);
    }
    // Easy takes precedence over normal; with neither set the value is "2".
    f.set("skill", s.skill_easy ? "0" : s.skill_normal ? "1" : "2");
    f.line("//");

    f.line("//Sound");
    // With sound off, all seven sound lines are skipped, but the section's header and separator
    // remain.
    if (s.sound_on) {
        // s_volume holds tenths of the slider range, so 10 is written as "1.0".
        f.set("s_volume", tenths(s.s_volume));
        f.flag("s_loadas8bit", s.sound_8bit);
        // The 11 kHz box selects "11"; clear, the value is "22".
        f.set("s_khz", s.sound_11kHz ? "11" : "22");
        f.set("s_mixahead", s.s_mixahead);
        f.flag("s_primary", s.s_primary);
        f.flag("cl_footsteps", s.footstep);
        // The box says CD music on, the variable says no CD, so the value is inverted.
        f.flag("cd_nocd", !s.cd);
    }
    f.line("//");

    f.line("//Mouse");
    // in_mouse is only written as "1"; with the mouse off no mouse line appears at all, except the
    // joystick line after the block.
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
    // The sum over the dmflags array is computed by dmflags_sum and written as a decimal string.
    f.set("dmflags", std::to_string(corvane::dmflags_sum(s.dmflags)));
    f.line("//");

    f.line("//Other");
    f.flag("cl_run", s.always_run);
    f.flag("timedemo", s.timedemo);
    return f.take();
}

} // namespace before_engines

QByteArray text(const ConfigSnapshot &s, corvane::Engine engine = corvane::Engine::Original)
{
    // Converts the library's std::string output into a QByteArray so Qt's comparison and search
    // functions can be used on it; the default engine is the Original one.
    return QByteArray::fromStdString(corvane::q2config_text(s, engine));
}

// Any state the window can hold, readouts as their labels show them, indexes past the tables
// and no selection included.
ConfigSnapshot randomSnapshot(std::mt19937 &random)
{
    // mt19937 draws are taken modulo the span; the small bias this gives does not matter for
    // coverage.
    auto coin = [&] { return random() % 2 == 1; };
    // Inclusive on both ends: in(-1, 6) can return -1 and 6.
    auto in = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
    // Mimics a slider label: a position 0 to 100 divided by 1, 10, 100 or 1000 and shown with that
    // many decimals.
    auto readout = [&](int divisor) {
        const int position = in(0, 100);
        if (divisor == 1)
            return std::to_string(position);
        const int decimals = divisor == 10 ? 1 : divisor == 100 ? 2 : 3;
        std::string fraction = std::to_string(position % divisor);
        // Left-pads the remainder with zeros; for divisor 1000 and position 22, fraction "22"
        // becomes "022", giving "0.022".
        fraction.insert(0, decimals - fraction.size(), '0');
        // Position 100 with divisor 100 gives "1.00"; with divisor 10, 37 gives "3.7".
        return std::to_string(position / divisor) + "." + fraction;
    };
    ConfigSnapshot s;
    s.cl_gun = coin();
    s.gun_x = in(-10, 10);
    s.gun_y = in(-10, 10);
    s.gun_z = in(-10, 10);
    // -1 stands for no selection, reaching the unselected case of the hand combo.
    s.hand = in(-1, 2);
    s.crosshair = in(-1, 3);
    std::string pattern;
    for (int i = 0; i < 24; ++i)
        pattern += coin() ? '1' : '0';
    setOpenGlFlags(s, pattern.c_str());
    s.cl_particles = coin();
    s.gl_particle_att_a = readout(100);
    s.gl_particle_att_b = readout(100);
    s.gl_particle_att_c = readout(100);
    s.gl_particle_max_size = readout(1);
    s.gl_particle_min_size = readout(1);
    s.gl_particle_size = readout(1);
    // Reaches -1 as well as indexes past the sizes known to the engines' mode tables.
    s.resolution = in(-1, 10);
    s.full_screen = coin();
    s.brightness = readout(10);
    s.gl_swapinterval = readout(10);
    s.gl_modulate = readout(10);
    s.intensity = readout(10);
    // Three outcomes: mono only, colour only, or neither; both set at once is never drawn.
    const int lightmap = in(0, 2);
    s.lightmap_mono = lightmap == 0;
    s.lightmap_color = lightmap == 1;
    s.gl_dynamic = coin();
    // -1 and 6 both fall outside TextureModes, so each round can test the dropped-line case.
    s.texture_mode = in(-1, 6);
    s.texture_alpha_mode = in(-1, 6);
    // Solid table has seven entries, so the range extends to 7 to reach one past its end.
    s.texture_solid_mode = in(-1, 7);
    s.mipmap_sky = readout(10);
    s.mipmap_texture = readout(10);
    s.mipmap_player = readout(10);
    s.deathmatch = coin();
    s.fraglimit = in(0, 666);
    s.timelimit = in(0, 666);
    // A value of 2 clears both boxes, which the writer reads as hard.
    const int skill = in(0, 2);
    s.skill_easy = skill == 0;
    s.skill_normal = skill == 1;
    s.sound_on = coin();
    s.s_volume = in(0, 10);
    s.sound_8bit = coin();
    s.sound_11kHz = coin();
    s.s_mixahead = readout(100);
    s.s_primary = coin();
    s.footstep = coin();
    s.cd = coin();
    s.mouse_on = coin();
    s.sensitivity = in(0, 15);
    s.freelook = coin();
    s.m_filter = coin();
    s.m_forward = readout(10);
    s.m_side = readout(10);
    s.m_pitch = readout(1000);
    s.m_yaw = readout(1000);
    s.joystick = coin();
    s.ctf = coin();
    // Every dmflags entry is drawn independently, so the sum covers combinations of all bits.
    for (bool &f : s.dmflags)
        f = coin();
    s.always_run = coin();
    s.timedemo = coin();
    return s;
}

} // namespace

// The line counts are 90 and 64; the difference of 26 is the 3 gun, 6 particle, 2 limit, 7 sound
// and 8 mouse lines the five boxes guard.
void Q2configTest::wholeFile_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("lines");
    // The row names are the test's labels; the fixtures are looked up relative to the test source.
    QTest::newRow("every master box on") << text(allOn()) << "all_on.cfg" << 90;
    QTest::newRow("all five off") << text(allOff()) << "all_off.cfg" << 64;
}

// Fails with the missing fixture's path if the file cannot be found or opened.
void Q2configTest::wholeFile()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, fixture);
    QFETCH(int, lines);
    const QString fixturePath = QFINDTESTDATA("fixtures/q2config/" + fixture);
    QFile f(fixturePath);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(fixturePath));
    const QByteArray expected = f.readAll();
    // Checks the fixture first, so a damaged fixture fails here rather than as a byte mismatch.
    QCOMPARE(expected.count("\r\n"), lines);
    QVERIFY(expected.startsWith("//Corvane file\r\n"));

    // Byte-for-byte comparison of the whole file, CR characters included.
    QCOMPARE(written, expected);
    // Removing every CRLF must leave no LF, so no line ends with a bare newline; replace() changes
    // the local copy fetched by QFETCH.
    QVERIFY(!written.replace("\r\n", "").contains('\n'));
}

void Q2configTest::valueForms_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("absent");

    // Each row applies one change to allOn(), so every other line keeps its known value.
    const ConfigSnapshot base = allOn();
    // absent defaults to empty, which valueForms reads as nothing to check.
    auto row = [&](const char *name, auto change, const char *line, const char *absent = "") {
        ConfigSnapshot s = base;
        change(s);
        QTest::newRow(name) << text(s) << QByteArray(line) << QByteArray(absent);
    };
    // One row a line, as the table it is.
    // clang-format off
    row("gun_x -7", [](ConfigSnapshot &s) { s.gun_x = -7; }, "set gun_x \"-7\"");
    row("gun_z 0", [](ConfigSnapshot &s) { s.gun_z = 0; }, "set gun_z \"0\"");
    // tenths() gives "0.0" for zero, not "0".
    row("s_volume 0", [](ConfigSnapshot &s) { s.s_volume = 0; }, "set s_volume \"0.0\"");
    row("s_volume 7", [](ConfigSnapshot &s) { s.s_volume = 7; }, "set s_volume \"0.7\"");
    row("s_volume 10", [](ConfigSnapshot &s) { s.s_volume = 10; }, "set s_volume \"1.0\"");
    row("CD music ticked", [](ConfigSnapshot &s) { s.cd = true; }, "set cd_nocd \"0\"");
    row("CD music clear", [](ConfigSnapshot &s) { s.cd = false; }, "set cd_nocd \"1\"");
    row("16 bit", [](ConfigSnapshot &s) { s.sound_8bit = false; }, "set s_loadas8bit \"0\"");
    row("22 kHz", [](ConfigSnapshot &s) { s.sound_11kHz = false; }, "set s_khz \"22\"");
    row("lightmap mono", [](ConfigSnapshot &s) { s.lightmap_mono = true; }, "set gl_monolightmap \"0\"");
    // The renderer's start-up reset keeps a value whose second letter is F.
    row("lightmap color", [](ConfigSnapshot &s) { s.lightmap_color = true; }, "set gl_monolightmap \"CF\"");
    row("lightmap 1", [](ConfigSnapshot &s) { s.lightmap_mono = s.lightmap_color = false; },
        "set gl_monolightmap \"1F\"");
    // The writer spells this variable without the underscore between point and parameters; the
    // absent column fails the row if the underscore form leaks through.
    row("point parameters as the renderer spells them", [](ConfigSnapshot &s) { s.gl_ext_point_parameters = false; },
        "set gl_ext_pointparameters \"0\"", "gl_ext_point_parameters");
    row("skill easy", [](ConfigSnapshot &s) { s.skill_easy = true; }, "set skill \"0\"");
    row("skill normal", [](ConfigSnapshot &s) { s.skill_normal = true; }, "set skill \"1\"");
    row("skill hard", [](ConfigSnapshot &s) { s.skill_easy = s.skill_normal = false; }, "set skill \"2\"");
    // Index 0 adds 1 and index 16 adds 131072, so index 16 stands for 131072 rather than 65536.
    row("dmflags 1 + 131072",
        [](ConfigSnapshot &s) {
            s.dmflags.fill(false);
            s.dmflags[0] = s.dmflags[16] = true;
        },
        "set dmflags \"131073\"");
    row("dmflags none", [](ConfigSnapshot &s) { s.dmflags.fill(false); }, "set dmflags \"0\"");
    // dmflags stays in the output whether or not deathmatch is on; index 15 alone gives 32768.
    row("dmflags kept without deathmatch",
        [](ConfigSnapshot &s) {
            s.deathmatch = false;
            s.dmflags.fill(false);
            s.dmflags[15] = true;
        },
        "set dmflags \"32768\"");
    row("readout verbatim", [](ConfigSnapshot &s) { s.m_pitch = "0.022"; }, "set m_pitch \"0.022\"");
    // The absent text rules out a bare fraglimit command at the start of a line, so only the set
    // form passes.
    row("fraglimit with set", [](ConfigSnapshot &s) { s.fraglimit = 20; }, "set fraglimit \"20\"",
        "\r\nfraglimit ");
    row("timelimit with set", [](ConfigSnapshot &s) { s.timelimit = 0; }, "set timelimit \"0\"",
        "\r\ntimelimit ");
    // The absent strings are searched case-sensitively, so a mixed-case spelling would fail these
    // rows.
    row("gl_modulate lower case", [](ConfigSnapshot &s) { s.gl_modulate = "1.0"; }, "set gl_modulate \"1.0\"",
        "GL_modulate");
    row("intensity lower case", [](ConfigSnapshot &s) { s.intensity = "2.0"; }, "set intensity \"2.0\"",
        "Intensity");
    row("resolution fourth item", [](ConfigSnapshot &s) { s.resolution = 3; }, "set gl_mode \"3\"");
    // Unlike Yamagi, the Original engine still writes an unselected resolution as "-1".
    row("resolution none", [](ConfigSnapshot &s) { s.resolution = -1; }, "set gl_mode \"-1\"");
    row("hand none", [](ConfigSnapshot &s) { s.hand = -1; }, "set hand \"-1\"");
    // clang-format on
}

void Q2configTest::valueForms()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, absent);
    // Wrapping in CRLF on both sides makes this a whole-line match, so a longer line that merely
    // starts the same does not count.
    QVERIFY2(written.contains("\r\n" + line + "\r\n"), written.constData());
    // The absent text is a plain substring search over the whole output.
    if (!absent.isEmpty())
        QVERIFY2(!written.contains(absent), written.constData());
}

// Any other change to the Original engine's file fails this test, even if the engine rows still
// pass.
void Q2configTest::originalAsBefore()
{
    // A fixed seed makes every run draw the same 2000 states, so a failure can be reproduced.
    std::mt19937 random(20260613);
    for (int round = 0; round < 2000; ++round) {
        const ConfigSnapshot s = randomSnapshot(random);
        QByteArray expected = QByteArray::fromStdString(before_engines::written_before_engines(s));
        // The leading CRLF and trailing space anchor the match to the variable name at the start
        // of a set line.
        expected.replace("\r\nset gl_ext_point_parameters ", "\r\nset gl_ext_pointparameters ");
        // Matching the full quoted value with its CRLF keeps "0" and any other value from being
        // rewritten; only "C" and "1" gain the F.
        expected.replace("\r\nset gl_monolightmap \"C\"\r\n", "\r\nset gl_monolightmap \"CF\"\r\n");
        expected.replace("\r\nset gl_monolightmap \"1\"\r\n", "\r\nset gl_monolightmap \"1F\"\r\n");
        const QByteArray written = text(s);
        if (written != expected)
            QCOMPARE(written, expected); // only a failing round pays for the message
    }
}

// The test also relies on a row's expected order matching the writer's line order, since the
// search moves forward only.
void Q2configTest::engineLines_data()
{
    using corvane::Engine;
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArrayList>("lines");  // each present, in this order
    QTest::addColumn<QByteArrayList>("absent"); // no line sets these

    const ConfigSnapshot base = allOn();
    auto row = [&](const char *name, Engine engine, auto change, QByteArrayList lines,
                   QByteArrayList absent = {}) {
        ConfigSnapshot s = base;
        change(s);
        QTest::newRow(name) << text(s, engine) << lines << absent;
    };
    auto same = [](ConfigSnapshot &) {};
    // Short aliases keep each table row on one line.
    const Engine Y = Engine::Yamagi, P = Engine::Q2pro;
    // clang-format off
    // Yamagi's mode table has other sizes from 3 on.
    row("Yamagi 320x240", Y, [](ConfigSnapshot &s) { s.resolution = 0; }, {"set r_mode \"0\""}, {"gl_mode"});
    // Mapping shown by these rows: index 0 stays 0, while 3, 4, 6, 8 and 9 become 4, 6, 10, 16 and
    // 19.
    row("Yamagi 640x480", Y, [](ConfigSnapshot &s) { s.resolution = 3; }, {"set r_mode \"4\""});
    row("Yamagi 800x600", Y, [](ConfigSnapshot &s) { s.resolution = 4; }, {"set r_mode \"6\""});
    row("Yamagi 1024x768", Y, [](ConfigSnapshot &s) { s.resolution = 6; }, {"set r_mode \"10\""});
    row("Yamagi 1600x1200", Y, [](ConfigSnapshot &s) { s.resolution = 9; }, {"set r_mode \"19\""});
    // The row of the original's gl_mode 8, which its Linux build (linux/vid_so.c) runs at 1280x1024.
    row("Yamagi the original's mode 8", Y, [](ConfigSnapshot &s) { s.resolution = 8; }, {"set r_mode \"16\""});
    row("Yamagi no size chosen", Y, [](ConfigSnapshot &s) { s.resolution = -1; }, {}, {"r_mode", "gl_mode"});
    // A brighter picture is a lower vid_gamma in the original, a higher one in Yamagi.
    row("Yamagi gamma 1.0", Y, [](ConfigSnapshot &s) { s.brightness = "1.0"; }, {"set vid_gamma \"1.0\""});
    // The rows show the reciprocal of the brightness, kept between 0.1 and 2.0: 0.8 gives 1.25,
    // 0.3 and 0.0 give 2.0, 20 gives 0.1.
    row("Yamagi gamma 0.8", Y, [](ConfigSnapshot &s) { s.brightness = "0.8"; }, {"set vid_gamma \"1.25\""});
    row("Yamagi gamma 2.0", Y, [](ConfigSnapshot &s) { s.brightness = "2.0"; }, {"set vid_gamma \"0.5\""});
    // Within Yamagi's own 0.1 to 2.0: beyond it its software renderer turns the picture white.
    row("Yamagi gamma 0.5", Y, [](ConfigSnapshot &s) { s.brightness = "0.5"; }, {"set vid_gamma \"2.0\""});
    row("Yamagi gamma 0.3", Y, [](ConfigSnapshot &s) { s.brightness = "0.3"; }, {"set vid_gamma \"2.0\""});
    row("Yamagi gamma 0.0", Y, [](ConfigSnapshot &s) { s.brightness = "0.0"; }, {"set vid_gamma \"2.0\""});
    row("Yamagi gamma 20", Y, [](ConfigSnapshot &s) { s.brightness = "20"; }, {"set vid_gamma \"0.1\""});
    // Yamagi waits for the vertical blank only at r_vsync 1 (and 2, adaptive); the original
    // from 1 up.
    row("Yamagi vsync 0.9", Y, [](ConfigSnapshot &s) { s.gl_swapinterval = "0.9"; }, {"set r_vsync \"0\""});
    row("Yamagi vsync 1.0", Y, [](ConfigSnapshot &s) { s.gl_swapinterval = "1.0"; }, {"set r_vsync \"1\""});
    row("Yamagi vsync 2.9", Y, [](ConfigSnapshot &s) { s.gl_swapinterval = "2.9"; }, {"set r_vsync \"1\""});
    // Q2PRO's lightmap line is "0" only when neither box is set; either box alone gives "1".
    row("Q2PRO monochrome lightmap", P, [](ConfigSnapshot &s) { s.lightmap_mono = s.lightmap_color = false; },
        {"set gl_coloredlightmaps \"0\""}, {"gl_monolightmap"});
    row("Q2PRO lightmap in colour", P, [](ConfigSnapshot &s) { s.lightmap_color = true; },
        {"set gl_coloredlightmaps \"1\""});
    row("Q2PRO lightmap 0", P, [](ConfigSnapshot &s) { s.lightmap_mono = true; s.lightmap_color = false; },
        {"set gl_coloredlightmaps \"1\""});
    row("Yamagi CD music on", Y, [](ConfigSnapshot &s) { s.cd = true; }, {"set ogg_enable \"1\""}, {"cd_nocd"});
    row("Yamagi CD music off", Y, [](ConfigSnapshot &s) { s.cd = false; }, {"set ogg_enable \"0\""});
    // Where both an old and a renamed name appear, as for gl_cull and r_cull, the listed order is
    // also their order in the file.
    row("Yamagi renamed", Y, same,
        {"set r_clear \"0\"", "set gl_cull \"1\"", "set r_cull \"1\"", "set gl1_multitexture \"1\"",
         "set gl1_palettedtexture \"0\"", "set r_palettedtextures \"0\"", "set gl1_pointparameters \"1\"",
         "set gl1_flashblend \"0\"", "set r_lightmap \"1\"", "set r_lockpvs \"0\"",
         "set gl1_polyblend \"0\"", "set gl_polyblend \"0\"", "set gl1_round_down \"1\"",
         "set gl1_saturatelighting \"0\"", "set r_shadows \"1\"", "set gl1_ztrick \"0\"",
         "set gl1_particle_att_a \"0.01\"", "set gl1_particle_size \"40\"", "set gl3_particle_size \"40\"",
         "set r_vsync \"0\"", "set r_modulate \"2.5\"", "set gl1_intensity \"10.0\"",
         "set gl3_intensity \"10.0\"", "set gl1_dynamic \"1\"", "set gl1_texturealphamode \"GL_RGB5_A1\"",
         "set gl1_texturesolidmode \"GL_R3_G3_B2\"", "set gl1_picmip \"0.5\""},
        {"gl_clear", "gl_lightmap", "gl_flashblend", "gl_swapinterval", "gl_modulate", "intensity",
         "gl_dynamic", "gl_texturealphamode", "gl_picmip"});
    // With an empty line list, only the absent names are checked; a name here matches any line
    // starting with it.
    row("Yamagi has no equivalent", Y, same, {},
        {"gl_3dlabs_broken", "gl_allow_software", "gl_bitdepth", "gl_ext_compiled_vertex_array",
         "gl_ext_swapinterval", "gl_log", "gl_nosubimage", "gl_vertex_arrays", "gl_monolightmap",
         "gl_skymip", "gl_playermip", "s_primary", "in_mouse", "in_joystick", "vid_restart"});
    row("Yamagi keeps", Y, same,
        {"set cl_gun \"1\"", "set gun_x \"-7\"", "set hand \"2\"", "set crosshair \"3\"",
         "set gl_finish \"1\"", "set gl_nobind \"0\"", "set gl_showtris \"0\"", "set cl_particles \"1\"",
         "set vid_fullscreen \"1\"", "set gl_texturemode \"GL_LINEAR_MIPMAP_LINEAR\"",
         "set deathmatch \"1\"", "set fraglimit \"20\"", "set skill \"2\"", "set s_volume \"1.0\"",
         "set s_loadas8bit \"1\"", "set s_khz \"11\"", "set s_mixahead \"0.20\"",
         "set cl_footsteps \"0\"", "set sensitivity \"15\"", "set m_yaw \"0.100\"", "set ctf \"1\"",
         "set dmflags \"983039\"", "set cl_run \"1\"", "set timedemo \"1\""});
    // Q2PRO picks a full-screen mode by its place in vid_modelist, counted from 1.
    row("Q2PRO 800x600 full screen", P, [](ConfigSnapshot &s) { s.resolution = 4; s.full_screen = true; },
        {"set vid_geometry \"800x600\"", "set vid_modelist \"800x600\"", "set vid_fullscreen \"1\""},
        {"gl_mode", "r_mode"});
    row("Q2PRO 320x240 in a window", P, [](ConfigSnapshot &s) { s.resolution = 0; s.full_screen = false; },
        {"set vid_geometry \"320x240\"", "set vid_modelist \"320x240\"", "set vid_fullscreen \"0\""});
    // With no size, only vid_fullscreen remains, taken from allOn's full_screen.
    row("Q2PRO no size chosen", P, [](ConfigSnapshot &s) { s.resolution = -1; }, {"set vid_fullscreen \"1\""},
        {"vid_geometry", "vid_modelist", "gl_mode"});
    row("Q2PRO gamma as the original", P, [](ConfigSnapshot &s) { s.brightness = "0.8"; },
        {"set vid_gamma \"0.8\""});
    row("Q2PRO CD music", P, [](ConfigSnapshot &s) { s.cd = false; }, {"set ogg_enable \"0\""}, {"cd_nocd"});
    row("Q2PRO mouse", P, same, {"set in_enable \"1\"", "set sensitivity \"15\""}, {"in_mouse"});
    row("Q2PRO keeps", P, same,
        {"set gl_allow_software \"0\"", "set gl_clear \"0\"", "set gl_finish \"1\"",
         "set gl_lightmap \"1\"", "set gl_lockpvs \"0\"", "set gl_nobind \"0\"", "set gl_polyblend \"0\"",
         "set gl_round_down \"1\"", "set gl_shadows \"1\"", "set gl_showtris \"0\"",
         "set cl_particles \"1\"", "set gl_swapinterval \"0.0\"", "set gl_modulate \"2.5\"",
         "set intensity \"10.0\"", "set gl_dynamic \"1\"", "set gl_picmip \"0.5\"", "set s_khz \"11\"",
         "set s_mixahead \"0.20\""});
    // Prefixes such as gl_ext_ and gl_particle_ exclude a whole family of variables at once.
    row("Q2PRO has no equivalent", P, same, {},
        {"gl_3dlabs_broken", "gl_bitdepth", "gl_cull", "gl_ext_", "gl_flashblend", "gl_log", "gl_nosubimage",
         "gl_saturatelighting", "gl_vertex_arrays", "gl_ztrick", "gl_particle_", "gl_monolightmap",
         "gl_texturealphamode", "gl_texturesolidmode", "gl_skymip", "gl_playermip", "s_loadas8bit",
         "s_primary", "in_joystick", "vid_restart"});
    // clang-format on
}

void Q2configTest::engineLines()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, absent);
    // Every engine's output begins with the same header line.
    QVERIFY(written.startsWith("//Corvane file\r\n"));
    // Search position for the next expected line, so the lines must appear in the listed order.
    qsizetype at = 0;
    for (const QByteArray &line : lines) {
        const qsizetype found = written.indexOf("\r\n" + line + "\r\n", at);
        QVERIFY2(found >= 0, (line + " in\n" + written).constData());
        // Starting one byte past the match means the same line cannot be found again, yet the next
        // line may begin at this line's trailing CRLF.
        at = found + 1;
    }
    for (const QByteArray &name : absent) {
        // Checks both the set form and a bare line that starts with the name, which covers
        // commands such as vid_restart.
        QVERIFY2(!written.contains("\r\nset " + name), (name + " in\n" + written).constData());
        QVERIFY2(!written.contains("\r\n" + name), (name + " in\n" + written).constData());
    }
}

// What the window says about each setting agrees with what the file holds.
void Q2configTest::readings()
{
    // allOn() makes every guarded line appear, so each read setting can contribute lines.
    ConfigSnapshot s = allOn();
    for (const corvane::Engine engine : corvane::AllEngines) {
        const QByteArray written = text(s, engine);
        const std::vector<corvane::SettingReading> readings = corvane::setting_readings(engine);
        // All engines list the same 75 settings; for the Original engine this equals its set-line
        // count.
        QCOMPARE(readings.size(), size_t(75));
        // Only assignment lines are counted; comment lines and vid_restart are not.
        qsizetype setLines = written.count("\r\nset ");
        int read = 0;
        for (const corvane::SettingReading &r : readings) {
            QVERIFY(!r.controls.empty());
            // The bool converts to 0 or 1, so read counts the settings this engine reads.
            read += r.read;
            if (engine == corvane::Engine::Original)
                QVERIFY(r.read);
        }
        // A setting read by the engine gives at least one line; one it ignores gives none.
        QVERIFY2(setLines >= read, qPrintable(QString::number(setLines)));
        if (engine == corvane::Engine::Original)
            QCOMPARE(setLines, qsizetype(75));
    }
    // The first reading keeps the window's order and the variable name the Yamagi engine uses.
    QCOMPARE(corvane::setting_readings(corvane::Engine::Yamagi)[0].variable, std::string_view("cl_gun"));
}

void Q2configTest::textureLineOutsideTable_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("variable");
    // The index column is -1 for no selection or the table size for one past the end.
    QTest::newRow("texture mode none") << 0 << -1 << QByteArray("gl_texturemode");
    QTest::newRow("texture mode beyond") << 0 << 6 << QByteArray("gl_texturemode");
    QTest::newRow("alpha mode none") << 1 << -1 << QByteArray("gl_texturealphamode");
    QTest::newRow("alpha mode beyond") << 1 << 6 << QByteArray("gl_texturealphamode");
    QTest::newRow("solid mode none") << 2 << -1 << QByteArray("gl_texturesolidmode");
    QTest::newRow("solid mode beyond") << 2 << 7 << QByteArray("gl_texturesolidmode");
}

// The game keeps its own value: only that line is missing, every other line stays whole.
void Q2configTest::textureLineOutsideTable()
{
    QFETCH(int, which);
    QFETCH(int, index);
    QFETCH(QByteArray, variable);
    const ConfigSnapshot base = allOn();
    ConfigSnapshot s = base;
    // Pointer table so the row's which value chooses the field to change.
    int *field[] = {&s.texture_mode, &s.texture_alpha_mode, &s.texture_solid_mode};
    *field[which] = index;

    // The expected text starts as allOn's full output, from which only the one line is cut.
    QByteArray expected = text(base);
    // The +2 skips the CRLF before the line; if the search fails, indexOf returns -1 and start
    // becomes 1.
    const qsizetype start = expected.indexOf("\r\nset " + variable + " ") + 2;
    // Fails when the variable's line is missing from allOn's output, which would leave nothing to
    // cut.
    QVERIFY(start > 2);
    // Cuts from the start of the line through its own CRLF, removing exactly one line.
    expected.remove(start, expected.indexOf("\r\n", start) + 2 - start);
    // One fewer than allOn's 90 lines.
    QCOMPARE(expected.count("\r\n"), 89);
    QCOMPARE(text(s), expected);
}

void Q2configTest::location_data()
{
    QTest::addColumn<bool>("pathNamesFile");
    QTest::addColumn<QString>("gameRoot");
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<QString>("expected");
    // The game directory is joined under the root, giving root/baseq2/q2config.cfg.
    QTest::newRow("game, base") << true << "/games/q2"
                                << "baseq2"
                                << "/games/q2/baseq2/q2config.cfg";
    QTest::newRow("game, mod") << true << "/games/q2"
                               << "ctf"
                               << "/games/q2/ctf/q2config.cfg";
    // When the path does not name the game's file, the first argument is used as the directory,
    // whatever the mod.
    QTest::newRow("no file, mod") << false << "/games/q2"
                                  << "ctf"
                                  << "/start/q2config.cfg";
    QTest::newRow("no file, never located") << false << ""
                                            << "baseq2"
                                            << "/start/q2config.cfg";
    // An empty root also falls back to the start directory, even when the path names a file.
    QTest::newRow("file but never located") << true << ""
                                            << "baseq2"
                                            << "/start/q2config.cfg";
    // A trailing separator on the root does not produce a doubled slash.
    QTest::newRow("root ends in separator") << true << "/games/q2/"
                                            << "baseq2"
                                            << "/games/q2/baseq2/q2config.cfg";
}

void Q2configTest::location()
{
    QFETCH(bool, pathNamesFile);
    QFETCH(QString, gameRoot);
    QFETCH(QString, gameName);
    QFETCH(QString, expected);
    const std::string got =
        corvane::q2config_location("/start", gameRoot.toStdString(), gameName.toStdString(), pathNamesFile);
    QCOMPARE(QString::fromStdString(got), expected);
}

// Generates main(), which runs every private slot of the fixture; the moc include that follows
// supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(Q2configTest)
#include "test_q2config.moc"
