// Started in a folder that was removed since: the program says so and takes the user's own
// Corvane folder as its start folder, so it never reads, writes or deletes a crvx.ini at the root.
#include "support/harness.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class StartFolderTest : public QObject
{
    Q_OBJECT
private slots:
    void removedStartFolder_data();
    void removedStartFolder();
};

namespace {

// Sets an environment variable, or removes it for a null value, until the end of the scope.
class Environment
{
public:
    Environment(const char *name, const QByteArray &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Environment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

} // namespace

void StartFolderTest::removedStartFolder_data()
{
    QTest::addColumn<QString>("dataHome"); // relative to the temporary folder; null: unset
    QTest::addColumn<QString>("folder");   // the start folder expected, the same way
    QTest::newRow("XDG_DATA_HOME") << "data"
                                   << "data/corvane";
    QTest::newRow("no XDG_DATA_HOME") << QString() << "home/.local/share/corvane";
    QTest::newRow("a relative XDG_DATA_HOME is ignored") << "relative"
                                                         << "home/.local/share/corvane";
}

void StartFolderTest::removedStartFolder()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString expected = base + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(base + QStringLiteral("/home")));
    Environment home("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    Environment data("XDG_DATA_HOME", dataHome.isNull() ? QByteArray()
                                      : dataHome == u"relative"
                                          ? QByteArray("relative/share")
                                          : QFile::encodeName(base + QLatin1Char('/') + dataHome));
    const QString exe = testing::makeGameTree(base + QStringLiteral("/game"));

    // This process's current folder goes away under it.
    const QString before = QDir::currentPath();
    const QString doomed = base + QStringLiteral("/doomed");
    QVERIFY(QDir().mkpath(doomed));
    QVERIFY(QDir::setCurrent(doomed));
    QVERIFY(QDir(doomed).removeRecursively());
    struct Back
    {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{before};

    testing::Seams seams;
    seams.dialogAnswers.push_back(exe); // the first run in the new folder asks for the game
    auto form = testing::makeForm();

    QCOMPARE(form->StartDir, expected);
    QCOMPARE(form->SettingsPath, expected + QStringLiteral("/crvx.ini"));
    QCOMPARE(seams.boxes.size(), size_t(1));
    QCOMPARE(seams.boxes[0].kind, corvane::seams::BoxKind::Warning);
    QVERIFY2(seams.boxes[0].text.contains(QStringLiteral("cannot be found")),
             qPrintable(seams.boxes[0].text));
    QVERIFY2(seams.boxes[0].text.contains(expected), qPrintable(seams.boxes[0].text));
    QCOMPARE(form->path->text(), exe);
    QVERIFY(QFileInfo::exists(expected + QStringLiteral("/crvx.ini")));

    // "Reset all" deletes that file and restarts the program there.
    seams.fakeProcesses = true;
    seams.answers.push_back(corvane::seams::Answer::Yes);
    form->Menu_Config_ResetClick();
    QVERIFY(!QFileInfo::exists(expected + QStringLiteral("/crvx.ini")));
    QCOMPARE(seams.processes.size(), size_t(1));
    QCOMPARE(seams.processes[0].workingDirectory, expected);
    QCOMPARE(seams.exits, std::vector<int>{0});
}

QTEST_MAIN(StartFolderTest)
#include "test_start_folder.moc"
