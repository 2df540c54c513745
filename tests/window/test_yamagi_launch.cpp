// End to end with the real engine: random settings pressed through the real window for a
// Yamagi Quake II game reach Debian's Yamagi Quake II server, which reads the player's folder
// with the same private HOME, each setting with a Yamagi equivalent under its Yamagi name and value.
#include "core/config/q2config.h"
#include "core/engine_values/engine_defaults.h"
#include "core/engine_values/take_settings.h"
#include "support/game_content.h"
#include "window/pages/info_page.h"
#include "window/pages/dmflags_page.h"
#include "support/harness.h"
#include "support/yamagi_server.h"

#include <QDir>
#include <QPlainTextEdit>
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
    void debianLayoutWritesWhereTheServerReads_data();
    void debianLayoutWritesWhereTheServerReads();
    void mapNameReachesTheServerWhole_data();
    void mapNameReachesTheServerWhole();
    void changesInTheGameComeBack();
    void dataDefaultsStandAtTheFirstLaunch();
    void originalEngineChangesComeBack();

private:
    QByteArray home_;
    int linesReached_ = 0, linesWritten_ = 0;
    int debianReached_ = 0, debianWritten_ = 0;
};

namespace {

// The settings tabs' controls at random, as a user could leave them.
void randomize(TForm_Zov &form, std::mt19937 &random)
{
    auto coin = [&] { return random() % 2 == 1; };
    auto below = [&](int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; };
    for (TCheckBox *box : form.findChildren<TCheckBox *>())
        if (box != form.gamePage->set_game && box != form.gamePage->demo_rec && box != form.gamePage->Timedemo && box != form.gamePage->map &&
            box != form.run)
            box->setChecked(coin());
    for (TRadioButton *radio :
         {coin() ? form.openglPage->lightmap_color : form.openglPage->lightmap_mono, coin() ? form.soundPage->sound_16bit : form.soundPage->sound_8bit,
          coin() ? form.soundPage->sound_22kHz : form.soundPage->sound_11kHz, coin() ? form.dmflagsPage->skill_easy : form.dmflagsPage->skill_normal})
        radio->setState(true);
    for (TUpDown *u : form.findChildren<TUpDown *>()) {
        u->setPosition(u->minimum() + below(u->maximum() - u->minimum() + 1));
        u->OnClick();
    }
    for (TTrackBar *t : form.findChildren<TTrackBar *>())
        t->setPositionFromCode(t->minimum() + below(t->maximum() - t->minimum() + 1));
    for (TComboBox *c : form.findChildren<TComboBox *>())
        c->setItemIndex(below(c->count()));
    form.dmflagsPage->Fraglimit->setValueFromCode(below(100));
    form.dmflagsPage->Timelimit->setValueFromCode(below(60));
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
    qInfo("Yamagi Quake II server, Debian's layout: %d of %d lines written reached it", debianReached_,
          debianWritten_);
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

void YamagiLaunchTest::debianLayoutWritesWhereTheServerReads_data()
{
    QTest::addColumn<QStringList>("existing"); // per-user folders under the home folder
    QTest::newRow("none") << QStringList{};
    QTest::newRow("~/.yq2") << QStringList{".yq2"};
    QTest::newRow("~/.local/share/YamagiQ2") << QStringList{".local/share/YamagiQ2"};
    QTest::newRow("both") << QStringList{".yq2", ".local/share/YamagiQ2"};
}

// Debian's install as the player chooses it: /usr/games/quake2, a link to the game-data-
// packager launcher, whose launch file names the data folder and Debian's 8.20 engine (no XDG
// line). Whatever per-user folders exist, the settings land in the first folder the real
// server searches, started where the launcher starts it.
void YamagiLaunchTest::debianLayoutWritesWhereTheServerReads()
{
    QFETCH(QStringList, existing);
    testing::StartFolder start;
    testing::Seams seams;
    const QString home = start.file(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    for (const QString &folder : existing)
        QVERIFY(QDir().mkpath(home + QLatin1Char('/') + folder));
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_DATA_HOME");

    const QString tree = start.file(QStringLiteral("debian"));
    const QString data = tree + QStringLiteral("/usr/share/games/quake2");
    QVERIFY(QDir().mkpath(data + QStringLiteral("/baseq2/maps")));
    // The game's data, so that the start asks nothing.
    testing::writeFile(data + QStringLiteral("/baseq2/pics/colormap.pcx"), "");
    const QString runtime = tree + QStringLiteral("/usr/share/games/game-data-packager-runtime");
    QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(tree + QStringLiteral("/usr/games")) &&
            QDir().mkpath(tree + QStringLiteral("/usr/lib/yamagi-quake2")));
    // The stand-in game plays the launcher, so the start is recorded.
    const QString launcher = runtime + QStringLiteral("/gdp-launcher");
    QVERIFY(QFile::copy(QStringLiteral(CORVANE_FAKE_GAME), launcher));
    QVERIFY(QFile::setPermissions(launcher, QFile::permissions(launcher) | QFile::ExeOwner));
    const QString engine = tree + QStringLiteral("/usr/lib/yamagi-quake2/quake2");
    {
        QFile f(engine);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArrayLiteral("\177ELF\0/proc/%d/exe\0") + QFile::encodeName(data) +
                QByteArrayLiteral("\0Yamagi Quake II v%s\0 + Systemwide installation\n\0"));
    }
    {
        QFile f(runtime + QStringLiteral("/launch-quake2.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"base_directories": ["%1"], "engines": ["%2"]})")
                    .arg(data, engine)
                    .toUtf8());
    }
    const QString chosen = tree + QStringLiteral("/usr/games/quake2");
    QVERIFY(QFile::link(launcher, chosen));
    seams.dialogAnswers.push_back(chosen);
    auto form = testing::makeForm();
    seams.boxes.clear();
    QCOMPARE(form->engine_in_use(), corvane::Engine::Yamagi);
    form->run->setChecked(true);
    form->close->setChecked(false);
    form->Save_q2config_cfg->click();
    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    const auto game = testing::waitForGame(chosen);
    QVERIFY(game.has_value());
    QCOMPARE(QDir(game->workingDirectory).canonicalPath(), QDir(data).canonicalPath());

    const testing::ServerRun run = testing::runYamagiServer(home, data, {QStringLiteral("+path")});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    const int listed = run.output.indexOf(QStringLiteral("Current search path:"));
    QVERIFY(listed >= 0);
    const QString first = run.output.mid(listed).section(QLatin1Char('\n'), 1, 1).trimmed();
    QVERIFY2(QFileInfo::exists(first + QStringLiteral("/q2config.cfg")), qPrintable(first));
    QCOMPARE(testing::readFile(first + QStringLiteral("/autoexec.cfg")), QByteArray("exec q2config.cfg\r\n"));

    const auto lines = setLines(testing::readFile(first + QStringLiteral("/q2config.cfg")));
    QVERIFY(!lines.isEmpty());
    QStringList missed;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        ++debianWritten_;
        const QString got = run.cvars.value(it.key(), QStringLiteral("<missing>"));
        if (got == it.value())
            ++debianReached_;
        else
            missed << QStringLiteral("%1 \"%2\" (server: \"%3\")").arg(it.key(), it.value(), got);
    }
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
}

void YamagiLaunchTest::mapNameReachesTheServerWhole_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<bool>("yamagi"); // false: the window launches the original engine
    QTest::newRow("a blank") << "my arena" << true;
    QTest::newRow("a leading dash") << "-arena" << true;
    // The original engine reads "+set" and "$variable" as Yamagi Quake II does, which shows the
    // form it gets for a name with a dash.
    QTest::newRow("a dash, as the original engine gets it") << "dm-yard" << false;
}

// A map chosen in the list: the words the window gives the game, given to the real server,
// load that map and no other command.
void YamagiLaunchTest::mapNameReachesTheServerWhole()
{
    QFETCH(QString, map);
    QFETCH(bool, yamagi);
    testing::StartFolder start;
    testing::Seams seams;
    const QString home = start.file(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.yq2")));
    qputenv("HOME", QFile::encodeName(home));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    if (yamagi) {
        QFile f(exe);
        QVERIFY(f.open(QIODevice::Append));
        QVERIFY(f.write("\nYamagi Quake II v8.20\n") > 0);
    }
    testing::writeFile(root + QStringLiteral("/baseq2/maps/") + map + QStringLiteral(".bsp"),
                       QByteArray::fromStdString(testing::minimalBsp("Arena")));
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    seams.boxes.clear();
    QCOMPARE(form->engine_in_use(), yamagi ? corvane::Engine::Yamagi : corvane::Engine::Original);
    form->refresh_listClick();
    form->gamePage->map_FileListBox->setItemIndex(form->gamePage->map_FileListBox->items().indexOf(map + QStringLiteral(".bsp")));
    QVERIFY(form->gamePage->map_FileListBox->itemIndex() >= 0);
    form->map_FileListBoxClick();
    form->gamePage->map->setState(true);
    form->run->setChecked(true);
    form->close->setChecked(false);
    form->Save_q2config_cfg->click();
    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    const auto game = testing::waitForGame(exe);
    QVERIFY(game);

    const testing::ServerRun run =
        testing::runYamagiServer(home, root, game->arguments, {{800, "cvarlist;quit"}});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    QVERIFY2(run.cvars.value(QStringLiteral("mapname")) == map,
             qPrintable(game->arguments.join(' ') + QLatin1Char('\n') + run.output));
}

namespace {

// A player's home for the real server and a Yamagi Quake II game located by the window.
struct YamagiPlayer
{
    testing::StartFolder start;
    testing::Seams seams;
    QString home, root, exe;
    std::unique_ptr<TForm_Zov> form;
    bool original = false; // the original engine, which keeps its files in the game's folder

    // `data` files go into the game's base folder before the window first looks at it.
    bool open(const QList<QPair<QString, QByteArray>> &data = {})
    {
        home = start.file(QStringLiteral("home"));
        if (!QDir().mkpath(home + QStringLiteral("/.yq2/baseq2")))
            return false;
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_STATE_HOME");
        root = start.file(QStringLiteral("game"));
        exe = testing::makeGameTree(root);
        QFile f(exe);
        if (!original && (!f.open(QIODevice::Append) || f.write("\nYamagi Quake II v8.20\n") <= 0))
            return false;
        f.close();
        for (const auto &[name, bytes] : data)
            testing::writeFile(root + QStringLiteral("/baseq2/") + name, bytes);
        seams.dialogAnswers.push_back(exe);
        form = testing::makeForm();
        seams.boxes.clear();
        form->run->setChecked(true);
        form->close->setChecked(false);
        return true;
    }

    // The main button pressed, and the stand-in game started.
    bool launch()
    {
        QFile::remove(QFileInfo(exe).canonicalFilePath() + QStringLiteral(".record"));
        form->Save_q2config_cfg->click();
        return seams.boxes.empty() && testing::waitForGame(exe).has_value();
    }

    QString config(const QString &name) const
    {
        return (original ? root : home + QStringLiteral("/.yq2")) + QStringLiteral("/baseq2/") + name;
    }
};

} // namespace

// A launch, the game changes settings and saves config.cfg as it does when it quits, a second
// launch: the real server ends with the game's values, except where the player changed the
// same setting here too, where the window's stands and the notes say so.
void YamagiLaunchTest::changesInTheGameComeBack()
{
    YamagiPlayer p;
    QVERIFY(p.open());
    p.form->soundPage->mouse_on->setChecked(true);
    p.form->soundPage->sensitivity->setPositionFromCode(7);
    p.form->soundPage->always_run->setChecked(true);
    p.form->soundPage->s_volume->setPositionFromCode(5);
    QVERIFY(p.launch());

    // The game saves every archived variable, Corvane's values among them, as "set" lines.
    const QMap<QString, QByteArray> inGame = {{"sensitivity", "9"}, {"cl_run", "0"}, {"s_volume", "0.3"}};
    QByteArray config = "// generated by quake, do not modify\nbind TAB \"inven\"\n";
    const QMap<QString, QString> written = setLines(testing::readFile(p.config(QStringLiteral("q2config.cfg"))));
    QCOMPARE(written.value("sensitivity"), QStringLiteral("7"));
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        config += "set " + it.key().toUtf8() + " \"" + inGame.value(it.key(), it.value().toUtf8()) + "\"\n";
    testing::writeFile(p.config(QStringLiteral("config.cfg")), config);
    p.form->soundPage->s_volume->setPositionFromCode(9); // and the player moves the volume here too

    QVERIFY(p.launch());
    QCOMPARE(p.form->soundPage->sensitivity->value(), 9);
    QVERIFY(!p.form->soundPage->always_run->isChecked());
    QCOMPARE(p.form->soundPage->s_volume->value(), 9);
    const QString notes = p.form->infoPage->Memo1->toPlainText();
    QVERIFY2(notes.contains(QStringLiteral("changed in the game: sensitivity, cl_run.")), qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("kept as set here: s_volume.")), qPrintable(notes));

    const testing::ServerRun run = testing::runYamagiServer(p.home, p.root);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    QCOMPARE(run.cvars.value("sensitivity"), QStringLiteral("9"));
    QCOMPARE(run.cvars.value("cl_run"), QStringLiteral("0"));
    QCOMPARE(run.cvars.value("s_volume"), QStringLiteral("0.9"));

    // A third launch with nothing changed in the game asks nothing and notes nothing new.
    QVERIFY(p.launch());
    QCOMPARE(p.form->infoPage->Memo1->toPlainText(), notes);
}

// The original engine saves config.cfg in the game's folder as it quits, and runs q2config.cfg
// after it from autoexec.cfg: a setting changed in the game comes back at the next launch all
// the same, and a value no control shows is left out of q2config.cfg and marked.
void YamagiLaunchTest::originalEngineChangesComeBack()
{
    YamagiPlayer p;
    p.original = true;
    QVERIFY(p.open());
    QCOMPARE(p.form->engine_in_use(), corvane::Engine::Original);
    p.form->soundPage->mouse_on->setChecked(true);
    p.form->soundPage->sensitivity->setPositionFromCode(7);
    p.form->soundPage->always_run->setChecked(true);
    p.form->soundPage->m_pitch->setPosition(22);
    p.form->soundPage->m_pitch->OnClick();
    QVERIFY(p.launch());
    const QByteArray hook = testing::readFile(p.config(QStringLiteral("autoexec.cfg")));
    const QByteArray first = testing::readFile(p.config(QStringLiteral("q2config.cfg")));
    QVERIFY(first.contains("set m_pitch \"0.022\""));

    // CL_WriteConfiguration: the bindings, then every archived variable as a "set" line.
    QByteArray config = "// generated by quake, do not modify\nbind TAB \"inven\"\n";
    const QMap<QString, QByteArray> inGame = {
        {"sensitivity", "9"}, {"cl_run", "0"}, {"m_pitch", "-0.0225"}, {"gl_mode", "5"}};
    static const QRegularExpression line(QString::fromLatin1(R"re(^set\s+(\S+)\s+"([^"]*)"$)re"));
    for (const QByteArray &l : first.split('\n'))
        if (const auto m = line.match(QString::fromLatin1(l).trimmed()); m.hasMatch())
            config += "set " + m.captured(1).toUtf8() + " \"" +
                      inGame.value(m.captured(1), m.captured(2).toUtf8()) + "\"\n";
    testing::writeFile(p.config(QStringLiteral("config.cfg")), config);

    QVERIFY(p.launch());
    QCOMPARE(p.form->soundPage->sensitivity->value(), 9);
    QVERIFY(!p.form->soundPage->always_run->isChecked());
    QCOMPARE(p.form->openglPage->resolution->itemIndex(), 5);
    const QString notes = p.form->infoPage->Memo1->toPlainText();
    QVERIFY2(notes.contains(QStringLiteral(
                 "Taken from Quake II, changed in the game: gl_mode, sensitivity, m_pitch, cl_run.")),
             qPrintable(notes));
    // The same files in the same places; only the value no control holds is left to the game.
    QCOMPARE(testing::readFile(p.config(QStringLiteral("autoexec.cfg"))), hook);
    const QMap<QString, QString> again =
        setLines(testing::readFile(p.config(QStringLiteral("q2config.cfg"))));
    QCOMPARE(again.value("sensitivity"), QStringLiteral("9"));
    QCOMPARE(again.value("cl_run"), QStringLiteral("0"));
    QVERIFY(!again.contains("m_pitch"));
    QVERIFY2(p.form->soundPage->m_pitch->accessibleDescription().contains(QStringLiteral("m_pitch -0.0225")),
             qPrintable(p.form->soundPage->m_pitch->accessibleDescription()));
}

// The data's default.cfg (in pak0.pak), no config.cfg: what Corvane writes at the first launch
// leaves every value as the engine alone has it, a bare line for a client variable included,
// which at start-up is an unknown command.
void YamagiLaunchTest::dataDefaultsStandAtTheFirstLaunch()
{
    const std::string defaults = "unbindall\nbind w +forward\n\n//\n// DEFAULT CVARS\n//\n\n"
                                 "set\tsensitivity\t5\nset\tcl_run\t\t1\nset\tm_side\t\t0.5\n"
                                 "set\thand\t\t1\nset\tcrosshair\t2\nset\tvid_gamma\t1.2\nfreelook 0\n";
    YamagiPlayer p;
    QVERIFY(p.open({{QStringLiteral("pak0.pak"),
                     QByteArray::fromStdString(testing::pakArchive({{"default.cfg", defaults}}))}}));
    // What the engine alone makes of it, before Corvane writes anything.
    const testing::ServerRun alone = testing::runYamagiServer(p.home, p.root);
    QVERIFY2(alone.error.isEmpty(), qPrintable(alone.error + QLatin1Char('\n') + alone.output));
    QCOMPARE(alone.cvars.value("sensitivity"), QStringLiteral("5"));

    QVERIFY(p.launch());
    const QMap<QString, QString> written = setLines(testing::readFile(p.config(QStringLiteral("q2config.cfg"))));
    QVERIFY(written.contains("sensitivity") && written.contains("freelook"));
    const testing::ServerRun run = testing::runYamagiServer(p.home, p.root);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    QStringList changed;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const std::string name = it.key().toStdString();
        // The server makes no client variables: those hold the client's own default.
        const QString engine = alone.cvars.contains(it.key())
                                   ? alone.cvars.value(it.key())
                                   : QString::fromUtf8(corvane::engine_default(corvane::Engine::Yamagi, name)
                                                           .value_or("<none>")
                                                           .data());
        const QString got = run.cvars.value(it.key(), QStringLiteral("<missing>"));
        if (!corvane::same_engine_value(got.toStdString(), engine.toStdString()))
            changed << QStringLiteral("%1 \"%2\" (alone: \"%3\")").arg(it.key(), got, engine);
    }
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
    QCOMPARE(run.cvars.value("freelook"), QStringLiteral("1"));
    QVERIFY(!written.contains("vid_gamma")); // 1.2 is no place of the brightness control
    QCOMPARE(run.cvars.value("vid_gamma"), QStringLiteral("1.2"));
    // Which the control says, not showing the window's own value as the game's.
    QWidget *brightness = p.form->findChild<QWidget *>(QStringLiteral("Brightness"));
    QVERIFY(brightness);
    QVERIFY2(brightness->accessibleDescription().contains(QStringLiteral("vid_gamma 1.2")),
             qPrintable(brightness->accessibleDescription()));
    QVERIFY(brightness->toolTip().contains(QStringLiteral("vid_gamma 1.2")));
}

QTEST_MAIN(YamagiLaunchTest)
#include "test_yamagi_launch.moc"
