// Faults met by a launch through the real window, against real files: a full disk, folders
// where files belong, names too long for a temporary file, a missing or unrunnable game and a
// game folder removed while the window is open. Nothing that was on disk is lost, the user is
// told what matters, and the window goes on.
#include "support/harness.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

class FaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void settingsNotWrittenOnFullDisk();
    void q2configFolderInTheWay();
    void autoexecNotReplaced_data();
    void autoexecNotReplaced();
    void gameNotStarted_data();
    void gameNotStarted();
    void gameFolderRemovedWhileOpen();
};

namespace {

using corvane::seams::BoxKind;

// Files may grow to `bytes` and no further while the guard lives, as on a full disk: a write
// past it fails with EFBIG rather than ending the process. The limit holds for root too.
class DiskFull
{
public:
    explicit DiskFull(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit before_{};
    void (*handler_)(int) = nullptr;
};

// The window with the game found in <start folder>/game, as after a first run.
struct Located : testing::LocatedGame
{
    QString settings() const { return form->SettingsPath; }
};

// Every file below `dir`, hidden ones too, relative to it and sorted.
QStringList filesBelow(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dir).relativeFilePath(it.next());
    found.sort();
    return found;
}

QByteArray manyLines(int bytes)
{
    QByteArray out;
    for (int i = 0; out.size() < bytes; ++i)
        out += "bind k" + QByteArray::number(i) + " \"say line " + QByteArray::number(i) + "\"\r\n";
    return out;
}

} // namespace

// The settings file cannot take its new content: it keeps the old bytes, the user reads
// "Unable to write to" it, and nothing else of the launch happens, close or not.
void FaultsTest::settingsNotWrittenOnFullDisk()
{
    Located g;
    const QString file = g.settings();
    QVERIFY(QFileInfo::exists(file));
    // A big file of the user's own lines, so that the limit below leaves room for the rest.
    QFile notes(file);
    QVERIFY(notes.open(QIODevice::Append));
    notes.write("\r\n[My notes]\r\n" + manyLines(70000));
    notes.close();
    const QByteArray before = testing::readFile(file);
    const QStringList filesBefore = filesBelow(g.start.path());
    g.form->command->setTextFromCode(QStringLiteral("+set developer 1 +set name \"someone longer\""));
    g.form->close->setChecked(true);

    {
        DiskFull full(before.size());
        g.press();
    }

    QCOMPARE(g.seams.boxTexts().size(), 1);
    QVERIFY2(
        g.seams.boxTexts()[0].startsWith(QStringLiteral("Unable to write to ") + file + QStringLiteral(": ")),
        qPrintable(g.seams.boxTexts()[0]));
    QCOMPARE(g.seams.boxes[0].kind, BoxKind::Error);
    QCOMPARE(testing::readFile(file), before);
    QCOMPARE(filesBelow(g.start.path()), filesBefore); // no q2config.cfg, autoexec.cfg or leftovers
    QVERIFY(g.seams.processes.empty());
    QVERIFY(g.seams.exits.empty());
}

// A folder named q2config.cfg: the user is told, the folder stays, and the launch goes on.
void FaultsTest::q2configFolderInTheWay()
{
    Located g;
    QVERIFY(QDir().mkpath(g.baseq2(QStringLiteral("q2config.cfg/mine"))));

    g.press();

    const QStringList errors = g.boxes(BoxKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Unable to write to ") +
                                  g.baseq2(QStringLiteral("q2config.cfg"))),
             qPrintable(errors[0]));
    QVERIFY(QFileInfo(g.baseq2(QStringLiteral("q2config.cfg/mine"))).isDir());
    QVERIFY(testing::waitForGame(g.exe));
    QCOMPARE(testing::readFile(g.baseq2(QStringLiteral("autoexec.cfg"))),
             QByteArray("exec q2config.cfg\r\n"));
}

void FaultsTest::autoexecNotReplaced_data()
{
    QTest::addColumn<bool>("diskFull");
    // The new file is written beside the old one under a longer name; a link to a file whose
    // name is near the longest allowed leaves no room for that name.
    QTest::newRow("temporary file cannot be created") << false;
    QTest::newRow("temporary file cannot be written") << true;
}

// The old autoexec.cfg stays byte for byte, no temporary file is left, and the game starts.
void FaultsTest::autoexecNotReplaced()
{
    QFETCH(bool, diskFull);
    Located g;
    const QString autoexec = g.baseq2(QStringLiteral("autoexec.cfg"));
    QString holder = autoexec;
    const QByteArray before = "alias a b\r\n" + manyLines(diskFull ? 70000 : 100);
    if (diskFull) {
        testing::writeFile(autoexec, before);
    } else {
        holder = g.start.file(QStringLiteral("scripts/") + QString(250, QLatin1Char('a')));
        testing::writeFile(holder, before);
        QVERIFY(QFile::link(holder, autoexec));
    }
    const QStringList filesBefore = filesBelow(g.start.path());

    {
        std::optional<DiskFull> full;
        if (diskFull)
            full.emplace(before.size());
        g.press();
    }

    QVERIFY(testing::waitForGame(g.exe));
    QCOMPARE(testing::readFile(holder), before);
    if (!diskFull)
        QCOMPARE(QFileInfo(autoexec).symLinkTarget(), holder);
    QStringList filesAfter = filesBelow(g.start.path());
    for (const char *written : {"game/baseq2/q2config.cfg", "game/quake2.record"})
        QVERIFY2(filesAfter.removeOne(QString::fromLatin1(written)), written);
    QCOMPARE(filesAfter, filesBefore);
    // The user is told that the game may start without the settings.
    const QStringList errors = g.boxes(BoxKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Unable to write to ") + autoexec + QStringLiteral(": ")),
             qPrintable(errors[0]));
}

void FaultsTest::gameNotStarted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    QTest::newRow("not executable") << "not executable"
                                    << "Permission denied";
    QTest::newRow("a folder") << "folder"
                              << "Permission denied";
}

// The program's own process start (not the tests' stand-in for it) tells the user which file
// could not be started and why; the rest of the launch is done and the window stays.
void FaultsTest::gameNotStarted()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    Located g;
    corvane::seams::setProcessScript(nullptr);
    if (kind == "missing") {
        QVERIFY(QFile::remove(g.exe));
    } else if (kind == "not executable") {
        QVERIFY(QFile::setPermissions(g.exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    } else {
        QVERIFY(QFile::remove(g.exe));
        QVERIFY(QDir().mkpath(g.exe));
    }

    g.press();

    const QStringList errors = g.boxes(BoxKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Cannot start ") + g.exe + QStringLiteral(": ")),
             qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(why), qPrintable(errors[0]));
    QVERIFY(!QFileInfo::exists(g.exe + QStringLiteral(".record")));
    QCOMPARE(testing::readFile(g.baseq2(QStringLiteral("autoexec.cfg"))),
             QByteArray("exec q2config.cfg\r\n"));
    QVERIFY(g.seams.exits.empty());
}

// The whole game folder removed behind the window's back: each action that needs it says so
// in a box and the window goes on; once the game is back, the next launch works.
void FaultsTest::gameFolderRemovedWhileOpen()
{
    Located g;
    QVERIFY(QDir(g.root).removeRecursively());

    g.press();
    QCOMPARE(g.boxes(BoxKind::Warning), QStringList{QStringLiteral("Cannot find directory")});
    QCOMPARE(g.boxes(BoxKind::Error).size(), 2);
    QVERIFY(g.boxes(BoxKind::Error)[0].startsWith(QStringLiteral("Unable to write to ") +
                                                  g.baseq2(QStringLiteral("autoexec.cfg"))));
    QVERIFY(g.boxes(BoxKind::Error)[1].startsWith(QStringLiteral("Cannot start ") + g.exe));
    QVERIFY(!QFileInfo::exists(g.root));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/baseq2/autoexec.cfg")));

    g.seams.boxes.clear();
    g.form->gamePage->refresh_list->click();
    QCOMPARE(g.boxes(BoxKind::Error).size(), 1);

    testing::makeGameTree(g.root);
    g.seams.boxes.clear();
    g.form->gamePage->refresh_list->click();
    g.press();
    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
    QVERIFY(testing::waitForGame(g.exe));
    QCOMPARE(testing::readFile(g.baseq2(QStringLiteral("autoexec.cfg"))),
             QByteArray("exec q2config.cfg\r\n"));
}

QTEST_MAIN(FaultsTest)
#include "test_faults.moc"
