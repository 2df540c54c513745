// The main window and its controls' event rules: steppers, changes from code that do and do
// not raise events, the bottom strip, the menu, tabs, item lists, ending and the error guard.
#include "support/harness.h"
#include "window/pages/info_page.h"
#include "window/pages/dmflags_page.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QScreen>
#include <QtTest>
#include <stdexcept>

using corvane::seams::BoxKind;

// Every slot below builds its own testing::StartFolder and testing::Seams before it makes a form,
// so boxes, dialogs and exits recorded by one test never show up in another.
class WindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot named X_data with slot X: each row added there runs X once, and QFETCH
    // reads that row's columns by name and type.
    void stepperStopsAtItsBounds_data();
    void stepperStopsAtItsBounds();
    void changesFromCodeRaiseOnlyWhatTheRulesSay();
    void userChangesRaiseEvents();
    void spinEditReadsAndPullsTyping_data();
    void spinEditReadsAndPullsTyping();
    void comboTextThatSpellsNoItemSelectsNone();
    void runAndCommandLineEnableTheirControls();
    void showCommandLineTwiceRestoresTheHeight();
    void tabsShowOnePage();
    void startUpFillsTheListsAndFocusesTheButton();
    void everyControlIsFoundByName();
    void aboutChangesNothing();
    void exitSavesOnceAndEndsWithZero();
    void errorsAreShownAndTheWindowGoesOn();
};

namespace {

// Counts the events a control raises while keeping its bound handler.
struct Counter
{
    // How many times the wrapped handler has run since this Counter was made.
    int count = 0;
    // The returned handler holds this Counter's pointer, so the Counter must outlive every call of
    // it. wrap(nullptr) gives a handler that only counts; passing the control's current handler
    // keeps its work, such as refreshing a readout, while counting.
    corvane::ui::Handler wrap(corvane::ui::Handler inner)
    {
        return [this, inner] {
            ++count;
            if (inner)
                inner();
        };
    }
};

// Finds a stepper's arrow button by object name, "up" or "down"; Qt's findChild gives nullptr when
// no child has that name.
QToolButton *arrow(TUpDown *stepper, const char *which)
{
    return stepper->findChild<QToolButton *>(QString::fromLatin1(which));
}

// Everything a user can set, as one text, to see whether anything moved.
QString snapshot(TForm_Zov &f)
{
    // Each control adds one entry of its object name plus its state, for example "gl_finish+" for
    // a ticked, enabled box or "cd-x" for a clear, greyed one. The walk over the same widget tree
    // runs in the same order, so two snapshots are equal exactly when every recorded value is.
    QStringList out;
    for (auto *c : f.findChildren<QCheckBox *>())
        out << c->objectName() + (c->isChecked() ? "+" : "-") + (c->isEnabled() ? "" : "x");
    for (auto *r : f.findChildren<QRadioButton *>())
        out << r->objectName() + (r->isChecked() ? "+" : "-");
    for (auto *u : f.findChildren<TUpDown *>())
        out << u->objectName() + QString::number(u->position());
    for (auto *l : f.findChildren<TReadout *>())
        out << l->objectName() + l->text();
    for (auto *c : f.findChildren<QComboBox *>())
        out << c->objectName() + QString::number(c->currentIndex());
    for (auto *e : f.findChildren<QLineEdit *>())
        out << e->objectName() + e->text();
    for (auto *a : f.findChildren<QAction *>())
        out << a->objectName() + (a->isChecked() ? "+" : "-");
    // State that belongs to the window rather than to one child control: open tab, height (which
    // the command-line strip changes), button caption, settings path and game name.
    out << QString::number(f.TabControl->tabIndex()) << QString::number(f.height())
        << f.Save_q2config_cfg->text() << f.SettingsPath << f.GameName;
    return out.join(QLatin1Char('|'));
}

} // namespace

// max is the stepper's upper position; atMax and atZero are what its readout shows there. The rows
// show each readout's own scale: position 100 reads "10.0" for intensity, "1.00" for s_mixahead
// and "0.100" for m_pitch, while gl_particle_size shows 99 as "99".
void WindowTest::stepperStopsAtItsBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("atMax");
    QTest::addColumn<QString>("atZero");
    QTest::newRow("mipmap_sky_updown") << "mipmap_sky_updown" << 40 << "4.0" << "0.0";
    QTest::newRow("intensity") << "intensity" << 100 << "10.0" << "0.0";
    QTest::newRow("s_mixahead") << "s_mixahead" << 100 << "1.00" << "0.00";
    QTest::newRow("m_pitch") << "m_pitch" << 100 << "0.100" << "0.000";
    QTest::newRow("gl_particle_size") << "gl_particle_size" << 99 << "99" << "0";
}

void WindowTest::stepperStopsAtItsBounds()
{
    QFETCH(QString, name);
    QFETCH(int, max);
    QFETCH(QString, atMax);
    QFETCH(QString, atZero);
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Sound and mouse steppers (s_, m_) sit on tab 1, the rest on tab 0. setTabIndex from code
    // raises no OnChange, as changesFromCodeRaiseOnlyWhatTheRulesSay checks, so TabControlChange
    // is called directly to show the page.
    form.TabControl->setTabIndex(name.startsWith("s_") || name.startsWith("m_") ? 1 : 0);
    form.TabControlChange();
    auto *stepper = form.findChild<TUpDown *>(name);
    // Most readouts are the stepper's name plus "_txt"; for mipmap_sky_updown that lookup uses the
    // stepper's own name, so the next lines take mipmap_sky_txt from the page instead.
    auto *readout = form.findChild<TReadout *>(name + (name.startsWith("mipmap") ? "" : "_txt"));
    if (name == "mipmap_sky_updown")
        readout = form.openglPage->mipmap_sky_txt;
    QVERIFY(stepper && readout);
    Counter clicks;
    // Wraps the existing handler so the readout is still updated while clicks are counted.
    stepper->OnClick = clicks.wrap(stepper->OnClick);

    // From code: pulled into range, no event, readout untouched.
    const QString before = readout->text();
    // Setting from code clamps: for mipmap_sky_updown, 40 + 50 = 90 becomes 40, with no event and
    // the readout left as it was.
    stepper->setPosition(max + 50);
    QCOMPARE(stepper->position(), max);
    QCOMPARE(clicks.count, 0);
    QCOMPARE(readout->text(), before);

    // The user's arrows: each press is an event, the bound holds, nothing wraps.
    QTest::mouseClick(arrow(stepper, "up"), Qt::LeftButton);
    // The press at the bound leaves the position at max, yet it still raises an event; that event
    // is what brings the readout, untouched by the code change above, up to atMax.
    QCOMPARE(stepper->position(), max);
    QCOMPARE(readout->text(), atMax);
    QCOMPARE(clicks.count, 1);
    // press() acts as the arrow does: one more event, still no wrap past max.
    stepper->press(+1);
    QCOMPARE(stepper->position(), max);
    QCOMPARE(clicks.count, 2);

    // From 1, one down arrow reaches 0; the second arrow and press(-1) stay at 0 but each raises
    // an event, so the count is 2 + 1 + 1 + 1 = 5.
    stepper->setPosition(1);
    QTest::mouseClick(arrow(stepper, "down"), Qt::LeftButton);
    QCOMPARE(stepper->position(), 0);
    QCOMPARE(readout->text(), atZero);
    QTest::mouseClick(arrow(stepper, "down"), Qt::LeftButton);
    stepper->press(-1);
    QCOMPARE(stepper->position(), 0);
    QCOMPARE(readout->text(), atZero);
    QCOMPARE(clicks.count, 5);
}

// Counters are installed before Load, so the zero counts checked below also show that Load raised
// none of these events.
void WindowTest::changesFromCodeRaiseOnlyWhatTheRulesSay()
{
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    Counter box, mono, color, edit, combo, track, list, tab;
    form.openglPage->gl_finish->OnClick = box.wrap(nullptr);
    form.openglPage->lightmap_mono->OnClick = mono.wrap(form.openglPage->lightmap_mono->OnClick);
    form.openglPage->lightmap_color->OnClick = color.wrap(form.openglPage->lightmap_color->OnClick);
    form.gamePage->demo_rec_name->OnChange = edit.wrap(nullptr);
    form.gunPage->hand->OnChange = combo.wrap(form.gunPage->hand->OnChange);
    form.gunPage->gun_x->OnChange = track.wrap(form.gunPage->gun_x->OnChange);
    form.gamePage->map_ListBox->OnClick = list.wrap(nullptr);
    form.TabControl->OnChange = tab.wrap(form.TabControl->OnChange);
    form.Load();

    // setState raises OnClick only when the state actually changes: clear to clear gives 0, the
    // first true gives 1, the repeated true nothing. Qt's own setChecked raises none.
    form.openglPage->gl_finish->setState(false); // already clear
    QCOMPARE(box.count, 0);
    form.openglPage->gl_finish->setState(true);
    form.openglPage->gl_finish->setState(true);
    QCOMPARE(box.count, 1);
    form.openglPage->gl_finish->setChecked(false);
    QCOMPARE(box.count, 1);

    // The lightmap boxes form one radio group: ticking colour raises only colour's event and
    // clears mono and lightmap_1 without raising theirs. Clearing colour from code raises nothing
    // and leaves the group with none ticked.
    form.openglPage->lightmap_mono->setState(true); // already ticked
    QCOMPARE(mono.count, 0);
    form.openglPage->lightmap_color->setState(true);
    QCOMPARE(color.count, 1);
    QVERIFY(!form.openglPage->lightmap_mono->isChecked());
    QVERIFY(!form.openglPage->lightmap_1->isChecked());
    form.openglPage->lightmap_color->setState(false);
    QCOMPARE(color.count, 1);
    QCOMPARE(mono.count, 0);
    QVERIFY(!form.openglPage->lightmap_color->isChecked());

    // Text set from code raises OnChange once per actual change: the same text twice counts 1.
    form.gamePage->demo_rec_name->setTextFromCode(QStringLiteral("duel"));
    form.gamePage->demo_rec_name->setTextFromCode(QStringLiteral("duel"));
    QCOMPARE(edit.count, 1);

    // Each setter checks its range without raising events. hand has 3 items, so 7 gives -1. gun_x
    // clamps 25 to 10 and -25 to -10. map_ListBox holds 53 maps, so 52 is the last valid index and
    // -1 selects none. Fraglimit clamps 1000 to 666.
    form.gunPage->hand->setItemIndex(2);
    QCOMPARE(form.gunPage->hand->itemIndex(), 2);
    form.gunPage->hand->setItemIndex(7);
    QCOMPARE(form.gunPage->hand->itemIndex(), -1);
    form.gunPage->gun_x->setPositionFromCode(25);
    QCOMPARE(form.gunPage->gun_x->value(), 10);
    form.gunPage->gun_x->setPositionFromCode(-25);
    QCOMPARE(form.gunPage->gun_x->value(), -10);
    form.gamePage->map_ListBox->setItemIndex(52);
    QCOMPARE(form.gamePage->map_ListBox->itemIndex(), 52);
    form.gamePage->map_ListBox->setItemIndex(-1);
    QCOMPARE(form.gamePage->map_ListBox->itemIndex(), -1);
    form.dmflagsPage->Fraglimit->setValueFromCode(1000);
    QCOMPARE(form.dmflagsPage->Fraglimit->Value(), 666);
    // A tab change from code raises no OnChange, so the sum of the four counters stays 0.
    form.TabControl->setTabIndex(3);
    QCOMPARE(combo.count + track.count + list.count + tab.count, 0);

    // The two sound pairs are separate groups.
    form.soundPage->sound_22kHz->setState(true);
    form.soundPage->sound_16bit->setState(true);
    QVERIFY(form.soundPage->sound_22kHz->isChecked() && !form.soundPage->sound_11kHz->isChecked());
    QVERIFY(form.soundPage->sound_16bit->isChecked() && !form.soundPage->sound_8bit->isChecked());
}

// The same controls as above, changed through real mouse and key events, so the counts show what a
// user's action raises.
void WindowTest::userChangesRaiseEvents()
{
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Counter box, mono, color, edit, track, tab;
    form.openglPage->gl_finish->OnClick = box.wrap(nullptr);
    form.openglPage->lightmap_mono->OnClick = mono.wrap(form.openglPage->lightmap_mono->OnClick);
    form.openglPage->lightmap_color->OnClick = color.wrap(form.openglPage->lightmap_color->OnClick);
    form.gamePage->demo_rec_name->OnChange = edit.wrap(nullptr);
    form.gunPage->gun_x->OnChange = track.wrap(form.gunPage->gun_x->OnChange);
    form.TabControl->OnChange = tab.wrap(form.TabControl->OnChange);

    QTest::mouseClick(form.openglPage->gl_finish, Qt::LeftButton);
    QVERIFY(form.openglPage->gl_finish->isChecked());
    QCOMPARE(box.count, 1);
    // Clicking a radio that is already ticked changes nothing and raises no event.
    QTest::mouseClick(form.openglPage->lightmap_mono, Qt::LeftButton); // already ticked
    QCOMPARE(mono.count, 0);
    QTest::mouseClick(form.openglPage->lightmap_color, Qt::LeftButton);
    QCOMPARE(color.count, 1);
    QVERIFY(!form.openglPage->lightmap_mono->isChecked());

    // A click on tab 3's header raises OnChange once and shows the game page, unlike setTabIndex
    // from code.
    QTest::mouseClick(form.TabControl->tabBar(), Qt::LeftButton, {},
                      form.TabControl->tabBar()->tabRect(3).center());
    QCOMPARE(tab.count, 1);
    QVERIFY(form.gamePage->isVisible() && !form.openglPage->isVisible());
    // Each typed character is one change, so "ab" gives 2.
    QTest::keyClicks(form.gamePage->demo_rec_name, QStringLiteral("ab"));
    QCOMPARE(edit.count, 2);

    form.TabControl->setTabIndex(2);
    form.TabControlChange();
    form.gunPage->gun_x->setFocus();
    // From 0, one Right key moves gun_x by one step to 1 and raises one event.
    QTest::keyClick(form.gunPage->gun_x, Qt::Key_Right);
    QCOMPARE(form.gunPage->gun_x->value(), 1);
    QCOMPARE(track.count, 1);
}

// whileTyping is Value() while the field has focus, afterLeaving after focus moves away. Above 666
// is pulled to 666 and a negative to 0; an empty field reads 0; letters are refused as typed, so
// "1x2" leaves "12".
void WindowTest::spinEditReadsAndPullsTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("whileTyping");
    QTest::addColumn<int>("afterLeaving");
    QTest::newRow("in range") << "42" << 42 << 42;
    QTest::newRow("above the range") << "9999" << 9999 << 666;
    QTest::newRow("negative") << "-5" << -5 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("letters are refused") << "1x2" << 12 << 12;
}

void WindowTest::spinEditReadsAndPullsTyping()
{
    QFETCH(QString, typed);
    QFETCH(int, whileTyping);
    QFETCH(int, afterLeaving);
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.show();
    // Key clicks and the focus move below need an active window, not just an exposed one.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.TabControl->setTabIndex(4);
    form.TabControlChange();
    // Enabled here so the field takes typing, whatever state the form gave it.
    form.dmflagsPage->Fraglimit->setEnabled(true);
    form.dmflagsPage->Fraglimit->setFocus();
    // Ctrl+A and Delete clear the current text, so the typed keys replace it rather than add to
    // it.
    QTest::keyClick(form.dmflagsPage->Fraglimit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.dmflagsPage->Fraglimit, Qt::Key_Delete);
    QTest::keyClicks(form.dmflagsPage->Fraglimit, typed);
    QCOMPARE(form.dmflagsPage->Fraglimit->Value(), whileTyping);
    // Leaving the field is what pulls the value into range; QTRY_VERIFY waits because the focus
    // change arrives through the event loop.
    form.Save_q2config_cfg->setFocus();
    QTRY_VERIFY(!form.dmflagsPage->Fraglimit->hasFocus());
    QCOMPARE(form.dmflagsPage->Fraglimit->Value(), afterLeaving);
}

void WindowTest::comboTextThatSpellsNoItemSelectsNone()
{
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.TabControl->setTabIndex(2);
    form.TabControlChange();
    Counter changes;
    form.gunPage->crosshair->OnChange = changes.wrap(form.gunPage->crosshair->OnChange);
    QLineEdit *text = form.gunPage->crosshair->lineEdit();
    // Selecting all makes the typed keys replace the shown item text.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Dot"));
    // "Dot" is no item's full text, so no item is selected and the typed text stays. Completing it
    // to "Dot crosshair enabled" selects item 2.
    QCOMPARE(form.gunPage->crosshair->itemIndex(), -1);
    QCOMPARE(text->text(), QStringLiteral("Dot"));
    QTest::keyClicks(text, QStringLiteral(" crosshair enabled"));
    QCOMPARE(form.gunPage->crosshair->itemIndex(), 2);
    QVERIFY(changes.count > 0);
}

// The run box sets the button caption and enables command_line; command is enabled only when run
// and command_line are both ticked.
void WindowTest::runAndCommandLineEnableTheirControls()
{
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString withRun = QStringLiteral("Save Q2config.cfg and run QUAKE II");
    const QString withoutRun = QStringLiteral("Save Q2config.cfg");
    QCOMPARE(form.Save_q2config_cfg->text(), withRun);
    QVERIFY(form.command_line->isEnabled() && !form.command->isEnabled());

    // A change to run from code still applies these rules, greying command_line and command.
    form.run->setState(false);
    QCOMPARE(form.Save_q2config_cfg->text(), withoutRun);
    QVERIFY(!form.command_line->isEnabled() && !form.command->isEnabled());
    // A click on a disabled box is ignored, so command_line stays clear.
    QTest::mouseClick(form.command_line, Qt::LeftButton); // greyed: the click does nothing
    QVERIFY(!form.command_line->isChecked());

    form.run->setState(true);
    QCOMPARE(form.Save_q2config_cfg->text(), withRun);
    QVERIFY(form.command_line->isEnabled() && !form.command->isEnabled());
    QTest::mouseClick(form.command_line, Qt::LeftButton);
    QVERIFY(form.command->isEnabled());

    QTest::mouseClick(form.run, Qt::LeftButton);
    QVERIFY(!form.command_line->isEnabled() && !form.command->isEnabled());
    QCOMPARE(form.Save_q2config_cfg->text(), withoutRun);
    // Ticking run again brings command back at once, because command_line was ticked before run
    // was cleared.
    QTest::mouseClick(form.run, Qt::LeftButton);
    QVERIFY(form.command_line->isEnabled() && form.command->isEnabled());
    form.command_line->setState(false);
    QVERIFY(!form.command->isEnabled());
}

void WindowTest::showCommandLineTwiceRestoresTheHeight()
{
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int menu = form.menuBar()->height();
    // With the command-line strip shown the client area is 520 pixels under the menu; hiding it
    // removes 56, giving 464.
    QCOMPARE(form.height(), menu + 520);
    QVERIFY(form.Showcommandline1->isChecked());

    form.Showcommandline1->trigger();
    QVERIFY(!form.Showcommandline1->isChecked());
    QCOMPARE(form.height(), menu + 464);
    // The strip's top equals the window height, so it sits just below the visible area; the width
    // stays 457.
    QCOMPARE(form.Frame_more->mapTo(&form, QPoint(0, 0)).y(), form.height());
    QCOMPARE(form.width(), 457);

    form.Showcommandline1->trigger();
    QVERIFY(form.Showcommandline1->isChecked());
    QCOMPARE(form.height(), menu + 520);
    QCOMPARE(form.width(), 457);
}

void WindowTest::tabsShowOnePage()
{
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The pages are listed in tab order, so tab i must show exactly pages[i].
    QGroupBox *pages[] = {form.openglPage, form.soundPage, form.gunPage,
                          form.gamePage, form.dmflagsPage, form.infoPage};
    QCOMPARE(form.TabControl->tabIndex(), 0);
    for (int index : {5, 0, 3}) {
        form.TabControl->setTabIndex(index);
        form.TabControlChange();
        for (int page = 0; page < 6; ++page)
            QCOMPARE(pages[page]->isVisible(), page == index);
    }
    QCOMPARE(form.TabControl->tabBar()->tabText(5), QStringLiteral("Info"));

    // Showing the page already open (as every load does) leaves the field being typed in.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.gamePage->demo_rec_name->setFocus();
    QVERIFY(form.gamePage->demo_rec_name->hasFocus());
    // Showing the page already open does not move focus away from the field.
    form.TabControlChange();
    QVERIFY(form.gamePage->demo_rec_name->hasFocus());
}

void WindowTest::startUpFillsTheListsAndFocusesTheButton()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    // StartDir is the current folder, here the one testing::StartFolder provides, and the settings
    // file sits in it.
    QCOMPARE(form->StartDir, QDir::currentPath());
    QCOMPARE(form->SettingsPath, start.file(QStringLiteral("crvx.ini")));
    QCOMPARE(form->GameName, QStringLiteral("baseq2"));

    QCOMPARE(form->gamePage->map_ListBox->count(), 53);
    // Map names are padded to nine characters before the quoted title: "q2dm1" gets four spaces,
    // "security" one.
    QCOMPARE(form->gamePage->map_ListBox->item(0)->text(), QStringLiteral("q2dm1    \"The Edge\""));
    QCOMPARE(form->gamePage->map_ListBox->item(1)->text(), QStringLiteral("q2dm2    \"Tokay's Towers\""));
    QCOMPARE(form->gamePage->map_ListBox->item(26)->text(), QStringLiteral("security \"Grid Control\""));
    QCOMPARE(form->gamePage->map_ListBox->item(52)->text(), QStringLiteral("boss2    \"Final Showdown\""));
    QCOMPARE(form->gamePage->map_ListBox->itemIndex(), -1);

    // The resolution list: the ten modes, then this screen's size unless listed, then today's
    // six common sizes.
    const QSize screen = form->screen()->size() * form->screen()->devicePixelRatio();
    // Ten classic modes followed by six common sizes. When the screen matches any of the 16,
    // nothing is added and index 10 is "1280 X 720"; otherwise the screen size goes in at index
    // 10, giving 17 items.
    const bool screenListed =
        QList<QSize>{{320, 240},  {400, 300},   {512, 384},   {640, 480},   {800, 600},  {960, 720},
                     {1024, 768}, {1152, 864},  {1280, 1024}, {1600, 1200}, {1280, 720}, {1366, 768},
                     {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}}
            .contains(screen);
    QCOMPARE(form->openglPage->resolution->itemText(0), QStringLiteral("320 X 240"));
    QCOMPARE(form->openglPage->resolution->itemText(10), screenListed ? QStringLiteral("1280 X 720")
                                                          : QStringLiteral("%1 X %2").arg(screen.width()).arg(screen.height()));

    // Each entry gives the item count, selected index and shown text expected after start-up.
    struct Combo { TComboBox *box; int count; int index; const char *shown; };
    const Combo combos[] = {
        {form->gunPage->hand, 3, 0, "Gun on the right"},
        {form->gunPage->crosshair, 4, 1, "X crosshair enabled"},
        {form->openglPage->resolution, screenListed ? 16 : 17, 3, "640 X 480"},
        {form->openglPage->Texture_mode, 6, 2, "GL_NEAREST_MIPMAP_NEAREST"},
        {form->openglPage->Texturealphamode, 6, 0, "default"},
        {form->openglPage->Texturesolidmode, 7, 0, "default"},
    };
    for (const Combo &c : combos) {
        QCOMPARE(c.box->count(), c.count);
        QCOMPARE(c.box->itemIndex(), c.index);
        QCOMPARE(c.box->currentText(), QString::fromLatin1(c.shown));
    }
    // The last of Texturesolidmode's seven items.
    QCOMPARE(form->openglPage->Texturesolidmode->itemText(6), QStringLiteral("GL_R3_G3_B2"));

    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Once the window is active, the save button holds focus.
    QCOMPARE(QApplication::focusWidget(), form->Save_q2config_cfg);
    QCOMPARE(form->windowTitle(), QStringLiteral("Corvane   v1.0"));
}

void WindowTest::everyControlIsFoundByName()
{
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    const QStringList names = QStringLiteral(
        "TabControl Frame_Video Frame_sound_mouse Frame_gun game_frame Frame_dmflags Frame_Info "
        "gl_3dlabs_broken gl_allow_software gl_bitdepth gl_clear gl_cull gl_ext_compiled_vertex_array "
        "gl_ext_multitexture gl_ext_palettedtexture gl_ext_point_parameters gl_ext_swapinterval "
        "gl_finish gl_flashblend gl_lightmap gl_lockpvs gl_log gl_nobind gl_nosubimage gl_polyblend "
        "gl_round_down gl_saturatelighting gl_shadows gl_showtris gl_vertex_arrays gl_ztrick "
        "Frame_Mipmap mipmap_pl_updown mipmap_texture_updown mipmap_sky_updown mipmap_pl_txt "
        "mipmap_texture_txt mipmap_sky_txt mipmap_player_img mipmap_texture_img mipmap_sky_img "
        "Frame_Lightmap lightmap_mono lightmap_color lightmap_1 gl_dynamic litemap_img "
        "frame_particle cl_particles gl_particle_att_a gl_particle_att_b gl_particle_att_c "
        "gl_particle_max_size gl_particle_min_size gl_particle_size gl_particle_att_a_txt "
        "gl_particle_att_b_txt gl_particle_att_c_txt gl_particle_max_size_txt "
        "gl_particle_min_size_txt gl_particle_size_txt intensity gl_modulate gl_swapinterval "
        "Brightness intensity_txt gl_modulate_txt gl_swapinterval_txt Brightness_txt resolution "
        "Full_screen Texture_mode Texturealphamode Texturesolidmode "
        "Frame_Sound sound_on s_volume Frame_quality sound_8bit sound_16bit frame_freq sound_11kHz "
        "sound_22kHz sound_grunt s_mixahead s_mixahead_txt cd footstep s_primary sound_img cd_img "
        "step_img Frame_mouse mouse_on sensitivity freelook m_filter Joystick mouse_img m_forward "
        "m_side m_pitch m_yaw m_forward_txt m_side_txt m_pitch_txt m_yaw_txt always_run "
        "cl_gun hand crosshair gun_z gun_x gun_y frame_gun_img GIFImage1 gun_img_right gun_img_left "
        "cross_img_cr cross_img_d cross_img_a GIFImage2 "
        "map map_ListBox set_game Game_Directory map_FileListBox map2_FileListBox Frame_rec_demo "
        "demo_rec demo_rec_name Timedemo demo_FileListBox demo2_FileListBox refresh_list Delete_file "
        "skill_death CTF Fraglimit Timelimit Skill_frame skill_easy skill_normal skill_hard "
        "DF_NO_HEALTH DF_NO_ITEMS DF_WEAPONS_STAY DF_NO_FALLING DF_INSTANT_ITEMS DF_SAME_LEVEL "
        "DF_SKINTEAMS DF_MODELTEAMS DF_NO_FRIENDLY_FIRE DF_SPAWN_FARTHEST DF_FORCE_RESPAWN "
        "DF_NO_ARMOR DF_ALLOW_EXIT DF_INFINITE_AMMO DF_QUAD_DROP DF_FIXED_FOV DF_CTF_FORCEJOIN "
        "DF_ARMOR_PROTECT DF_CTF_NO_TECH Memo1 "
        "Save_q2config_cfg Frame_more run path browse command_line command Timer MainMenu "
        "Menu_File Menu_File_Save Menu_File_Saveas Menu_File_Load N1 Menu_File_Exit Menu_ComLn "
        "Menu_ComLn_New N2 Menu_ComLn_d1 Menu_ComLn_d2 view Showcommandline1 Menu_Config save_set "
        "close Menu_Config_Reset Menu_info_About")
                                .split(QLatin1Char(' '));
    form.build_pages();
    QStringList missing;
    // Exactly one match is required, so a name used twice lands in missing just as an absent one
    // does.
    for (const QString &name : names)
        if (form.findChildren<QObject *>(name).size() != 1)
            missing << name;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    // The object found by name is the same one the page's member points to.
    QCOMPARE(form.findChild<QObject *>(QStringLiteral("gl_cull")), form.openglPage->gl_cull);
    QCOMPARE(form.findChild<QObject *>(QStringLiteral("Menu_info_About")), form.Menu_info_About);
    // dmflagBoxes runs in the order of the list above, from DF_NO_HEALTH to DF_CTF_NO_TECH.
    QCOMPARE(form.dmflagsPage->dmflagBoxes().front(), form.dmflagsPage->DF_NO_HEALTH);
    QCOMPARE(form.dmflagsPage->dmflagBoxes().back(), form.dmflagsPage->DF_CTF_NO_TECH);
}

void WindowTest::aboutChangesNothing()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QString before = snapshot(*form);
    const QStringList files = QDir(start.path()).entryList(QDir::Files);
    const QByteArray settings = testing::readFile(start.file(QStringLiteral("crvx.ini")));
    // Cleared so that only the box from About is counted.
    seams.boxes.clear();

    form->Menu_info_About->trigger();
    QCOMPARE(seams.boxes.size(), size_t(1));
    QCOMPARE(int(seams.boxes[0].kind), int(BoxKind::Information));
    QVERIFY(seams.boxes[0].text.startsWith(QStringLiteral("e-mail: ")));
    // The snapshot, the folder's file list and the settings bytes are all unchanged, and no exit
    // is recorded.
    QCOMPARE(snapshot(*form), before);
    QCOMPARE(QDir(start.path()).entryList(QDir::Files), files);
    QCOMPARE(testing::readFile(start.file(QStringLiteral("crvx.ini"))), settings);
    QVERIFY(seams.exits.empty());
}

void WindowTest::exitSavesOnceAndEndsWithZero()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QString ini = start.file(QStringLiteral("crvx.ini"));
    QVERIFY(QFile::exists(ini));
    QVERIFY(form->save_set->isChecked());
    // The file is removed so that its return after Exit shows the exit save ran.
    QVERIFY(QFile::remove(ini));

    form->Menu_File_Exit->trigger();
    QCOMPARE(seams.exits, std::vector<int>{0});
    QVERIFY(QFile::exists(ini));
    QVERIFY(!form->isVisible());

    // The close that follows the end of the loop neither saves nor ends a second time.
    QVERIFY(QFile::remove(ini));
    // The base close is called directly; after the program has ended, neither it nor a second Exit
    // writes the file or records another exit.
    form->QWidget::close();
    form->Menu_File_Exit->trigger();
    QCOMPARE(seams.exits, std::vector<int>{0});
    QVERIFY(!QFile::exists(ini));

    // With "Autosave settings" clear, nothing is written.
    auto quiet = testing::makeForm();
    // makeForm writes crvx.ini at start-up, as the check after the first form shows, so it is
    // removed again before closing.
    QVERIFY(QFile::remove(ini));
    quiet->save_set->trigger();
    QVERIFY(!quiet->save_set->isChecked());
    quiet->QWidget::close();
    // With save_set clear, closing the window still ends the program with 0 but writes nothing.
    QCOMPARE(seams.exits, (std::vector<int>{0, 0}));
    QVERIFY(!QFile::exists(ini));
}

void WindowTest::errorsAreShownAndTheWindowGoesOn()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString ini = start.file(QStringLiteral("crvx.ini"));

    // In the creation handler: shown, and the window still opens with the right caption.
    QVERIFY(QDir().mkdir(ini));
    auto form = testing::makeForm();
    QCOMPARE(seams.boxes.size(), size_t(1));
    QCOMPARE(int(seams.boxes[0].kind), int(BoxKind::Error));
    QVERIFY(seams.boxes[0].text.contains(QStringLiteral("crvx.ini")));
    QCOMPARE(form->Save_q2config_cfg->text(), QStringLiteral("Save Q2config.cfg and run QUAKE II"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // In a handler the user started: shown; the next event is handled as usual.
    seams.boxes.clear();
    // The handler runs after the stepper moves: the position reads 41, one above 40, and the
    // exception does not undo it. The guard shows the exception's text in one error box.
    form->openglPage->gl_particle_size->OnClick = [] { throw std::runtime_error("particles ran out"); };
    QTest::mouseClick(arrow(form->openglPage->gl_particle_size, "up"), Qt::LeftButton);
    QCOMPARE(seams.boxes.size(), size_t(1));
    QCOMPARE(int(seams.boxes[0].kind), int(BoxKind::Error));
    QCOMPARE(seams.boxes[0].text, QStringLiteral("particles ran out"));
    QCOMPARE(form->openglPage->gl_particle_size->position(), 41);
    // The next event works as usual: intensity goes from 20 to 21, shown as "2.1", with no new
    // box.
    QTest::mouseClick(arrow(form->openglPage->intensity, "up"), Qt::LeftButton);
    QCOMPARE(form->openglPage->intensity_txt->text(), QStringLiteral("2.1"));
    QCOMPARE(seams.boxes.size(), size_t(1));

    // In the destroy handler: shown, and the program still ends with 0.
    QVERIFY(QDir(ini).removeRecursively());
    // The second form starts with a normal file, which is then replaced by a folder that holds a
    // subfolder, so the exit save cannot write crvx.ini.
    auto second = testing::makeForm();
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkdir(ini));
    QVERIFY(QDir().mkdir(ini + QStringLiteral("/keep")));
    seams.boxes.clear();
    second->Menu_File_Exit->trigger();
    QCOMPARE(seams.boxes.size(), size_t(1));
    QCOMPARE(int(seams.boxes[0].kind), int(BoxKind::Error));
    QVERIFY(seams.boxes[0].text.startsWith(QStringLiteral("Unable to write to ")));
    // Despite the failed save, exactly one exit with code 0 is recorded.
    QCOMPARE(seams.exits, std::vector<int>{0});
}

// QTEST_MAIN builds the QApplication the widgets need and runs each private slot in declaration
// order.
QTEST_MAIN(WindowTest)
#include "test_window.moc"
