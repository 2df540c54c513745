// The real Yamagi Quake II server reads q2config.cfg through the autoexec.cfg hook from the
// player's own folder ~/.yq2/baseq2, after the config.cfg it saved, and renames old names itself.
#include "core/launch/autoexec.h"
#include "support/yamagi_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class YamagiServerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reachesTheServer_data();
    void reachesTheServer();

private:
    QTemporaryDir dir_;
    testing::ServerRun run_;
};

namespace {

struct Row
{
    const char *name;
    const char *line;  // in q2config.cfg
    const char *cvar;  // the variable the server holds afterwards
    const char *value; // its value
    const char *gone;  // an old name the server must not hold, or nullptr
};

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
    writeFile(config + QStringLiteral("autoexec.cfg"),
              "set s_khz \"44\"\nexec q2config.cfg\nset cl_player_note \"mine\"\n");

    const auto hooked = corvane::rewrite_autoexec((home + QStringLiteral("/.yq2")).toStdString(), "baseq2");
    QCOMPARE(hooked.outcome, corvane::AutoexecResult::Outcome::Written);

    const QString data = dir_.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    run_ = testing::runYamagiServer(home, data);
    QVERIFY2(run_.error.isEmpty(), qPrintable(run_.error + QLatin1Char('\n') + run_.output));
    QCOMPARE(run_.cvars.value(QStringLiteral("cl_player_note")), QStringLiteral("mine"));
}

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
    QCOMPARE(run_.cvars.value(cvar, QStringLiteral("<missing>")), value);
    if (!gone.isEmpty())
        QVERIFY2(!run_.cvars.contains(gone), qPrintable(gone + QStringLiteral(" is still a variable")));
}

QTEST_GUILESS_MAIN(YamagiServerTest)
#include "test_yamagi_server.moc"
