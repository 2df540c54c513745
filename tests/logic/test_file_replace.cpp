// Reading and replacing the files the program is given: FIFOs, devices, folders and huge files
// neither block nor flood it, and a replacement keeps the file the user had (who may write it,
// its owner and group, its other names), cleaning up after killed runs and only after them.
// Cases that need an ordinary user run this program again as nobody, as a writer.
#include "core/common/file_read.h"
#include "core/launch/autoexec.h"
#include "core/settings/file_replace.h"
#include "core/settings/profile.h"

#include <QProcess>
#include <QTemporaryDir>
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
        QString::fromStdString(".crvx.ini~corvane." + alive + ".abcdef"),       // its writer still runs
        QString::fromStdString(".crvx.ini~corvane." + dead + ".abcdef"),        // written a moment ago
        QString::fromStdString(".crvx.ini~corvane-backup." + dead + ".abcdef"), // an old text kept
        QString::fromStdString(".crvx.ini." + dead + ".abcdef"),                // someone else's pattern
        QString::fromStdString("crvx.ini~corvane." + dead + ".abcdef"),         // not hidden: not ours
        QString::fromStdString(".crvx.ini~corvane." + dead + ".abc-ef"),
        QString::fromStdString(".notes~corvane." + dead + ".folder"), // a folder
        QString::fromStdString(".notes~corvane." + dead + ".linked"), // a link
    };
    file(kept[0].toStdString(), 120);
    file(kept[1].toStdString(), 0);
    for (int i = 2; i < 6; ++i)
        file(kept[i].toStdString(), 120);
    fs::create_directory(base + "/" + kept[6].toStdString());
    fs::create_symlink("crvx.ini", base + "/" + kept[7].toStdString());
    age(base + "/" + leftover.toStdString(), 120);

    // A save in another folder leaves this one alone.
    QTemporaryDir elsewhere;
    QCOMPARE(corvane::replace_file(elsewhere.path().toStdString() + "/crvx.ini", "x"), std::string());
    QVERIFY(names_in(base).contains(leftover));

    QCOMPARE(corvane::replace_file(path, "[Main]\r\nrun=0\r\n"), std::string());
    QStringList expected = kept + QStringList{"crvx.ini"};
    expected.sort();
    QCOMPARE(names_in(base), expected);
}

// The writer: `save <path> <text>` replaces the file; `killed <path> <text>` dies while it writes;
// `cut <path> <text> <bytes>` may make no file larger than <bytes> once the new text is written.
// Each prints what went wrong, if anything.
static int writer(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const std::string what = argv[2], path = argv[3], text = argv[4];
    std::string error;
    if (what == "save") {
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
