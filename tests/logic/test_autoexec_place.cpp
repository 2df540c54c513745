// Where the q2config.cfg hook goes along an engine's search for autoexec.cfg, on real folders:
// into the first file the engine would run, a copy ahead of one shared by every user, and a new
// file only where none would run.
#include "core/launch/autoexec_place.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class AutoexecPlaceTest : public QObject
{
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void copyStartsWithTheHiddenLines();
    void copyOfAnUnreadableFileWritesNothing();
};

void AutoexecPlaceTest::place_data()
{
    QTest::addColumn<QStringList>("files"); // folders (of the search below) holding an autoexec.cfg
    QTest::addColumn<QString>("shared");    // a system-wide build's data folder, or empty
    QTest::addColumn<QString>("folder");    // where the hook goes
    QTest::addColumn<QString>("copyFrom");  // the folder whose file the new one starts from

    QTest::newRow("none: a new one first") << QStringList{} << QString() << "home/ctf" << QString();
    QTest::newRow("the first folder's own")
        << QStringList{"home/ctf", "work/baseq2"} << QString() << "home/ctf" << QString();
    QTest::newRow("the player's own further along")
        << QStringList{"work/baseq2"} << QString() << "work/baseq2" << QString();
    QTest::newRow("the mod's before the base game's")
        << QStringList{"work/ctf", "home/baseq2"} << QString() << "work/ctf" << QString();
    QTest::newRow("a system-wide build's data: copied ahead") << QStringList{"data/baseq2"} << "data"
                                                              << "home/ctf"
                                                              << "data/baseq2";
}

void AutoexecPlaceTest::place()
{
    QFETCH(QStringList, files);
    QFETCH(QString, shared);
    QFETCH(QString, folder);
    QFETCH(QString, copyFrom);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const auto at = [&](const QString &relative) { return tree.filePath(relative).toStdString(); };
    for (const QString &f : files) {
        QVERIFY(QDir().mkpath(tree.filePath(f)));
        QFile file(tree.filePath(f + "/autoexec.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const std::vector<std::string> search{at("home/ctf"),    at("work/ctf"),    at("data/ctf"),
                                          at("home/baseq2"), at("work/baseq2"), at("data/baseq2")};
    const corvane::AutoexecPlace place =
        corvane::place_autoexec_hook(search, shared.isEmpty() ? std::string() : at(shared));
    QCOMPARE(place.folder, at(folder));
    QCOMPARE(place.copy_from, copyFrom.isEmpty() ? std::string() : at(copyFrom + "/autoexec.cfg"));
    // A folder of the system's packages is shared whatever the build says.
    QCOMPARE(corvane::place_autoexec_hook({at("home/x"), "/usr/share/games/quake2/baseq2"}).folder,
             at("home/x"));
}

void AutoexecPlaceTest::copyStartsWithTheHiddenLines()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(QDir().mkpath(tree.filePath("data/baseq2")) && QDir().mkpath(tree.filePath("home/baseq2")));
    QFile hidden(tree.filePath("data/baseq2/autoexec.cfg"));
    QVERIFY(hidden.open(QIODevice::WriteOnly));
    hidden.write("bind x \"say hi\"\nexec q2config.cfg\n");
    hidden.close();
    const auto result = corvane::copy_autoexec_hooked(tree.filePath("home/baseq2").toStdString(),
                                                      hidden.fileName().toStdString());
    QCOMPARE(result.outcome, corvane::AutoexecResult::Outcome::Written);
    QFile copy(tree.filePath("home/baseq2/autoexec.cfg"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("bind x \"say hi\"\nexec q2config.cfg\n"));
    QVERIFY(hidden.open(QIODevice::ReadOnly));
    QCOMPARE(hidden.readAll(), QByteArray("bind x \"say hi\"\nexec q2config.cfg\n"));
}

void AutoexecPlaceTest::copyOfAnUnreadableFileWritesNothing()
{
    // A folder where the file should be: nothing is made ahead of it.
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(QDir().mkpath(tree.filePath("data/baseq2/autoexec.cfg")) && QDir().mkpath(tree.filePath("home")));
    const auto result = corvane::copy_autoexec_hooked(
        tree.filePath("home").toStdString(), tree.filePath("data/baseq2/autoexec.cfg").toStdString());
    QCOMPARE(result.outcome, corvane::AutoexecResult::Outcome::Unreadable);
    QVERIFY(!QFile::exists(tree.filePath("home/autoexec.cfg")));
}

QTEST_APPLESS_MAIN(AutoexecPlaceTest)
#include "test_autoexec_place.moc"
