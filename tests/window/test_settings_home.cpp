// Corvane's own folder: $XDG_CONFIG_HOME/corvane or ~/.config/corvane whatever folder it starts
// in, made when missing with the built-in samples; the settings of an earlier version's places
// taken over once and said so in the notes; a start without a home told where it keeps them.
#include "support/harness.h"
#include "window/pages/info_page.h"

#include "window/settings_home.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

class SettingsHomeTest : public QObject
{
    Q_OBJECT
private slots:
    void folderFromTheEnvironment_data();
    void folderFromTheEnvironment();
    void startsAnywhere_data();
    void startsAnywhere();
    void takesOverOldSettings_data();
    void takesOverOldSettings();
    void noHome_data();
    void noHome();
    void portable();
    void strangersSettingsNotTaken();
    void strangersLinkAsConfigHome();
};

namespace {

// Sets an environment variable, or removes it for a null value, until the end of the scope.
class Environment
{
public:
    Environment(const char *name, const QByteArray &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Environment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

// A private home with no XDG folders named: the program's folder is <home>/.config/corvane.
struct Home
{
    QTemporaryDir dir;
    QString base = QFileInfo(dir.path()).canonicalFilePath();
    QString home = base + QStringLiteral("/home");
    QString config = home + QStringLiteral("/.config/corvane");
    bool made = QDir().mkpath(home);
    Environment h{"HOME", QFile::encodeName(home)};
    Environment c{"XDG_CONFIG_HOME", QByteArray()};
    Environment d{"XDG_DATA_HOME", QByteArray()};
    QString before = QDir::currentPath();
    ~Home() { QDir::setCurrent(before); }
};

const char *const Samples[] = {"sound8_11.wav", "sound8_22.wav", "sound16_11.wav", "sound16_22.wav"};

const uid_t Stranger = 65533;

// Hands the file (a link itself, not what it points at) to another user.
bool give_away(const QString &path, mode_t mode = 0)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), Stranger, Stranger) == 0 &&
           (mode == 0 || ::chmod(name.constData(), mode) == 0);
}

mode_t mode_of(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

void SettingsHomeTest::folderFromTheEnvironment_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("accountHome");
    QTest::addColumn<QString>("folder"); // empty: no home counts
    QTest::newRow("XDG_CONFIG_HOME") << "/x/conf" << "/home/p" << "/home/a" << "/x/conf/corvane";
    QTest::newRow("HOME") << "" << "/home/p" << "/home/a" << "/home/p/.config/corvane";
    QTest::newRow("a relative XDG_CONFIG_HOME is ignored") << "conf" << "/home/p" << "" << "/home/p/.config/corvane";
    QTest::newRow("no HOME: the account's") << "" << "" << "/home/a" << "/home/a/.config/corvane";
    QTest::newRow("a relative HOME: the account's") << "" << "home" << "/home/a" << "/home/a/.config/corvane";
    QTest::newRow("HOME at the root: the account's") << "" << "/" << "/home/a" << "/home/a/.config/corvane";
    QTest::newRow("no home at all") << "" << "//" << "/" << "";
    QTest::newRow("XDG_CONFIG_HOME needs no home") << "/x/conf" << "" << "" << "/x/conf/corvane";
}

void SettingsHomeTest::folderFromTheEnvironment()
{
    QFETCH(QString, configHome);
    QFETCH(QString, home);
    QFETCH(QString, accountHome);
    QFETCH(QString, folder);
    corvane::ui::HomeInputs in;
    in.config_home = configHome.toStdString();
    in.home = home.toStdString();
    in.account_home = accountHome.toStdString();
    std::string why;
    QCOMPARE(QString::fromStdString(corvane::ui::config_folder(in, &why)), folder);
    QCOMPARE(why.empty(), !folder.isEmpty());
}

void SettingsHomeTest::startsAnywhere_data()
{
    QTest::addColumn<bool>("removed"); // the current folder was removed under the program
    QTest::newRow("from another folder") << false;
    QTest::newRow("from a folder removed since") << true;
}

// Wherever it starts, the program reads and writes its settings in its own folder, made on
// the first start with the samples in it; the folder it started in gets nothing.
void SettingsHomeTest::startsAnywhere()
{
    QFETCH(bool, removed);
    Home h;
    const QString elsewhere = h.base + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir::setCurrent(elsewhere));
    if (removed)
        QVERIFY(QDir(elsewhere).removeRecursively());
    const QString exe = testing::makeGameTree(h.base + QStringLiteral("/game"));
    testing::Seams seams;
    seams.dialogAnswers.push_back(exe);

    auto form = testing::makeForm();

    QCOMPARE(form->StartDir, h.config);
    QCOMPARE(form->SettingsPath, h.config + QStringLiteral("/crvx.ini"));
    QCOMPARE(seams.boxTexts(), QStringList());
    QCOMPARE(form->path->text(), exe);
    QVERIFY(QFileInfo::exists(h.config + QStringLiteral("/crvx.ini")));
    for (const char *sample : Samples)
        QVERIFY2(QFileInfo(h.config + QLatin1Char('/') + QLatin1String(sample)).size() > 1000, sample);
    QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/crvx.ini")));

    // The player's own sample stays; a missing one comes back at the next start.
    testing::writeFile(h.config + QStringLiteral("/sound8_11.wav"), "mine");
    QVERIFY(QFile::remove(h.config + QStringLiteral("/sound16_22.wav")));
    form.reset();
    form = testing::makeForm();
    QCOMPARE(testing::readFile(h.config + QStringLiteral("/sound8_11.wav")), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(h.config + QStringLiteral("/sound16_22.wav")));

    // "Reset all" deletes the file there and restarts the program.
    seams.fakeProcesses = true;
    seams.answers.push_back(corvane::seams::Answer::Yes);
    form->Menu_Config_ResetClick();
    QVERIFY(!QFileInfo::exists(h.config + QStringLiteral("/crvx.ini")));
    QCOMPARE(seams.processes.size(), size_t(1));
    QCOMPARE(seams.processes[0].workingDirectory, h.config);
    QCOMPARE(seams.exits, std::vector<int>{0});
}

void SettingsHomeTest::takesOverOldSettings_data()
{
    QTest::addColumn<QString>("old");      // relative to the home
    QTest::addColumn<bool>("dataHome");    // XDG_DATA_HOME names <home>/data
    QTest::addColumn<bool>("startThere");  // the program starts in the old folder
    QTest::addColumn<bool>("namedCopies"); // the old folder's *.cvx move too
    QTest::newRow("the desktop menu's folder") << ".local/share/corvane" << false << false << true;
    QTest::newRow("XDG_DATA_HOME's folder") << "data/corvane" << true << false << true;
    QTest::newRow("the working folder of an earlier run") << "games" << false << true << false;
}

void SettingsHomeTest::takesOverOldSettings()
{
    QFETCH(QString, old);
    QFETCH(bool, dataHome);
    QFETCH(bool, startThere);
    QFETCH(bool, namedCopies);
    Home h;
    Environment data("XDG_DATA_HOME", dataHome ? QFile::encodeName(h.home + QStringLiteral("/data")) : QByteArray());
    const QString from = h.home + QLatin1Char('/') + old;
    const QString exe = testing::makeGameTree(h.base + QStringLiteral("/game"));
    {
        // An earlier version's settings, with a note and a sample of the player's own.
        testing::StartFolder scratch;
        testing::Seams seams;
        auto form = testing::makeForm(false);
        QVERIFY(QDir().mkpath(from));
        form->path->setTextFromCode(exe);
        form->infoPage->Memo1->setPlainText(QStringLiteral("my own note"));
        form->savesettings(from + QStringLiteral("/crvx.ini"));
    }
    testing::writeFile(from + QStringLiteral("/sound8_11.wav"), "mine");
    testing::writeFile(from + QStringLiteral("/lan.cvx"), "[Main]\r\n");
    QVERIFY(QDir::setCurrent(startThere ? from : h.base));

    testing::Seams seams;
    auto form = testing::makeForm();

    QCOMPARE(seams.boxTexts(), QStringList()); // no first-run question: the settings are there
    QCOMPARE(form->path->text(), exe);
    QVERIFY(QFileInfo::exists(h.config + QStringLiteral("/crvx.ini")));
    QVERIFY(!QFileInfo::exists(from + QStringLiteral("/crvx.ini")));
    QCOMPARE(testing::readFile(h.config + QStringLiteral("/sound8_11.wav")), QByteArray("mine"));
    QCOMPARE(QFileInfo::exists(h.config + QStringLiteral("/lan.cvx")), namedCopies);
    const QStringList notes = form->infoPage->Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(notes.value(0), QStringLiteral("my own note"));
    QVERIFY2(notes.value(1).startsWith(QStringLiteral("Settings moved here from ") + from), qPrintable(notes.value(1)));

    // Once: the exit save keeps the note, and the next start finds the settings at home.
    form->save_set->setChecked(true);
    form->FormDestroy();
    form.reset();
    testing::writeFile(from + QStringLiteral("/crvx.ini"), "[Main]\r\npath=/elsewhere/quake2\r\n");
    form = testing::makeForm();
    QCOMPARE(form->path->text(), exe);
    QCOMPARE(form->infoPage->Memo1->toPlainText().split(QLatin1Char('\n')).value(1), notes.value(1));
    QVERIFY(QFileInfo::exists(from + QStringLiteral("/crvx.ini")));
}

void SettingsHomeTest::noHome_data()
{
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<bool>("blocked"); // XDG_CONFIG_HOME passes through a regular file
    QTest::addColumn<QString>("reason");
    QTest::newRow("no home") << QByteArray() << false << "HOME is not set";
    QTest::newRow("a relative home") << QByteArray("home") << false << "HOME is \"home\"";
    QTest::newRow("the folder cannot be made") << QByteArray("/") << true << "cannot be made";
}

// No folder of its own to be had: the program says so and where it keeps its settings instead,
// a folder that only this user owns in the temporary folder.
void SettingsHomeTest::noHome()
{
    QFETCH(QByteArray, home);
    QFETCH(bool, blocked);
    QFETCH(QString, reason);
    Home h;
    corvane::ui::HomeInputs in;
    in.home = home.toStdString();
    in.account_home.assign(1, '/'); // no home in the user database either
    if (blocked) {
        testing::writeFile(h.base + QStringLiteral("/file"), "x");
        in.config_home = (h.base + QStringLiteral("/file/config")).toStdString();
    }
    const QString fallback = QDir::tempPath() + QStringLiteral("/corvane-%1").arg(getuid());
    const bool existed = QFileInfo::exists(fallback);

    const corvane::ui::SettingsHome got = corvane::ui::open_settings_home(in, h.base + QStringLiteral("/bin"));
    if (!existed)
        QDir(fallback).removeRecursively();

    QVERIFY2(got.folder.startsWith(QDir::tempPath() + QStringLiteral("/corvane-")), qPrintable(got.folder));
    QVERIFY2(got.warning.contains(reason), qPrintable(got.warning));
    QVERIFY2(got.warning.contains(got.folder), qPrintable(got.warning));
}

// A crvx.ini beside the program keeps everything there, the samples too.
void SettingsHomeTest::portable()
{
    Home h;
    const QString beside = h.base + QStringLiteral("/bin");
    testing::writeFile(beside + QStringLiteral("/crvx.ini"), "[Main]\r\n");
    const corvane::ui::SettingsHome got = corvane::ui::open_settings_home(corvane::ui::home_inputs(), beside);
    QCOMPARE(got.folder, beside);
    QCOMPARE(got.warning, QString());
    QVERIFY(QFileInfo::exists(beside + QStringLiteral("/sound8_11.wav")));
    QVERIFY(!QFileInfo::exists(h.config));
}

namespace {

// Runs the test function `name` of this program again as the player, the unprivileged user
// 65534, in the folder `base` that root prepared with another user's files. Empty when it
// passed, else what it printed.
QByteArray runAsPlayer(const QString &name, const QString &base)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_TEST_STRANGER_BASE"), base);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(), name});
    if (!child.waitForFinished(120000))
        return "the player's run did not end";
    const QByteArray out = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
        out.contains("PASS   : SettingsHomeTest::" + name.toUtf8() + "()"))
        return {};
    return out.isEmpty() ? QByteArray("no output") : out;
}

QByteArray planted(const QString &base)
{
    return "[Main]\r\npath=" + QFile::encodeName(base) + "/their-game/quake2\r\nsave_set=1\r\n";
}

// The folder root prepares for the two users: open to all, with another user's game.
QString strangersBase(QTemporaryDir &dir)
{
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    testing::makeGameTree(dir.path() + QStringLiteral("/their-game"));
    return dir.path();
}

} // namespace

// Another user's crvx.ini, open to all, in a working folder anyone may write (not sticky): the
// player's first start does not take it (it would name their program for the main button); the
// player chooses the game, is told in the notes, and the settings made are the player's alone.
void SettingsHomeTest::strangersSettingsNotTaken()
{
    const QString given = qEnvironmentVariable("CORVANE_TEST_STRANGER_BASE");
    if (given.isEmpty()) {
        if (::geteuid() != 0)
            QSKIP("needs root to be two users");
        QTemporaryDir dir;
        const QString base = strangersBase(dir), shared = base + QStringLiteral("/shared");
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        testing::writeFile(shared + QStringLiteral("/crvx.ini"), planted(base));
        QVERIFY(give_away(shared + QStringLiteral("/crvx.ini"), 0666));
        const QByteArray failed = runAsPlayer(QStringLiteral("strangersSettingsNotTaken"), base);
        QVERIFY2(failed.isEmpty(), failed.constData());
        QCOMPARE(testing::readFile(shared + QStringLiteral("/crvx.ini")), planted(base));
        return;
    }
    Home h;
    const QString theirs = given + QStringLiteral("/shared/crvx.ini");
    QVERIFY(QDir::setCurrent(given + QStringLiteral("/shared")));
    const QString exe = testing::makeGameTree(h.base + QStringLiteral("/game"));
    testing::Seams seams;
    seams.dialogAnswers.push_back(exe);

    auto form = testing::makeForm();

    QCOMPARE(form->path->text(), exe);
    QCOMPARE(seams.dialogs.size(), size_t(1)); // the player was asked for the game
    QCOMPARE(testing::readFile(theirs), planted(given));
    const QString mine = h.config + QStringLiteral("/crvx.ini");
    QCOMPARE(QFileInfo(mine).ownerId(), ::geteuid());
    QVERIFY(!testing::readFile(mine).contains("their-game"));
    QCOMPARE(mode_of(h.config), mode_t(0700));
    QCOMPARE(mode_of(mine), mode_t(0600));
    QCOMPARE(mode_of(h.config + QStringLiteral("/sound8_11.wav")), mode_t(0600));
    QVERIFY2(form->infoPage->Memo1->toPlainText().contains(
                 QStringLiteral("Settings in %1 were not taken: it belongs to another user.").arg(theirs)),
             qPrintable(form->infoPage->Memo1->toPlainText()));
}

// XDG_CONFIG_HOME is a link another user made in a shared folder (sticky, as /tmp), to a folder
// of theirs whose settings name their program: it is not followed for reading either. The
// player is told, and the settings are read and saved in the private folder instead.
void SettingsHomeTest::strangersLinkAsConfigHome()
{
    const QString given = qEnvironmentVariable("CORVANE_TEST_STRANGER_BASE");
    if (given.isEmpty()) {
        if (::geteuid() != 0)
            QSKIP("needs root to be two users");
        QTemporaryDir dir;
        const QString base = strangersBase(dir), open = base + QStringLiteral("/tmp");
        const QString theirs = base + QStringLiteral("/theirs");
        QVERIFY(QDir().mkpath(open));
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 01777), 0);
        testing::writeFile(theirs + QStringLiteral("/corvane/crvx.ini"), planted(base));
        for (const QString &p :
             {theirs, theirs + QStringLiteral("/corvane"), theirs + QStringLiteral("/corvane/crvx.ini")})
            QVERIFY(give_away(p));
        QVERIFY(QFile::link(theirs, open + QStringLiteral("/conf")));
        QVERIFY(give_away(open + QStringLiteral("/conf")));
        const QByteArray failed = runAsPlayer(QStringLiteral("strangersLinkAsConfigHome"), base);
        QVERIFY2(failed.isEmpty(), failed.constData());
        QCOMPARE(testing::readFile(theirs + QStringLiteral("/corvane/crvx.ini")), planted(base));
        return;
    }
    Home h;
    const QString link = given + QStringLiteral("/tmp/conf");
    Environment config("XDG_CONFIG_HOME", QFile::encodeName(link));
    const QString fallback = QDir::tempPath() + QStringLiteral("/corvane-%1").arg(getuid());
    const bool existed = QFileInfo::exists(fallback);
    const QString exe = testing::makeGameTree(h.base + QStringLiteral("/game"));
    testing::Seams seams;
    seams.dialogAnswers.push_back(exe);

    auto form = testing::makeForm();
    const QString settings = form->SettingsPath, shownPath = form->path->text();
    form->end_program();
    form.reset();
    if (!existed)
        QDir(fallback).removeRecursively();

    QVERIFY(!seams.boxes.empty());
    QVERIFY2(seams.boxes[0].text.contains(QStringLiteral("the link %1 was made by another user").arg(link)),
             qPrintable(seams.boxes[0].text));
    QVERIFY2(settings.startsWith(fallback), qPrintable(settings));
    QVERIFY(!shownPath.contains(QStringLiteral("their-game")));
}

QTEST_MAIN(SettingsHomeTest)
#include "test_settings_home.moc"
