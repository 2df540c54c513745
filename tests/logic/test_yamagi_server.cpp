// The real Yamagi Quake II server reads q2config.cfg through the autoexec.cfg hook from the
// player's own folder ~/.yq2/baseq2, after the config.cfg it saved, and renames old names itself;
// our write folder is the first it searches, and the hook hides none of the player's own scripts.
#include "core/engines/engine.h"
#include "core/launch/autoexec.h"
#include "core/launch/autoexec_place.h"
#include "core/listings/listing.h"
#include "support/yamagi_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// initTestCase runs the server once and keeps the result for every row of reachesTheServer. The
// other two tests start their own server in fresh temporary folders.
class YamagiServerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reachesTheServer_data();
    void reachesTheServer();
    void writeFolderIsTheServersFirst_data();
    void writeFolderIsTheServersFirst();
    void playersAutoexecStillRuns_data();
    void playersAutoexecStillRuns();

private:
    // This folder holds the home folder and data folder of the shared run, and it is deleted
    // together with the test object.
    QTemporaryDir dir_;
    // The output and variables of the initTestCase run, read by each reachesTheServer row.
    testing::ServerRun run_;
};

namespace {

// One line of q2config.cfg, paired with what the server must hold after reading it.
struct Row
{
    const char *name;
    const char *line;  // in q2config.cfg
    const char *cvar;  // the variable the server holds afterwards
    const char *value; // its value
    const char *gone;  // an old name the server must not hold, or nullptr
};

// The same table writes q2config.cfg and provides the rows of reachesTheServer_data, so each entry
// adds both a config line and a test case.
const Row Rows[] = {
    {"kept as named", "set s_khz \"22\"", "s_khz", "22", nullptr},
    {"server's own variable", "set dmflags \"1040\"", "dmflags", "1040", nullptr},
    {"beats the saved config.cfg", "set s_mixahead \"0.14\"", "s_mixahead", "0.14", nullptr},
    {"gl_mode becomes r_mode", "set gl_mode \"4\"", "r_mode", "4", "gl_mode"},
    {"gl_swapinterval becomes r_vsync", "set gl_swapinterval \"0\"", "r_vsync", "0", "gl_swapinterval"},
    {"gl_modulate becomes r_modulate", "set gl_modulate \"1.5\"", "r_modulate", "1.5", "gl_modulate"},
    {"gl_shadows becomes r_shadows", "set gl_shadows \"1\"", "r_shadows", "1", "gl_shadows"},
    {"gl_lightmap becomes the misspelled r_lighmap", "set gl_lightmap \"1\"", "r_lighmap", "1",
     "gl_lightmap"},
    {"intensity becomes gl1_intensity", "set intensity \"2.5\"", "gl1_intensity", "2.5", "intensity"},
    {"gl_particle_size becomes gl1_particle_size", "set gl_particle_size \"60\"", "gl1_particle_size", "60",
     "gl_particle_size"},
    {"gl_picmip becomes gl1_picmip", "set gl_picmip \"1\"", "gl1_picmip", "1", "gl_picmip"},
    {"no equivalent stays a variable of its own", "set gl_3dlabs_broken \"1\"", "gl_3dlabs_broken", "1",
     nullptr},
};

// Creates the parent folders first. QVERIFY2 returns only from this helper, so a failed open is
// recorded as a failure, but the caller goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(content);
}

} // namespace

void YamagiServerTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    const QString home = dir_.filePath(QStringLiteral("home"));
    const QString config = home + QStringLiteral("/.yq2/baseq2/");
    QByteArray q2config;
    for (const Row &row : Rows)
        q2config += QByteArray(row.line) + "\r\n";
    writeFile(config + QStringLiteral("q2config.cfg"), q2config);
    // What the game saved at its last exit, and the player's own start-up lines with an old hook
    // in the middle: q2config.cfg still has the last word.
    writeFile(config + QStringLiteral("config.cfg"), "set s_mixahead \"0.2\"\nset s_khz \"11\"\n");
    // An existing exec of q2config.cfg sits between two of the player's lines, and
    // rewrite_autoexec must leave both of those lines effective.
    writeFile(config + QStringLiteral("autoexec.cfg"),
              "set s_khz \"44\"\nexec q2config.cfg\nset cl_player_note \"mine\"\n");

    // The hook is installed in ~/.yq2 for baseq2 and must report Written before the server is
    // started.
    const auto hooked = corvane::rewrite_autoexec((home + QStringLiteral("/.yq2")).toStdString(), "baseq2");
    QCOMPARE(hooked.outcome, corvane::AutoexecResult::Outcome::Written);

    const QString data = dir_.filePath(QStringLiteral("data"));
    // The data folder must exist, even though it stays empty.
    QVERIFY(QDir().mkpath(data));
    run_ = testing::runYamagiServer(home, data);
    QVERIFY2(run_.error.isEmpty(), qPrintable(run_.error + QLatin1Char('\n') + run_.output));
    // The player's line after the old hook still runs, so the rewrite hid none of it.
    QCOMPARE(run_.cvars.value(QStringLiteral("cl_player_note")), QStringLiteral("mine"));
}

// A nullptr in gone becomes an empty string, which reachesTheServer treats as nothing to check.
void YamagiServerTest::reachesTheServer_data()
{
    QTest::addColumn<QString>("cvar");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("gone");
    for (const Row &row : Rows)
        QTest::newRow(row.name) << row.cvar << row.value << QString::fromLatin1(row.gone);
}

void YamagiServerTest::reachesTheServer()
{
    QFETCH(QString, cvar);
    QFETCH(QString, value);
    QFETCH(QString, gone);
    // The "<missing>" fallback lets an absent variable be told apart from one with an empty value.
    QCOMPARE(run_.cvars.value(cvar, QStringLiteral("<missing>")), value);
    if (!gone.isEmpty())
        QVERIFY2(!run_.cvars.contains(gone), qPrintable(gone + QStringLiteral(" is still a variable")));
}

namespace {

// Debian's Yamagi Quake II 8.20 program as Corvane sees it, started in `working`.
corvane::GameInstall debianServer(const QString &working)
{
    // The install is detected from the q2ded program in the engine folder, and only the working
    // folder is replaced.
    corvane::GameInstall install =
        corvane::inspect_game_path((testing::yamagiEngineFolder() + QStringLiteral("/q2ded")).toStdString());
    install.working_folder = working.toStdString();
    return install;
}

// The folders the server's "path" command printed, first searched first.
QStringList searchPath(const QString &output)
{
    QStringList folders;
    // Collection starts after the header line and stops at the first line that is not a folder
    // once at least one folder has been read. For example, "Current search path:", "/a", "/b",
    // "----" gives /a and /b.
    bool in = false;
    for (QString line : output.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line == QLatin1String("Current search path:"))
            in = true;
        else if (in && line.startsWith(QLatin1Char('/')))
            folders << line;
        else if (in && !folders.isEmpty())
            break;
    }
    return folders;
}

} // namespace

// Each row creates a different set of per-user folders before the server starts, to check that the
// first folder stays the same in every case.
void YamagiServerTest::writeFolderIsTheServersFirst_data()
{
    QTest::addColumn<QStringList>("existing"); // per-user folders under the home folder
    QTest::newRow("none") << QStringList{};
    QTest::newRow("~/.yq2") << QStringList{".yq2"};
    QTest::newRow("~/.local/share/YamagiQ2") << QStringList{".local/share/YamagiQ2"};
    QTest::newRow("both") << QStringList{".yq2", ".local/share/YamagiQ2"};
}

void YamagiServerTest::writeFolderIsTheServersFirst()
{
    QFETCH(QStringList, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home")), work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(work + QStringLiteral("/baseq2")));
    for (const QString &folder : existing)
        QVERIFY(QDir().mkpath(home + QLatin1Char('/') + folder));

    const corvane::GameInstall install = debianServer(work);
    QCOMPARE(install.detected, corvane::Engine::Yamagi);
    const std::vector<std::string> ours =
        corvane::config_folders(install, corvane::Engine::Yamagi, {home.toStdString(), {}}, "baseq2");
    // Yamagi is expected to have exactly one config folder for baseq2.
    QCOMPARE(ours.size(), size_t(1));

    // "+path" makes the server print its search path, which searchPath then parses.
    const testing::ServerRun run = testing::runYamagiServer(home, work, {QStringLiteral("+path")});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    const QStringList path = searchPath(run.output);
    QVERIFY2(!path.isEmpty(), qPrintable(run.output));
    // cleanPath removes trailing slashes and similar differences before the server's first folder
    // is compared with ours.
    QCOMPARE(QDir::cleanPath(path.front()), QString::fromStdString(ours.front()));
}

// The rows cover an autoexec.cfg in the working folder, one in the home folder for a mod game, and
// one that is copied ahead instead of rewritten in place.
void YamagiServerTest::playersAutoexecStillRuns_data()
{
    QTest::addColumn<QString>("game");   // empty: the base game
    QTest::addColumn<QString>("player"); // the player's autoexec.cfg folder: "work/..." or "home/..."
    QTest::addColumn<bool>("copied");    // the player's file cannot be changed where it lies
    QTest::newRow("in the working folder's baseq2") << QString() << "work/baseq2" << false;
    QTest::newRow("in ~/.yq2/baseq2, with +set game ctf") << "ctf"
                                                          << "home/.yq2/baseq2" << false;
    QTest::newRow("in the working folder's baseq2, copied ahead of it") << QString() << "work/baseq2" << true;
}

void YamagiServerTest::playersAutoexecStillRuns()
{
    QFETCH(QString, game);
    QFETCH(QString, player);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home")), work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(work + QStringLiteral("/baseq2")));
    const QString playerFolder = dir.filePath(player);
    // player_mark shows that the player's own script ran.
    writeFile(playerFolder + QStringLiteral("/autoexec.cfg"), "set player_mark \"mine\"\n");

    const corvane::GameInstall install = debianServer(work);
    const corvane::UserEnvironment env{home.toStdString(), {}};
    const std::string gameName = game.isEmpty() ? "baseq2" : game.toStdString();
    // q2config.cfg goes into the first config folder. make_folder returns an empty string when it
    // succeeds.
    const std::string ours = corvane::config_folders(install, corvane::Engine::Yamagi, env, gameName).front();
    QCOMPARE(corvane::make_folder(ours), std::string());
    writeFile(QString::fromStdString(corvane::join_path(ours, "q2config.cfg")), "set corvane_mark \"1\"\r\n");

    const auto searches = corvane::autoexec_searches(install, corvane::Engine::Yamagi, env, gameName);
    QCOMPARE(searches.size(), size_t(1));
    // The hook must be placed in the folder of the player's file, with nothing to copy from.
    const corvane::AutoexecPlace place = corvane::place_autoexec_hook(searches.front());
    QCOMPARE(QString::fromStdString(place.folder), playerFolder);
    QVERIFY(place.copy_from.empty());
    corvane::AutoexecResult hook;
    // Copied: a hooked copy of the player's file is written to the first folder of the search.
    // Otherwise the file is rewritten where it lies, after splitting the folder into its parent
    // and its last name.
    if (copied) {
        hook = corvane::copy_autoexec_hooked(searches.front().front(),
                                             (playerFolder + QStringLiteral("/autoexec.cfg")).toStdString());
    } else {
        const QFileInfo at(playerFolder);
        hook = corvane::rewrite_autoexec(at.absolutePath().toStdString(), at.fileName().toStdString());
    }
    QCOMPARE(hook.outcome, corvane::AutoexecResult::Outcome::Written);

    QStringList arguments;
    if (!game.isEmpty())
        arguments << QStringLiteral("+set") << QStringLiteral("game") << game;
    const testing::ServerRun run = testing::runYamagiServer(home, work, arguments);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error + QLatin1Char('\n') + run.output));
    // Both marks must be present: the player's file still ran, and the hook reached q2config.cfg.
    QCOMPARE(run.cvars.value(QStringLiteral("player_mark")), QStringLiteral("mine"));
    QCOMPARE(run.cvars.value(QStringLiteral("corvane_mark")), QStringLiteral("1"));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application.
QTEST_GUILESS_MAIN(YamagiServerTest)
#include "test_yamagi_server.moc"
