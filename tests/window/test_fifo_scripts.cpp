// A FIFO or a device where the launch reads or writes the game's scripts, through the real
// window: the main button returns at once, the user is told, the thing stays as it was, nothing
// is made beside it, and the game starts all the same.
#include "support/harness.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <sys/stat.h>

class FifoScriptsTest : public QObject
{
    Q_OBJECT
private slots:
    void scriptsLeftAlone_data();
    void scriptsLeftAlone();
};

namespace {

bool anyTemporaryIn(const QString &dir)
{
    const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(),
                       [](const QString &n) { return n.contains(QLatin1String("~corvane")); });
}

} // namespace

void FifoScriptsTest::scriptsLeftAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fifo"); // otherwise a link to /dev/zero
    QTest::newRow("autoexec.cfg a FIFO") << "autoexec.cfg" << true;
    QTest::newRow("autoexec.cfg a link to /dev/zero") << "autoexec.cfg" << false;
    QTest::newRow("q2config.cfg a FIFO") << "q2config.cfg" << true;
    QTest::newRow("q2config.cfg a link to /dev/zero") << "q2config.cfg" << false;
}

void FifoScriptsTest::scriptsLeftAlone()
{
    QFETCH(QString, name);
    QFETCH(bool, fifo);
    testing::LocatedGame g;
    const QString path = g.baseq2(name);
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    g.press();

    QVERIFY(testing::waitForGame(g.exe));
    const QStringList told = g.seams.boxTexts().filter(path);
    QCOMPARE(told.size(), 1);
    const QFileInfo after(path);
    if (fifo)
        QVERIFY(after.exists() && !after.isFile() && !after.isDir() && !after.isSymLink());
    else
        QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
    QVERIFY(!anyTemporaryIn(g.baseq2(QString())));
    QVERIFY(!anyTemporaryIn(QStringLiteral("/dev")));
}

QTEST_MAIN(FifoScriptsTest)
#include "test_fifo_scripts.moc"
