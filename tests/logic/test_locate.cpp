// Which chosen file counts as the game, and what the dialog that asks for it shows.
#include "core/location/locate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class LocateTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void acceptance_data();
    void acceptance();
    void dialog();

private:
    QTemporaryDir tree_;
    std::string local(const QString &relative) const
    {
        return QFile::encodeName(tree_.filePath(relative)).toStdString();
    }
};

void LocateTest::initTestCase()
{
    QVERIFY(tree_.isValid());
    for (const char *file : {"a/quake2", "b/QUAKE2", "c/yquake2", "d/quake2.bak", "q/q2pro", "q/Q2PRO",
                             "s/q2ded", "s/quake2-server", "s/q2proded", "s/Q2DED",
                             "games/quake2/baseq2/pak0.pak", "e/q2", "f/quake2.exe", "g/Quake2.exe"}) {
        const QString path = tree_.filePath(QString::fromLatin1(file));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void LocateTest::acceptance_data()
{
    QTest::addColumn<QString>("startDir");
    QTest::addColumn<QString>("pathText");
    QTest::addColumn<bool>("accepted");
    const QString none;
#ifdef _WIN32
    QTest::newRow("quake2.exe") << none << "f/quake2.exe" << true;
    QTest::newRow("upper case, lowered") << none << "g/quake2.exe" << true;
    QTest::newRow("inside a quake2.exe folder") << none << "f/quake2.exe" << true;
    QTest::newRow("a kept path is tested as it stands") << none << "g/Quake2.exe" << false;
    QTest::newRow("q2") << none << "e/q2" << false;
#else
    QTest::newRow("quake2") << none << "a/quake2" << true;
    QTest::newRow("QUAKE2") << none << "b/QUAKE2" << true;
    QTest::newRow("yquake2") << none << "c/yquake2" << true;
    QTest::newRow("a backup of quake2") << none << "d/quake2.bak" << true;
    QTest::newRow("Quake2.exe under Linux") << none << "g/Quake2.exe" << true;
    QTest::newRow("pak0.pak in a quake2 folder") << none << "games/quake2/baseq2/pak0.pak" << false;
    QTest::newRow("the quake2 folder itself") << none << "games/quake2" << false;
    QTest::newRow("q2") << none << "e/q2" << false;
    QTest::newRow("q2pro") << none << "q/q2pro" << true;
    QTest::newRow("Q2PRO") << none << "q/Q2PRO" << true;
    QTest::newRow("Yamagi's server") << none << "s/q2ded" << false;
    QTest::newRow("Yamagi's server, upper case") << none << "s/Q2DED" << false;
    QTest::newRow("Debian's server") << none << "s/quake2-server" << false;
    QTest::newRow("Q2PRO's server") << none << "s/q2proded" << false;
    QTest::newRow("missing file") << none << "h/quake2" << false;
    QTest::newRow("relative, in the start folder") << "a"
                                                   << "quake2" << true;
    QTest::newRow("relative, not in the start folder") << "e"
                                                       << "quake2" << false;
    QTest::newRow("placeholder") << "a" << QString::fromStdString(corvane::game_path_placeholder()) << false;
#endif
}

void LocateTest::acceptance()
{
    QFETCH(QString, startDir);
    QFETCH(QString, pathText);
    QFETCH(bool, accepted);
    // Rows name paths inside the tree; relative rows are taken against a start folder in it.
    const std::string start = startDir.isEmpty() ? local(QString()) : local(startDir);
    const std::string text = startDir.isEmpty() ? local(pathText) : QFile::encodeName(pathText).toStdString();
    QCOMPARE(corvane::accepts_game_path(start, text), accepted);
}

void LocateTest::dialog()
{
    const std::string placeholder = corvane::game_path_placeholder();
    QCOMPARE(placeholder.size(), size_t(82));
    QCOMPARE(placeholder.find_first_not_of(' '), size_t(47));

    const corvane::GameDialogTexts texts = corvane::game_dialog_texts();
#ifdef _WIN32
    QCOMPARE(texts.default_suffix, std::string("EXE"));
#else
    // A default suffix would turn a typed "quake2" into "quake2.EXE", which is then refused.
    QCOMPARE(texts.title, std::string("Select your quake2"));
    QCOMPARE(texts.default_suffix, std::string());
    QCOMPARE(texts.filters[0], std::string("quake2 (*quake2* *q2pro*)"));
    QCOMPARE(texts.filters[1], std::string("All files (*)"));
    QCOMPARE(corvane::chosen_game_path("/Games/Quake2/quake2"), std::string("/Games/Quake2/quake2"));

    QCOMPARE(corvane::game_dialog_directory("/start", "/games/q2/quake2"), std::string("/games/q2"));
    QCOMPARE(corvane::game_dialog_directory("/start", "quake2"), std::string("/start"));
    QCOMPARE(corvane::game_dialog_directory("/start", placeholder), std::string("/start"));
#endif
}

QTEST_MAIN(LocateTest)
#include "test_locate.moc"
