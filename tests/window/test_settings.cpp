// The settings file through the real window: every control survives a save and a load, the
// loading roads (empty file, autosave off, first run, unreadable file, vanished mod), and the
// File and Settings menu commands.
#include "core/location/locate.h"
#include "core/settings/keys.h"
#include "support/harness.h"
#include "window/pages/info_page.h"
#include "window/pages/dmflags_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using corvane::seams::Answer;
using corvane::seams::BoxKind;

// Exercises the real settings window through its settings file. Each private slot builds a window
// over a scratch StartFolder with a Seams record, then sets up or damages a settings file. It
// checks the controls, the files on disk, and the dialogs, boxes, processes and exits the Seams
// record kept. The anonymous-namespace helpers write a file naming the game, turn every stored
// control into text keyed by name, and diff two such maps, so expectations read as name-to-value
// tables. Each test creates its StartFolder and Seams before the window, so start-up's dialogs and
// boxes land in that record.
class SettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTripRestoresEveryControl();
    void pagesAreMadeWhenFirstReached();
    // QtTest pairs each name_data slot with the slot of the same name, runs that slot once per row
    // it adds, and never runs the _data slot as a test of its own.
    void storedValues_data();
    void storedValues();
    void emptyFileAppliesDefaults();
    void autosaveOffRestoresOnlyMain();
    void missingFileWritesTheDefaultFile();
    void failedSaveKeepsFilesAndTells();
    void loadDialog();
    void saveAsDialog();
    void exitSave();
    void resetAll();
    void vanishedModKeepsNotes();
    void shortMemoGetsAllStoredLines();
    // Its rows name the kind of obstacle that unreadableSettingsFile builds at the settings file's
    // name.
    void unreadableSettingsFile_data();
    void unreadableSettingsFile();
};

namespace {

// The game tree lives in the "game" folder of the start folder; the Fixture, the round trip and
// the vanished-mod test all build or compare paths under it.
QString gameRoot(const testing::StartFolder &start)
{
    return start.file(QStringLiteral("game"));
}

// A settings file that names the game and keeps the record box quiet, then `more`.
QByteArray settingsNaming(const QString &exe, const QByteArray &more = {})
{
    // CRLF line ends as the window writes them. demo_rec=0 keeps the "Enter demo name" box away,
    // and emptyFileAppliesDefaults shows that box appearing without it; `more` is appended after
    // [Etc.], so keys without their own header fall into that section.
    return "[Main]\r\npath=" + exe.toLocal8Bit() + "\r\n[Etc.]\r\ndemo_rec=0\r\n" + more;
}

// A window in its own start folder with the game under <start>/game and a default settings
// file that names it, followed by `more` ("@GAME@" there stands for the game's folder). The
// boxes start-up showed are kept apart from those of the test.
struct Fixture
{
    // Declaration order matters: exe's initializer uses start, and destruction runs in reverse, so
    // the form goes before seams and start and its teardown still has both.
    testing::StartFolder start;
    testing::Seams seams;
    QString exe = testing::makeGameTree(gameRoot(start));
    std::unique_ptr<TForm_Zov> form;
    // Boxes shown while the window was made, moved here so later checks on seams.boxes see only
    // the test's own.
    std::vector<corvane::seams::Box> startup;

    explicit Fixture(QByteArray more = {})
    {
        // For example, "Game_Directory=@GAME@/removed_mod" becomes a path under the start folder's
        // game tree.
        more.replace("@GAME@", gameRoot(start).toLocal8Bit());
        testing::writeFile(start.file(QStringLiteral("crvx.ini")), settingsNaming(exe, more));
        form = testing::makeForm();
        // Swapping leaves seams.boxes empty; dialogs are cleared outright because no test looks
        // back at start-up's dialogs.
        startup.swap(seams.boxes);
        seams.dialogs.clear();
    }
    QString defaultFile() const { return form->default_settings_path(); }
    corvane::StoredSettings stored(const QString &file) const
    {
        // Reads the file fresh on each call, so a check after a save sees what that save wrote.
        return corvane::StoredSettings(testing::readFile(file).toStdString());
    }
};

// Every stored value of a settings file, by key.
QMap<QString, QString> fileValues(const QString &file)
{
    // Looks up every key the settings table defines, including ones the file lacks, which read as
    // "(missing)". Two files compared this way match only if each lists the same keys with the
    // same text.
    const corvane::StoredSettings stored(testing::readFile(file).toStdString());
    QMap<QString, QString> out;
    for (const corvane::SettingKey &k : corvane::settings_keys())
        out[QString::fromLatin1(k.key)] = QString::fromStdString(stored.text(k.key, "(missing)"));
    return out;
}

// The state of every control the settings file keeps or recomputes, by control name.
QMap<QString, QString> snapshot(const TForm_Zov &f)
{
    // Pages are made lazily, so they are all built first; otherwise findChildren would miss the
    // controls of pages not yet reached.
    f.build_pages();
    QMap<QString, QString> s;
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // Records each named widget once, under the first cast that matches, in the order below.
    // Unnamed widgets are skipped because they could not be matched between two snapshots.
    for (QWidget *w : f.findChildren<QWidget *>()) {
        const QString n = w->objectName();
        if (n.isEmpty())
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
            s[n] = flag(b->isChecked());
        else if (auto *u = qobject_cast<TUpDown *>(w))
            s[n] = QString::number(u->position());
        else if (auto *r = qobject_cast<TReadout *>(w))
            s[n] = r->text();
        else if (auto *t = qobject_cast<TTrackBar *>(w))
            s[n] = QString::number(t->value());
        else if (auto *c = qobject_cast<TComboBox *>(w))
            s[n] = QString::number(c->itemIndex());
        else if (auto *sp = qobject_cast<TSpinEdit *>(w))
            s[n] = QString::number(sp->Value());
        else if (auto *e = qobject_cast<TEdit *>(w))
            s[n] = e->text();
        else if (auto *l = qobject_cast<TListBox *>(w))
            s[n] = QString::number(l->itemIndex());
    }
    // Menu actions, the tab index, page visibility, picture positions and the game folder are not
    // caught by the widget loop, so they are added under fixed keys of their own.
    s[QStringLiteral("menu save_set")] = flag(f.save_set->isChecked());
    s[QStringLiteral("menu Showcommandline1")] = flag(f.Showcommandline1->isChecked());
    s[QStringLiteral("menu close")] = flag(f.close->isChecked());
    s[QStringLiteral("TabControl")] = QString::number(f.TabControl->tabIndex());
    s[QStringLiteral("Frame_Info visible")] = flag(f.infoPage->isVisibleTo(&f));
    // Positions are kept as "x,y", e.g. "100,30", so a move on either axis shows up as a different
    // string.
    s[QStringLiteral("gun_img_right place")] =
        QStringLiteral("%1,%2").arg(f.gunPage->gun_img_right->x()).arg(f.gunPage->gun_img_right->y());
    s[QStringLiteral("gun_img_left place")] =
        QStringLiteral("%1,%2").arg(f.gunPage->gun_img_left->x()).arg(f.gunPage->gun_img_left->y());
    s[QStringLiteral("litemap_img frame")] = QString::number(f.openglPage->litemap_img->frame());
    s[QStringLiteral("litemap_img visible")] = flag(!f.openglPage->litemap_img->isHidden());
    s[QStringLiteral("Game_Directory")] = f.gamePage->Game_Directory->directory();
    s[QStringLiteral("set_game enabled")] = flag(f.gamePage->set_game->isEnabled());
    s[QStringLiteral("Memo1")] = f.infoPage->Memo1->toPlainText();
    return s;
}

QStringList differences(const QMap<QString, QString> &expected, const QMap<QString, QString> &actual)
{
    QStringList out;
    // Only keys of `expected` are checked, so extra keys in `actual` pass; a key missing from
    // `actual` reads as an empty string. Each mismatch becomes one readable line, so a QCOMPARE
    // against an empty list prints every difference at once.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (actual.value(it.key()) != it.value())
            out << QStringLiteral("%1: expected \"%2\", got \"%3\"")
                       .arg(it.key(), it.value(), actual.value(it.key()));
    return out;
}

// Builds the text the memo holds after a load: the given lines, then empty lines up to `total`,
// joined with '\n'. For example, memoOf({"", "spaced  out"}) is an empty line, "spaced  out", then
// empty lines until there are StoredMemoLines of them.
QString memoOf(std::initializer_list<const char *> lines, int total = corvane::StoredMemoLines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    while (out.size() < total)
        out << QString();
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Moves every control away from its default, saves, destroys the window, makes a new one from the
// same folder and expects the same snapshot. It also expects no box from either window.
void SettingsTest::roundTripRestoresEveryControl()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString exe = testing::makeGameTree(gameRoot(start));
    // A second game folder, so Game_Directory can be pointed at "ctf" and the round trip can show
    // the choice survives.
    QDir().mkpath(gameRoot(start) + QStringLiteral("/ctf/maps"));
    // With no settings file yet, start-up asks for the game once; this answer is consumed there,
    // and the default file must then exist.
    seams.dialogAnswers.push_back(exe); // the first run asks for the game
    auto a = testing::makeForm();
    QVERIFY(QFile::exists(a->default_settings_path()));
    const auto defaults = snapshot(*a);

    // Every setting away from its default, in a state the user could reach.
    for (TCheckBox *box : a->findChildren<TCheckBox *>())
        if (box != a->gamePage->set_game && box != a->gamePage->demo_rec && box != a->gamePage->Timedemo && box != a->gamePage->map)
            box->setChecked(!box->isChecked());
    // The three-way groups are moved by setting one button, since toggling each box would not give
    // a state the user could reach.
    a->openglPage->lightmap_color->setState(true);
    a->soundPage->sound_16bit->setState(true);
    a->soundPage->sound_22kHz->setState(true);
    a->dmflagsPage->skill_easy->setState(true);
    for (TUpDown *u : a->findChildren<TUpDown *>()) {
        // maximum() - 1 keeps each value away from both ends, so a load that clamped it would show
        // as a difference. OnClick lets the readout beside the stepper follow the new position.
        u->setPosition(u->maximum() - 1);
        u->OnClick();
    }
    for (TTrackBar *t : a->findChildren<TTrackBar *>())
        t->setPositionFromCode(t->maximum() - 1);
    for (TComboBox *c : a->findChildren<TComboBox *>())
        c->setItemIndex(c->count() - 1);
    a->dmflagsPage->Fraglimit->setValueFromCode(123);
    a->dmflagsPage->Timelimit->setValueFromCode(45);
    a->command->setTextFromCode(QStringLiteral("+set developer 1"));
    a->gamePage->demo_rec_name->setTextFromCode(QStringLiteral("my_demo"));
    // demo_rec is turned on after its name is set; the expected list below says recording turns
    // Timedemo off, which is why Timedemo ends unchanged.
    a->gamePage->demo_rec->setState(true);
    a->gamePage->map_ListBox->setItemIndex(7);
    a->gamePage->Game_Directory->setDirectory(gameRoot(start) + QStringLiteral("/ctf"));
    // GameName follows the last folder name of the chosen directory: ".../ctf" gives "ctf".
    QCOMPARE(a->GameName, QStringLiteral("ctf"));
    a->gunPage->gun_img_right->move(100, 50);
    a->gunPage->gun_img_left->move(-72, 50);
    a->TabControl->setTabIndex(5);
    // setTabIndex alone does not run the change handler; calling it here makes the shown page
    // follow the tab, as a click would.
    a->TabControlChange();
    a->close->setChecked(true);
    a->Showcommandline1->setChecked(false);
    QStringList notes;
    for (int i = 0; i < corvane::StoredMemoLines; ++i)
        notes << QStringLiteral("note %1: a  b \u00e9").arg(i);
    a->infoPage->Memo1->setPlainText(notes.join(QLatin1Char('\n')));
    const auto saved = snapshot(*a);

    QStringList unchanged;
    for (auto it = saved.begin(); it != saved.end(); ++it)
        if (defaults.value(it.key()) == it.value())
            unchanged << it.key();
    // One button of each three-way group, the lightmap picture (shown for "color" too), the one
    // game there is, autosave (off would skip the load), and Timedemo, which recording turns off.
    QCOMPARE(unchanged, (QStringList{"Timedemo", "lightmap_1", "litemap_img visible", "menu save_set", "path",
                                     "skill_hard"}));

    a->savesettings(a->default_settings_path());
    const QByteArray bytes = testing::readFile(a->default_settings_path());
    // Shows the [Info] section and its first line with the note written UTF-8 encoded and CRLF
    // line ends.
    QVERIFY(bytes.contains("\r\n[Info]\r\nline 0=note 0: a  b \xc3\xa9\r\n"));
    a->savesettings(a->default_settings_path());
    // A second save of the same state gives identical bytes, so saving writes the same output each
    // time.
    QCOMPARE(testing::readFile(a->default_settings_path()), bytes);
    a.reset();

    auto b = testing::makeForm();
    // The new window loads the default file at start-up; an empty list here means every control of
    // the first snapshot came back.
    QCOMPARE(differences(saved, snapshot(*b)), QStringList());
    QCOMPARE(b->GameName, QStringLiteral("ctf"));
    QCOMPARE(seams.boxTexts(), QStringList());
}

void SettingsTest::pagesAreMadeWhenFirstReached()
{
    // Opened on the Gun tab, the window makes that page alone (and the game's, which loading
    // fills); the rest keep what the file gave them until they are made.
    Fixture f("[Main]\r\nTabControl=2\r\n[OpenGL]\r\ngl_finish=1\r\nintensity=31\r\n[Gun]\r\ngun_x=3\r\n"
              "[Sound]\r\ns_volume=3\r\n[Skill]\r\nfraglimit=77\r\nskill_death=1\r\n"
              "[DMFlags]\r\nDF_NO_ARMOR=0\r\n[Info]\r\nline 0=a note\r\n");
    TForm_Zov &w = *f.form;
    QVERIFY(w.gunPage.built() && w.gamePage);
    // Only the current tab's page and the game page exist right after start-up.
    QVERIFY(!w.openglPage.built() && !w.soundPage.built() && !w.dmflagsPage.built() && !w.infoPage.built());
    QCOMPARE(f.startup.size(), std::size_t(0));

    // A page made later shows what one made before the load shows.
    const QString later = f.start.file(QStringLiteral("later.cvx")), before = f.start.file(QStringLiteral("before.cvx"));
    // Saving while pages are unbuilt must still write the values the file gave them, compared
    // below with a window whose pages were all built before the load.
    w.savesettings(later);
    QCOMPARE(w.dmflagsPage->Fraglimit->Value(), 77);
    QVERIFY(w.dmflagsPage->Fraglimit->isEnabled());
    QCOMPARE(w.soundPage->s_volume->value(), 3);
    QCOMPARE(w.infoPage->Memo1->toPlainText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("a note"));
    {
        // Its own block, so this second window is destroyed before the files are compared.
        auto made = testing::makeForm();
        made->build_pages();
        made->loadsettings(made->default_settings_path());
        made->savesettings(before);
    }
    // Byte equality shows that building a page late loses nothing the file stored.
    QCOMPARE(testing::readFile(later), testing::readFile(before));

    // Shown, the window makes the others once it is idle after its first paint.
    auto shown = testing::makeForm();
    QVERIFY(!shown->soundPage.built());
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // QTRY_VERIFY polls while running the event loop, so the remaining pages can be built once the
    // window is idle after its first paint.
    QTRY_VERIFY(shown->openglPage.built() && shown->soundPage.built() && shown->dmflagsPage.built() &&
                shown->infoPage.built());
    QCOMPARE(shown->TabControl->tabIndex(), 2);
    // Building the hidden pages must not change the current tab or show them.
    QVERIFY(shown->gunPage->isVisible() && !shown->openglPage->isVisible());
}

void SettingsTest::storedValues_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    // The pair keys hold the second button of their pair.
    QTest::newRow("sound_8bit 1 is 16 bit") << QByteArray("[Sound]\nsound_8bit=1") << "sound_16bit"
                                            << "1";
    QTest::newRow("sound_8bit 0 is 8 bit") << QByteArray("[Sound]\nsound_8bit=0") << "sound_8bit"
                                           << "1";
    QTest::newRow("sound_11kHz 1 is 22 kHz") << QByteArray("[Sound]\nsound_11kHz=1") << "sound_22kHz"
                                             << "1";
    QTest::newRow("sound_11kHz 0 is 11 kHz") << QByteArray("[Sound]\nsound_11kHz=0") << "sound_11kHz"
                                             << "1";
    // Two flags for three skill buttons.
    QTest::newRow("easy alone") << QByteArray("[Skill]\nskill_easy=1\nskill_normal=0") << "skill_easy"
                                << "1";
    // Two stored flags choose among three buttons: easy alone ticks easy, neither ticks normal,
    // and skill_normal=1 ticks hard whatever skill_easy says.
    QTest::newRow("both clear is normal")
        << QByteArray("[Skill]\nskill_easy=0\nskill_normal=0") << "skill_normal"
        << "1";
    QTest::newRow("skill_normal is hard")
        << QByteArray("[Skill]\nskill_easy=0\nskill_normal=1") << "skill_hard"
        << "1";
    QTest::newRow("both set is hard") << QByteArray("[Skill]\nskill_easy=1\nskill_normal=1") << "skill_hard"
                                      << "1";
    // The lightmap pair and its picture.
    QTest::newRow("lightmap mono") << QByteArray("[OpenGL]\nlightmap_color=1") << "lightmap_mono"
                                   << "1";
    QTest::newRow("lightmap color") << QByteArray("[OpenGL]\nlightmap_mono=0\nlightmap_color=1")
                                    << "lightmap_color"
                                    << "1";
    QTest::newRow("lightmap color frame")
        << QByteArray("[OpenGL]\nlightmap_mono=0\nlightmap_color=1") << "litemap_img frame"
        << "4";
    // With both lightmap keys cleared, the third button is ticked and the picture is hidden.
    QTest::newRow("lightmap 1") << QByteArray("[OpenGL]\nlightmap_mono=0\nlightmap_color=0") << "lightmap_1"
                                << "1";
    QTest::newRow("lightmap 1 hides picture")
        << QByteArray("[OpenGL]\nlightmap_mono=0\nlightmap_color=0") << "litemap_img visible"
        << "0";
    // Places of the two gun pictures, the left one 172 further left.
    QTest::newRow("right gun") << QByteArray("[Gun]\ngun_img.top=30\ngun_img.left=100\ngun_z=5")
                               << "gun_img_right place"
                               << "100,30";
    QTest::newRow("left gun") << QByteArray("[Gun]\ngun_img.top=30\ngun_img.left=100\ngun_z=5")
                              << "gun_img_left place"
                              << "-72,30";
    QTest::newRow("gun_z kept") << QByteArray("[Gun]\ngun_img.top=30\ngun_img.left=100\ngun_z=5") << "gun_z"
                                << "5";
    // Hand-edited values out of range.
    QTest::newRow("fraglimit 900") << QByteArray("[Skill]\nfraglimit=900") << "Fraglimit"
                                   << "666";
    QTest::newRow("track bar below") << QByteArray("[Mouse]\nsensitivity=-4") << "sensitivity"
                                     << "0";
    QTest::newRow("stepper above") << QByteArray("[OpenGL]\nmipmap_texture_updown=99")
                                   << "mipmap_texture_updown"
                                   << "40";
    // The readout shows the stepper position in tenths: 99 is pulled down to 40, shown as "4.0".
    // loadDialog shows the same scale, with 55 shown as "5.5".
    QTest::newRow("stepper above readout")
        << QByteArray("[OpenGL]\nmipmap_texture_updown=99") << "mipmap_texture_txt"
        << "4.0";
    QTest::newRow("stepper below readout") << QByteArray("[Mouse]\nm_pitch=-5") << "m_pitch_txt"
                                           << "0.000";
    QTest::newRow("stepper huge") << QByteArray("[OpenGL]\nintensity=99999999") << "intensity_txt"
                                  << "10.0";
    // Combo and list indexes past either end come back as -1, meaning nothing selected. A "0x"
    // prefix is read as hexadecimal, and text that is not a number reads as 0.
    QTest::newRow("combo beyond items") << QByteArray("[OpenGL]\nresolution=10") << "resolution"
                                        << "-1";
    QTest::newRow("combo negative") << QByteArray("[OpenGL]\nTexture_mode=-3") << "Texture_mode"
                                    << "-1";
    QTest::newRow("combo hex") << QByteArray("[OpenGL]\nresolution=0x9") << "resolution"
                               << "9";
    QTest::newRow("combo malformed") << QByteArray("[OpenGL]\nresolution=nine") << "resolution"
                                     << "0";
    // The rows make 52 the map list's last index, so 53 is one past the end.
    QTest::newRow("list beyond items") << QByteArray("[Etc.]\nmap_ListBox=53") << "map_ListBox"
                                       << "-1";
    QTest::newRow("list last item") << QByteArray("[Etc.]\nmap_ListBox=52") << "map_ListBox"
                                    << "52";
    QTest::newRow("tab 5") << QByteArray("[Main]\nTabControl=5") << "Frame_Info visible"
                           << "1";
    // A stored tab outside the tab range, above or below, falls back to the first tab.
    QTest::newRow("tab 9 is first") << QByteArray("[Main]\nTabControl=9") << "TabControl"
                                    << "0";
    QTest::newRow("tab -1 is first") << QByteArray("[Main]\nTabControl=-1") << "TabControl"
                                     << "0";
    // The profile rules as the window meets them.
    QTest::newRow("names ignore case") << QByteArray("[MAIN]\ntabcontrol=4") << "TabControl"
                                       << "4";
    // Spaces outside the quotes are dropped and one pair of double quotes removed, while the
    // spaces inside them are kept.
    QTest::newRow("command unquoted") << QByteArray("[Main]\ncommand=  \" +set a 1 \"  ") << "command"
                                      << " +set a 1 ";
    QTest::newRow("memo line trimmed")
        << QByteArray("[Info]\nline 1=   spaced  out   ") << "Memo1" << memoOf({"", "spaced  out"});
    // A 2000-character line comes back cut to 1023 characters.
    QTest::newRow("memo line cut") << QByteArray("[Info]\nline 0=" + QByteArray(2000, 'x')) << "Memo1"
                                   << memoOf({QByteArray(1023, 'x').constData()});
    // Booleans read as set unless the value is 0: the rows expect -2 and the unparsable "no" both
    // to tick the box.
    QTest::newRow("boolean any number") << QByteArray("[OpenGL]\ngl_finish=-2") << "gl_finish"
                                        << "1";
    QTest::newRow("boolean malformed") << QByteArray("[OpenGL]\ngl_finish=no") << "gl_finish"
                                       << "1";
    QTest::newRow("boolean zero") << QByteArray("[OpenGL]\ngl_finish=0") << "gl_finish"
                                  << "0";
}

void SettingsTest::storedValues()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    // The row's lines are appended after the naming lines, so a row starting with its own header
    // opens a new section.
    Fixture f(lines + "\r\n");
    QCOMPARE(snapshot(*f.form).value(control), expected);
    // Not one row may make the window show a box while loading.
    QCOMPARE(f.startup.size(), 0u);
}

void SettingsTest::emptyFileAppliesDefaults()
{
    testing::StartFolder start;
    testing::Seams seams;
    // An empty file: no path and no demo_rec, so start-up shows the demo-name box and the
    // game-not-found box, in that order.
    testing::writeFile(start.file(QStringLiteral("crvx.ini")), {});
    auto form = testing::makeForm();

    QCOMPARE(seams.boxTexts(), (QStringList{"Enter demo name", "Quake2 not found!"}));
    const auto s = snapshot(*form);
    for (TCheckBox *box : form->findChildren<TCheckBox *>())
        QVERIFY2(box->isChecked() == (box != form->run), qPrintable(box->objectName()));
    for (const char *ticked : {"lightmap_mono", "sound_16bit", "sound_22kHz", "skill_hard"})
        QCOMPARE(s.value(QLatin1String(ticked)), QStringLiteral("1"));
    for (TUpDown *u : form->findChildren<TUpDown *>())
        QCOMPARE(u->position(), 0);
    for (TReadout *r : form->findChildren<TReadout *>())
        QVERIFY2(QStringList({"0", "0.0", "0.00", "0.000"}).contains(r->text()), qPrintable(r->objectName()));
    QCOMPARE(form->openglPage->intensity_txt->text(), QStringLiteral("0.0"));
    QCOMPARE(form->soundPage->s_mixahead_txt->text(), QStringLiteral("0.00"));
    QCOMPARE(form->soundPage->m_yaw_txt->text(), QStringLiteral("0.000"));
    for (TComboBox *c : form->findChildren<TComboBox *>())
        QCOMPARE(c->itemIndex(), 0);
    for (TTrackBar *t : form->findChildren<TTrackBar *>())
        QCOMPARE(t->value(), qBound(t->minimum(), 0, t->maximum()));
    QCOMPARE(s.value("gun_img_right place"), QStringLiteral("0,0"));
    // The left picture sits 172 left of the right one, so the right one at 0,0 puts it at -172,0.
    QCOMPARE(s.value("gun_img_left place"), QStringLiteral("-172,0"));
    QCOMPARE(form->dmflagsPage->Fraglimit->Value(), 0);
    QCOMPARE(form->dmflagsPage->Timelimit->Value(), 0);
    QCOMPARE(form->TabControl->tabIndex(), 0);
    QVERIFY(form->openglPage->isVisibleTo(form.get()));
    QCOMPARE(form->infoPage->Memo1->toPlainText(), memoOf({}));
    // With no game found, path shows the placeholder and run stays disabled.
    QCOMPARE(form->path->text(), QString::fromStdString(corvane::game_path_placeholder()));
    QVERIFY(!form->run->isEnabled());
    QVERIFY(form->Showcommandline1->isChecked());
}

void SettingsTest::autosaveOffRestoresOnlyMain()
{
    Fixture f;
    // Changes to non-[Main] controls that the load must leave alone.
    f.form->openglPage->gl_finish->setState(!f.form->openglPage->gl_finish->isChecked());
    f.form->infoPage->Memo1->setPlainText(QStringLiteral("mine"));
    const auto before = snapshot(*f.form);
    const QString other = f.start.file(QStringLiteral("other.cvx"));
    // save_set=0 in the loaded file limits the load to [Main]; its OpenGL, Info and path values
    // are ignored.
    testing::writeFile(other, "[Main]\r\nsave_set=0\r\nTabControl=2\r\ncommand=abc\r\nclose=1\r\n"
                              "Showcommandline1=0\r\nrun=0\r\ncommand_line=1\r\npath=/nowhere/quake2\r\n"
                              "[OpenGL]\r\ngl_finish=0\r\ngl_log=0\r\n[Info]\r\nline 0=theirs\r\n");
    // A map added before the load must show up in the map list afterwards, so the load refreshes
    // that list.
    testing::writeFile(gameRoot(f.start) + QStringLiteral("/baseq2/maps/new.bsp"), "x");
    f.form->loadsettings(other);

    // Only the [Main] controls the file sets may differ from the snapshot taken before; path is
    // not among them.
    auto expected = before;
    expected["TabControl"] = "2";
    expected["command"] = "abc";
    expected["menu close"] = "1";
    expected["menu Showcommandline1"] = "0";
    expected["run"] = "0";
    expected["command_line"] = "1";
    expected["menu save_set"] = "0";
    QCOMPARE(differences(expected, snapshot(*f.form)), QStringList());
    QCOMPARE(f.seams.boxTexts(), QStringList());
    QVERIFY(f.form->gamePage->map_FileListBox->items().contains(QStringLiteral("new.bsp")));
}

void SettingsTest::missingFileWritesTheDefaultFile()
{
    Fixture f;
    f.form->openglPage->gl_log->setState(!f.form->openglPage->gl_log->isChecked());
    const bool log = f.form->openglPage->gl_log->isChecked();
    const QString other = f.start.file(QStringLiteral("other.cvx"));
    // dialogAnswers is used in order: the first answer goes to the Load dialog, the second to the
    // game prompt the missing file leads to.
    f.seams.dialogAnswers.push_back(other); // "Load..." names a file that is not there
    f.seams.dialogAnswers.push_back(f.exe); // and the game is asked for
    f.form->Menu_File_Load->trigger();

    // The missing file still becomes current but is not created; the window's state is written to
    // the default file, including the answered game path.
    QCOMPARE(f.form->SettingsPath, other);
    QCOMPARE(f.seams.dialogs.size(), 2u);
    QVERIFY(!QFile::exists(other));
    QCOMPARE(f.stored(f.defaultFile()).boolean("gl_log"), log);
    QCOMPARE(f.stored(f.defaultFile()).text("path"), f.exe.toStdString());

    // The next save to the current file creates it.
    f.form->Menu_File_Save->trigger();
    // Save creates the current file with the same values the default file holds.
    QCOMPARE(fileValues(other), fileValues(f.defaultFile()));
}

void SettingsTest::failedSaveKeepsFilesAndTells()
{
    Fixture f;
    const QByteArray before = testing::readFile(f.defaultFile());
    testing::writeFile(f.start.file(QStringLiteral("regular")), "x");
    // A path whose parent is a regular file, so the write fails with "Not a directory".
    f.form->SettingsPath = f.start.file(QStringLiteral("regular/named.cvx"));
    f.form->openglPage->gl_log->setState(!f.form->openglPage->gl_log->isChecked());
    f.form->Menu_File_Save->trigger();

    // One error box only: Save writes the current file first and stops when that write fails.
    QCOMPARE(f.seams.boxes.size(), 1u);
    QCOMPARE(f.seams.boxes[0].kind, BoxKind::Error);
    QCOMPARE(f.seams.boxes[0].text, QStringLiteral("Unable to write to ") + f.form->SettingsPath +
                                        QStringLiteral(": Not a directory"));
    // The second save of "Save" did not run.
    QCOMPARE(testing::readFile(f.defaultFile()), before);
    QCOMPARE(testing::readFile(f.start.file(QStringLiteral("regular"))), QByteArray("x"));
}

void SettingsTest::loadDialog()
{
    Fixture f;
    const QString before = f.form->openglPage->intensity_txt->text();
    // Moves the readout off its loaded value so the cancelled load below can be seen restoring it.
    f.form->openglPage->intensity->press(+1);
    QVERIFY(f.form->openglPage->intensity_txt->text() != before);

    // Cancelled: the current file is read again.
    f.form->Menu_File_Load->trigger();
    // A cancelled Load re-reads the current file, undoing the unsaved change.
    QCOMPARE(f.form->openglPage->intensity_txt->text(), before);
    QCOMPARE(f.seams.dialogs.size(), 1u);
    const auto &r = f.seams.dialogs[0];
    QVERIFY(!r.save);
    QCOMPARE(r.title, QStringLiteral("Select Corvane settings file"));
    QCOMPARE(r.directory, f.form->StartDir);
    QCOMPARE(r.fileName, QString());
    QCOMPARE(r.defaultSuffix, QStringLiteral("cvx"));
    QCOMPARE(r.filters, QStringList{"Corvane files (*.cvx)"});

    // Confirmed: the chosen file, its letters as they are, becomes current.
    const QString named = f.start.file(QStringLiteral("My Folder/Named.CVX"));
    testing::writeFile(named, settingsNaming(f.exe, "[OpenGL]\r\nintensity=55\r\n"));
    f.seams.dialogAnswers.push_back(named);
    f.form->Menu_File_Load->trigger();
    QCOMPARE(f.form->SettingsPath, named);
    QCOMPARE(f.form->openglPage->intensity_txt->text(), QStringLiteral("5.5"));
    QCOMPARE(f.seams.boxTexts(), QStringList());
}

void SettingsTest::saveAsDialog()
{
    Fixture f;
    f.form->openglPage->gl_log->setState(!f.form->openglPage->gl_log->isChecked());
    const bool log = f.form->openglPage->gl_log->isChecked();

    // Cancelled: the current file is saved all the same.
    f.form->Menu_File_Saveas->trigger();
    QCOMPARE(f.stored(f.defaultFile()).boolean("gl_log"), log);
    QCOMPARE(f.seams.dialogs.size(), 1u);
    QVERIFY(f.seams.dialogs[0].save);
    // With only the default file current, the dialog proposes "default" in the start folder.
    QCOMPARE(f.seams.dialogs[0].fileName, QStringLiteral("default"));
    QCOMPARE(f.seams.dialogs[0].directory, f.form->StartDir);
    QCOMPARE(f.seams.dialogs[0].defaultSuffix, QStringLiteral("cvx"));
    QCOMPARE(f.seams.dialogs[0].filters, QStringList{"Corvane files (*.cvx)"});

    // Confirmed: the named file becomes current and is proposed next time.
    const QString named = f.start.file(QStringLiteral("Mine.cvx"));
    f.seams.dialogAnswers.push_back(named);
    f.form->Menu_File_Saveas->trigger();
    QCOMPARE(f.form->SettingsPath, named);
    QVERIFY(QFile::exists(named));
    f.form->Menu_File_Saveas->trigger();
    // Once a named file is current, the next Save As proposes its full path.
    QCOMPARE(f.seams.dialogs.back().fileName, named);

    // "Save" writes the named file, then the default file, with the same content.
    f.form->openglPage->gl_log->setState(!log);
    f.form->Menu_File_Save->trigger();
    QCOMPARE(f.stored(named).boolean("gl_log"), !log);
    // Save writes both files from the same state, so their values match key for key.
    QCOMPARE(fileValues(f.defaultFile()), fileValues(named));
    QCOMPARE(f.seams.boxTexts(), QStringList());
}

void SettingsTest::exitSave()
{
    {
        // Autosave on: the default file gets the window's state, even with a named file current.
        Fixture f;
        const QString named = f.start.file(QStringLiteral("named.cvx"));
        // A file that is current but must stay as it was: the exit save goes only to the default
        // file.
        testing::writeFile(named, "; mine\r\n");
        f.form->SettingsPath = named;
        f.form->openglPage->gl_log->setState(!f.form->openglPage->gl_log->isChecked());
        f.form->Menu_File_Exit->trigger();
        // The exit is recorded as one exit with code 0.
        QCOMPARE(f.seams.exits, std::vector<int>{0});
        QCOMPARE(f.stored(f.defaultFile()).boolean("gl_log"), f.form->openglPage->gl_log->isChecked());
        QCOMPARE(testing::readFile(named), QByteArray("; mine\r\n"));
    }
    {
        // Autosave turned off from the menu: nothing is written.
        Fixture f;
        const QByteArray before = testing::readFile(f.defaultFile());
        // Three triggers toggle off, on, and off again; the state after the last one decides
        // whether exit saves.
        f.form->save_set->trigger();
        QVERIFY(!f.form->save_set->isChecked());
        f.form->save_set->trigger();
        QVERIFY(f.form->save_set->isChecked());
        f.form->save_set->trigger();
        f.form->openglPage->gl_log->setState(!f.form->openglPage->gl_log->isChecked());
        f.form->end_program();
        QCOMPARE(f.seams.exits, std::vector<int>{0});
        QCOMPARE(testing::readFile(f.defaultFile()), before);
    }
}

void SettingsTest::resetAll()
{
    Fixture f;
    // fakeProcesses makes the restart below recorded instead of started.
    f.seams.fakeProcesses = true;
    const QString named = f.start.file(QStringLiteral("named.cvx"));
    testing::writeFile(named, "x");

    // No and Cancel each refuse the reset; either way the file, autosave, processes and exits stay
    // untouched.
    for (Answer no : {Answer::No, Answer::Cancel}) {
        f.seams.answers.push_back(no);
        f.form->Menu_Config_Reset->trigger();
    }
    QCOMPARE(f.seams.boxes.size(), 2u);
    QCOMPARE(f.seams.boxes[0].kind, BoxKind::Confirmation);
    QCOMPARE(f.seams.boxes[0].text, QStringLiteral("Are you sure?"));
    QVERIFY(QFile::exists(f.defaultFile()));
    QVERIFY(f.form->save_set->isChecked());
    QVERIFY(f.seams.processes.empty());
    QVERIFY(f.seams.exits.empty());

    f.seams.answers.push_back(Answer::Yes);
    f.form->Menu_Config_Reset->trigger();
    // Yes deletes the default file and turns autosave off, so the exit that follows writes nothing
    // back.
    QVERIFY(!QFile::exists(f.defaultFile())); // and the exit save did not bring it back
    QVERIFY(QFile::exists(named));
    QVERIFY(!f.form->save_set->isChecked());
    QCOMPARE(f.seams.processes.size(), 1u);
    // The reset starts this program again with no arguments in the start folder, then exits with
    // code 0.
    QCOMPARE(f.seams.processes[0].program, QCoreApplication::applicationFilePath());
    QCOMPARE(f.seams.processes[0].arguments, QStringList());
    QCOMPARE(f.seams.processes[0].workingDirectory, f.form->StartDir);
    QCOMPARE(f.seams.exits, std::vector<int>{0});
    // Only the three confirmations were shown.
    QCOMPARE(f.seams.boxes.size(), 3u);
}

void SettingsTest::vanishedModKeepsNotes()
{
    // These lines fall into [Etc.] after the naming lines. They point Game_Directory at a folder
    // that does not exist and store notes on the first and last memo lines.
    Fixture f("Game_Directory=@GAME@/removed_mod\r\nset_game=1\r\n"
              "[Info]\r\nline 0=first note\r\nline 28=last note\r\n");
    const QString gone = gameRoot(f.start) + QStringLiteral("/removed_mod");
    QCOMPARE(f.form->infoPage->Memo1->toPlainText(), memoOf({"first note"}, 28) + QStringLiteral("\nlast note"));
    // The missing folder falls back to the game root: GameName becomes "baseq2" and set_game is
    // cleared.
    QCOMPARE(f.form->gamePage->Game_Directory->directory(), gameRoot(f.start));
    QCOMPARE(f.form->GameName, QStringLiteral("baseq2"));
    QVERIFY(!f.form->gamePage->set_game->isChecked());

    QCOMPARE(f.startup.size(), 1u);
    QCOMPARE(f.startup[0].kind, BoxKind::Warning);
    // A single warning names the missing folder and the base game.
    QVERIFY2(f.startup[0].text.contains(gone), qPrintable(f.startup[0].text));
    QVERIFY(f.startup[0].text.contains(QStringLiteral("base game")));

    // The exit save must keep both notes despite the fallback.
    f.form->end_program();
    const auto stored = f.stored(f.defaultFile());
    QCOMPARE(stored.text("line 0"), std::string("first note"));
    QCOMPARE(stored.text("line 28"), std::string("last note"));
}

void SettingsTest::shortMemoGetsAllStoredLines()
{
    QByteArray info = "[Info]\r\n";
    for (int i = 0; i < corvane::StoredMemoLines; ++i)
        info += "line " + QByteArray::number(i) + "=n" + QByteArray::number(i) + "\r\n";
    Fixture f(info);
    // The memo is cut to one line so the reload must bring back lines it no longer has.
    f.form->infoPage->Memo1->setPlainText(QStringLiteral("only one line"));
    // With no dialog answer the Load is cancelled, which re-reads the current file.
    f.form->Menu_File_Load->trigger();
    const QStringList lines = f.form->infoPage->Memo1->toPlainText().split(QLatin1Char('\n'));
    // All StoredMemoLines lines return; n28 last means StoredMemoLines is 29.
    QCOMPARE(lines.size(), corvane::StoredMemoLines);
    QCOMPARE(lines.first(), QStringLiteral("n0"));
    QCOMPARE(lines.last(), QStringLiteral("n28"));
}

void SettingsTest::unreadableSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("sparse file over 64 MB") << "huge";
}

// Whatever stands at the settings file's name (a FIFO would block an ordinary open, /dev/zero
// never ends), start-up and "Load..." report it at once, the window opens, and nothing is saved
// over it or made beside it.
void SettingsTest::unreadableSettingsFile()
{
    QFETCH(QString, kind);
    testing::StartFolder start;
    testing::Seams seams;
    // Builds the row's obstacle at `path`. For "huge", a short valid file is extended with
    // truncate to one byte past 64 MiB, (64 << 20) + 1 = 67108865 bytes, leaving the rest as a
    // hole.
    auto make = [&](const QString &path) {
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else {
            testing::writeFile(path, "[Main]\r\nsave_set=1\r\n");
            QCOMPARE(::truncate(name.constData(), (64 << 20) + 1), 0);
        }
    };
    // True when the obstacle is exactly as make left it: an empty folder, a FIFO that is not a
    // link, a link still aiming at /dev/zero, or the big file with its size and first lines
    // intact.
    auto unchanged = [&](const QString &path) {
        const QFileInfo info(path);
        if (kind == QLatin1String("folder"))
            return info.isDir() && QDir(path).isEmpty();
        if (kind == QLatin1String("fifo"))
            return !info.isFile() && !info.isDir() && info.exists() && !info.isSymLink();
        if (kind == QLatin1String("zero"))
            return info.isSymLink() && info.symLinkTarget() == QLatin1String("/dev/zero");
        return info.size() == (64 << 20) + 1 &&
               testing::readFile(path).startsWith("[Main]\r\nsave_set=1\r\n");
    };
    // Both the default name and the name Load will be given carry the obstacle.
    make(start.file(QStringLiteral("crvx.ini")));
    make(start.file(QStringLiteral("mine.cvx")));

    auto form = testing::makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QString file = form->default_settings_path();
    // Start-up shows one error that starts with "Unable to read", the path and ": it is "; the
    // rest of the text depends on the kind.
    QCOMPARE(seams.boxes.size(), 1u);
    QCOMPARE(seams.boxes[0].kind, BoxKind::Error);
    QVERIFY2(
        seams.boxes[0].text.startsWith(QStringLiteral("Unable to read ") + file + QStringLiteral(": it is ")),
        qPrintable(seams.boxes[0].text));
    // Nothing was applied, and the game was not asked for.
    QVERIFY(seams.dialogs.empty());
    // Nothing from the file was applied: no game was asked for, path keeps "quake2" and the memo
    // stays empty.
    QCOMPARE(form->path->text(), QStringLiteral("quake2"));
    QCOMPARE(form->infoPage->Memo1->toPlainText(), memoOf({}));

    const QString named = QFileInfo(file).dir().filePath(QStringLiteral("mine.cvx"));
    seams.dialogAnswers.push_back(named);
    // Load of an unreadable file gives a second error of the same form instead of blocking or
    // reading without end.
    form->Menu_File_Load->trigger();
    QCOMPARE(seams.boxes.size(), 2u);
    QCOMPARE(seams.boxes[1].kind, BoxKind::Error);
    QVERIFY2(seams.boxes[1].text.startsWith(QStringLiteral("Unable to read ") + named +
                                            QStringLiteral(": it is ")),
             qPrintable(seams.boxes[1].text));

    form->end_program();
    QCOMPARE(seams.exits, std::vector<int>{0});
    // Exit added no box, and neither obstacle was written over.
    QCOMPARE(seams.boxes.size(), 2u);
    QVERIFY(unchanged(file));
    QVERIFY(unchanged(named));
    // Only the two obstacles and four .wav files are in the start folder, so no save or temporary
    // file was left beside them.
    QCOMPARE(
        QDir(start.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{"crvx.ini", "mine.cvx", "sound16_11.wav", "sound16_22.wav", "sound8_11.wav", "sound8_22.wav"}));
}

// Expands to a main that creates the application object and runs SettingsTest's slots as tests.
QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
