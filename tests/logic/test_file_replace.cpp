// Reading and replacing the files the program is given: FIFOs, devices, folders and huge files
// neither block nor flood it, and a replacement keeps the file the user had (who may write it,
// its owner and group, its other names), cleaning up after killed runs and only after them. A
// write killed at any moment leaves a whole text after the next start, two writers at once
// leave one of their texts, and links other users planted are not followed. Cases that need an
// ordinary user or a process to kill run this program again as a writer.
#include "core/common/file_read.h"
#include "core/launch/autoexec.h"
#include "core/settings/file_replace.h"
#include "core/settings/profile.h"

#include <fcntl.h>
#include <sys/file.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using corvane::FileRead;

class FileReplaceTest : public QObject
{
    Q_OBJECT
private slots:
    void specialFiles_data();
    void specialFiles();
    void asUser_data();
    void asUser();
    void interruptedInPlaceWriteRestores();
    void leftoversOfKilledRuns();
    void killedWrite_data();
    void killedWrite();
    void twoWritersAtOnce();
    void randomKills();
    void plantedLinks_data();
    void plantedLinks();
    void ownFiles_data();
    void ownFiles();
    void strangersLock();
    void backups_data();
    void backups();
};

namespace {

const uid_t Nobody = 65534;

void spit(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat stat_of(const std::string &path)
{
    struct stat st = {};
    ::lstat(path.c_str(), &st);
    return st;
}

// The names in a folder, sorted.
QStringList names_in(const std::string &dir)
{
    QStringList names;
    for (const auto &e : fs::directory_iterator(dir))
        names << QString::fromStdString(e.path().filename().string());
    names.sort();
    return names;
}

bool any_temporary_in(const std::string &dir)
{
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().find("~corvane") != std::string::npos)
            return true;
    return false;
}

std::string self()
{
    return fs::read_symlink("/proc/self/exe").string();
}

struct Run
{
    int code = -1;
    bool killed = false;
    QString out;
};

// A copy of this program that nobody may run, wherever the build lies.
QString writer_for_nobody()
{
    static QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("writer"));
    if (!QFileInfo::exists(copy)) {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        QFile::copy(QString::fromStdString(self()), copy);
        ::chmod(QFile::encodeName(copy).constData(), 0755);
    }
    return copy;
}

// This program as a writer (see main), as root or as nobody without any group of root's.
Run run_writer(bool as_nobody, const QStringList &arguments)
{
    QString program = QString::fromStdString(self());
    QStringList all = QStringList{QStringLiteral("--writer")} + arguments;
    QProcess p;
    if (as_nobody) {
        all = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), writer_for_nobody()} +
              all;
        program = QStringLiteral("setpriv");
        // A sanitized build's leak check wants files nobody may not read; the writer's own
        // leaks are not what this test is about.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("LSAN_OPTIONS"));
        p.setProcessEnvironment(env);
    }
    p.start(program, all);
    Run r;
    if (!p.waitForFinished(-1))
        return r;
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return r;
}

// A process id that no process has any more.
pid_t gone_pid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

void age(const std::string &path, int seconds)
{
    const auto when = fs::last_write_time(path) - std::chrono::seconds(seconds);
    fs::last_write_time(path, when);
}

} // namespace

void FileReplaceTest::specialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("readError");
    QTest::newRow("FIFO") << "fifo"
                          << "it is not a regular file";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "it is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    QTest::newRow("sparse file over 64 MB") << "huge"
                                            << "it is larger than 64 MB";
}

// The thing stands where the settings file, a named settings file and autoexec.cfg are read: each
// is refused at once (a FIFO without a writer would block an ordinary open; /dev/zero never
// ends), left as it was, and nothing is made beside it or beside what a link points at.
void FileReplaceTest::specialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, readError);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    fs::create_directories(base + "/baseq2");
    auto make = [&](const std::string &path) {
        if (kind == "fifo")
            QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
        else if (kind == "zero")
            fs::create_symlink("/dev/zero", path);
        else if (kind == "folder")
            fs::create_directory(path);
        else {
            spit(path, "[Main]\r\n");
            fs::resize_file(path, corvane::ProfileSizeLimit + 1);
        }
    };
    auto unchanged = [&](const std::string &path) {
        const fs::file_status st = fs::symlink_status(path);
        if (kind == "fifo")
            return st.type() == fs::file_type::fifo;
        if (kind == "zero")
            return st.type() == fs::file_type::symlink && fs::read_symlink(path) == "/dev/zero";
        if (kind == "folder")
            return st.type() == fs::file_type::directory && fs::is_empty(path);
        std::string start(8, '\0');
        std::ifstream(path, std::ios::binary).read(start.data(), 8);
        return fs::file_size(path) == corvane::ProfileSizeLimit + 1 && start == "[Main]\r\n";
    };

    for (const std::string name : {"crvx.ini", "mine.cvx"}) {
        const std::string path = base + "/" + name;
        make(path);
        std::string text = "old", error;
        QCOMPARE(corvane::read_profile_file(path, text, error), corvane::ProfileFile::Unreadable);
        QCOMPARE(QString::fromStdString(error), readError);
        QVERIFY(text.empty());
        // Not written over either: the exit save and the main button fail with the usual message.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 corvane::write_profile_file(path, {{"Main", "run", "0"}}));
        QVERIFY(unchanged(path));
    }

    const std::string autoexec = base + "/baseq2/autoexec.cfg";
    make(autoexec);
    const corvane::AutoexecResult hooked = corvane::rewrite_autoexec(base, "baseq2");
    if (kind == "huge") {
        // A script of any size streams through a small buffer, so a huge one is rewritten: its
        // zero bytes are blanks to the rewrite, and its one line and the exec line remain.
        QCOMPARE(hooked.outcome, corvane::AutoexecResult::Outcome::Written);
        QCOMPARE(slurp(autoexec), std::string("[Main]\r\nexec q2config.cfg\r\n"));
    } else {
        QCOMPARE(hooked.outcome, corvane::AutoexecResult::Outcome::Unreadable);
        QCOMPARE(QString::fromStdString(hooked.error), readError);
        QVERIFY(unchanged(autoexec));
    }

    // The configuration file is written whole, never into one of these.
    if (kind != "huge") {
        const std::string q2config = base + "/baseq2/q2config.cfg";
        make(q2config);
        QVERIFY(!corvane::replace_file(q2config, "set a 1\r\n").empty());
        QVERIFY(unchanged(q2config));
    }

    QVERIFY(!any_temporary_in(base));
    QVERIFY(!any_temporary_in(base + "/baseq2"));
    QVERIFY(!any_temporary_in("/dev"));
}

void FileReplaceTest::asUser_data()
{
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("twoNames");
    QTest::addColumn<QString>("refusal"); // empty when the save goes through
    QTest::addColumn<bool>("inPlace");    // the same file written, not a new one renamed over it

    // The folder lets anyone make and rename files; only the file's own rights may decide.
    QTest::newRow("root's 0644 file") << true << 0u << 0u << 0644u << false << "Permission denied" << false;
    QTest::newRow("own file without write bit")
        << true << Nobody << Nobody << 0444u << false << "Permission denied" << false;
    QTest::newRow("own file") << true << Nobody << Nobody << 0640u << false << "" << false;
    QTest::newRow("another user's file open to all")
        << true << 1000u << 1000u << 0666u << false << "" << true;
    QTest::newRow("own file in a group of another") << true << Nobody << 0u << 0664u << false << "" << true;
    QTest::newRow("own file with two names") << true << Nobody << Nobody << 0644u << true << "" << true;
    QTest::newRow("root saves another user's file")
        << false << 1000u << 1000u << 0640u << false << "" << false;
    QTest::newRow("root saves a file with two names")
        << false << 1000u << 1000u << 0600u << true << "" << true;
    QTest::newRow("root and a file without write bit")
        << false << 0u << 0u << 0444u << false << "the file is read-only" << false;
}

void FileReplaceTest::asUser()
{
    QFETCH(bool, asNobody);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(uint, mode);
    QFETCH(bool, twoNames);
    QFETCH(QString, refusal);
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        QSKIP("needs root to hand files to other users");

    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    QCOMPARE(::chmod(base.c_str(), 0777), 0);
    const std::string path = base + "/crvx.ini", other = base + "/other-name.ini";
    const std::string old = "[Main]\r\nrun=1\r\n", fresh = "[Main]\r\nrun=0\r\n";
    spit(path, old);
    QCOMPARE(::chown(path.c_str(), owner, group), 0);
    QCOMPARE(::chmod(path.c_str(), mode), 0);
    if (twoNames)
        fs::create_hard_link(path, other);
    const struct stat before = stat_of(path);

    const Run run = run_writer(
        asNobody, {QStringLiteral("save"), QString::fromStdString(path), QString::fromStdString(fresh)});
    QVERIFY(!run.killed);
    QCOMPARE(run.out, refusal);
    QCOMPARE(run.code, refusal.isEmpty() ? 0 : 1);

    const struct stat after = stat_of(path);
    QCOMPARE(slurp(path), refusal.isEmpty() ? fresh : old);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    if (refusal.isEmpty())
        QCOMPARE(after.st_ino == before.st_ino, inPlace);
    if (twoNames) {
        QCOMPARE(stat_of(other).st_ino, after.st_ino);
        QCOMPARE(slurp(other), slurp(path));
    }
    QCOMPARE(names_in(base),
             (twoNames ? QStringList{"crvx.ini", "other-name.ini"} : QStringList{"crvx.ini"}));
}

// A write in place that stops part-way (here at the largest file size the writer may make)
// puts the old text back from its backup, and then removes the backup.
void FileReplaceTest::interruptedInPlaceWriteRestores()
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string path = base + "/autoexec.cfg", other = base + "/linked.cfg";
    const std::string old(1000, 'o');
    spit(path, old);
    fs::create_hard_link(path, other);

    const Run run = run_writer(false, {QStringLiteral("cut"), QString::fromStdString(path),
                                       QString(100000, QLatin1Char('n')), QStringLiteral("50000")});
    QVERIFY(!run.killed);
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QStringLiteral("File too large"));
    QCOMPARE(slurp(path), old);
    QCOMPARE(stat_of(path).st_nlink, nlink_t(2));
    QCOMPARE(stat_of(other).st_ino, stat_of(path).st_ino);
    QCOMPARE(names_in(base), (QStringList{"autoexec.cfg", "linked.cfg"}));
}

void FileReplaceTest::leftoversOfKilledRuns()
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string path = base + "/crvx.ini";
    spit(path, "[Main]\r\n");

    // A run killed while it wrote leaves its temporary file.
    const Run killed =
        run_writer(false, {QStringLiteral("killed"), QString::fromStdString(path), QStringLiteral("new")});
    QVERIFY(killed.killed);
    QStringList left = names_in(base);
    left.removeOne("crvx.ini");
    QCOMPARE(left.size(), 1);
    const QString leftover = left.front();
    QVERIFY2(leftover.startsWith(".crvx.ini~corvane."), qPrintable(leftover));

    const std::string dead = std::to_string(gone_pid()), alive = std::to_string(::getppid());
    auto file = [&](const std::string &name, int seconds_old) {
        spit(base + "/" + name, "x");
        age(base + "/" + name, seconds_old);
    };
    file(".q2config.cfg~corvane." + alive + ".Aa09zZ", 2 * 24 * 3600); // a day old: its id was reused
    const QStringList kept = {
        QString::fromStdString(".q2config.cfg~corvane." + alive + ".abcdef"),      // its writer still runs
        QString::fromStdString(".q2config.cfg~corvane." + dead + ".abcdef"),       // written a moment ago
        QString::fromStdString(".q2config.cfg~corvane-backup." + dead + ".abcdef"), // another file's old text
        QString::fromStdString(".crvx.ini." + dead + ".abcdef"),                   // someone else's pattern
        QString::fromStdString("crvx.ini~corvane." + dead + ".abcdef"),            // not hidden: not ours
        QString::fromStdString(".crvx.ini~corvane." + dead + ".abc-ef"),
        QString::fromStdString(".notes~corvane." + dead + ".folder"), // a folder
        QString::fromStdString(".notes~corvane." + dead + ".linked"), // a link
    };
    file(kept[0].toStdString(), 120);
    file(kept[1].toStdString(), 0);
    for (int i = 2; i < 6; ++i)
        file(kept[i].toStdString(), 120);
    // The file's own: under its lock no writer of it is at work, whatever its id or age says,
    // so they go at once, and the old text a backup holds is put back before the save.
    file(".crvx.ini~corvane." + alive + ".abcdef", 0);
    file(".crvx.ini~corvane-backup." + dead + ".abcdef", 0);
    fs::create_directory(base + "/" + kept[6].toStdString());
    fs::create_symlink("crvx.ini", base + "/" + kept[7].toStdString());
    age(base + "/" + leftover.toStdString(), 120);

    // A save in another folder leaves this one alone.
    QTemporaryDir elsewhere;
    QCOMPARE(corvane::replace_file(elsewhere.path().toStdString() + "/crvx.ini", "x"), std::string());
    QVERIFY(names_in(base).contains(leftover));

    std::vector<std::string> repairs;
    corvane::set_repair_report([&repairs](const std::string &line) { repairs.push_back(line); });
    QCOMPARE(corvane::replace_file(path, "[Main]\r\nrun=0\r\n"), std::string());
    corvane::set_repair_report(nullptr);
    QCOMPARE(repairs, std::vector<std::string>{path + " was put back as it was before a save that was interrupted"});
    QCOMPARE(slurp(path), std::string("[Main]\r\nrun=0\r\n"));
    QStringList expected = kept + QStringList{"crvx.ini"};
    expected.sort();
    QCOMPARE(names_in(base), expected);
}

namespace {

// A text of about `bytes`, of numbered lines that start with `tag`.
std::string lines_of(const std::string &tag, std::size_t bytes)
{
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += tag + " line " + std::to_string(i) + "\r\n";
    return text;
}

// The names of the writer's files beside the file in its folder: what a run left behind.
QStringList leftovers_in(const std::string &dir, const QStringList &own)
{
    QStringList left = names_in(dir);
    for (const QString &name : own)
        left.removeAll(name);
    return left;
}

} // namespace

void FileReplaceTest::killedWrite_data()
{
    QTest::addColumn<bool>("twoNames");
    QTest::addColumn<bool>("ownerRefused"); // a file of another user: only written in place
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("moment");
    for (const bool twoNames : {false, true})
        for (const bool refused : {false, true})
            for (const char *file : {"crvx.ini", "autoexec.cfg"})
                for (const char *moment : {"backup made", "half written", "whole, not cut", "cut", "first write fails"})
                    // Settings of another user are never written (see ownFiles).
                    if (!refused || std::string_view(file) != "crvx.ini")
                        QTest::addRow("%s, %s, %s, %s", twoNames ? "two names" : "one name",
                                      refused ? "owner refused" : "owner kept", file, moment)
                            << twoNames << refused << QString(file) << QString(moment);
}

// A write stopped at a chosen moment (by a kill it plants in itself, or a failed write), then
// the next start: the old text or the new one is whole under the file's own name, with its
// other names and owner, and nothing else is left in the folder. The new text is shorter, so
// the file shrinks on the way.
void FileReplaceTest::killedWrite()
{
    QFETCH(bool, twoNames);
    QFETCH(bool, ownerRefused);
    QFETCH(QString, file);
    QFETCH(QString, moment);
    if (::geteuid() != 0)
        QSKIP("needs root to hand files to other users");

    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const bool autoexec = file == "autoexec.cfg";
    const std::string folder = autoexec ? base + "/baseq2" : base;
    fs::create_directories(folder);
    QCOMPARE(::chmod(base.c_str(), 0755), 0);
    QCOMPARE(::chmod(folder.c_str(), 0777), 0);
    const std::string path = folder + "/" + file.toStdString(), other = folder + "/other-name";
    std::string old, fresh;
    if (autoexec) {
        // Leading blanks and empty lines go, so the hooked script is shorter.
        for (int i = 0; old.size() < 300000; ++i)
            old += "    bind k" + std::to_string(i) + " \"say " + std::to_string(i) + "\"\n\n\n";
        fresh = corvane::rewrite_autoexec_text(old);
    } else {
        old = "[Main]\r\nrun=1\r\nnotes=" + std::string(300000, 'o') + "\r\n";
        fresh = corvane::write_profile_text(old, {{"Main", "notes", "short"}});
    }
    QVERIFY(fresh.size() < old.size());
    spit(path, old);
    if (ownerRefused) {
        QCOMPARE(::chown(path.c_str(), 1000, 1000), 0);
        QCOMPARE(::chmod(path.c_str(), 0666), 0);
    }
    if (twoNames)
        fs::create_hard_link(path, other);
    const struct stat before = stat_of(path);
    const bool inPlace = twoNames || ownerRefused;

    QString killAfter = "-1", cut = "0", failWrite = "0";
    if (moment == "backup made")
        killAfter = "0";
    else if (moment == "half written")
        killAfter = QString::number(fresh.size() / 2);
    else if (moment == "whole, not cut")
        killAfter = QString::number(fresh.size());
    else if (moment == "cut")
        cut = "1";
    else
        failWrite = "1";
    const Run run = run_writer(ownerRefused, {QStringLiteral("fault"), file, QString::fromStdString(path),
                                              killAfter, cut, failWrite});
    const bool fails = moment == "first write fails";
    QCOMPARE(run.killed, !fails);
    if (fails)
        QCOMPARE(run.code, inPlace ? 1 : 0);

    // The next start, as the same user.
    const Run start = run_writer(ownerRefused, {QStringLiteral("start"), QString::fromStdString(path)});
    QCOMPARE(start.code, 0);
    const bool repaired = inPlace && !fails;
    QCOMPARE(start.out.contains("was put back as it was before a save that was interrupted"), repaired);
    QCOMPARE(slurp(path), fails && !inPlace ? fresh : old);
    const struct stat after = stat_of(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    if (twoNames)
        QCOMPARE(stat_of(other).st_ino, after.st_ino);
    QCOMPARE(leftovers_in(folder, {file, "other-name"}), QStringList{});
}

// Two processes replace one file with two names at the same moment: the file ends as one
// writer's text byte for byte, not one text with the other's tail.
void FileReplaceTest::twoWritersAtOnce()
{
    QTemporaryDir dir, texts;
    const std::string base = dir.path().toStdString();
    const std::string path = base + "/crvx.ini", other = base + "/other-name";
    const std::string a = lines_of("first writer", 2 << 20), b = lines_of("second", 300000);
    const std::string aFile = texts.filePath("a").toStdString(), bFile = texts.filePath("b").toStdString();
    spit(aFile, a);
    spit(bFile, b);
    spit(path, lines_of("old", 1 << 20));
    fs::create_hard_link(path, other);

    for (int round = 0; round < 8; ++round) {
        QProcess first, second;
        for (auto [p, text] : {std::pair{&first, aFile}, std::pair{&second, bFile}})
            p->start(QString::fromStdString(self()), {QStringLiteral("--writer"), QStringLiteral("savefile"),
                                                      QString::fromStdString(path), QString::fromStdString(text)});
        QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        const std::string result = slurp(path);
        QVERIFY2(result == a || result == b, qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(result.size())));
        QCOMPARE(stat_of(other).st_ino, stat_of(path).st_ino);
        QCOMPARE(names_in(base), (QStringList{"crvx.ini", "other-name"}));
    }
}

// A writer that replaces one file again and again, killed at random moments (both ways of
// writing, both files' sizes, the shrinking and the growing write): after each, the next start
// finds one whole text and nothing left beside it. Slow: run as a test of its own.
void FileReplaceTest::randomKills()
{
    if (qEnvironmentVariableIsEmpty("CORVANE_RANDOM_KILLS"))
        QSKIP("run by the test logic_test_file_replace_kills");
    QTemporaryDir dir, texts;
    const std::string base = dir.path().toStdString();
    const std::string path = base + "/crvx.ini", other = base + "/other-name";
    const std::string a = lines_of("long", 3 << 20), b = lines_of("short", 400000);
    const std::string aFile = texts.filePath("a").toStdString(), bFile = texts.filePath("b").toStdString();
    spit(aFile, a);
    spit(bFile, b);
    spit(path, a);

    std::vector<std::string> repairs;
    corvane::set_repair_report([&repairs](const std::string &line) { repairs.push_back(line); });
    constexpr int Kills = 100;
    int cut = 0, orphans = 0, inPlace = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        // Half the runs write a file of two names in place, half replace a file of one.
        const bool twoNames = kill % 2 == 0;
        if (twoNames && !fs::exists(other))
            fs::create_hard_link(path, other);
        if (!twoNames && fs::exists(other))
            fs::remove(other);
        inPlace += twoNames;
        QProcess writer;
        writer.start(QString::fromStdString(self()), {QStringLiteral("--writer"), QStringLiteral("loop"),
                                                      QString::fromStdString(path), QString::fromStdString(aFile),
                                                      QString::fromStdString(bFile)});
        QVERIFY(writer.waitForStarted());
        QThread::msleep(20 + QRandomGenerator::global()->bounded(400));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());

        { const corvane::FileLock next(path); }
        const std::string result = slurp(path);
        cut += result != a && result != b;
        const QStringList left = leftovers_in(base, {"crvx.ini", "other-name"});
        orphans += int(left.size());
        if (twoNames)
            QCOMPARE(stat_of(other).st_ino, stat_of(path).st_ino);
    }
    corvane::set_repair_report(nullptr);
    qInfo("%d kills (%d in place), %zu texts put back, %d files cut, %d files left behind", Kills, inPlace,
          repairs.size(), cut, orphans);
    QCOMPARE(cut, 0);
    QCOMPARE(orphans, 0);
}

void FileReplaceTest::plantedLinks_data()
{
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("folderLink"); // the link stands for the game's folder, not the file
    QTest::addColumn<bool>("followed");
    for (const bool folder : {false, true}) {
        const char *what = folder ? "folder" : "file";
        QTest::addRow("%s link of another user", what) << 65533u << folder << false;
        QTest::addRow("%s link of the user", what) << Nobody << folder << true;
        QTest::addRow("%s link of root", what) << 0u << folder << true;
    }
}

// In a game folder anyone may write (0777, not sticky), the links q2config.cfg and
// autoexec.cfg (or the mod folder itself) point at the user's own files. The user (nobody)
// writes through those the user or root made, as before; one that another user planted is
// refused with its name, and the file it points at stays as it was.
void FileReplaceTest::plantedLinks()
{
    QFETCH(uint, linkOwner);
    QFETCH(bool, folderLink);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("needs root to make files of other users");

    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    QCOMPARE(::chmod(base.c_str(), 0755), 0);
    const std::string game = base + "/game", home = base + "/home";
    fs::create_directories(game);
    fs::create_directories(home + "/notes");
    QCOMPARE(::chmod(game.c_str(), 0777), 0);
    const std::string bashrc = home + "/.bashrc", notes = home + "/notes/autoexec.cfg";
    spit(bashrc, "alias ll='ls -l'\n");
    spit(notes, "my notes\n");
    for (const std::string &p : {home, home + "/notes", bashrc, notes})
        QCOMPARE(::chown(p.c_str(), Nobody, Nobody), 0);

    std::string q2config, autoexec, link;
    if (folderLink) {
        link = game + "/mod";
        fs::create_directory_symlink(home + "/notes", link);
        q2config = link + "/q2config.cfg";
        autoexec = link + "/autoexec.cfg";
    } else {
        fs::create_directories(game + "/baseq2");
        QCOMPARE(::chmod((game + "/baseq2").c_str(), 0777), 0);
        q2config = game + "/baseq2/q2config.cfg";
        autoexec = game + "/baseq2/autoexec.cfg";
        fs::create_symlink(bashrc, q2config);
        fs::create_symlink(notes, autoexec);
        QCOMPARE(::lchown(q2config.c_str(), linkOwner, linkOwner), 0);
        link = autoexec;
    }
    QCOMPARE(::lchown(link.c_str(), linkOwner, linkOwner), 0);

    const Run hook = run_writer(true, {QStringLiteral("hook"), QString::fromStdString(autoexec)});
    const Run config = run_writer(true, {QStringLiteral("save"), QString::fromStdString(q2config),
                                         QStringLiteral("set a 1\r\n")});
    if (followed) {
        QCOMPARE(hook.out, QString());
        QCOMPARE(config.out, QString());
        QCOMPARE(slurp(notes), std::string("my notes\nexec q2config.cfg\n")); // its own line ends kept
        if (!folderLink)
            QCOMPARE(slurp(bashrc), std::string("set a 1\r\n"));
        QCOMPARE(fs::symlink_status(link).type(), fs::file_type::symlink);
        return;
    }
    const QString refusal = QString::fromStdString("the link " + link +
                                                   " was made by another user in a folder others may write, "
                                                   "and is not followed");
    QCOMPARE(hook.out, refusal);
    if (!folderLink)
        QCOMPARE(config.out, QString::fromStdString("the link " + q2config +
                                                    " was made by another user in a folder others may write, "
                                                    "and is not followed"));
    else
        QCOMPARE(config.out, refusal);
    QCOMPARE(slurp(notes), std::string("my notes\n"));
    QCOMPARE(slurp(bashrc), std::string("alias ll='ls -l'\n"));
    QCOMPARE(names_in(home + "/notes"), QStringList{"autoexec.cfg"});
    QCOMPARE(fs::symlink_status(link).type(), fs::file_type::symlink);
}

void FileReplaceTest::ownFiles_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<uint>("linkOwner");  // the name is a link to the file, made by them; 0: none
    QTest::addColumn<QString>("refusal"); // empty when the file is taken
    QTest::addColumn<uint>("group");      // the file's group; 0: the user's own
    const uint Stranger = 65533;
    QTest::newRow("own file in a folder anyone may write") << 0u << 0644u << 0777u << 0u << "" << 0u;
    QTest::newRow("own file anyone may write, in a private folder") << 0u << 0666u << 0755u << 0u << "" << 0u;
    QTest::newRow("own file anyone may write, in a folder anyone may write")
        << 0u << 0666u << 0777u << 0u << "others may change it, in a folder others may write" << 0u;
    QTest::newRow("own file another group may write, in a folder of another user")
        << 0u << 0664u << 0755u << Stranger << "others may change it, in a folder others may write"
        << Stranger;
    // Systems with a group per user run with umask 002: the user's own group writing is no one else.
    QTest::newRow("own file and folder the user's own group may write") << 0u << 0664u << 0775u << 0u << "" << 0u;
    QTest::newRow("another user's file") << Stranger << 0644u << 0755u << 0u << "it belongs to another user" << 0u;
    QTest::newRow("another user's file open to all, in a folder anyone may write")
        << Stranger << 0666u << 0777u << 0u << "it belongs to another user" << 0u;
    QTest::newRow("another user's link in a folder anyone may write")
        << 0u << 0644u << 0777u << Stranger
        << "the link %1 was made by another user in a folder others may write, and is not followed" << 0u;
}

// The settings file and its named copies are read and saved only when they are the user's own:
// another user's file, a file anyone may have changed, or a link another user planted is
// refused with the reason, and stays as it was. The user here is root, the other user a plain id.
void FileReplaceTest::ownFiles()
{
    QFETCH(uint, owner);
    QFETCH(uint, mode);
    QFETCH(uint, folderMode);
    QFETCH(uint, linkOwner);
    QFETCH(QString, refusal);
    QFETCH(uint, group);
    if (::geteuid() != 0)
        QSKIP("needs root to make files of other users");
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString(), folder = base + "/shared", real = base + "/real";
    fs::create_directories(folder);
    fs::create_directories(real);
    QCOMPARE(::chmod(base.c_str(), 0755), 0);
    QCOMPARE(::chmod(folder.c_str(), folderMode), 0);
    QCOMPARE(::chmod(real.c_str(), 0755), 0);
    const bool linked = linkOwner != 0 && folderMode == 0777;
    // The row of the group: the link stands for the folder of another user that holds the file.
    const bool theirFolder = linkOwner != 0 && !linked;
    if (theirFolder)
        QCOMPARE(::chown(folder.c_str(), linkOwner, linkOwner), 0);
    const std::string file = (linked ? real : folder) + "/crvx.ini";
    const std::string name = linked ? folder + "/crvx.ini" : file;
    const std::string old = "[Main]\r\npath=/their/program\r\n";
    spit(file, old);
    QCOMPARE(::chown(file.c_str(), owner, group ? group : owner), 0);
    QCOMPARE(::chmod(file.c_str(), mode), 0);
    if (linked) {
        fs::create_symlink(file, name);
        QCOMPARE(::lchown(name.c_str(), linkOwner, linkOwner), 0);
    }
    if (refusal.contains(QLatin1String("%1")))
        refusal = refusal.arg(QString::fromStdString(name));

    std::string text, error;
    const corvane::ProfileFile read = corvane::read_profile_file(name, text, error);
    QCOMPARE(QString::fromStdString(error), refusal);
    QCOMPARE(read, refusal.isEmpty() ? corvane::ProfileFile::Read : corvane::ProfileFile::Unreadable);
    QCOMPARE(text, refusal.isEmpty() ? old : std::string());

    QString written;
    try {
        corvane::write_profile_file(name, {{"Main", "path", "/my/quake2"}});
    } catch (const std::runtime_error &e) {
        written = QString::fromStdString(e.what());
    }
    QCOMPARE(written, refusal.isEmpty()
                          ? QString()
                          : QString::fromStdString("Unable to write to " + name + ": ") + refusal);
    if (!refusal.isEmpty())
        QCOMPARE(slurp(file), old);
    QVERIFY(!any_temporary_in(folder));
}

// Another user who may read the settings file holds its lock (flock) for as long as they like:
// reads and saves go on at once, since the user's runs lock a file of their own, which only the
// user may open, in a folder only the user may write.
void FileReplaceTest::strangersLock()
{
    if (::geteuid() != 0)
        QSKIP("needs root to be another user");
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString(), path = base + "/crvx.ini";
    QCOMPARE(::chmod(base.c_str(), 0755), 0);
    spit(path, "[Main]\r\nrun=1\r\n");
    QCOMPARE(::chmod(path.c_str(), 0644), 0);
    QProcess holder;
    holder.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65533"), QStringLiteral("--regid=65533"),
                  QStringLiteral("--clear-groups"), QStringLiteral("flock"), QStringLiteral("-x"),
                  QStringLiteral("-o"), QString::fromStdString(path), QStringLiteral("-c"),
                  QStringLiteral("echo held; exec cat")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("held\n"));

    QString failed;
    try {
        corvane::write_profile_file(path, {{"Main", "run", "0"}});
    } catch (const std::runtime_error &e) {
        failed = QString::fromStdString(e.what());
    }
    std::string text, error;
    const corvane::ProfileFile read = corvane::read_profile_file(path, text, error);
    const std::string script = base + "/autoexec.cfg";
    spit(script, "bind x \"say hi\"\n");
    // A lock on the script itself, as anyone who may read it could hold it, holds up nothing.
    const int held = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(::flock(held, LOCK_EX) == 0);
    const std::string saved = corvane::replace_file(script, "exec q2config.cfg\r\n");
    ::close(held);
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));

    QCOMPARE(failed, QString());
    QCOMPARE(read, corvane::ProfileFile::Read);
    QCOMPARE(text, std::string("[Main]\r\nrun=0\r\n"));
    QCOMPARE(saved, std::string());

    // The lock files are the user's alone.
    const std::string locks = corvane::lock_folder();
    QVERIFY(!locks.empty());
    const struct stat folder = stat_of(locks);
    QCOMPARE(folder.st_uid, ::geteuid());
    QCOMPARE(folder.st_mode & 07777, mode_t(0700));
    bool any = false;
    for (const auto &e : fs::directory_iterator(locks)) {
        QCOMPARE(stat_of(e.path().string()).st_mode & 07777, mode_t(0600));
        any = true;
    }
    QVERIFY(any);
}

void FileReplaceTest::backups_data()
{
    QTest::addColumn<QString>("backup"); // "old text", "empty" or "huge"
    QTest::addColumn<int>("age");        // seconds the backup is older than the file
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("note"); // empty: put back
    QTest::newRow("the interrupted save's") << "old text" << 0 << true << "";
    QTest::newRow("the interrupted save's, the file gone") << "old text" << 0 << false << "";
    QTest::newRow("dated 2001") << "old text" << -1 << true << "it is older than the file's last change";
    QTest::newRow("a minute older than the file")
        << "old text" << 60 << true << "it is older than the file's last change";
    QTest::newRow("empty, the file not") << "empty" << 0 << true << "it is empty and the file is not";
    QTest::newRow("larger than the settings limit") << "huge" << 0 << true << "it is larger than 64 MB";
    QTest::newRow("larger than the settings limit, the file gone")
        << "huge" << 0 << false << "it is larger than 64 MB";
}

// A backup beside the settings file is put back only when it is what a save in place replaced
// and was stopped in: any other is set aside under a name of its own, with a note, and the file
// keeps its text.
void FileReplaceTest::backups()
{
    QFETCH(QString, backup);
    QFETCH(int, age);
    QFETCH(bool, fileThere);
    QFETCH(QString, note);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString(), path = base + "/crvx.ini";
    const std::string now = "[Main]\r\npath=/now/quake2\r\n", old = "[Main]\r\npath=/old/quake2\r\n";
    const std::string name = ".crvx.ini~corvane-backup." + std::to_string(gone_pid()) + ".Ab12Cd";
    if (fileThere)
        spit(path, now);
    spit(base + "/" + name, backup == "old text" ? old : std::string());
    if (backup == "huge")
        fs::resize_file(base + "/" + name, corvane::ProfileSizeLimit + 1);
    if (age < 0) {
        const struct timespec y2001[2] = {{978307200, 0}, {978307200, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, (base + "/" + name).c_str(), y2001, 0), 0);
    } else if (age > 0)
        ::age(base + "/" + name, age);

    std::vector<std::string> notes;
    corvane::set_repair_report([&notes](const std::string &line) { notes.push_back(line); });
    std::string text, error;
    const corvane::ProfileFile read = corvane::read_profile_file(path, text, error);
    corvane::set_repair_report(nullptr);

    QCOMPARE(notes.size(), size_t(1));
    if (note.isEmpty()) {
        QCOMPARE(read, corvane::ProfileFile::Read);
        QCOMPARE(text, old);
        QCOMPARE(names_in(base), QStringList{"crvx.ini"});
        return;
    }
    const std::string aside = ".crvx.ini~corvane-set-aside." + name.substr(name.find("backup.") + 7);
    QCOMPARE(QString::fromStdString(notes[0]),
             QString::fromStdString("a backup of " + path + " was not put back (") + note +
                 QString::fromStdString("); it is kept in " + base + "/" + aside));
    QCOMPARE(read, fileThere ? corvane::ProfileFile::Read : corvane::ProfileFile::Missing);
    QCOMPARE(text, fileThere ? now : std::string());
    QStringList names{QString::fromStdString(aside)};
    if (fileThere)
        names << "crvx.ini";
    names.sort();
    QCOMPARE(names_in(base), names);
}

// The writer: `save <path> <text>` replaces the file; `killed <path> <text>` dies while it writes;
// `cut <path> <text> <bytes>` may make no file larger than <bytes> once the new text is written;
// `fault <crvx.ini|autoexec.cfg> <path> <kill after> <kill after cut> <failing write>` saves the
// settings or hooks the script with those faults planted; `start <path>` reads the file as a
// start does; `hook <path>` hooks the script; `savefile <path> <file>` replaces the file with
// another's text; `loop <path> <file> <file>` does so with the two files in turn, for ever.
// Each prints what went wrong, if anything.
static int writer(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const std::string what = argv[2], path = argv[3];
    corvane::set_repair_report([](const std::string &line) { std::printf("%s\n", line.c_str()); });
    if (what == "start") {
        const corvane::FileLock lock(path);
        return 0;
    }
    if (what == "hook") {
        const fs::path script(path);
        const auto hooked = corvane::rewrite_autoexec(script.parent_path().parent_path().string(),
                                                      script.parent_path().filename().string());
        std::printf("%s\n", hooked.error.c_str());
        return hooked.error.empty() ? 0 : 1;
    }
    if (argc < 5)
        return 2;
    const std::string text = argv[4];
    std::string error;
    if (what == "fault" && argc >= 8) {
        const std::string file = argv[3], target = argv[4];
        corvane::set_in_place_faults({std::stoll(argv[5]), std::string_view(argv[6]) == "1", std::stoi(argv[7])});
        if (file == "autoexec.cfg") {
            const fs::path script(target);
            error = corvane::rewrite_autoexec(script.parent_path().parent_path().string(), "baseq2").error;
        } else {
            try {
                corvane::write_profile_file(target, {{"Main", "notes", "short"}});
            } catch (const std::exception &e) {
                error = e.what();
            }
        }
    } else if (what == "savefile") {
        error = corvane::replace_file(path, slurp(text));
    } else if (what == "loop") {
        const std::string texts[] = {slurp(text), slurp(argv[5])};
        for (int i = 0;; ++i)
            corvane::replace_file(path, texts[i % 2]);
    } else if (what == "save") {
        error = corvane::replace_file(path, text);
    } else {
        corvane::FileReplacement replacement(path);
        replacement.write(text);
        if (what == "killed")
            ::raise(SIGKILL);
        if (what != "cut" || argc < 6)
            return 2;
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = std::stoul(argv[5]);
        const rlimit cap = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &cap);
        error = replacement.commit();
    }
    std::printf("%s\n", error.c_str());
    return error.empty() ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::string_view(argv[1]) == "--writer")
        return writer(argc, argv);
    QCoreApplication app(argc, argv);
    FileReplaceTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_replace.moc"
