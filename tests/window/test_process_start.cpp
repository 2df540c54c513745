// The program's own process start: the bytes of the program's path, its arguments and its
// folder reach the new process unchanged, a start that fails says why, and a process that has
// ended does not linger as a zombie.
#include "support/harness.h"

#include "window/local_text.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using corvane::ui::fromLocal;

// Each slot starts a copy of the fake game through corvane::seams::startProcess inside a fresh
// Folder, then checks what that copy left behind.
class ProcessStartTest : public QObject
{
    Q_OBJECT
private slots:
    void bytesReachTheProcess();
    void missingFolderIsReported();
};

namespace {

namespace fs = std::filesystem;

// Reads a whole file as raw bytes. A file that cannot be opened leaves the stream failed, so the
// result is an empty array rather than an error.
QByteArray readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Children of this process that have ended and not been waited for.
QStringList zombieChildren()
{
    QStringList found;
    std::error_code ec;
    // The error code keeps a failing scan from throwing: no entries are visited and the list comes
    // back empty. Only all-digit names under /proc are process entries.
    for (const auto &entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readBytes(entry.path() / "stat").toStdString();
        // The command name in stat is in parentheses and may itself hold ')' or spaces, so the
        // state and parent fields are read after the last one. For example, "12 (a) b) Z 99 ..."
        // yields state Z and parent 99.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (state == 'Z' && parent == getpid())
            found << QString::fromStdString(stat);
    }
    return found;
}

// Owns a start folder for one test. The destructor empties it entry by entry but leaves the folder
// itself.
struct Folder
{
    testing::StartFolder start;
    fs::path root = fs::path(start.path().toStdString());
    ~Folder()
    {
        // Qt cannot name what it would have to remove.
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(root, ec))
            fs::remove_all(entry.path(), ec);
    }
};

corvane::seams::ProcessRequest request(const QString &program, const QStringList &arguments,
                                      const QString &folder)
{
    corvane::seams::ProcessRequest r;
    r.program = program;
    r.arguments = arguments;
    r.workingDirectory = folder;
    return r;
}

} // namespace

void ProcessStartTest::bytesReachTheProcess()
{
    Folder folder;
    // The folder names hold non-ASCII bytes, so any re-encoding of the path on its way to the
    // process would change them.
    const fs::path game = folder.root / "g\xe9";
    const fs::path work = folder.root / "w\xff";
    fs::create_directories(game);
    fs::create_directories(work);
    const fs::path exe = game / "quake2";
    fs::copy_file(CORVANE_FAKE_GAME, exe);

    // An empty optional means the start succeeded. Otherwise it holds the reason, which the next
    // line prints.
    const auto failure =
        corvane::seams::startProcess(request(fromLocal(exe.string()),
                                             {fromLocal("caf\xe9"), QStringLiteral("two words"), QString()},
                                             fromLocal(work.string())));

    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    // The working folder and then each argument, each followed by a NUL. The empty third argument
    // is why the record ends in two NULs.
    const std::string expected = work.string() + '\0' + "caf\xe9" + '\0' + "two words" + '\0' + '\0';
    // The child writes its record on its own time, so the comparison is retried until it matches
    // or times out.
    QTRY_COMPARE(readBytes(exe.string() + ".record"), QByteArray::fromStdString(expected));
    QTRY_COMPARE(zombieChildren(), QStringList());
}

void ProcessStartTest::missingFolderIsReported()
{
    Folder folder;
    const fs::path exe = folder.root / "quake2";
    fs::copy_file(CORVANE_FAKE_GAME, exe);

    // The "gone" folder is never created.
    const auto failure = corvane::seams::startProcess(
        request(QString::fromStdString(exe.string()), {}, QString::fromStdString((folder.root / "gone").string())));

    QCOMPARE(failure, std::optional<QString>(QStringLiteral("No such file or directory")));
    // No record means the program never ran.
    QVERIFY(!fs::exists(exe.string() + ".record"));
}

QTEST_MAIN(ProcessStartTest)
#include "test_process_start.moc"
