// The browser sees the player's own files: with a Yamagi Quake II game, the maps, demos and
// game folders under ~/.yq2 are listed beside the data root's, and Delete removes a file where
// it lies. The original engine's lists stay those of its own folder.
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using corvane::seams::Answer;

class PlayerFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void yamagiListsThePlayersFiles();
    void originalEngineListsItsFolderOnly();
    void dataRootBehindALink();
    void refreshAndDeleteOverEveryDataRoot_data();
    void refreshAndDeleteOverEveryDataRoot();

private:
    QByteArray home_;
};

namespace {

// A game tree whose executable names itself Yamagi Quake II, as its own bytes do.
QString makeYamagiTree(const QString &root)
{
    const QString exe = testing::makeGameTree(root);
    QFile f(exe);
    if (!f.open(QIODevice::Append) || f.write("\nYamagi Quake II v8.20\n") <= 0)
        qFatal("cannot mark the stand-in game");
    return exe;
}

// The window after a first run in which the player picked `exe`.
std::unique_ptr<TForm_Zov> locate(testing::Seams &seams, const QString &exe)
{
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    seams.boxes.clear();
    return form;
}

int rowOf(const TFileListBox *list, const QString &name)
{
    return static_cast<int>(list->items().indexOf(name));
}

// The "+map" values of the game's command line when the main button starts it.
QStringList launchedMaps(testing::Seams &seams, TForm_Zov &form)
{
    form.run->setEnabled(true);
    form.run->setState(true);
    seams.processes.clear();
    form.Save_q2config_cfg->click();
    QStringList maps;
    const QStringList args = seams.processes.empty() ? QStringList() : seams.processes.front().arguments;
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("+map"))
            maps << args.at(i + 1);
    return maps;
}

} // namespace

void PlayerFilesTest::init()
{
    home_ = qgetenv("HOME");
}

void PlayerFilesTest::cleanup()
{
    qputenv("HOME", home_);
}

void PlayerFilesTest::yamagiListsThePlayersFiles()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString home = start.file(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = makeYamagiTree(root);
    const QString yq2 = home + QStringLiteral("/.yq2");
    for (const QString &file :
         {root + "/baseq2/maps/base1.bsp", root + "/baseq2/maps/q2dm1.bsp", yq2 + "/baseq2/maps/base1.bsp",
          yq2 + "/baseq2/demos/mine.dm2", yq2 + "/mymod/maps/m1.bsp", root + "/ctf/maps/ctf1.bsp"})
        testing::writeFile(file, "x");

    auto form = locate(seams, exe);
    QCOMPARE(form->GameRoot, root);
    QCOMPARE(form->gamePage->demo_FileListBox->items(), QStringList{"mine.dm2"});
    QCOMPARE(form->gamePage->map_FileListBox->items(), (QStringList{"base1.bsp", "q2dm1.bsp"}));

    // Each file stands where it lies: the player's copy of base1 is the one the game loads.
    form->gamePage->demo_FileListBox->setItemIndex(0);
    QCOMPARE(form->gamePage->demo_FileListBox->fileName(), yq2 + "/baseq2/demos/mine.dm2");
    form->gamePage->demo_FileListBox->setItemIndex(-1);
    form->gamePage->map_FileListBox->setItemIndex(rowOf(form->gamePage->map_FileListBox, "base1.bsp"));
    QCOMPARE(form->gamePage->map_FileListBox->fileName(), yq2 + "/baseq2/maps/base1.bsp");
    form->gamePage->map_FileListBox->setItemIndex(rowOf(form->gamePage->map_FileListBox, "q2dm1.bsp"));
    QCOMPARE(form->gamePage->map_FileListBox->fileName(), root + "/baseq2/maps/q2dm1.bsp");

    // Delete removes the player's copy; the data root's base1 then shows in its place.
    form->gamePage->map_FileListBox->setItemIndex(rowOf(form->gamePage->map_FileListBox, "base1.bsp"));
    seams.answers = {Answer::Yes};
    form->gamePage->Delete_file->click();
    QCOMPARE(seams.boxTexts(), QStringList{"Delete \"" + yq2 + "/baseq2/maps/base1.bsp\"?"});
    QVERIFY(!QFile::exists(yq2 + "/baseq2/maps/base1.bsp"));
    QVERIFY(QFile::exists(root + "/baseq2/maps/base1.bsp"));
    QCOMPARE(form->gamePage->map_FileListBox->items(), (QStringList{"base1.bsp", "q2dm1.bsp"}));
    form->gamePage->map_FileListBox->setItemIndex(0);
    QCOMPARE(form->gamePage->map_FileListBox->fileName(), root + "/baseq2/maps/base1.bsp");

    // The player's own game folder is listed among the data root's and opens as a mod.
    QStringList entries;
    for (int i = 0; i < form->gamePage->Game_Directory->count(); ++i)
        entries << form->gamePage->Game_Directory->item(i)->text().trimmed();
    QVERIFY2(entries.contains("ctf") && entries.contains("mymod"), qPrintable(entries.join(',')));
    form->gamePage->Game_Directory->openEntry(static_cast<int>(entries.indexOf("mymod")));
    QCOMPARE(form->GameName, QStringLiteral("mymod"));
    QVERIFY(form->gamePage->set_game->isChecked());
    QVERIFY(!form->gamePage->map2_FileListBox->isHidden());
    QCOMPARE(form->gamePage->map2_FileListBox->items(), QStringList{"m1.bsp"});

    // Going back to the data root returns to the base game as ever.
    form->gamePage->Game_Directory->setDirectory(root);
    QCOMPARE(form->GameName, QStringLiteral("baseq2"));
    QVERIFY(!form->gamePage->set_game->isChecked());
}

void PlayerFilesTest::originalEngineListsItsFolderOnly()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString home = start.file(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    testing::writeFile(root + "/baseq2/demos/theirs.dm2", "x");
    testing::writeFile(home + "/.yq2/baseq2/demos/mine.dm2", "x");
    testing::writeFile(home + "/.yq2/mymod/maps/m1.bsp", "x");

    auto form = locate(seams, exe);
    QCOMPARE(form->gamePage->demo_FileListBox->items(), QStringList{"theirs.dm2"});
    for (int i = 0; i < form->gamePage->Game_Directory->count(); ++i)
        QVERIFY(form->gamePage->Game_Directory->item(i)->text().trimmed() != QStringLiteral("mymod"));
}

// A Yamagi executable reached through a link: its data root is the folder of the engine itself,
// and the game's folders are read from there.
void PlayerFilesTest::dataRootBehindALink()
{
    testing::StartFolder start;
    testing::Seams seams;
    qputenv("HOME", QFile::encodeName(start.file(QStringLiteral("home"))));
    const QString root = start.file(QStringLiteral("yquake2"));
    makeYamagiTree(root);
    testing::writeFile(root + "/baseq2/maps/q2dm1.bsp", "x");
    const QString link = start.file(QStringLiteral("bin/quake2"));
    QVERIFY(QDir().mkpath(start.file(QStringLiteral("bin"))));
    QVERIFY(QFile::link(root + "/quake2", link));

    auto form = locate(seams, link);
    QCOMPARE(form->path->text(), link);
    QCOMPARE(form->GameRoot, root);
    QCOMPARE(form->gamePage->Game_Directory->directory(), root);
    QCOMPARE(form->gamePage->map_FileListBox->items(), QStringList{"q2dm1.bsp"});
    QCOMPARE(form->GameName, QStringLiteral("baseq2"));
}

void PlayerFilesTest::refreshAndDeleteOverEveryDataRoot_data()
{
    QTest::addColumn<bool>("maps");
    QTest::addColumn<bool>("demos");
    QTest::newRow("maps and demos") << true << true;
    QTest::newRow("maps only") << true << false;
    QTest::newRow("demos only") << false << true;
    QTest::newRow("neither (Debian's)") << false << false;
}

// Whatever the data root holds, Refresh and Delete read the player's folders anew: files added
// since the start show, a deleted one leaves no selection behind and is never launched.
void PlayerFilesTest::refreshAndDeleteOverEveryDataRoot()
{
    QFETCH(bool, maps);
    QFETCH(bool, demos);
    testing::StartFolder start;
    testing::Seams seams;
    seams.fakeProcesses = true;
    const QString home = start.file(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    const QString root = start.file(QStringLiteral("game"));
    const QString exe = makeYamagiTree(root);
    QStringList dataMaps, dataDemos;
    if (maps) {
        testing::writeFile(root + "/baseq2/maps/q2dm1.bsp", "x");
        dataMaps << "q2dm1.bsp";
    } else {
        QVERIFY(QDir(root + "/baseq2/maps").removeRecursively());
    }
    if (demos) {
        testing::writeFile(root + "/baseq2/demos/theirs.dm2", "x");
        dataDemos << "theirs.dm2";
    } else {
        QVERIFY(QDir(root + "/baseq2/demos").removeRecursively());
    }
    auto form = locate(seams, exe);
    QCOMPARE(form->gamePage->map_FileListBox->items(), dataMaps);
    QCOMPARE(form->gamePage->demo_FileListBox->items(), dataDemos);

    // The player's folders appear after the start, then fill further.
    const QString yq2 = home + QStringLiteral("/.yq2/baseq2");
    testing::writeFile(yq2 + "/maps/x1.bsp", "x");
    testing::writeFile(yq2 + "/demos/mine.dm2", "x");
    form->gamePage->refresh_list->click();
    QCOMPARE(form->gamePage->map_FileListBox->items(), QStringList(dataMaps) << "x1.bsp");
    QCOMPARE(form->gamePage->demo_FileListBox->items(), QStringList{"mine.dm2"} << dataDemos);
    testing::writeFile(yq2 + "/maps/x2.bsp", "x");
    form->gamePage->refresh_list->click();
    QCOMPARE(form->gamePage->map_FileListBox->items(), QStringList(dataMaps) << "x1.bsp" << "x2.bsp");

    // Delete of the chosen player map: gone from the list and the launch, nothing else chosen
    // but the first standard map; a file added meanwhile shows.
    form->gamePage->map_ListBox->setItemIndex(-1);
    form->gamePage->map_FileListBox->setItemIndex(rowOf(form->gamePage->map_FileListBox, "x1.bsp"));
    form->map_FileListBoxClick();
    testing::writeFile(yq2 + "/demos/late.dm2", "x");
    seams.answers = {Answer::Yes};
    form->gamePage->Delete_file->click();
    QCOMPARE(seams.boxTexts(), QStringList{"Delete \"" + yq2 + "/maps/x1.bsp\"?"});
    QVERIFY(!QFile::exists(yq2 + "/maps/x1.bsp"));
    QCOMPARE(form->gamePage->map_FileListBox->items(), QStringList(dataMaps) << "x2.bsp");
    QCOMPARE(form->gamePage->demo_FileListBox->items(), (QStringList{"late.dm2", "mine.dm2"} << dataDemos));
    for (TFileListBox *list :
         {form->gamePage->map_FileListBox, form->gamePage->demo_FileListBox, form->gamePage->map2_FileListBox, form->gamePage->demo2_FileListBox})
        QCOMPARE(list->selectedRow(), -1);
    QCOMPARE(form->gamePage->map_ListBox->itemIndex(), 0);
    QCOMPARE(launchedMaps(seams, *form), QStringList{"q2dm1"});

    // Delete answered No over a chosen demo still reads every list anew.
    form->gamePage->demo_FileListBox->setItemIndex(rowOf(form->gamePage->demo_FileListBox, "late.dm2"));
    form->demo_FileListBoxClick();
    seams.answers = {Answer::No};
    form->gamePage->Delete_file->click();
    QVERIFY(QFile::exists(yq2 + "/demos/late.dm2"));
    QCOMPARE(form->gamePage->demo_FileListBox->selectedRow(), -1);
}

QTEST_MAIN(PlayerFilesTest)
#include "test_player_files.moc"
