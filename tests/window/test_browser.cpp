// The "Game, map, demo" tab through the real window offscreen, against one real game tree:
// base game and mod, the lists' click rules, recording, deleting and the failures.
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

using corvane::seams::Answer;
using corvane::seams::BoxKind;

class BrowserWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listWidgetsPointedFromCode();
    void baseGameAndModChosen();
    void backToBaseGame_data();
    void backToBaseGame();
    void clickRulesKeepOneSelection();
    void everyGesturePicksOnce_data();
    void everyGesturePicksOnce();
    void standardDemoDroppedByReread_data();
    void standardDemoDroppedByReread();
    void mapUntickAndTick();
    void recording();
    void recordingNameCleanedAsTyped();
    void deleteAsked_data();
    void deleteAsked();
    void deleteLinkKeepsTarget();
    void deleteAfterStandardDemo();
    void missingMapsFolder();
    void vanishedGameRootShowsError();
    void doubleClickLaunchesPlainName();
    void picturesOfTheTab();

private:
    std::unique_ptr<testing::StartFolder> start_;
    std::unique_ptr<testing::Seams> seams_;
    std::unique_ptr<TForm_Zov> form_;
    QString root_, exe_;
    void enterMod(const QString &dir);
    void verifyBaseGame();
    void verifyOneSelection(QObject *selected);
    QStringList launchedMaps();
};

namespace {

// Names the game reads whole only in quotes; a quote, a "$" or a line end would start no game.
const QString OddMap = QStringLiteral("odd; `touch pwned` 'q' é.bsp");
const QString OddDemo = QStringLiteral("two  lines `id`.dm2");

// A "+map" word as the game reads it: without the quotes that keep it one word.
QString unquoted(const QString &word)
{
    return word.size() >= 2 && word.startsWith(QLatin1Char('"')) && word.endsWith(QLatin1Char('"'))
               ? word.mid(1, word.size() - 2)
               : word;
}

QModelIndex rowIndex(QAbstractItemView *view, int row)
{
    return view->model()->index(row, 0);
}

void clickRow(QAbstractItemView *view, int row)
{
    QVERIFY(row >= 0 && row < view->model()->rowCount());
    view->scrollTo(rowIndex(view, row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(rowIndex(view, row)).center());
}

void doubleClickRow(QAbstractItemView *view, int row)
{
    QVERIFY(row >= 0 && row < view->model()->rowCount());
    view->scrollTo(rowIndex(view, row));
    // A real double click is a click and then a second press that the system marks as double.
    const QPoint at = view->visualRect(rowIndex(view, row)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void clickName(TFileListBox *list, const QString &name)
{
    clickRow(list, list->items().indexOf(name));
}

// Opens the directory list's entry for `target` with a double click, as the user does.
void openFolder(TDirectoryListBox *dirs, const QString &target)
{
    for (int r = 0; r < dirs->count(); ++r)
        if (dirs->item(r)->data(Qt::UserRole).toString() == target)
            return doubleClickRow(dirs, r);
    QFAIL(qPrintable(QStringLiteral("no entry for %1 in %2").arg(target, dirs->directory())));
}

// A spot of a list in the window's coordinates: the middle of `row`, or for -1 empty space
// below the last row.
QPoint spot(QAbstractItemView *view, int row)
{
    QPoint at;
    if (row >= 0) {
        at = view->visualRect(rowIndex(view, row)).center();
    } else {
        const int rows = view->model()->rowCount();
        const int below = rows ? view->visualRect(rowIndex(view, rows - 1)).bottom() : 0;
        at = QPoint(view->viewport()->width() / 2, below + (view->viewport()->height() - below) / 2);
        [&] { QVERIFY2(below + 10 < view->viewport()->height(), "no empty space below the rows"); }();
    }
    return view->viewport()->mapTo(view->window(), at);
}

bool existsNoFollow(const QString &path)
{
    std::error_code ec;
    return std::filesystem::exists(
        std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), ec));
}

} // namespace

// <start>/games/quake2: the stand-in game, baseq2 with maps and demos, a mod spelled "CTF" on
// disk with maps and demos, a mod "nomaps" with demos only, one stray map in the root; and a
// sibling folder <start>/games/quake2-mods/ctf.
void BrowserWindowTest::initTestCase()
{
    start_ = std::make_unique<testing::StartFolder>();
    seams_ = std::make_unique<testing::Seams>();
    seams_->fakeProcesses = true;
    root_ = start_->path() + QStringLiteral("/games/quake2");
    exe_ = testing::makeGameTree(root_);
    for (const QString &f :
         {QStringLiteral("baseq2/maps/base1.bsp"), QStringLiteral("baseq2/maps/q2dm1.bsp"),
          QStringLiteral("baseq2/maps/") + OddMap, QStringLiteral("baseq2/demos/duel.dm2"),
          QStringLiteral("baseq2/demos/") + OddDemo, QStringLiteral("baseq2/demos/notes.txt"),
          QStringLiteral("CTF/maps/ctf1.bsp"), QStringLiteral("CTF/demos/flag.dm2"),
          QStringLiteral("nomaps/demos/nm.dm2"), QStringLiteral("stray.bsp")})
        testing::writeFile(root_ + QLatin1Char('/') + f, "x");
    testing::writeFile(start_->path() + QStringLiteral("/games/quake2-mods/ctf/maps/s.bsp"), "x");

    seams_->dialogAnswers.push_back(exe_);
    form_ = testing::makeForm();
    form_->TabControl->setTabIndex(3);
    form_->TabControlChange();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void BrowserWindowTest::cleanupTestCase()
{
    form_.reset();
    seams_.reset();
    start_.reset();
}

// The located base game with nothing chosen: the game root in the directory list, no
// selection, no recording.
void BrowserWindowTest::init()
{
    form_->GameRoot = root_;
    form_->path->setTextFromCode(exe_);
    form_->gamePage->Game_Directory->setEnabled(true);
    form_->gamePage->Game_Directory->setDirectory(root_);
    form_->refresh_listClick();
    form_->gamePage->map->setState(false);
    form_->gamePage->map_ListBox->setItemIndex(-1);
    for (TFileListBox *l :
         {form_->gamePage->map_FileListBox, form_->gamePage->demo_FileListBox, form_->gamePage->map2_FileListBox, form_->gamePage->demo2_FileListBox})
        l->setItemIndex(-1);
    form_->gamePage->demo_rec_name->setTextFromCode(QString());
    form_->gamePage->Timedemo->setState(false);
    form_->run->setState(false);
    seams_->boxes.clear();
    seams_->answers.clear();
    seams_->processes.clear();
    QCOMPARE(form_->gamePage->Game_Directory->directory(), root_);
    QCOMPARE(form_->GameName, QStringLiteral("baseq2"));
}

void BrowserWindowTest::enterMod(const QString &dir)
{
    openFolder(form_->gamePage->Game_Directory, dir);
    QCOMPARE(form_->gamePage->Game_Directory->directory(), dir);
}

void BrowserWindowTest::verifyBaseGame()
{
    QCOMPARE(form_->gamePage->Game_Directory->directory(), root_);
    QCOMPARE(form_->GameName, QStringLiteral("baseq2"));
    QVERIFY(!form_->gamePage->set_game->isChecked());
    QVERIFY(!form_->gamePage->set_game->isEnabled());
    QVERIFY(form_->gamePage->map2_FileListBox->isHidden());
    QVERIFY(form_->gamePage->demo2_FileListBox->isHidden());
    QCOMPARE(form_->gamePage->map_FileListBox->height(), 337);
    QCOMPARE(form_->gamePage->demo_FileListBox->height(), 289);
    QCOMPARE(form_->gamePage->map_FileListBox->directory(), root_ + QStringLiteral("/baseq2/maps"));
    QCOMPARE(form_->gamePage->demo_FileListBox->directory(), root_ + QStringLiteral("/baseq2/demos"));
}

// At most one list selected, and "+map" ticked whenever one is.
void BrowserWindowTest::verifyOneSelection(QObject *selected)
{
    QObject *lists[] = {form_->gamePage->map_ListBox, form_->gamePage->map_FileListBox, form_->gamePage->demo_FileListBox,
                        form_->gamePage->map2_FileListBox, form_->gamePage->demo2_FileListBox};
    for (QObject *l : lists) {
        const int row = l == form_->gamePage->map_ListBox ? form_->gamePage->map_ListBox->itemIndex()
                                                : static_cast<TFileListBox *>(l)->selectedRow();
        QVERIFY2((row >= 0) == (l == selected), qPrintable(l->objectName()));
    }
    QVERIFY(form_->gamePage->map->isChecked());
}

// What the handlers rely on: the same folder or an empty path changes nothing, another folder
// is read anew, a folder that cannot be entered throws and leaves the list as it was; the
// directory list reports a change for a file's path even in the folder it shows. Neither list
// moves the process's current directory.
void BrowserWindowTest::listWidgetsPointedFromCode()
{
    const QString maps = root_ + QStringLiteral("/baseq2/maps");
    TFileListBox files(QStringLiteral("*.bsp"), nullptr);
    files.setDirectory(maps);
    files.setItemIndex(1);
    files.setDirectory(maps + QLatin1Char('/'));
    files.setDirectory(QString());
    QCOMPARE(files.selectedRow(), 1);
    QCOMPARE(files.fileName(), maps + QLatin1Char('/') + OddMap);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, files.setDirectory(root_ + QStringLiteral("/missing")));
    QCOMPARE(files.directory(), maps);
    QCOMPARE(files.selectedRow(), 1);
    files.setItemIndex(-2);
    files.setDirectory(root_);
    QCOMPARE(files.items(), QStringList{"stray.bsp"});
    QCOMPARE(files.itemIndex(), -2);
    QCOMPARE(files.selectedRow(), -1);

    TDirectoryListBox dirs(nullptr);
    int changes = 0;
    dirs.OnChange = [&] { ++changes; };
    dirs.setDirectory(root_);
    dirs.setDirectory(root_ + QLatin1Char('/'));
    dirs.setDirectory(QString());
    QCOMPARE(changes, 1);
    dirs.setDirectory(exe_);
    QCOMPARE(changes, 2);
    QCOMPARE(dirs.directory(), root_);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, dirs.setDirectory(root_ + QStringLiteral("/missing")));
    QCOMPARE(dirs.directory(), root_);
    QCOMPARE(changes, 2);
    QCOMPARE(QDir::currentPath(), start_->path());
}

void BrowserWindowTest::baseGameAndModChosen()
{
    verifyBaseGame();
    QCOMPARE(form_->gamePage->map_FileListBox->items(), (QStringList{"base1.bsp", OddMap, "q2dm1.bsp"}));
    QCOMPARE(form_->gamePage->demo_FileListBox->items(), (QStringList{"duel.dm2", OddDemo}));

    enterMod(root_ + QStringLiteral("/CTF"));
    QCOMPARE(form_->GameName, QStringLiteral("CTF"));
    QVERIFY(form_->gamePage->set_game->isChecked());
    QVERIFY(form_->gamePage->set_game->isEnabled());
    QVERIFY(!form_->gamePage->map2_FileListBox->isHidden());
    QVERIFY(!form_->gamePage->demo2_FileListBox->isHidden());
    // The base lists end where the mod lists begin, in the same columns.
    QCOMPARE(form_->gamePage->map_FileListBox->height(), 193);
    QCOMPARE(form_->gamePage->demo_FileListBox->height(), 145);
    QCOMPARE(form_->gamePage->map2_FileListBox->height(), 145);
    QCOMPARE(form_->gamePage->demo2_FileListBox->height(), 145);
    QCOMPARE(form_->gamePage->map_FileListBox->geometry().bottom(), form_->gamePage->map2_FileListBox->y());
    QCOMPARE(form_->gamePage->demo_FileListBox->geometry().bottom(), form_->gamePage->demo2_FileListBox->y());
    QCOMPARE(form_->gamePage->map_FileListBox->x(), form_->gamePage->map2_FileListBox->x());
    QCOMPARE(form_->gamePage->demo_FileListBox->x(), form_->gamePage->demo2_FileListBox->x());
    QCOMPARE(form_->gamePage->map2_FileListBox->items(), QStringList{"ctf1.bsp"});
    QCOMPARE(form_->gamePage->demo2_FileListBox->items(), QStringList{"flag.dm2"});

    // Deeper inside the mod (a stored folder; the picker lists only the game's folders) it
    // stays the mod; baseq2 below the root only names the game.
    form_->gamePage->Game_Directory->setDirectory(root_ + QStringLiteral("/CTF/maps"));
    QCOMPARE(form_->GameName, QStringLiteral("CTF"));
    form_->gamePage->Game_Directory->setDirectory(root_ + QStringLiteral("/baseq2/maps"));
    QCOMPARE(form_->GameName, QStringLiteral("baseq2"));
    QVERIFY(form_->gamePage->set_game->isChecked());
    QVERIFY(!form_->gamePage->map2_FileListBox->isHidden());
    QVERIFY(seams_->boxes.empty());
    QCOMPARE(QDir::currentPath(), start_->path());
}

void BrowserWindowTest::backToBaseGame_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("above the root") << "above";
    QTest::newRow("the root itself") << "root";
    QTest::newRow("sibling quake2-mods/ctf") << "sibling";
    QTest::newRow("untick +set game") << "untick";
}

// Every way out of the mod returns to the base game with the directory list on the root; a
// selection in a mod list gives way to the first standard map.
void BrowserWindowTest::backToBaseGame()
{
    QFETCH(QString, way);
    enterMod(root_ + QStringLiteral("/CTF"));
    clickName(form_->gamePage->map2_FileListBox, QStringLiteral("ctf1.bsp"));
    verifyOneSelection(form_->gamePage->map2_FileListBox);

    // The picker lists nothing above the game's folder; a folder there comes only from code
    // (a stored one).
    if (way == QLatin1String("above"))
        form_->gamePage->Game_Directory->setDirectory(QFileInfo(root_).absolutePath());
    else if (way == QLatin1String("root"))
        openFolder(form_->gamePage->Game_Directory, root_);
    else if (way == QLatin1String("sibling"))
        form_->gamePage->Game_Directory->setDirectory(start_->path() + QStringLiteral("/games/quake2-mods/ctf"));
    else
        QTest::mouseClick(form_->gamePage->set_game, Qt::LeftButton, {}, QPoint(8, form_->gamePage->set_game->height() / 2));

    verifyBaseGame();
    verifyOneSelection(form_->gamePage->map_ListBox);
    QCOMPARE(form_->gamePage->map_ListBox->itemIndex(), 0);
    QVERIFY(seams_->boxes.empty());
}

void BrowserWindowTest::clickRulesKeepOneSelection()
{
    enterMod(root_ + QStringLiteral("/CTF"));
    form_->gamePage->demo_rec_name->setTextFromCode(QStringLiteral("rec"));
    form_->gamePage->demo_rec->setState(true);
    QVERIFY(!form_->gamePage->Timedemo->isEnabled());

    clickRow(form_->gamePage->map_ListBox, 3);
    verifyOneSelection(form_->gamePage->map_ListBox);
    QVERIFY(form_->gamePage->demo_rec->isChecked());
    clickName(form_->gamePage->map_FileListBox, OddMap);
    verifyOneSelection(form_->gamePage->map_FileListBox);
    clickName(form_->gamePage->map2_FileListBox, QStringLiteral("ctf1.bsp"));
    verifyOneSelection(form_->gamePage->map2_FileListBox);
    QVERIFY(form_->gamePage->demo_rec->isChecked());

    // A demo click while recording stops the recording: playing and recording exclude each other.
    clickName(form_->gamePage->demo_FileListBox, OddDemo);
    verifyOneSelection(form_->gamePage->demo_FileListBox);
    QVERIFY(!form_->gamePage->demo_rec->isChecked());
    QVERIFY(form_->gamePage->Timedemo->isEnabled());
    QCOMPARE(form_->gamePage->demo_FileListBox->fileName(), root_ + QStringLiteral("/baseq2/demos/") + OddDemo);

    clickName(form_->gamePage->demo2_FileListBox, QStringLiteral("flag.dm2"));
    verifyOneSelection(form_->gamePage->demo2_FileListBox);
    clickRow(form_->gamePage->map_ListBox, 0);
    verifyOneSelection(form_->gamePage->map_ListBox);
}

// The "+map" pieces of the command line the main button starts now.
QStringList BrowserWindowTest::launchedMaps()
{
    form_->run->setEnabled(true);
    form_->run->setState(true);
    seams_->processes.clear();
    QTest::mouseClick(form_->Save_q2config_cfg, Qt::LeftButton);
    form_->run->setState(false);
    [&] { QCOMPARE(seams_->processes.size(), size_t(1)); }();
    QStringList maps;
    const QStringList args = seams_->processes.empty() ? QStringList() : seams_->processes.front().arguments;
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("+map"))
            maps << unquoted(args.at(i + 1));
    return maps;
}

void BrowserWindowTest::everyGesturePicksOnce_data()
{
    // Before: "nothing", "q2dm3" (row 2 of the standard maps), "q2dm1.bsp" (a map file),
    // "ctf1.bsp" (the mod CTF's map) or "test demo1" (the Command Line menu's choice). Gestures: "click",
    // "drag" from a row to another, "outside" (pressed on a row, released beside the list) or "key"; row -1
    // is empty space below the rows. Base maps: base1.bsp, OddMap, q2dm1.bsp; demos: duel.dm2, OddDemo.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("chosenList"); // empty: no list holds a row
    QTest::addColumn<int>("chosenRow");
    QTest::addColumn<int>("rules"); // how often the lists' click rules ran
    QTest::addColumn<QStringList>("maps");
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const QString maps = "map_FileListBox", demos = "demo_FileListBox", standard = "map_ListBox",
                  mods = "map2_FileListBox", modDemos = "demo2_FileListBox";
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("click on a row") << "q2dm3" << maps << "click" << 0 << 0 << none << 0 << maps << 0 << 1
                          << QStringList{"base1"};
    row("drag from a map file to another after a standard map")
        << "q2dm3" << maps << "drag" << 0 << 2 << none << 0 << maps << 2 << 1 << QStringList{"q2dm1"};
    row("drag across the demos after test demo1") << "test demo1" << demos << "drag" << 1 << 0 << none << 0
                                                  << demos << 0 << 1 << QStringList{"duel.dm2"};
    row("drag down the standard maps") << "nothing" << standard << "drag" << 0 << 3 << none << 0 << standard
                                       << 3 << 1 << QStringList{"q2dm4"};
    row("drag from empty space onto a row") << "q2dm3" << maps << "drag" << -1 << 1 << none << 0 << maps << 1
                                            << 1 << QStringList{OddMap.chopped(4)};
    row("release beside the standard maps") << "q2dm1.bsp" << standard << "outside" << 5 << 0 << none << 0
                                            << standard << 5 << 1 << QStringList{"q2dm6"};
    row("release beside the demos") << "q2dm3" << demos << "outside" << 0 << 0 << none << 0 << demos << 0 << 1
                                    << QStringList{"duel.dm2"};
    // Its first click picks; the double click runs its own handler, which applies the rule itself.
    row("double click on a file") << "q2dm3" << maps << "double" << 2 << 0 << none << 0 << maps << 2 << 1
                                  << QStringList{"q2dm1"};
    row("click on empty space keeps the choice")
        << "q2dm1.bsp" << maps << "click" << -1 << 0 << none << 0 << maps << 2 << 0 << QStringList{"q2dm1"};
    row("click on empty space of another list")
        << "q2dm3" << demos << "click" << -1 << 0 << none << 0 << standard << 2 << 0 << QStringList{"q2dm3"};
    row("click on empty space with nothing chosen")
        << "nothing" << maps << "click" << -1 << 0 << none << 0 << QString() << -1 << 0 << QStringList{};
    row("Ctrl+click on the chosen file keeps it")
        << "q2dm1.bsp" << maps << "click" << 2 << 0 << ctrl << 0 << maps << 2 << 1 << QStringList{"q2dm1"};
    row("Ctrl+click on the chosen standard map keeps it") << "q2dm3" << standard << "click" << 2 << 0 << ctrl
                                                          << 0 << standard << 2 << 1 << QStringList{"q2dm3"};
    row("Ctrl+click on another row picks it")
        << "q2dm3" << demos << "click" << 0 << 0 << ctrl << 0 << demos << 0 << 1 << QStringList{"duel.dm2"};
    row("click on empty space of a mod list keeps the choice")
        << "ctf1.bsp" << mods << "click" << -1 << 0 << none << 0 << mods << 0 << 0 << QStringList{"ctf1"};
    row("release beside the mod demos") << "ctf1.bsp" << modDemos << "outside" << 0 << 0 << none << 0
                                        << modDemos << 0 << 1 << QStringList{"flag.dm2"};
    row("Down key") << "q2dm3" << standard << "key" << 0 << 0 << none << int(Qt::Key_Down) << standard << 3
                    << 1 << QStringList{"q2dm4"};
    row("End key in a file list") << "q2dm3" << maps << "key" << 0 << 0 << none << int(Qt::Key_End) << maps
                                  << 2 << 1 << QStringList{"q2dm1"};
    // Focus puts the list's cursor on its first row; Down goes on from there.
    row("Down key after test demo1") << "test demo1" << demos << "key" << 0 << 0 << none << int(Qt::Key_Down)
                                     << demos << 1 << 1 << QStringList{OddDemo};
    row("Ctrl+Space on the chosen file keeps it")
        << "q2dm1.bsp" << maps << "key" << 0 << 0 << ctrl << int(Qt::Key_Space) << maps << 2 << 0
        << QStringList{"q2dm1"};
}

// Whatever the gesture, the list that shows a row is the one the launch uses, its click rule ran
// once and left it the only choice; empty space and Ctrl never take a choice away.
void BrowserWindowTest::everyGesturePicksOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, list);
    QFETCH(QString, gesture);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, key);
    QFETCH(QString, chosenList);
    QFETCH(int, chosenRow);
    QFETCH(int, rules);
    QFETCH(QStringList, maps);

    if (before == QLatin1String("q2dm3")) {
        form_->gamePage->map_ListBox->setItemIndex(2);
        form_->gamePage->map->setState(true);
    } else if (before == QLatin1String("q2dm1.bsp")) {
        form_->gamePage->map_FileListBox->setItemIndex(form_->gamePage->map_FileListBox->items().indexOf("q2dm1.bsp"));
        form_->gamePage->map->setState(true);
    } else if (before == QLatin1String("ctf1.bsp")) {
        enterMod(root_ + QStringLiteral("/CTF"));
        form_->gamePage->map2_FileListBox->setItemIndex(0);
        form_->gamePage->map->setState(true);
    } else if (before == QLatin1String("test demo1")) {
        form_->Menu_ComLn_d1Click();
        QCOMPARE(form_->gamePage->demo_FileListBox->itemIndex(), -2);
    }

    int ruleRuns = 0, doubleRuns = 0;
    TListBox *standard = form_->gamePage->map_ListBox;
    TFileListBox *const files[] = {form_->gamePage->map_FileListBox, form_->gamePage->demo_FileListBox, form_->gamePage->map2_FileListBox,
                                   form_->gamePage->demo2_FileListBox};
    auto count = [](corvane::ui::Handler &handler, int &runs) {
        handler = [&runs, original = handler] {
            ++runs;
            original();
        };
    };
    const auto keepClick = standard->OnClick, keepDouble = standard->OnDblClick;
    count(standard->OnClick, ruleRuns);
    count(standard->OnDblClick, doubleRuns);
    std::vector<std::pair<corvane::ui::Handler, corvane::ui::Handler>> kept;
    for (TFileListBox *f : files) {
        kept.emplace_back(f->OnClick, f->OnDblClick);
        count(f->OnClick, ruleRuns);
        count(f->OnDblClick, doubleRuns);
    }

    auto *view = form_->findChild<QAbstractItemView *>(list);
    QVERIFY(view);
    view->scrollToTop();
    QWindow *window = form_->windowHandle();
    if (gesture == QLatin1String("key")) {
        view->setFocus();
        QTest::keyClick(view, Qt::Key(key), modifiers);
    } else {
        const QPoint start = spot(view, from);
        QPoint end = start;
        if (gesture == QLatin1String("drag"))
            end = spot(view, to);
        else if (gesture == QLatin1String("outside")) {
            // Beside the list, on the side where the window goes on.
            const int y = view->mapFrom(form_.get(), start).y();
            end = view->mapTo(form_.get(), QPoint(view->width() + 20, y));
            if (end.x() >= form_->width())
                end = view->mapTo(form_.get(), QPoint(-20, y));
        }
        if (gesture == QLatin1String("double")) {
            QTest::mouseDClick(window, Qt::LeftButton, modifiers, start);
        } else {
            QTest::mousePress(window, Qt::LeftButton, modifiers, start);
            if (end != start) {
                QTest::mouseMove(window, (start + end) / 2);
                QTest::mouseMove(window, end);
            }
            QTest::mouseRelease(window, Qt::LeftButton, modifiers, end);
        }
    }

    standard->OnClick = keepClick;
    standard->OnDblClick = keepDouble;
    for (size_t i = 0; i < kept.size(); ++i)
        std::tie(files[i]->OnClick, files[i]->OnDblClick) = kept[i];

    QCOMPARE(ruleRuns, rules);
    QCOMPARE(doubleRuns, gesture == QLatin1String("double") ? 1 : 0);
    if (chosenList.isEmpty()) {
        QCOMPARE(standard->itemIndex(), -1);
        for (TFileListBox *f : files)
            QCOMPARE(f->itemIndex(), -1);
        QVERIFY(!form_->gamePage->map->isChecked());
    } else {
        QObject *chosen = form_->findChild<QObject *>(chosenList);
        verifyOneSelection(chosen);
        if (chosen == standard)
            QCOMPARE(standard->itemIndex(), chosenRow);
        else
            QCOMPARE(static_cast<TFileListBox *>(chosen)->itemIndex(), chosenRow);
    }
    QCOMPARE(launchedMaps(), maps);
}

void BrowserWindowTest::standardDemoDroppedByReread_data()
{
    QTest::addColumn<QString>("reread");
    QTest::addColumn<QStringList>("maps");
    QTest::newRow("none: kept") << "none" << QStringList{"demo1.dm2"};
    QTest::newRow("Refresh") << "refresh" << QStringList{};
    QTest::newRow("Delete") << "delete" << QStringList{};
    QTest::newRow("into a mod") << "mod" << QStringList{};
    QTest::newRow("load") << "load" << QStringList{};
}

// "test demo1" from a mod folder keeps its choice through the move to the game root it makes
// itself; any later re-read of the lists drops it, so no launch plays it unseen.
void BrowserWindowTest::standardDemoDroppedByReread()
{
    QFETCH(QString, reread);
    QFETCH(QStringList, maps);
    enterMod(root_ + QStringLiteral("/CTF"));
    form_->Menu_ComLn_d1Click();
    verifyBaseGame();
    QCOMPARE(form_->gamePage->demo_FileListBox->itemIndex(), -2);
    QCOMPARE(launchedMaps(), QStringList{"demo1.dm2"});

    if (reread == QLatin1String("refresh"))
        QTest::mouseClick(form_->gamePage->refresh_list, Qt::LeftButton);
    else if (reread == QLatin1String("delete"))
        QTest::mouseClick(form_->gamePage->Delete_file, Qt::LeftButton);
    else if (reread == QLatin1String("mod"))
        enterMod(root_ + QStringLiteral("/CTF"));
    else if (reread == QLatin1String("load"))
        form_->loadsettings(form_->SettingsPath);

    QVERIFY(seams_->boxes.empty());
    QCOMPARE(form_->gamePage->demo_FileListBox->itemIndex(), maps.isEmpty() ? -1 : -2);
    QCOMPARE(form_->gamePage->demo_FileListBox->selectedRow(), -1);
    QCOMPARE(launchedMaps(), maps);
}

void BrowserWindowTest::mapUntickAndTick()
{
    clickName(form_->gamePage->map_FileListBox, QStringLiteral("q2dm1.bsp"));
    verifyOneSelection(form_->gamePage->map_FileListBox);

    QTest::mouseClick(form_->gamePage->map, Qt::LeftButton, {}, QPoint(8, form_->gamePage->map->height() / 2));
    QVERIFY(!form_->gamePage->map->isChecked());
    QCOMPARE(form_->gamePage->map_ListBox->itemIndex(), -1);
    for (TFileListBox *l :
         {form_->gamePage->map_FileListBox, form_->gamePage->demo_FileListBox, form_->gamePage->map2_FileListBox, form_->gamePage->demo2_FileListBox})
        QCOMPARE(l->itemIndex(), -1);

    QTest::mouseClick(form_->gamePage->map, Qt::LeftButton, {}, QPoint(8, form_->gamePage->map->height() / 2));
    verifyOneSelection(form_->gamePage->map_ListBox);
    QCOMPARE(form_->gamePage->map_ListBox->itemIndex(), 0);
}

void BrowserWindowTest::recording()
{
    // Without a name the box stays ticked and the user is told.
    form_->gamePage->demo_rec->setState(true);
    QCOMPARE(seams_->boxTexts(), QStringList{"Enter demo name"});
    QCOMPARE(seams_->boxes.front().kind, BoxKind::Information);
    QVERIFY(form_->gamePage->demo_rec->isChecked());
    form_->gamePage->demo_rec->setState(false);
    seams_->boxes.clear();

    // With a name and nothing chosen: the first standard map, "+map", no timedemo.
    form_->gamePage->Timedemo->setState(true);
    form_->gamePage->demo_rec_name->setTextFromCode(QStringLiteral("  my  demo "));
    QCOMPARE(form_->gamePage->demo_rec_name->text(), QStringLiteral("my_demo"));
    QVERIFY(form_->gamePage->demo_rec->isEnabled());
    QTest::mouseClick(form_->gamePage->demo_rec, Qt::LeftButton, {}, QPoint(8, form_->gamePage->demo_rec->height() / 2));
    QVERIFY(form_->gamePage->demo_rec->isChecked());
    verifyOneSelection(form_->gamePage->map_ListBox);
    QCOMPARE(form_->gamePage->map_ListBox->itemIndex(), 0);
    QVERIFY(!form_->gamePage->Timedemo->isChecked());
    QVERIFY(!form_->gamePage->Timedemo->isEnabled());
    QVERIFY(seams_->boxes.empty());
    form_->gamePage->demo_rec->setState(false);
    QVERIFY(form_->gamePage->Timedemo->isEnabled());

    // A chosen map file stays; a chosen demo gives way to the first standard map.
    clickName(form_->gamePage->map_FileListBox, QStringLiteral("base1.bsp"));
    form_->gamePage->demo_rec->setState(true);
    verifyOneSelection(form_->gamePage->map_FileListBox);
    form_->gamePage->demo_rec->setState(false);
    clickName(form_->gamePage->demo_FileListBox, QStringLiteral("duel.dm2"));
    form_->gamePage->demo_rec->setState(true);
    verifyOneSelection(form_->gamePage->map_ListBox);

    // Emptying the name while recording ends the recording.
    form_->gamePage->demo_rec_name->setTextFromCode(QStringLiteral("   "));
    QCOMPARE(form_->gamePage->demo_rec_name->text(), QString());
    QVERIFY(!form_->gamePage->demo_rec->isChecked());
    QVERIFY(!form_->gamePage->demo_rec->isEnabled());
    QVERIFY(form_->gamePage->Timedemo->isEnabled());
}

// Typed blanks are cleaned at once: blanks only leave nothing, a blank at the end vanishes, a
// blank typed inside the name becomes "_".
void BrowserWindowTest::recordingNameCleanedAsTyped()
{
    TEdit *name = form_->gamePage->demo_rec_name;
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("   "));
    QCOMPARE(name->text(), QString());
    QVERIFY(!form_->gamePage->demo_rec->isEnabled());
    QVERIFY(!form_->gamePage->demo_rec->isChecked());

    QTest::keyClicks(name, QStringLiteral("my demo "));
    QCOMPARE(name->text(), QStringLiteral("mydemo"));
    QVERIFY(form_->gamePage->demo_rec->isEnabled());
    name->setCursorPosition(2);
    QTest::keyClick(name, Qt::Key_Space);
    QCOMPARE(name->text(), QStringLiteral("my_demo"));

    name->selectAll();
    QTest::keyClick(name, Qt::Key_Space);
    QCOMPARE(name->text(), QString());
    QVERIFY(!form_->gamePage->demo_rec->isEnabled());
}

void BrowserWindowTest::deleteAsked_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << Answer::Yes << true;
    QTest::newRow("No") << Answer::No << false;
    QTest::newRow("Cancel") << Answer::Cancel << false;
}

// The file is named in full in the question and deleted only on Yes, by its plain name; either
// way every list is read anew, so nothing stays selected, and "+map" goes with the selection.
void BrowserWindowTest::deleteAsked()
{
    QFETCH(Answer, answer);
    QFETCH(bool, deleted);
    const QString victim = QStringLiteral("victim; $(touch pwned) \"q\" 'é'\n.dm2");
    const QString file = root_ + QStringLiteral("/baseq2/demos/") + victim;
    testing::writeFile(file, "x");
    form_->refresh_listClick();
    clickName(form_->gamePage->demo_FileListBox, victim);
    QCOMPARE(form_->gamePage->demo_FileListBox->fileName(), file);
    testing::writeFile(root_ + QStringLiteral("/baseq2/demos/new.dm2"), "x");

    seams_->answers.push_back(answer);
    QTest::mouseClick(form_->gamePage->Delete_file, Qt::LeftButton);
    QCOMPARE(seams_->boxTexts(), QStringList{QStringLiteral("Delete \"%1\"?").arg(file)});
    QCOMPARE(seams_->boxes.front().kind, BoxKind::Confirmation);
    QCOMPARE(QFile::exists(file), !deleted);
    QCOMPARE(form_->gamePage->demo_FileListBox->items().contains(victim), !deleted);
    QVERIFY(form_->gamePage->demo_FileListBox->items().contains(QStringLiteral("new.dm2")));
    QCOMPARE(form_->gamePage->demo_FileListBox->selectedRow(), -1);
    QCOMPARE(form_->gamePage->map_ListBox->itemIndex(), deleted ? 0 : -1);
    // "+map" stays ticked only while it has something to start.
    QCOMPARE(form_->gamePage->map->isChecked(), deleted);
    QVERIFY(!QFile::exists(start_->file(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(root_ + QStringLiteral("/pwned")));
    QFile::remove(file);
    QFile::remove(root_ + QStringLiteral("/baseq2/demos/new.dm2"));
}

void BrowserWindowTest::deleteLinkKeepsTarget()
{
    const QString target = start_->file(QStringLiteral("keep.bsp"));
    testing::writeFile(target, "precious");
    const QString link = root_ + QStringLiteral("/baseq2/maps/link.bsp");
    QVERIFY(QFile::link(target, link));
    form_->refresh_listClick();
    clickName(form_->gamePage->map_FileListBox, QStringLiteral("link.bsp"));

    seams_->answers.push_back(Answer::Yes);
    form_->Delete_fileClick();
    QCOMPARE(seams_->boxTexts(), QStringList{QStringLiteral("Delete \"%1\"?").arg(link)});
    QVERIFY(!existsNoFollow(link));
    QCOMPARE(testing::readFile(target), QByteArray("precious"));
    QVERIFY(!form_->gamePage->map_FileListBox->items().contains(QStringLiteral("link.bsp")));
}

// "test demo1" leaves -2 in the demo list: no file, so Delete asks nothing and removes nothing
// (and its re-read then drops the value); the click rules and "+map" take it for no selection.
void BrowserWindowTest::deleteAfterStandardDemo()
{
    form_->gamePage->map->setState(true);
    form_->gamePage->demo_FileListBox->setItemIndex(-2);
    QCOMPARE(form_->gamePage->demo_FileListBox->itemIndex(), -2);
    QCOMPARE(form_->gamePage->demo_FileListBox->selectedRow(), -1);
    QCOMPARE(form_->gamePage->demo_FileListBox->fileName(), QString());

    const QStringList before = QDir(root_ + QStringLiteral("/baseq2/demos")).entryList(QDir::Files);
    form_->Delete_fileClick();
    QVERIFY(seams_->boxes.empty());
    QCOMPARE(QDir(root_ + QStringLiteral("/baseq2/demos")).entryList(QDir::Files), before);
    QCOMPARE(form_->gamePage->demo_FileListBox->itemIndex(), -1);

    form_->gamePage->demo_FileListBox->setItemIndex(-2);
    form_->gamePage->demo_rec_name->setTextFromCode(QStringLiteral("rec"));
    form_->gamePage->demo_rec->setState(true);
    QCOMPARE(form_->gamePage->demo_FileListBox->itemIndex(), -1);
    verifyOneSelection(form_->gamePage->map_ListBox);
}

// A list whose folder is missing shows the root's files instead, without a message.
void BrowserWindowTest::missingMapsFolder()
{
    enterMod(root_ + QStringLiteral("/nomaps"));
    QCOMPARE(form_->GameName, QStringLiteral("nomaps"));
    QCOMPARE(form_->gamePage->map2_FileListBox->directory(), root_);
    QCOMPARE(form_->gamePage->map2_FileListBox->items(), QStringList{"stray.bsp"});
    QCOMPARE(form_->gamePage->demo2_FileListBox->items(), QStringList{"nm.dm2"});

    const QString maps = root_ + QStringLiteral("/baseq2/maps");
    QVERIFY(QDir().rename(maps, maps + QStringLiteral(".away")));
    QTest::mouseClick(form_->gamePage->refresh_list, Qt::LeftButton);
    QVERIFY(QDir().rename(maps + QStringLiteral(".away"), maps));
    QCOMPARE(form_->gamePage->map_FileListBox->directory(), root_);
    QCOMPARE(form_->gamePage->map_FileListBox->items(), QStringList{"stray.bsp"});
    QVERIFY(seams_->boxes.empty());
}

// A game root removed while the program runs: "Refresh" shows the error, the window goes on.
void BrowserWindowTest::vanishedGameRootShowsError()
{
    const QString other = start_->path() + QStringLiteral("/games/gone");
    testing::makeGameTree(other);
    form_->GameRoot = other;
    form_->gamePage->Game_Directory->setDirectory(other);
    QCOMPARE(form_->gamePage->map_FileListBox->directory(), other + QStringLiteral("/baseq2/maps"));
    QVERIFY(QDir(other).removeRecursively());

    QTest::mouseClick(form_->gamePage->refresh_list, Qt::LeftButton);
    QCOMPARE(seams_->boxes.size(), size_t(1));
    QCOMPARE(seams_->boxes.front().kind, BoxKind::Error);
    QVERIFY(seams_->boxes.front().text.contains(other));
    QVERIFY(form_->isVisible());
    clickRow(form_->gamePage->map_ListBox, 2);
    verifyOneSelection(form_->gamePage->map_ListBox);
}

// A double click chooses the file as a click does and launches with its name whole.
void BrowserWindowTest::doubleClickLaunchesPlainName()
{
    form_->run->setEnabled(true);
    form_->run->setState(true);
    doubleClickRow(form_->gamePage->map_FileListBox, form_->gamePage->map_FileListBox->items().indexOf(OddMap));
    verifyOneSelection(form_->gamePage->map_FileListBox);
    QCOMPARE(seams_->processes.size(), size_t(1));
    const QStringList args = seams_->processes.front().arguments;
    const qsizetype at = args.indexOf(QStringLiteral("+map"));
    QVERIFY2(at >= 0, qPrintable(args.join(QLatin1Char(' '))));
    QCOMPARE(args.value(at + 1), QLatin1Char('"') + OddMap.chopped(4) + QLatin1Char('"'));
}

void BrowserWindowTest::picturesOfTheTab()
{
    clickName(form_->gamePage->map_FileListBox, QStringLiteral("base1.bsp"));
    QVERIFY(
        form_->gamePage->grab().save(testing::outputFolder() + QStringLiteral("/browser_base_game.png")));
    enterMod(root_ + QStringLiteral("/CTF"));
    clickName(form_->gamePage->demo2_FileListBox, QStringLiteral("flag.dm2"));
    QVERIFY(
        form_->gamePage->grab().save(testing::outputFolder() + QStringLiteral("/browser_mod_chosen.png")));
}

QTEST_MAIN(BrowserWindowTest)
#include "test_browser.moc"
