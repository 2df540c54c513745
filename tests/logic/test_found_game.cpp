// What the first run reads of the game it found (the engine's version), and the screen sizes
// a player may type with the reason one is refused.
#include "core/config/screen_size.h"
#include "core/first_run/found_game.h"

#include <QtTest>

using corvane::Engine;
using corvane::ScreenSizeProblem;

// Each slot ending in _data builds a table of rows, and QtTest then runs the slot of the same name
// without the suffix once per row, fetching the columns by name.
class FoundGameTest : public QObject
{
    Q_OBJECT
private slots:
    void versions_data();
    void versions();
    void sizeProblems_data();
    void sizeProblems();
};

void FoundGameTest::versions_data()
{
    // The engine is stored as an int and cast back to Engine in versions, so the column needs no
    // registered metatype.
    QTest::addColumn<int>("engine");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("version");
    // As Debian's 8.20 build holds it: the version's string right before the format.
    QTest::newRow("Yamagi, compiled format")
        << int(Engine::Yamagi) << QByteArray("-h\0/?\0008.20\0Yamagi Quake II v%s\n\0", 32) << "8.20";
    // The explicit length keeps the embedded NULs, which the plain char-pointer constructor would
    // stop at; here 33 bytes. The NUL padding between the version and the format must be skipped.
    QTest::newRow("Yamagi, padded") << int(Engine::Yamagi)
                                    << QByteArray("x\0008.70pre\0\0\0\0Yamagi Quake II v%s\0", 33)
                                    << "8.70pre";
    // With no %s the version is read straight after the v, and the trailing newline is not part of
    // it.
    QTest::newRow("Yamagi, written out")
        << int(Engine::Yamagi) << QByteArray("Yamagi Quake II v8.20\n") << "8.20";
    // The format is present but nothing version-like precedes it, and "-h" is not taken as one.
    QTest::newRow("Yamagi, no version before")
        << int(Engine::Yamagi) << QByteArray("-h\0Yamagi Quake II v%s\0", 23) << "";
    // The token after the name is taken whole, up to the NUL, including the tilde and letters.
    QTest::newRow("Q2PRO revision") << int(Engine::Q2pro) << QByteArray("\0Q2PRO r3000~abcdef\0", 20)
                                    << "r3000~abcdef";
    // A word after the name that is not a revision gives no version.
    QTest::newRow("Q2PRO without") << int(Engine::Q2pro) << QByteArray("====== Q2PRO initialized ======")
                                   << "";
    QTest::newRow("original") << int(Engine::Original) << QByteArray("\0Quake 2 v3.21\0", 15) << "3.21";
    QTest::newRow("nothing") << int(Engine::Original) << QByteArray("#!/bin/sh\nexec x\n") << "";
}

void FoundGameTest::versions()
{
    QFETCH(int, engine);
    QFETCH(QByteArray, head);
    QFETCH(QString, version);
    // QByteArray::toStdString copies by size, so the embedded NULs reach engine_version.
    QCOMPARE(QString::fromStdString(corvane::engine_version(static_cast<Engine>(engine), head.toStdString())),
             version);
}

void FoundGameTest::sizeProblems_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("problem");
    QTest::newRow("smallest") << "320x200" << int(ScreenSizeProblem::None);
    // The bounds are inclusive: 320x200 up to 16384 on each side, and the separator may be a
    // capital X with blanks around it.
    QTest::newRow("largest") << "16384 X 16384" << int(ScreenSizeProblem::None);
    QTest::newRow("7x5") << "7x5" << int(ScreenSizeProblem::TooSmall);
    QTest::newRow("narrow") << "319x768" << int(ScreenSizeProblem::TooSmall);
    QTest::newRow("flat") << "1024x199" << int(ScreenSizeProblem::TooSmall);
    QTest::newRow("99999x99999") << "99999x99999" << int(ScreenSizeProblem::TooLarge);
    QTest::newRow("one side too large") << "16385x200" << int(ScreenSizeProblem::TooLarge);
    // Width is too large and height too small here, and TooLarge is the problem reported.
    QTest::newRow("huge digits") << "999999999999x1" << int(ScreenSizeProblem::TooLarge);
    // Thirteen digits are not read as a size at all, while the twelve in the row above still are.
    QTest::newRow("too many digits") << "9999999999999x768" << int(ScreenSizeProblem::NotASize);
    QTest::newRow("word") << "wide" << int(ScreenSizeProblem::NotASize);
    QTest::newRow("negative") << "-1x768" << int(ScreenSizeProblem::NotASize);
}

void FoundGameTest::sizeProblems()
{
    QFETCH(QString, typed);
    QFETCH(int, problem);
    QCOMPARE(int(corvane::screen_size_problem(typed.toStdString())), problem);
    // Both functions must agree: parsing gives a value exactly when no problem is reported.
    QCOMPARE(corvane::parse_screen_size(typed.toStdString()).has_value(),
             problem == int(ScreenSizeProblem::None));
}

QTEST_MAIN(FoundGameTest)
#include "test_found_game.moc"
