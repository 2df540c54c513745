// autoexec.cfg is rewritten as a stream of pieces: what stands across the seams between pieces
// (an exec line, a byte 26 and the blanks after it, a CR LF) must come out as a whole-text
// rewrite gives it.
#include "core/common/file_read.h"
#include "core/launch/autoexec.h"
#include "core/settings/file_replace.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <random>

class AutoexecStreamTest : public QObject
{
    Q_OBJECT
private slots:
    void seamsBetweenPieces_data();
    void seamsBetweenPieces();
    void blocksAgreeWithBytes();
};

void AutoexecStreamTest::seamsBetweenPieces_data()
{
    QTest::addColumn<QByteArray>("atSeam");
    QTest::newRow("exec line") << QByteArray("  EXEC    q2config.cfg   \r\n");
    QTest::newRow("longer exec line") << QByteArray("exec q2config.cfg; echo mine\r\n");
    QTest::newRow("byte 26 then blanks then text") << QByteArray("echo a\x1a   \r\n  \x1a bind\r\n");
    QTest::newRow("byte 26 then blanks to the end") << QByteArray("echo a\x1a \r\n\t");
    QTest::newRow("CR LF") << QByteArray("bind x y\r\nbind z w\r\n");
    QTest::newRow("lone CR and LF") << QByteArray("bind x y\rbind z w\nexec q2config.cfg\n");
}

void AutoexecStreamTest::seamsBetweenPieces()
{
    QFETCH(QByteArray, atSeam);
    // Pieces are 64 KiB: the n-th seam cuts the case after its n-th byte.
    std::string text;
    for (size_t cut = 1; cut < static_cast<size_t>(atSeam.size()); ++cut) {
        while (text.size() < (cut << 16))
            text += text.size() % 5 ? "bind k +attack\r\n" : "echo filler line\n";
        text.resize((cut << 16) - cut - 2);
        text += "\r\n" + atSeam.toStdString(); // the case starts a line
    }
    const bool ends_at_eof = atSeam.endsWith('\t');
    if (!ends_at_eof)
        text += "echo last";

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const std::string game = root.path().toStdString();
    std::filesystem::create_directories(game + "/baseq2");
    QCOMPARE(corvane::replace_file(game + "/baseq2/autoexec.cfg", text), std::string());

    const corvane::AutoexecResult result = corvane::rewrite_autoexec(game, "baseq2");
    QCOMPARE(result.outcome, corvane::AutoexecResult::Outcome::Written);
    std::string written, error;
    QCOMPARE(corvane::read_whole_file(result.path, written, error), corvane::FileRead::Read);
    QVERIFY(written == corvane::rewrite_autoexec_text(text));
}

// Runs of ordinary lines are passed many bytes at a time; fed one byte at a time, the filter
// looks at each line on its own. Both must give the same script, whatever stands among them.
void AutoexecStreamTest::blocksAgreeWithBytes()
{
    static const char *const odd[] = {"\r",
                                      "\n",
                                      "\r\r\n",
                                      "\x1a",
                                      " ",
                                      "\t",
                                      "e",
                                      "E",
                                      "\0",
                                      "\xff",
                                      "exec q2config.cfg",
                                      "EXEC  q2config.cfg ",
                                      "exec q2config.cfgx",
                                      "execq2config.cfg",
                                      "\r\n\r\n"};
    static const char *const ordinary[] = {"bind w +forward", "set a 1", "alias z \"fov 30\"", "name P",
                                           "// c"};
    std::mt19937 random(7);
    for (int script = 0; script < 200; ++script) {
        const std::string eol = script % 2 ? "\n" : "\r\n";
        std::string text;
        const int parts = 1 + static_cast<int>(random() % 3000);
        for (int i = 0; i < parts; ++i) {
            if (random() % 10 < 7) {
                text += ordinary[random() % std::size(ordinary)];
                if (random() % 3 == 0)
                    text += " " + std::to_string(i);
                text += eol;
            } else {
                const char *piece = odd[random() % std::size(odd)];
                text.append(piece, piece[0] == '\0' ? 1 : std::strlen(piece));
            }
        }
        corvane::AutoexecFilter bytes;
        for (const char c : text)
            bytes.feed(std::string_view(&c, 1));
        QVERIFY2(bytes.finish() == corvane::rewrite_autoexec_text(text), qPrintable(QString::number(script)));
    }
}

QTEST_MAIN(AutoexecStreamTest)
#include "test_autoexec_stream.moc"
