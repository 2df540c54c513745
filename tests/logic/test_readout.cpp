// The readout rule: one row per kind of stepper at the edges of its range, and the same texts
// under a locale whose decimal separator is a comma.
#include "core/common/readout.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <locale>
#include <string>

class ReadoutTest : public QObject
{
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void sizesArePlainIntegers();
    void commaLocaleKeepsThePoint();
};

void ReadoutTest::rule_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // Tenths: mipmap, intensity, gl_modulate, gl_swapinterval, vid_gamma, m_forward, m_side.
    QTest::newRow("intensity 0") << 0 << 10 << 2 << 1 << "0.0";
    QTest::newRow("intensity 20") << 20 << 10 << 2 << 1 << "2.0";
    QTest::newRow("intensity 100") << 100 << 10 << 2 << 1 << "10.0";
    QTest::newRow("m_side 5") << 5 << 10 << 2 << 1 << "0.5";
    QTest::newRow("mipmap 40") << 40 << 10 << 2 << 1 << "4.0";
    // Hundredths: gl_particle_att_*, s_mixahead.
    QTest::newRow("att_b 0") << 0 << 100 << 3 << 2 << "0.00";
    QTest::newRow("att_a 1") << 1 << 100 << 3 << 2 << "0.01";
    QTest::newRow("att_b 99") << 99 << 100 << 3 << 2 << "0.99";
    QTest::newRow("s_mixahead 20") << 20 << 100 << 3 << 2 << "0.20";
    QTest::newRow("s_mixahead 100") << 100 << 100 << 3 << 2 << "1.00";
    // Thousandths: m_pitch, m_yaw.
    QTest::newRow("m_pitch 0") << 0 << 1000 << 2 << 3 << "0.000";
    QTest::newRow("m_pitch 1") << 1 << 1000 << 2 << 3 << "0.001";
    QTest::newRow("m_pitch 22") << 22 << 1000 << 2 << 3 << "0.022";
    QTest::newRow("m_pitch 100") << 100 << 1000 << 2 << 3 << "0.100";
    // The general rule beyond the table: padding, rounding half away from zero, sign.
    QTest::newRow("padded to width") << 5 << 10 << 5 << 1 << "  0.5";
    QTest::newRow("no decimals rounds up at half") << 15 << 10 << 0 << 0 << "2";
    QTest::newRow("below half rounds down") << 14 << 10 << 0 << 0 << "1";
    QTest::newRow("negative half away from zero") << -15 << 10 << 0 << 0 << "-2";
    QTest::newRow("negative tenths") << -5 << 10 << 2 << 1 << "-0.5";
    QTest::newRow("16-bit extremes") << 32767 << 10 << 2 << 1 << "3276.7";
    QTest::newRow("16-bit minimum") << -32768 << 1000 << 2 << 3 << "-32.768";
}

void ReadoutTest::rule()
{
    QFETCH(int, position);
    QFETCH(int, divisor);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(corvane::updownClick(position, divisor, width, decimals)), text);
}

void ReadoutTest::sizesArePlainIntegers()
{
    QCOMPARE(corvane::integer_readout(0), std::string("0"));
    QCOMPARE(corvane::integer_readout(2), std::string("2"));
    QCOMPARE(corvane::integer_readout(99), std::string("99"));
}

namespace {

// Switches the C library to a locale with a comma decimal separator: an installed one, or
// one compiled for the test when the system has the locale sources but not the locale.
bool enterCommaLocale(QTemporaryDir &compiled)
{
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            return true;
    if (QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty())
        return false;
    const QString target = compiled.filePath(QStringLiteral("de_DE.UTF-8"));
    if (QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), target})
        != 0)
        return false;
    qputenv("LOCPATH", QFile::encodeName(compiled.path()));
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

} // namespace

void ReadoutTest::commaLocaleKeepsThePoint()
{
    const std::locale previous;
    QTemporaryDir compiled;
    const bool cLocale = enterCommaLocale(compiled);
    if (cLocale) {
        QCOMPARE(std::string(std::localeconv()->decimal_point), std::string(","));
        std::locale::global(std::locale(""));
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_ALL, "C");
        std::locale::global(previous);
        QLocale::setDefault(QLocale::c());
    });

    QCOMPARE(corvane::updownClick(22, 1000, 2, 3), std::string("0.022"));
    QCOMPARE(corvane::updownClick(100, 10, 2, 1), std::string("10.0"));
    QCOMPARE(corvane::updownClick(20, 100, 3, 2), std::string("0.20"));
    QCOMPARE(corvane::integer_readout(40), std::string("40"));
    if (!cLocale)
        QSKIP("No comma locale could be installed; checked under the Qt default locale only");
}

QTEST_MAIN(ReadoutTest)
#include "test_readout.moc"
