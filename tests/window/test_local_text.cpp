// File names between bytes and the window's texts: valid UTF-8 reads as text, every other byte
// survives the trip to a text and back, and shows as the replacement character.
#include "window/local_text.h"

#include <QtTest>
#include <random>

using corvane::ui::fromLocal;
using corvane::ui::local;
using corvane::ui::shownText;

class LocalTextTest : public QObject
{
    Q_OBJECT
private slots:
    void bytesAndText_data();
    void bytesAndText();
    void everyByteStringComesBack();
};

namespace {

QString escaped(std::initializer_list<unsigned char> bytes)
{
    QString s;
    for (unsigned char b : bytes)
        s += QChar(char16_t(0xDC00 + b));
    return s;
}

} // namespace

void LocalTextTest::bytesAndText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString r(QChar::ReplacementCharacter);
    auto row = [](const char *name, const QByteArray &b, const QString &text, const QString &shown) {
        QTest::newRow(name) << b << text << shown;
    };
    const QString letters = QStringLiteral("caf\u00e9 \u540d ") + QString::fromUcs4(U"\U0001F3AE");
    row("empty", "", "", "");
    row("ASCII", "maps/q2dm1.bsp", "maps/q2dm1.bsp", "maps/q2dm1.bsp");
    row("UTF-8 of two, three and four bytes", "caf\xc3\xa9 \xe5\x90\x8d \xf0\x9f\x8e\xae", letters, letters);
    row("byte-order mark at the start", "\xef\xbb\xbfx", QStringLiteral("\ufeffx"),
        QStringLiteral("\ufeffx"));
    row("byte-order mark after an escape", "\xe9\xef\xbb\xbf", escaped({0xe9}) + QStringLiteral("\ufeff"),
        r + QStringLiteral("\ufeff"));
    row("NUL inside", QByteArray("a\0b", 3), QString("a") + QChar(0) + "b", QString("a") + QChar(0) + "b");
    row("largest and non-characters", "\xf4\x8f\xbf\xbf\xef\xbf\xbe", QString::fromUcs4(U"\U0010FFFF\uFFFE"),
        QString::fromUcs4(U"\U0010FFFF\uFFFE"));
    row("a real replacement character", "\xef\xbf\xbd", r, r);
    row("Latin-1", "caf\xe9", "caf" + escaped({0xe9}), "caf" + r);
    row("after a long ASCII run", "abcdefghijklmnopq\xe9", "abcdefghijklmnopq" + escaped({0xe9}),
        "abcdefghijklmnopq" + r);
    row("stray continuation bytes", "\x80\xbf", escaped({0x80, 0xbf}), r + r);
    row("bytes that start nothing", "\xc0\xc1\xf5\xff", escaped({0xc0, 0xc1, 0xf5, 0xff}), r + r + r + r);
    row("overlong forms", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf",
        escaped({0xc0, 0xaf, 0xe0, 0x80, 0xaf, 0xf0, 0x80, 0x80, 0xaf}), r.repeated(9));
    // U+DCE9 written in UTF-8 would come back as the single byte E9 were it decoded.
    row("surrogates in UTF-8", "\xed\xa0\x80\xed\xb3\xa9", escaped({0xed, 0xa0, 0x80, 0xed, 0xb3, 0xa9}),
        r.repeated(6));
    row("above U+10FFFF", "\xf4\x90\x80\x80", escaped({0xf4, 0x90, 0x80, 0x80}), r.repeated(4));
    row("truncated at the end", "x\xe5\x90", "x" + escaped({0xe5, 0x90}), "x" + r + r);
    row("truncated before ASCII", "\xf0\x9f\x8e.bsp", escaped({0xf0, 0x9f, 0x8e}) + ".bsp",
        r + r + r + ".bsp");
    row("valid around invalid", "\xc3\xa9\xff\xc3\xa9", QStringLiteral("\u00e9") + escaped({0xff}) + "\u00e9",
        QStringLiteral("\u00e9") + r + "\u00e9");
    row("escape after a four-byte letter", "\xf0\x9f\x8e\xae\xe9",
        QString::fromUcs4(U"\U0001F3AE") + escaped({0xe9}), QString::fromUcs4(U"\U0001F3AE") + r);
}

void LocalTextTest::bytesAndText()
{
#ifdef _WIN32
    QSKIP("Names are in the ANSI code page here");
#endif
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(fromLocal(bytes.toStdString()), text);
    QCOMPARE(QByteArray::fromStdString(local(text)), bytes);
    QCOMPARE(shownText(text), shown);
}

// Random byte strings, most of them built from the bytes that begin, continue or spoil a
// sequence: whatever they hold comes back unchanged; a string read without escapes reads as Qt
// reads UTF-8, and one read with escapes is one that Qt cannot read back either.
void LocalTextTest::everyByteStringComesBack()
{
#ifdef _WIN32
    QSKIP("Names are in the ANSI code page here");
#endif
    const unsigned char edges[] = {0x00, 'a',  0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf,
                                   0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee,
                                   0xef, 0xbb, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
    std::mt19937 random(20240613);
    for (int n = 0; n < 200000; ++n) {
        std::string b(random() % 13, '\0');
        for (char &c : b)
            c = static_cast<char>(random() % 2 ? edges[random() % std::size(edges)] : random() % 256);
        const QString text = fromLocal(b);
        QVERIFY2(local(text) == b, QByteArray::fromStdString(b).toHex(' ').constData());
        const QString qt = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)(
            QByteArrayView(b.data(), qsizetype(b.size())));
        if (shownText(text) == text)
            QCOMPARE(text, qt);
        else
            QVERIFY2(qt.toStdString() != b, QByteArray::fromStdString(b).toHex(' ').constData());
    }
}

QTEST_MAIN(LocalTextTest)
#include "test_local_text.moc"
