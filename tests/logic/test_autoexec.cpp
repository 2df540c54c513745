// The autoexec.cfg hook: the script's other lines kept as written, every earlier exec line of
// q2config.cfg dropped, one at the end; and the file on disk never lost.
#include "core/launch/autoexec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Outcome = corvane::AutoexecResult::Outcome;
// Registering Outcome with Qt's meta-type system lets it be a QTest data column, which the QFETCH
// of Outcome in leavesWhatItCannotReadOrWrite needs.
Q_DECLARE_METATYPE(Outcome)

class AutoexecTest : public QObject
{
    Q_OBJECT
private slots:
    void rewrite_data();
    void rewrite();
    void hugeLines();
    void rewritesTheFileInPlace();
    void leavesWhatItCannotReadOrWrite_data();
    void leavesWhatItCannotReadOrWrite();
    void nothingWithoutGameRoot();
};

namespace {

// The line every rewrite ends with, in its CR LF form; CR LF is used unless the script's first
// line end is a lone LF, so LF rows spell out their whole expected text.
const QByteArray Exec = "exec q2config.cfg\r\n";

std::string bytes(const QByteArray &b)
{
    return b.toStdString();
}

// Goes through std::string by size, so bytes such as 0, 26 and those above 127 reach the rewrite
// unchanged.
QByteArray rewritten(const QByteArray &in)
{
    return QByteArray::fromStdString(corvane::rewrite_autoexec_text(bytes(in)));
}

// Makes the parent folders first, so a cfg under a fresh mod folder can be written; a failed open
// fails the test and returns from this helper.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// An unopenable file reads as an empty array, so a missing file compares equal to an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void AutoexecTest::rewrite_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("no script") << QByteArray() << Exec;
    // The blank line goes, and the exec line matches despite capitals and extra spaces, then is
    // moved to the end.
    QTest::newRow("exec line in capitals with blanks among other lines")
        << QByteArray("bind x y\r\n\r\n   EXEC   Q2CONFIG.CFG  \r\necho hi\r\n")
        << "bind x y\r\necho hi\r\n" + Exec;
    // Tab, byte 1 and byte 31 are all at or below 32, so they are stripped from the front of
    // "bind".
    QTest::newRow("leading blanks, tabs and control bytes go") << QByteArray("  alias a b\r\n\t\x01\x1f"
                                                                             "bind\r\n")
                                                               << "alias a b\r\nbind\r\n" + Exec;
    QTest::newRow("inner and trailing spacing stays")
        << QByteArray("echo  a \t b  \r\n") << "echo  a \t b  \r\n" + Exec;
    // The trailing comment adds words, so the line no longer matches and is kept.
    QTest::newRow("a longer exec line stays")
        << QByteArray("exec q2config.cfg // mine\r\n") << "exec q2config.cfg // mine\r\n" + Exec;
    // Only spaces separate words when matching, so a tab makes "exec\tq2config.cfg" a single word.
    QTest::newRow("a tab is no blank")
        << QByteArray("exec\tq2config.cfg\r\n") << "exec\tq2config.cfg\r\n" + Exec;
    QTest::newRow("every copy goes") << QByteArray("exec q2config.cfg\r\nexec q2config.cfg\r\n") << Exec;
    // A missing final line end is supplied.
    QTest::newRow("last line without line end") << QByteArray("echo hi") << "echo hi\r\n" + Exec;
    // The player's own line ends stay, as the first line end shows them.
    QTest::newRow("LF line ends") << QByteArray("bind x y\nexec q2config.cfg\necho hi\n")
                                  << QByteArray("bind x y\necho hi\nexec q2config.cfg\n");
    // The first line end is a lone LF, so every line gets LF; the empty first line goes and "bind"
    // loses its leading blanks.
    QTest::newRow("LF first, then CR LF") << QByteArray("\n  bind x y\r\necho hi")
                                          << QByteArray("bind x y\necho hi\nexec q2config.cfg\n");
    QTest::newRow("CR LF first, then LF") << QByteArray("bind x y\r\necho hi\nbind a b\n")
                                          << "bind x y\r\necho hi\r\nbind a b\r\n" + Exec;
    // A lone CR ends a line, but the first line end is not a lone LF, so CR LF is written.
    QTest::newRow("CR line ends") << QByteArray("bind x y\rexec q2config.cfg\recho hi\r")
                                  << "bind x y\r\necho hi\r\n" + Exec;
    QTest::newRow("bytes above 127 start a line") << QByteArray("\xe9"
                                                                "cho \xff\r\n")
                                                  << "\xe9"
                                                     "cho \xff\r\n" +
                                                         Exec;
    QTest::newRow("byte 26 at the end") << QByteArray("echo hi\r\n\x1a") << "echo hi\r\n" + Exec;
    // Trailing low bytes are skipped back to "hi", and the cut is at the first byte 26 after that,
    // so the space before it stays.
    QTest::newRow("byte 26 ends a line, blanks after it")
        << QByteArray("echo hi \x1a \x1a\r\n\t") << "echo hi \r\n" + Exec;
    // A byte 26 with printable bytes after it is ordinary text.
    QTest::newRow("byte 26 in the middle of a line") << QByteArray("echo a\x1a"
                                                                   "b\r\nbind\r\n")
                                                     << "echo a\x1a"
                                                        "b\r\nbind\r\n" +
                                                            Exec;
    // The byte 26s at the start of the second line are low bytes, so they are stripped like
    // blanks.
    QTest::newRow("byte 26 and blanks before more lines")
        << QByteArray("echo a\x1a \r\n\x1a\x1a bind\r\n") << "echo a\x1a \r\nbind\r\n" + Exec;
}

// Any split of the input gives the same script, and rewriting that script changes nothing.
void AutoexecTest::rewrite()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(rewritten(in), out);

    // Feeding one byte at a time puts a cut at every position of the input.
    corvane::AutoexecFilter filter;
    for (const char c : in)
        filter.feed(std::string_view(&c, 1));
    QCOMPARE(QByteArray::fromStdString(filter.finish()), out);

    QCOMPARE(rewritten(out), out);
}

void AutoexecTest::hugeLines()
{
    // Five million blanks in one line: inner runs are kept as written, matching still succeeds
    // across them, and the byte 26 cut still applies.
    const std::string blanks(5'000'000, ' ');
    const std::string kept = "echo" + blanks + "x";
    QCOMPARE(corvane::rewrite_autoexec_text(kept), kept + "\r\n" + bytes(Exec));
    QCOMPARE(corvane::rewrite_autoexec_text("EXEC" + blanks + "q2config.cfg" + blanks), bytes(Exec));
    // Only low bytes and one byte 26 remain, so nothing is kept and the result is the exec line
    // alone.
    QCOMPARE(corvane::rewrite_autoexec_text(blanks + "\x1a" + blanks), bytes(Exec));
}

void AutoexecTest::rewritesTheFileInPlace()
{
    QTemporaryDir root;
    const QString mod = root.filePath("ctf");
    QVERIFY(QDir().mkpath(mod));

    // With no autoexec.cfg present, the rewrite still writes one that holds only the exec line.
    auto result = corvane::rewrite_autoexec(root.path().toStdString(), "ctf");
    QCOMPARE(result.outcome, Outcome::Written);
    QCOMPARE(QString::fromStdString(result.path), mod + "/autoexec.cfg");
    QCOMPARE(readFile(mod + "/autoexec.cfg"), Exec);

    // This LF script is already in its rewritten form, so two runs must leave its bytes unchanged.
    writeFile(mod + "/autoexec.cfg", "bind x y\nexec q2config.cfg\n");
    for (int run = 0; run < 2; ++run) {
        result = corvane::rewrite_autoexec(root.path().toStdString(), "ctf");
        QCOMPARE(result.outcome, Outcome::Written);
        QCOMPARE(readFile(mod + "/autoexec.cfg"), QByteArray("bind x y\nexec q2config.cfg\n"));
    }
    // Only autoexec.cfg is in the folder afterwards, so the rewrite leaves no other file behind.
    QCOMPARE(QDir(mod).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"autoexec.cfg"});
}

void AutoexecTest::leavesWhatItCannotReadOrWrite_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("a folder named autoexec.cfg") << "folder" << Outcome::Unreadable;
    QTest::newRow("a read-only autoexec.cfg") << "read-only" << Outcome::NotWritten;
    QTest::newRow("the game folder is a file") << "through a file" << Outcome::NotWritten;
}

void AutoexecTest::leavesWhatItCannotReadOrWrite()
{
    QFETCH(QString, setup);
    QFETCH(Outcome, outcome);
    QTemporaryDir root;
    const QString cfg = root.filePath("baseq2/autoexec.cfg");
    QString gameRoot = root.path();
    // A folder named autoexec.cfg cannot be read, a read-only file cannot be replaced, and a game
    // root that is a plain file makes the mod path pass through a file.
    if (setup == "folder") {
        QVERIFY(QDir().mkpath(cfg + "/inside"));
    } else if (setup == "read-only") {
        writeFile(cfg, "bind x y\n");
        QVERIFY(QFile::setPermissions(cfg, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        gameRoot = root.filePath("plain");
        writeFile(gameRoot, "not a folder");
    }

    const auto result = corvane::rewrite_autoexec(gameRoot.toStdString(), "baseq2");
    QCOMPARE(result.outcome, outcome);
    QVERIFY(!result.error.empty());

    if (setup == "folder")
        QVERIFY(QFileInfo::exists(cfg + "/inside"));
    else if (setup == "read-only")
        QCOMPARE(readFile(cfg), QByteArray("bind x y\n"));
    else
        QCOMPARE(readFile(gameRoot), QByteArray("not a folder"));
    // No temporary file is left behind.
    QStringList left = QDir(root.filePath("baseq2")).entryList(QDir::Files | QDir::Hidden);
    // The read-only case keeps its autoexec.cfg; a folder of that name is not listed under
    // QDir::Files.
    left.removeAll("autoexec.cfg");
    QCOMPARE(left, QStringList{});
}

void AutoexecTest::nothingWithoutGameRoot()
{
    QTemporaryDir here;
    const QString previous = QDir::currentPath();
    // The current folder holds a baseq2, so a rewrite that read an empty root as the current
    // folder would write into it.
    QDir::setCurrent(here.path());
    QDir().mkpath("baseq2");
    const auto result = corvane::rewrite_autoexec("", "baseq2");
    // The previous folder is restored before any QCOMPARE, since a failed compare returns early
    // and the temporary folder is then removed.
    QDir::setCurrent(previous);
    QCOMPARE(result.outcome, Outcome::Skipped);
    QCOMPARE(QDir(here.filePath("baseq2")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
}

QTEST_MAIN(AutoexecTest)
#include "test_autoexec.moc"
