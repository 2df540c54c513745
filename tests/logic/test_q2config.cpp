// The game's console script: its exact bytes for whole settings states, each value form, the
// texture lines outside their tables, and where the file goes.
#include "core/config/q2config.h"

#include <QFile>
#include <QtTest>

using corvane::ConfigSnapshot;

class Q2configTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeFile_data();
    void wholeFile();
    void valueForms_data();
    void valueForms();
    void textureLineOutsideTable_data();
    void textureLineOutsideTable();
    void location_data();
    void location();
};

namespace {

// The 24 renderer flags in their line order, from a pattern of '0' and '1'.
void setOpenGlFlags(ConfigSnapshot &s, const char *pattern)
{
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
    s.dmflags.fill(true);
    s.always_run = true;
    s.timedemo = true;
    return s;
}

// cl_gun, cl_particles, skill_death, sound_on and mouse_on off; their values still set, so a
// line that leaks through shows.
ConfigSnapshot allOff()
{
    ConfigSnapshot s = allOn();
    s.cl_gun = s.cl_particles = s.deathmatch = s.sound_on = s.mouse_on = false;
    s.gun_x = -3;
    s.hand = 0;
    s.crosshair = -1;
    setOpenGlFlags(s, "110011001100110011001100");
    s.resolution = -1;
    s.full_screen = false;
    s.brightness = "0.0";
    s.gl_swapinterval = "1.0";
    s.gl_modulate = "1.0";
    s.intensity = "2.0";
    s.lightmap_mono = true;
    s.gl_dynamic = false;
    s.texture_mode = s.texture_alpha_mode = s.texture_solid_mode = 0;
    s.mipmap_sky = "0.0";
    s.mipmap_texture = "0.0";
    s.mipmap_player = "4.0";
    s.skill_easy = true;
    s.joystick = false;
    s.ctf = false;
    s.dmflags.fill(false);
    s.dmflags[0] = true;  // DF_NO_HEALTH
    s.dmflags[16] = true; // DF_CTF_FORCEJOIN
    s.always_run = s.timedemo = false;
    return s;
}

QByteArray text(const ConfigSnapshot &s)
{
    return QByteArray::fromStdString(corvane::q2config_text(s));
}

} // namespace

void Q2configTest::wholeFile_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("lines");
    QTest::newRow("every master box on") << text(allOn()) << "all_on.cfg" << 90;
    QTest::newRow("all five off") << text(allOff()) << "all_off.cfg" << 64;
}

void Q2configTest::wholeFile()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, fixture);
    QFETCH(int, lines);
    const QString fixturePath = QFINDTESTDATA("fixtures/q2config/" + fixture);
    QFile f(fixturePath);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(fixturePath));
    const QByteArray expected = f.readAll();
    QCOMPARE(expected.count("\r\n"), lines);
    QVERIFY(expected.startsWith("//Corvane file\r\n"));

    QCOMPARE(written, expected);
    QVERIFY(!written.replace("\r\n", "").contains('\n'));
}

void Q2configTest::valueForms_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("absent");

    const ConfigSnapshot base = allOn();
    auto row = [&](const char *name, auto change, const char *line, const char *absent = "") {
        ConfigSnapshot s = base;
        change(s);
        QTest::newRow(name) << text(s) << QByteArray(line) << QByteArray(absent);
    };
    // One row a line, as the table it is.
    // clang-format off
    row("gun_x -7", [](ConfigSnapshot &s) { s.gun_x = -7; }, "set gun_x \"-7\"");
    row("gun_z 0", [](ConfigSnapshot &s) { s.gun_z = 0; }, "set gun_z \"0\"");
    row("s_volume 0", [](ConfigSnapshot &s) { s.s_volume = 0; }, "set s_volume \"0.0\"");
    row("s_volume 7", [](ConfigSnapshot &s) { s.s_volume = 7; }, "set s_volume \"0.7\"");
    row("s_volume 10", [](ConfigSnapshot &s) { s.s_volume = 10; }, "set s_volume \"1.0\"");
    row("CD music ticked", [](ConfigSnapshot &s) { s.cd = true; }, "set cd_nocd \"0\"");
    row("CD music clear", [](ConfigSnapshot &s) { s.cd = false; }, "set cd_nocd \"1\"");
    row("16 bit", [](ConfigSnapshot &s) { s.sound_8bit = false; }, "set s_loadas8bit \"0\"");
    row("22 kHz", [](ConfigSnapshot &s) { s.sound_11kHz = false; }, "set s_khz \"22\"");
    row("lightmap mono", [](ConfigSnapshot &s) { s.lightmap_mono = true; }, "set gl_monolightmap \"0\"");
    row("lightmap color", [](ConfigSnapshot &s) { s.lightmap_color = true; }, "set gl_monolightmap \"C\"");
    row("lightmap 1", [](ConfigSnapshot &s) { s.lightmap_mono = s.lightmap_color = false; },
        "set gl_monolightmap \"1\"");
    row("skill easy", [](ConfigSnapshot &s) { s.skill_easy = true; }, "set skill \"0\"");
    row("skill normal", [](ConfigSnapshot &s) { s.skill_normal = true; }, "set skill \"1\"");
    row("skill hard", [](ConfigSnapshot &s) { s.skill_easy = s.skill_normal = false; }, "set skill \"2\"");
    row("dmflags 1 + 131072",
        [](ConfigSnapshot &s) {
            s.dmflags.fill(false);
            s.dmflags[0] = s.dmflags[16] = true;
        },
        "set dmflags \"131073\"");
    row("dmflags none", [](ConfigSnapshot &s) { s.dmflags.fill(false); }, "set dmflags \"0\"");
    row("dmflags kept without deathmatch",
        [](ConfigSnapshot &s) {
            s.deathmatch = false;
            s.dmflags.fill(false);
            s.dmflags[15] = true;
        },
        "set dmflags \"32768\"");
    row("readout verbatim", [](ConfigSnapshot &s) { s.m_pitch = "0.022"; }, "set m_pitch \"0.022\"");
    row("fraglimit with set", [](ConfigSnapshot &s) { s.fraglimit = 20; }, "set fraglimit \"20\"",
        "\r\nfraglimit ");
    row("timelimit with set", [](ConfigSnapshot &s) { s.timelimit = 0; }, "set timelimit \"0\"",
        "\r\ntimelimit ");
    row("gl_modulate lower case", [](ConfigSnapshot &s) { s.gl_modulate = "1.0"; }, "set gl_modulate \"1.0\"",
        "GL_modulate");
    row("intensity lower case", [](ConfigSnapshot &s) { s.intensity = "2.0"; }, "set intensity \"2.0\"",
        "Intensity");
    row("resolution fourth item", [](ConfigSnapshot &s) { s.resolution = 3; }, "set gl_mode \"3\"");
    row("resolution none", [](ConfigSnapshot &s) { s.resolution = -1; }, "set gl_mode \"-1\"");
    row("hand none", [](ConfigSnapshot &s) { s.hand = -1; }, "set hand \"-1\"");
    // clang-format on
}

void Q2configTest::valueForms()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, absent);
    QVERIFY2(written.contains("\r\n" + line + "\r\n"), written.constData());
    if (!absent.isEmpty())
        QVERIFY2(!written.contains(absent), written.constData());
}

void Q2configTest::textureLineOutsideTable_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("variable");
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
    int *field[] = {&s.texture_mode, &s.texture_alpha_mode, &s.texture_solid_mode};
    *field[which] = index;

    QByteArray expected = text(base);
    const qsizetype start = expected.indexOf("\r\nset " + variable + " ") + 2;
    QVERIFY(start > 2);
    expected.remove(start, expected.indexOf("\r\n", start) + 2 - start);
    QCOMPARE(expected.count("\r\n"), 89);
    QCOMPARE(text(s), expected);
}

void Q2configTest::location_data()
{
    QTest::addColumn<bool>("pathNamesFile");
    QTest::addColumn<QString>("gameRoot");
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("game, base") << true << "/games/q2"
                                << "baseq2"
                                << "/games/q2/baseq2/q2config.cfg";
    QTest::newRow("game, mod") << true << "/games/q2"
                               << "ctf"
                               << "/games/q2/ctf/q2config.cfg";
    QTest::newRow("no file, mod") << false << "/games/q2"
                                  << "ctf"
                                  << "/start/q2config.cfg";
    QTest::newRow("no file, never located") << false << ""
                                            << "baseq2"
                                            << "/start/q2config.cfg";
    QTest::newRow("file but never located") << true << ""
                                            << "baseq2"
                                            << "/start/q2config.cfg";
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

QTEST_MAIN(Q2configTest)
#include "test_q2config.moc"
