// The rough edges a player meets in the first hour, one row each, on the real window with a
// game located: "+map" left ticked with nothing to start, screen sizes, controls the engine
// ignores, the colours' meaning, cut titles, mistyped texts, new mod folders, the log on a
// desktop without a text viewer, what a screen reader is told, and the program's options.
#include "support/game_content.h"
#include "support/harness.h"

#include "window/game_watch.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <map>

using corvane::seams::Answer;
using corvane::seams::BoxKind;

// smallFaults runs one check from checks() per data row, and optionsNamed runs the built program
// with bad arguments.
class RoughEdgesTest : public QObject
{
    Q_OBJECT
private slots:
    void smallFaults_data();
    void smallFaults();
    void optionsNamed_data();
    void optionsNamed();
};

namespace {

// The text the accessibility layer reports for an object, or an empty string when it has no
// accessible interface.
QString accessible(QObject *object, QAccessible::Text t)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(t) : QString();
}

// Gives -1 when the name is not listed.
int rowOf(const TFileListBox *list, const QString &name)
{
    return static_cast<int>(list->items().indexOf(name));
}

void typeSize(TForm_Zov *f, const QString &typed)
{
    // Select-all makes the typed text replace the current size instead of adding to it, and Return
    // commits the entry.
    f->openglPage->resolution->lineEdit()->setFocus();
    f->openglPage->resolution->lineEdit()->selectAll();
    QTest::keyClicks(f->openglPage->resolution->lineEdit(), typed);
    QTest::keyClick(f->openglPage->resolution->lineEdit(), Qt::Key_Return);
}

using Check = std::function<void(testing::LocatedGame &)>;

// Built once on first use and shared by smallFaults_data and smallFaults, which look a row up by
// its key. std::map orders the rows by name, not in the order written here.
const std::map<QString, Check> &checks()
{
    static const std::map<QString, Check> map = {
        {"map unticked when Delete leaves nothing selected",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             testing::writeFile(g.baseq2(QStringLiteral("maps/loose.bsp")),
                                QByteArray::fromStdString(testing::minimalBsp("Loose")));
             testing::writeBytes(
                 g.baseq2(QStringLiteral("pak0.pak")).toStdString(),
                 testing::pakArchive({{"maps/inpak.bsp", testing::minimalBsp("In the pak")}}));
             // The refresh lists both the loose map and the one inside pak0.pak.
             f->gamePage->refresh_list->click();
             // The archived map, refused; then a loose one the player keeps after all.
             for (const char *name : {"inpak.bsp", "loose.bsp"}) {
                 const int row = rowOf(f->gamePage->map_FileListBox, QString::fromLatin1(name));
                 QVERIFY2(row >= 0, name);
                 f->gamePage->map_FileListBox->setItemIndex(row);
                 // Clicking a map ticks "+map", which the next line requires before the delete.
                 f->map_FileListBoxClick();
                 QVERIFY(f->gamePage->map->isChecked());
                 // A queued No answers whatever Delete asks. Either way the selection must clear
                 // and the tick must go with it.
                 g.seams.answers = {Answer::No};
                 f->gamePage->Delete_file->click();
                 QCOMPARE(f->gamePage->map_FileListBox->selectedRow(), -1);
                 QVERIFY2(!f->gamePage->map->isChecked(), name);
             }
         }},
        {"screen sizes from 320x200 to 16384x16384, the problem named",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             f->set_engine_choice(corvane::EngineChoice::Yamagi);
             // Each pair is the typed text and the phrase its message must hold; nullptr means the
             // size is accepted. 319x200 is refused but 320x200 passes, and 16385x768 is refused
             // but 16384x16384 passes.
             const std::pair<const char *, const char *> sizes[] = {
                 {"7x5", "too small"},       {"319x200", "too small"},         {"99999x99999", "too large"},
                 {"16385x768", "too large"}, {"wide", "is not a screen size"}, {"320x200", nullptr},
                 {"16384x16384", nullptr}};
             for (const auto &[typed, problem] : sizes) {
                 // Cleared on each pass so each size is judged by its own messages only.
                 g.seams.boxes.clear();
                 typeSize(f, QString::fromLatin1(typed));
                 if (!problem) {
                     QVERIFY2(g.seams.boxes.empty(), typed);
                     QCOMPARE(QString::fromStdString(f->openglPage->resolution_size()), QString::fromLatin1(typed));
                     continue;
                 }
                 const QStringList told = g.boxes(BoxKind::Information);
                 QVERIFY2(told.size() == 1 && told[0].contains(QLatin1String(problem)),
                          qPrintable(told.join('\n')));
                 // A refused size must not become the stored one.
                 QVERIFY2(f->openglPage->resolution_size() != typed, typed);
             }
         }},
        {"controls the engine ignores are marked, with the reason",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             f->set_engine_choice(corvane::EngineChoice::Yamagi);
             for (QWidget *w :
                  {static_cast<QWidget *>(f->openglPage->gl_3dlabs_broken), static_cast<QWidget *>(f->soundPage->s_primary)}) {
                 QVERIFY2(w->font().strikeOut(), qPrintable(w->objectName()));
                 QVERIFY2(accessible(w, QAccessible::Description).contains(QStringLiteral("no equivalent")),
                          qPrintable(w->objectName()));
             }
             QVERIFY(!f->openglPage->gl_clear->font().strikeOut());
             // Back on the original engine, the mark and its description both go away.
             f->set_engine_choice(corvane::EngineChoice::Original);
             QVERIFY(!f->openglPage->gl_3dlabs_broken->font().strikeOut());
             QCOMPARE(accessible(f->openglPage->gl_3dlabs_broken, QAccessible::Description), QString());
         }},
        {"a legend says what the colours mean",
         [](testing::LocatedGame &g) {
             auto *legend = g.form->findChild<QLabel *>(QStringLiteral("colour_legend"));
             QVERIFY(legend);
             // Visibility is judged relative to the page, so the window need not be shown.
             QVERIFY(legend->isVisibleTo(g.form->openglPage));
             for (const char *colour : {"green", "olive", "red"})
                 QVERIFY2(accessible(legend, QAccessible::Name).contains(QLatin1String(colour)), colour);
         }},
        {"a cut map title is whole in the tooltip and the description",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             const std::string title = "Pak Full Of Very Long Titles That No Narrow List Can Show";
             testing::writeBytes(g.baseq2(QStringLiteral("pak0.pak")).toStdString(),
                                 testing::pakArchive({{"maps/pakmap1.bsp", testing::minimalBsp(title)}}));
             f->gamePage->refresh_list->click();
             const int row = rowOf(f->gamePage->map_FileListBox, QStringLiteral("pakmap1.bsp"));
             QVERIFY(row >= 0);
             // The row was verified above, so the index is valid.
             const QModelIndex index = f->gamePage->map_FileListBox->model()->index(row, 0);
             // Rows are read off the window's thread: the title arrives a moment later.
             QTRY_VERIFY(index.data(Qt::ToolTipRole).toString().contains(QString::fromStdString(title)));
             QVERIFY(index.data(Qt::AccessibleDescriptionRole)
                         .toString()
                         .contains(QString::fromStdString(title)));
         }},
        {"mistyped texts mended, stored values kept",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             QStringList shown;
             // Labels, check box texts and tooltips, and the standard map rows are joined into one
             // text to search for the typos.
             for (const QLabel *l : f->findChildren<QLabel *>())
                 shown << l->text();
             for (const QCheckBox *c : f->findChildren<QCheckBox *>())
                 shown << c->text() << c->toolTip();
             for (int i = 0; i < f->gamePage->map_ListBox->count(); ++i)
                 shown << f->gamePage->map_ListBox->item(i)->text();
             const QString all = shown.join('\n');
             for (const char *typo : {"Standart", "from from", "Tokay`s"})
                 QVERIFY2(!all.contains(QLatin1String(typo)), typo);
             QVERIFY(all.contains(QStringLiteral("Standard map")));
             // Row 1 shows the corrected possessive while keeping its padded layout.
             QCOMPARE(f->gamePage->map_ListBox->item(1)->text(), QStringLiteral("q2dm2    \"Tokay's Towers\""));
             // The launch still names the map, and the stored row is the same.
             f->gamePage->map_ListBox->setItemIndex(1);
             f->map_ListBoxClick();
             f->savesettings(f->SettingsPath);
             // The settings file stores the row index with CRLF line ends, so mending the shown
             // text leaves saved settings readable.
             QVERIFY(testing::readFile(f->SettingsPath).contains("map_ListBox=1\r\n"));
         }},
        {"Refresh and F5 show a mod folder made since",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             // Rows are compared trimmed because their shown text may be padded.
             auto listed = [f](const QString &name) {
                 for (int i = 0; i < f->gamePage->Game_Directory->count(); ++i)
                     if (f->gamePage->Game_Directory->item(i)->text().trimmed() == name)
                         return true;
                 return false;
             };
             QVERIFY(QDir().mkpath(g.root + QStringLiteral("/newmod")));
             // A folder made after the last refresh stays unlisted until the next one.
             QVERIFY(!listed(QStringLiteral("newmod")));
             f->gamePage->refresh_list->click();
             QVERIFY(listed(QStringLiteral("newmod")));
             QVERIFY(QDir().mkpath(g.root + QStringLiteral("/othermod")));
             // F5 is sent as a key event to the window, so the window is shown and active first.
             f->show();
             f->activateWindow();
             QVERIFY(QTest::qWaitForWindowActive(f));
             QTest::keyClick(f, Qt::Key_F5);
             QVERIFY(listed(QStringLiteral("othermod")));
         }},
        {"the mod picker lists the game's folders, one click picks one",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             QVERIFY(QDir().mkpath(g.root + QStringLiteral("/ctf/maps")));
             f->gamePage->refresh_list->click();
             TDirectoryListBox *dirs = f->gamePage->Game_Directory;
             QStringList targets;
             for (int i = 0; i < dirs->count(); ++i)
                 targets << dirs->item(i)->data(Qt::UserRole).toString();
             QCOMPARE(targets.first(), g.root);
             for (const QString &t : targets)
                 QVERIFY2(t == g.root || QFileInfo(t).path() == g.root, qPrintable(targets.join(',')));
             const int ctf = static_cast<int>(targets.indexOf(g.root + QStringLiteral("/ctf")));
             // Above zero, so ctf is not the root row.
             QVERIFY(ctf > 0);
             // Scrolled into view first so the click lands on the row's real rectangle.
             dirs->scrollToItem(dirs->item(ctf));
             QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {},
                               dirs->visualItemRect(dirs->item(ctf)).center());
             QCOMPARE(f->GameName, QStringLiteral("ctf"));
             QVERIFY(f->gamePage->set_game->isChecked());
             // The same rows, the mod's marked; one click on the root returns to the base game.
             QCOMPARE(dirs->count(), targets.size());
             QCOMPARE(dirs->currentRow(), ctf);
             QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {},
                               dirs->visualItemRect(dirs->item(0)).center());
             QCOMPARE(f->GameName, QStringLiteral("baseq2"));
         }},
        {"the game's log shown by the program where the desktop has no viewer",
         [](testing::LocatedGame &g) {
             const QString log = corvane::ui::GameWatch::logPath();
             QVERIFY(!log.isEmpty());
             testing::writeFile(log, "Corvane started quake2\nError: Couldn't load pics/colormap.pcx\n");
             // Opening a file through the desktop now fails with this reason, so the program must
             // show the log itself.
             corvane::seams::setOpenFileScript([](const QString &) -> std::optional<QString> {
                 return QStringLiteral("the desktop has no program to open it");
             });
             QString shown;
             // Captures the text of any dialog the program opens.
             g.seams.onDialog = [&](QDialog &d) {
                 if (auto *text = d.findChild<QPlainTextEdit *>())
                     shown = text->toPlainText();
             };
             g.form->Menu_View_GameLog->trigger();
             // No message box may report the failed open.
             QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
             QVERIFY(shown.contains(QStringLiteral("Couldn't load pics/colormap.pcx")));
         }},
        {"the main button's description is the command line it starts",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             f->run->setState(true);
             for (const auto choice : {corvane::EngineChoice::Yamagi, corvane::EngineChoice::Q2pro}) {
                 f->set_engine_choice(choice);
                 // The description must name the engine in use and match the tooltip, for each of
                 // the two engines.
                 const QString description = accessible(f->Save_q2config_cfg, QAccessible::Description);
                 QVERIFY2(description.contains(QString::fromUtf8(corvane::engine_name(f->engine_in_use()))),
                          qPrintable(description));
                 // The same source as the tooltip, made anew.
                 QCOMPARE(description, f->Save_q2config_cfg->toolTip());
             }
             // The accessible name stays the button's own text.
             QCOMPARE(accessible(f->Save_q2config_cfg, QAccessible::Name), f->Save_q2config_cfg->text());
         }},
        {"combo boxes named by what they set",
         [](testing::LocatedGame &g) {
             TForm_Zov *f = g.form.get();
             // Row 3 is the 640 X 480 size checked as the accessible value below.
             f->openglPage->resolution->setItemIndex(3);
             QCOMPARE(accessible(f->openglPage->resolution, QAccessible::Name), QStringLiteral("Screen size"));
             QCOMPARE(accessible(f->openglPage->resolution, QAccessible::Value), QStringLiteral("640 X 480"));
             QCOMPARE(accessible(f->openglPage->resolution->lineEdit(), QAccessible::Name),
                      QStringLiteral("Screen size"));
             QCOMPARE(accessible(f->gunPage->hand, QAccessible::Name), QStringLiteral("Hand"));
             QCOMPARE(accessible(f->gunPage->crosshair, QAccessible::Name), QStringLiteral("Crosshair"));
         }},
        {"a demo's details beside its name and in its description",
         [](testing::LocatedGame &g) {
             using namespace testing;
             TForm_Zov *f = g.form.get();
             std::string frames;
             // Frames numbered 10, 20 and so on up to 760, 76 in all. The length expected below is
             // 1:15.
             for (int n = 10; n <= 760; n += 10)
                 frames += demoBlock(frame(n));
             QVERIFY(writeBytes(g.baseq2(QStringLiteral("demos/duel.dm2")).toStdString(),
                                demoBlock(serverData(34, "baseq2", 1, "Outer Base") +
                                          configString(33, "maps/base1.bsp") +
                                          configString(1313, "Ranger\\male/grunt")) +
                                    frames + demoEnd()));
             f->gamePage->refresh_list->click();
             const QModelIndex index =
                 f->gamePage->demo_FileListBox->model()->index(rowOf(f->gamePage->demo_FileListBox, "duel.dm2"), 0);
             // Demo details are read after the list fills, so this waits until the map name
             // appears.
             QTRY_VERIFY(index.data(Qt::DisplayRole).toString().contains(QStringLiteral("base1")));
             const QString shown = index.data(Qt::DisplayRole).toString();
             QVERIFY2(shown.startsWith(QStringLiteral("duel.dm2")) &&
                          shown.contains(QStringLiteral("base1")) &&
                          shown.contains(QStringLiteral("Ranger")) && shown.contains(QStringLiteral("1:15")),
                      qPrintable(shown));
             // The description spells the details out with labels, unlike the shorter display
             // text.
             const QString description = index.data(Qt::AccessibleDescriptionRole).toString();
             QVERIFY2(description.contains(QStringLiteral("Player: Ranger")) &&
                          description.contains(QStringLiteral("Length: 1:15")),
                      qPrintable(description));
         }},
    };
    return map;
}

} // namespace

void RoughEdgesTest::smallFaults_data()
{
    QTest::addColumn<QString>("fault");
    // One row per check, named by its key, so a failing row names the fault.
    for (const auto &[name, check] : checks())
        QTest::newRow(qPrintable(name)) << name;
}

void RoughEdgesTest::smallFaults()
{
    QFETCH(QString, fault);
    // A fresh located game for each row, so no check sees files or settings left by another.
    testing::LocatedGame g;
    checks().at(fault)(g);
}

// A mistyped option or a stray word is named, with the exit status of a usage error, before
// anything is said of the display.
void RoughEdgesTest::optionsNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("named");
    // Columns are the arguments, whether an offscreen display is provided, and the word the error
    // output must hold.
    QTest::newRow("unknown option, no display") << QStringList{"--frobnicate"} << false << "frobnicate";
    QTest::newRow("stray word, no display") << QStringList{"hello"} << false << "hello";
    QTest::newRow("stray word with a display") << QStringList{"hello"} << true << "hello";
    // --master is only valid alongside --servers, so the error must name --servers.
    QTest::newRow("--master without --servers")
        << QStringList{"--master", "192.168.1.1"} << true << "--servers";
    // Qt's own -style option must be accepted while the unknown one is still reported.
    QTest::newRow("unknown option beside Qt's own")
        << QStringList{"-style", "fusion", "--frobnicate"} << true << "frobnicate";
}

void RoughEdgesTest::optionsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(QString, named);
    // An empty working folder, so any settings file the program writes would show up there.
    testing::StartFolder start;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the display variables removed, the program has a display only through the offscreen
    // platform set for display rows.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(start.path());
    program.start(QStringLiteral(CORVANE_PROGRAM), arguments);
    // Waits up to 20 seconds for the program to exit.
    QVERIFY(program.waitForFinished(20000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Exit code 2 is the usage-error status these rows expect.
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(said.contains(named), qPrintable(said));
    // The argument error must come before any complaint about the display.
    QVERIFY2(!said.contains(QStringLiteral("no display")), qPrintable(said));
    // Nothing was started or written.
    QVERIFY(!QFile::exists(start.file(QStringLiteral("crvx.ini"))));
}

// Creates the application object the window and accessibility checks need, then runs the test
// slots.
QTEST_MAIN(RoughEdgesTest)
#include "test_rough_edges.moc"
