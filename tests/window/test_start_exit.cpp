// Start-up and the end of the program through the real window, shown: the first run that asks
// for the game and writes the settings, and the next run that loads them. In the sanitized
// build LeakSanitizer checks at the end of this program that neither left memory behind.
#include "support/harness.h"

#include <QFileInfo>
#include <QtTest>

class StartExitTest : public QObject
{
    Q_OBJECT
private slots:
    void firstAndNextRun();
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
        QCOMPARE(form->map_FileListBox->items(), QStringList{QStringLiteral("mymap.bsp")});
        form->end_program();
        QCOMPARE(seams.exits.size(), size_t(run + 1));
    }
    QCOMPARE(seams.dialogs.size(), size_t(1));
    QVERIFY2(seams.boxes.empty(), qPrintable(seams.boxTexts().join('\n')));
    QVERIFY(QFileInfo::exists(start.file(QStringLiteral("crvx.ini"))));
}

QTEST_MAIN(StartExitTest)
#include "test_start_exit.moc"
