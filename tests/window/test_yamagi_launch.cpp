// End to end with the real engine: random settings pressed through the real window for a
// Yamagi Quake II game reach Debian's Yamagi Quake II server, which reads the player's folder
// with the same private HOME, each setting with a Yamagi equivalent under its Yamagi name and value.
#include "core/config/q2config.h"
#include "support/harness.h"
#include "support/yamagi_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <random>

class YamagiLaunchTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void settingsReachTheServer_data();
    void settingsReachTheServer();

private:
    QByteArray home_;
    int linesReached_ = 0, linesWritten_ = 0;
};

namespace {

// The settings tabs' controls at random, as a user could leave them.
void randomize(TForm_Zov &form, std::mt19937 &random)
{
    auto coin = [&] { return random() % 2 == 1; };
    auto below = [&](int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; };
    for (TCheckBox *box : form.findChildren<TCheckBox *>())
        if (box != form.set_game && box != form.demo_rec && box != form.Timedemo && box != form.map &&
            box != form.run)
            box->setChecked(coin());
    for (TRadioButton *radio :
         {coin() ? form.lightmap_color : form.lightmap_mono, coin() ? form.sound_16bit : form.sound_8bit,
          coin() ? form.sound_22kHz : form.sound_11kHz, coin() ? form.skill_easy : form.skill_normal})
        radio->setState(true);
    for (TUpDown *u : form.findChildren<TUpDown *>()) {
        u->setPosition(u->minimum() + below(u->maximum() - u->minimum() + 1));
        u->OnClick();
    }
    for (TTrackBar *t : form.findChildren<TTrackBar *>())
        t->setPositionFromCode(t->minimum() + below(t->maximum() - t->minimum() + 1));
    for (TComboBox *c : form.findChildren<TComboBox *>())
        c->setItemIndex(below(c->count()));
    form.Fraglimit->setValueFromCode(below(100));
    form.Timelimit->setValueFromCode(below(60));
}

// Yamagi Quake II 8.20 renames these old names itself when a script sets them
// (src/common/cvar.c); later releases read some of them under the old name again.
const QMap<QString, QString> &renamedBy820()
{
    static const QMap<QString, QString> names = {{"cd_shuffle", "ogg_shuffle"},
                                                 {"cl_anglekicks", "cl_kickangles"},
                                                 {"cl_drawfps", "cl_showfps"},
                                                 {"gl_drawentities", "r_drawentities"},
                                                 {"gl_drawworld", "r_drawworld"},
                                                 {"gl_fullbright", "r_fullbright"},
                                                 {"gl_lerpmodels", "r_lerpmodels"},
                                                 {"gl_lightlevel", "r_lightlevel"},
                                                 {"gl_norefresh", "r_norefresh"},
                                                 {"gl_novis", "r_novis"},
                                                 {"gl_speeds", "r_speeds"},
                                                 {"gl_clear", "r_clear"},
                                                 {"gl_consolescale", "r_consolescale"},
                                                 {"gl_hudscale", "r_hudscale"},
                                                 {"gl_menuscale", "r_scale"},
                                                 {"gl_customheight", "r_customheight"},
                                                 {"gl_customwidth", "r_customheight"},
                                                 {"gl_dynamic", "gl1_dynamic"},
                                                 {"gl_farsee", "r_farsee"},
                                                 {"gl_flashblend", "gl1_flashblend"},
                                                 {"gl_lockpvs", "r_lockpvs"},
                                                 {"gl_maxfps", "vid_maxfps"},
                                                 {"gl_mode", "r_mode"},
                                                 {"gl_modulate", "r_modulate"},
                                                 {"gl_overbrightbits", "gl1_overbrightbits"},
                                                 {"gl_palettedtextures", "gl1_palettedtextures"},
                                                 {"gl_particle_min_size", "gl1_particle_min_size"},
                                                 {"gl_particle_max_size", "gl1_particle_max_size"},
                                                 {"gl_particle_size", "gl1_particle_size"},
                                                 {"gl_particle_att_a", "gl1_particle_att_a"},
                                                 {"gl_particle_att_b", "gl1_particle_att_b"},
                                                 {"gl_particle_att_c", "gl1_particle_att_c"},
                                                 {"gl_picmip", "gl1_picmip"},
                                                 {"gl_pointparameters", "gl1_pointparameters"},
                                                 {"gl_polyblend", "gl1_polyblend"},
                                                 {"gl_round_down", "gl1_round_down"},
                                                 {"gl_saturatelightning", "gl1_saturatelightning"},
                                                 {"gl_stencilshadows", "gl1_stencilshadows"},
                                                 {"gl_stereo", "gl1_stereo"},
                                                 {"gl_stereo_separation", "gl1_stereo_separation"},
                                                 {"gl_stereo_anaglyph_colors", "gl1_stereo_anaglyph_colors"},
                                                 {"gl_stereo_convergence", "gl1_stereo_convergence"},
                                                 {"gl_swapinterval", "r_vsync"},
                                                 {"gl_texturealphamode", "gl1_texturealphamode"},
                                                 {"gl_texturesolidmode", "gl1_texturesolidmode"},
                                                 {"gl_ztrick", "gl1_ztrick"},
                                                 {"gl_msaa_samples", "r_msaa_samples"},
                                                 {"gl_nolerp_list", "r_nolerp_list"},
                                                 {"gl_retexturing", "r_retexturing"},
                                                 {"gl_shadows", "r_shadows"},
                                                 {"gl_anisotropic", "r_anisotropic"},
                                                 {"gl_lightmap", "r_lighmap"},
                                                 {"intensity", "gl1_intensity"}};
    return names;
}

// What the "set name "value"" lines of a script leave each variable at.
QMap<QString, QString> setLines(const QByteArray &script)
{
    static const QRegularExpression line(QString::fromLatin1(R"re(^set\s+(\S+)\s+"([^"]*)"$)re"));
    QMap<QString, QString> out;
    for (const QByteArray &l : script.split('\n')) {
        const auto m = line.match(QString::fromLatin1(l).trimmed());
        if (m.hasMatch())
            out.insert(renamedBy820().value(m.captured(1), m.captured(1)), m.captured(2));
    }
    return out;
}

} // namespace

void YamagiLaunchTest::initTestCase()
{
    home_ = qgetenv("HOME");
}

void YamagiLaunchTest::cleanupTestCase()
{
    qputenv("HOME", home_);
    int equivalents = 0;
    for (const corvane::SettingReading &r : corvane::setting_readings(corvane::Engine::Yamagi))
        equivalents += r.read ? 1 : 0;
    qInfo("Yamagi Quake II server: %d of %d lines written reached it; %d settings have a Yamagi equivalent",
          linesReached_, linesWritten_, equivalents);
}

void YamagiLaunchTest::settingsReachTheServer_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 3u, 20261213u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void YamagiLaunchTest::settingsReachTheServer()
{
    QFETCH(unsigned, seed);
    testing::StartFolder start;
    testing::Seams seams;
    const QString home = start.file(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.yq2")));
    qputenv("HOME", QFile::encodeName(home));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    {
        QFile f(exe);
        QVERIFY(f.open(QIODevice::Append));
        QVERIFY(f.write("\nYamagi Quake II v8.20\n") > 0);
    }
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    seams.boxes.clear();

    std::mt19937 random(seed);
    randomize(*form, random);
    form->run->setChecked(true);
    form->close->setChecked(false);
    form->Save_q2config_cfg->click();
    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    QVERIFY(testing::waitForGame(exe).has_value());

    const QByteArray expected =
        QByteArray::fromStdString(corvane::q2config_text(form->config_snapshot(), corvane::Engine::Yamagi));
    const auto lines = setLines(expected);
    QVERIFY(!lines.isEmpty());

    const testing::ServerRun run = testing::runYamagiServer(home, root);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    QStringList missed;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QString &name = it.key(), &value = it.value();
        ++linesWritten_;
        const QString got = run.cvars.value(name, QStringLiteral("<missing>"));
        if (got == value)
            ++linesReached_;
        else
            missed << QStringLiteral("%1 \"%2\" (server: \"%3\")").arg(name, value, got);
    }
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
}

QTEST_MAIN(YamagiLaunchTest)
#include "test_yamagi_launch.moc"
