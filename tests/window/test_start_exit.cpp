// Start-up and the end of the program through the real window, shown: the first run that asks
// for the game and writes the settings, and the next run that loads them and puts back what a
// killed save of the game's scripts left. In the sanitized
// build LeakSanitizer checks at the end of this program that neither left memory behind.
#include "support/harness.h"
#include "window/pages/info_page.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class StartExitTest : public QObject
{
    Q_OBJECT
private slots:
    void firstAndNextRun();
    void killedScriptSaveRepairedAtStart();
    void strangersLockHoldsUpNoSave();
};

void StartExitTest::firstAndNextRun()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString exe = testing::makeGameTree(start.file(QStringLiteral("game")));
    testing::writeFile(start.file(QStringLiteral("game/baseq2/maps/mymap.bsp")), "");
    seams.dialogAnswers.push_back(exe);

    for (int run = 0; run < 2; ++run) {
        auto form = testing::makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->path->text(), exe);
        QCOMPARE(form->gamePage->map_FileListBox->items(), QStringList{QStringLiteral("mymap.bsp")});
        form->end_program();
        QCOMPARE(seams.exits.size(), size_t(run + 1));
    }
    QCOMPARE(seams.dialogs.size(), size_t(1));
    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    QVERIFY(QFileInfo::exists(start.file(QStringLiteral("crvx.ini"))));
}

// autoexec.cfg, with a second name, as a save in place killed part-way leaves it: cut short,
// its whole old text in the backup beside it. The next start puts the old text back under both
// names and removes the backup, before the game could read the stub.
void StartExitTest::killedScriptSaveRepairedAtStart()
{
    testing::LocatedGame g;
    const QString autoexec = g.baseq2(QStringLiteral("autoexec.cfg"));
    const QByteArray old = "bind x \"say one\"\r\nbind y \"say two\"\r\n";
    testing::writeFile(autoexec, old.left(7));
    QVERIFY(::link(QFile::encodeName(autoexec).constData(),
                   QFile::encodeName(g.baseq2(QStringLiteral("other.cfg"))).constData()) == 0);
    testing::writeFile(g.baseq2(QStringLiteral(".autoexec.cfg~corvane-backup.999999999.Ab12Cd")), old);

    const auto form = testing::makeForm();

    QCOMPARE(testing::readFile(autoexec), old);
    QCOMPARE(testing::readFile(g.baseq2(QStringLiteral("other.cfg"))), old);
    QCOMPARE(QDir(g.baseq2(QString())).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("autoexec.cfg"), QStringLiteral("other.cfg")}));
}

// Another user who may read the settings file holds its lock (flock) the whole time: the save
// from the menu and the exit save go through at once, with no box.
void StartExitTest::strangersLockHoldsUpNoSave()
{
    if (::geteuid() != 0)
        QSKIP("needs root to be another user");
    testing::StartFolder start;
    testing::Seams seams;
    seams.dialogAnswers.push_back(testing::makeGameTree(start.file(QStringLiteral("game"))));
    auto form = testing::makeForm();
    const QString ini = start.file(QStringLiteral("crvx.ini"));
    for (const QString &p : {QFileInfo(start.path()).path(), start.path()})
        QCOMPARE(::chmod(QFile::encodeName(p).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
    QProcess holder;
    holder.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65533"), QStringLiteral("--regid=65533"),
                  QStringLiteral("--clear-groups"), QStringLiteral("flock"), QStringLiteral("-x"),
                  QStringLiteral("-o"), ini, QStringLiteral("-c"), QStringLiteral("echo held; exec cat")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("held\n"));

    form->infoPage->Memo1->setPlainText(QStringLiteral("saved from the menu"));
    form->Menu_File_Save->trigger();
    const QByteArray menuSave = testing::readFile(ini);
    form->infoPage->Memo1->setPlainText(QStringLiteral("saved at the end"));
    form->save_set->setChecked(true);
    form->end_program();
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));

    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    QVERIFY(menuSave.contains("saved from the menu"));
    QVERIFY(testing::readFile(ini).contains("saved at the end"));
    QCOMPARE(seams.exits, std::vector<int>{0});
}

QTEST_MAIN(StartExitTest)
#include "test_start_exit.moc"
