// The settings object without a widget: loading by the key table's defaults and ranges, the
// radio groups, the rules that tie one value to another, and saving.
#include "core/listings/content.h"
#include "core/settings/settings.h"

#include <QtTest>

using corvane::Lightmap;
using corvane::Settings;
using corvane::Skill;

// Each slot builds its own Settings, either default-constructed or loaded from text, so no state
// carries from one slot to the next. A slot whose name ends in _data supplies rows that QtTest
// feeds, one at a time, to the slot of the same name through QFETCH.
class SettingsObjectTest : public QObject
{
    Q_OBJECT
private slots:
    void loadedValue_data();
    void loadedValue();
    void emptyFileGivesTheDefaults();
    void autosaveOffRestoresOnlyMain();
    void gamePath();
    void setterRanges_data();
    void setterRanges();
    void radioGroups();
    void mapPicksAMap();
    void choosingInAList();
    void gunPictures();
    void recordingADemo();
    void demoName();
    void gameDirectory();
    void resolutionSize();
    void enabledStates();
    void saving();
};

namespace {

// Reads any key as a string so that one data table can compare booleans, integers and text alike.
// It looks up the key's form in the key table and calls the matching getter, with booleans shown
// as "1" or "0". The String case breaks out of the switch and falls through to text().
QString valueOf(const Settings &s, std::string_view key)
{
    switch (corvane::settings_key(key).form) {
    case corvane::ValueForm::Boolean:
        return s.boolean(key) ? QStringLiteral("1") : QStringLiteral("0");
    case corvane::ValueForm::Integer:
        return QString::number(s.integer(key));
    case corvane::ValueForm::String:
        break;
    }
    return QString::fromStdString(s.text(key));
}

// Loads the file text into a fresh Settings and returns it. Unless a place is passed, the place is
// default-constructed, which emptyFileGivesTheDefaults treats as no game found.
Settings loaded(const QByteArray &file, const corvane::SettingsPlace &place = {})
{
    Settings s;
    s.load(file.toStdString(), place);
    return s;
}

// A place where the game is found at "/games/q2" and every folder can be entered.
corvane::SettingsPlace gameAt(const std::string &root = "/games/q2")
{
    corvane::SettingsPlace place;
    place.start_dir = "/start";
    // Only the exact path root + "/quake2" counts as the game. For example, "/games/q2/quake2"
    // gives "/games/q2", while "/nowhere/quake2" gives nullopt. root is captured by value because
    // the lambda lives on in the returned place after the parameter is gone.
    place.find_game = [root](const std::string &path) -> std::optional<std::string> {
        if (path == root + "/quake2")
            return root;
        return std::nullopt;
    };
    return place;
}

} // namespace

// Each row holds file text with LF line ends, which loadedValue turns into CRLF, the key to read,
// and the string that valueOf must return for it.
void SettingsObjectTest::loadedValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Out of range, as each kind of control takes it.
    QTest::newRow("stepper above") << QByteArray("[OpenGL]\nmipmap_texture_updown=99")
                                   << "mipmap_texture_updown"
                                   << "40";
    // A value far beyond the top is clamped to the top, 100 here. It does not wrap or fall back to
    // a default.
    QTest::newRow("stepper huge") << QByteArray("[OpenGL]\nintensity=99999999") << "intensity"
                                  << "100";
    QTest::newRow("stepper below") << QByteArray("[Mouse]\nm_pitch=-5") << "m_pitch"
                                   << "0";
    QTest::newRow("track bar below") << QByteArray("[Mouse]\nsensitivity=-4") << "sensitivity"
                                     << "0";
    QTest::newRow("track bar above") << QByteArray("[Gun]\ngun_x=40") << "gun_x"
                                     << "10";
    // 900 is above this spin edit's range and comes back as its top, 666, which setterRanges also
    // uses for timelimit.
    QTest::newRow("spin edit 900") << QByteArray("[Skill]\nfraglimit=900") << "fraglimit"
                                   << "666";
    // The picture position is clamped to 32767.
    QTest::newRow("picture far off") << QByteArray("[Gun]\ngun_img.left=99999") << "gun_img.left"
                                     << "32767";
    // Combos behave differently from steppers: an index outside the items becomes -1 instead of
    // the nearest end.
    QTest::newRow("combo beyond items") << QByteArray("[Gun]\nhand=3") << "hand"
                                        << "-1";
    QTest::newRow("combo negative") << QByteArray("[OpenGL]\nTexture_mode=-3") << "Texture_mode"
                                    << "-1";
    // 6 is inside this combo's items, so it is kept. This row marks the upper edge that the
    // previous two rows overstep.
    QTest::newRow("combo last item") << QByteArray("[OpenGL]\nTexturesolidmode=6") << "Texturesolidmode"
                                     << "6";
    QTest::newRow("resolution beyond the modes") << QByteArray("[OpenGL]\nresolution=10") << "resolution"
                                                 << "-1";
    // Tabs are different again: an index out of range falls back to 0, the first tab, not to -1.
    // The next row shows that 5 is still inside the range.
    QTest::newRow("tab 9 is the first") << QByteArray("[Main]\nTabControl=9") << "TabControl"
                                        << "0";
    QTest::newRow("tab 5") << QByteArray("[Main]\nTabControl=5") << "TabControl"
                           << "5";
    // An engine number that is not known becomes 0, the same rule that setterRanges applies to 4.
    QTest::newRow("unknown engine") << QByteArray("[Main]\nengine=7") << "engine"
                                    << "0";
    // The value forms.
    QTest::newRow("hex") << QByteArray("[OpenGL]\nresolution=0x9") << "resolution"
                         << "9";
    // Text that does not parse as an integer reads as 0, not as the key's default.
    QTest::newRow("malformed integer") << QByteArray("[OpenGL]\nresolution=nine") << "resolution"
                                       << "0";
    // Any nonzero number counts as true, so -2 reads as set.
    QTest::newRow("boolean any number") << QByteArray("[OpenGL]\ngl_finish=-2") << "gl_finish"
                                        << "1";
    // A value that is not a number still reads as true here.
    QTest::newRow("malformed boolean") << QByteArray("[OpenGL]\ngl_finish=no") << "gl_finish"
                                       << "1";
    // Both the section name and the key name are matched without regard to case.
    QTest::newRow("names ignore case") << QByteArray("[MAIN]\ntabcontrol=4") << "TabControl"
                                       << "4";
    // The blanks around the value and one pair of enclosing quotes are removed, and the blanks
    // inside the quotes are kept.
    QTest::newRow("text unquoted") << QByteArray("[Main]\ncommand=  \" +set a 1 \"  ") << "command"
                                   << " +set a 1 ";
    // A memo line of 2000 characters is cut to its first 1023.
    QTest::newRow("memo line cut") << QByteArray("[Info]\nline 4=" + QByteArray(2000, 'x')) << "line 4"
                                   << QString(1023, QLatin1Char('x'));
    // Radio groups: one flag for each stored button, whatever the file says.
    QTest::newRow("lightmap both set is mono") << QByteArray("[OpenGL]\nlightmap_color=1") << "lightmap_color"
                                               << "0";
    // With mono cleared explicitly, color wins. In the previous row mono was missing from the
    // file, so both flags were set and the group settled on mono.
    QTest::newRow("lightmap color") << QByteArray("[OpenGL]\nlightmap_mono=0\nlightmap_color=1")
                                    << "lightmap_color"
                                    << "1";
    // When both easy and normal are set, the group settles on Hard, and the easy flag is cleared.
    QTest::newRow("skill both set is hard")
        << QByteArray("[Skill]\nskill_easy=1\nskill_normal=1") << "skill_easy"
        << "0";
    // A plain boolean that is not part of a resolved group keeps the 0 from the file.
    QTest::newRow("sound_8bit 0") << QByteArray("[Sound]\nsound_8bit=0") << "sound_8bit"
                                  << "0";
    // Values that loading sets through another's rule.
    QTest::newRow("names left to the engine sorted once")
        << QByteArray("[Engine]\nleft_to_engine=vid_gamma  gl_mode vid_gamma") << "left_to_engine"
        << "gl_mode vid_gamma";
    // An empty index (-1) beside a known size takes that size's index. 640x480 gives 3, the
    // default index that resolutionSize also checks.
    QTest::newRow("size of a mode is its index")
        << QByteArray("[OpenGL]\nresolution=-1\n[Screen]\nresolution_size=640x480") << "resolution"
        << "3";
    // A size that matches no mode is kept as text while the index stays -1.
    QTest::newRow("size of no mode") << QByteArray(
                                            "[OpenGL]\nresolution=-1\n[Screen]\nresolution_size=1366x768")
                                     << "resolution_size"
                                     << "1366x768";
    // When the file gives a valid index, a stored size beside it is dropped to empty.
    QTest::newRow("size beside a mode's index")
        << QByteArray("[OpenGL]\nresolution=2\n[Screen]\nresolution_size=1366x768") << "resolution_size"
        << "";
    // A named recording turns Timedemo off on load, the same rule that recordingADemo shows
    // through the setters.
    QTest::newRow("recording turns Timedemo off")
        << QByteArray("[Etc.]\ndemo_rec_name=d\ndemo_rec=1\nTimedemo=1") << "Timedemo"
        << "0";
    // The name is run through space_replace on load, just as it is when set_text is used.
    QTest::newRow("demo name blanks") << QByteArray("[Etc.]\ndemo_rec_name=my demo") << "demo_rec_name"
                                      << QString::fromStdString(corvane::space_replace("my demo"));
    // File-list selections are never restored: row 3 loads as -1, even though the game path is
    // found.
    QTest::newRow("file lists end without a selection")
        << QByteArray("[Main]\npath=/games/q2/quake2\n[Etc.]\ndemo_FileListBox=3") << "demo_FileListBox"
        << "-1";
    // Index 52 of the standard map list is accepted and 53 is not. Both rows need the game path
    // found by gameAt.
    QTest::newRow("standard map kept")
        << QByteArray("[Main]\npath=/games/q2/quake2\n[Etc.]\nmap_ListBox=52") << "map_ListBox"
        << "52";
    QTest::newRow("standard map beyond")
        << QByteArray("[Main]\npath=/games/q2/quake2\n[Etc.]\nmap_ListBox=53") << "map_ListBox"
        << "-1";
}

// Line ends are made CRLF and a final CRLF is added, so each row is loaded the way a saved file
// looks. gameAt() is passed so that "/games/q2/quake2" counts as found, which the map-list rows
// depend on.
void SettingsObjectTest::loadedValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(valueOf(loaded(file.replace('\n', "\r\n") + "\r\n", gameAt()), key.toStdString()), expected);
}

// Empty text with the default place means no game is found. Every key outside a radio group is
// checked against its default, and then the groups and the formatted readouts are checked.
void SettingsObjectTest::emptyFileGivesTheDefaults()
{
    const Settings s = loaded({});
    for (const corvane::SettingKey &k : corvane::settings_keys()) {
        const QString key = QString::fromLatin1(k.key);
        // Radio-group flags are skipped here because they are checked below through lightmap(),
        // skill() and the sample getters.
        if (!k.radio_group.empty())
            continue;
        if (k.form == corvane::ValueForm::Boolean) // no game: the launch is off
            QVERIFY2(s.boolean(k.key) == (k.key != "run" && k.key != "set_game_enabled"), qPrintable(key));
        else if (k.key == "map_ListBox") // "+map" came on with nothing chosen
            QCOMPARE(s.integer(k.key), 0);
        else if (k.form == corvane::ValueForm::Integer)
            QVERIFY2(s.integer(k.key) == corvane::in_range(k, k.fallback), qPrintable(key));
        else
            QVERIFY2(s.text(k.key).empty(), qPrintable(key));
    }
    // The empty load gives Hard, while a default-constructed Settings gives Normal (radioGroups).
    // Missing flags read as set, and "both set" resolves to Hard.
    QCOMPARE(s.lightmap(), Lightmap::Mono);
    QCOMPARE(s.skill(), Skill::Hard);
    // Both sample choices come out true after an empty load, whereas a default-constructed
    // Settings has both false.
    QVERIFY(s.sample_16bit() && s.sample_22khz());
    // The readouts use different precisions: m_yaw shows three decimals, s_mixahead two, and
    // gl_particle_size none.
    QCOMPARE(s.readout("m_yaw"), std::string("0.000"));
    QCOMPARE(s.readout("s_mixahead"), std::string("0.00"));
    QCOMPARE(s.readout("gl_particle_size"), std::string("0"));
}

void SettingsObjectTest::autosaveOffRestoresOnlyMain()
{
    Settings s;
    s.set_boolean("gl_finish", true);
    s.set_text("line 0", "mine");
    // The file's path "/elsewhere/quake2" is not found under the default place, so expected leaves
    // path at its default.
    s.load("[Main]\r\nsave_set=0\r\nTabControl=2\r\ncommand=abc\r\nrun=0\r\npath=/elsewhere/quake2\r\n"
           "[OpenGL]\r\ngl_finish=0\r\n[Info]\r\nline 0=theirs\r\n");
    Settings expected;
    expected.set_boolean("gl_finish", true);
    expected.set_text("line 0", "mine");
    expected.set_boolean("save_set", false);
    expected.set_integer("TabControl", 2);
    expected.set_text("command", "abc");
    expected.set_boolean("run", false);
    // command_line is also absent from the file and, like close, comes out true.
    expected.set_boolean("close", true); // missing, so true
    expected.set_boolean("command_line", true);
    // Comparing the two saved texts covers every key at once instead of listing them one by one.
    QCOMPARE(s.save(), expected.save());
}

void SettingsObjectTest::gamePath()
{
    // Found: the game's folder first, then the stored game directory.
    Settings found =
        loaded("[Main]\r\npath=/games/q2/quake2\r\n[Etc.]\r\nGame_Directory=/games/q2/ctf\r\n", gameAt());
    // The found path keeps its full form, and game_root() is the folder that find_game returned.
    QCOMPARE(found.text("path"), std::string("/games/q2/quake2"));
    QCOMPARE(found.game_root(), std::string("/games/q2"));
    QCOMPARE(found.text("Game_Directory"), std::string("/games/q2/ctf"));
    // Game_Directory names a folder other than the game root, so "+set game" comes on, and so does
    // run.
    QVERIFY(found.boolean("set_game") && found.set_game_enabled() && found.boolean("run"));

    // A stored directory that cannot be entered leaves the game's folder.
    corvane::SettingsPlace place = gameAt();
    // Only the stored mod folder is refused. Every other folder can still be entered.
    place.can_enter = [](const std::string &dir) { return dir != "/games/q2/gone"; };
    const Settings vanished =
        loaded("[Main]\r\npath=/games/q2/quake2\r\n[Etc.]\r\nGame_Directory=/games/q2/gone\r\n"
               "set_game=1\r\nset_game_enabled=1\r\n",
               place);
    // The directory falls back to the game root, and set_game is cleared even though the file set
    // both flags.
    QCOMPARE(vanished.text("Game_Directory"), std::string("/games/q2"));
    QVERIFY(!vanished.boolean("set_game") && !vanished.set_game_enabled());

    // Not found: no path, no launch, the command line shown.
    const Settings lost =
        loaded("[Main]\r\npath=/nowhere/quake2\r\nShowcommandline1=0\r\nrun=1\r\n", gameAt());
    // The path is cleared because find_game does not know "/nowhere/quake2".
    QCOMPARE(lost.text("path"), std::string());
    // run=1 from the file is overridden, and Showcommandline1 is forced on despite the 0 in the
    // file.
    QVERIFY(!lost.boolean("run") && !lost.set_game_enabled() && lost.boolean("Showcommandline1"));
}

// The setters apply the same per-control ranges as loading: clamping for spin edits and track
// bars, -1 for combos, 0 for tabs and unknown engines.
void SettingsObjectTest::setterRanges_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("spin edit above") << "timelimit" << 667 << 666;
    QTest::newRow("track bar below") << "gun_z" << -11 << -10;
    QTest::newRow("stepper in range") << "m_side" << 55 << 55;
    QTest::newRow("combo beyond") << "crosshair" << 4 << -1;
    QTest::newRow("list last") << "map_ListBox" << 52 << 52;
    // A file list takes any row, even 5000, with no upper bound, unlike map_ListBox.
    QTest::newRow("file list any row") << "demo_FileListBox" << 5000 << 5000;
    // 6 is past the last tab (5 is kept on load), so it falls back to 0.
    QTest::newRow("tab beyond") << "TabControl" << 6 << 0;
    QTest::newRow("engine as given") << "engine" << 3 << 3;
    QTest::newRow("engine unknown is automatic") << "engine" << 4 << 0;
}

// Each row starts from a default Settings, so rules tying one key to another start from the same
// state every time.
void SettingsObjectTest::setterRanges()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(int, expected);
    Settings s;
    s.set_integer(key.toStdString(), value);
    QCOMPARE(s.integer(key.toStdString()), expected);
}

// The defaults here come from construction without a load: Mono, Normal, and neither sample choice
// set.
void SettingsObjectTest::radioGroups()
{
    Settings s;
    QCOMPARE(s.lightmap(), Lightmap::Mono);
    QCOMPARE(s.skill(), Skill::Normal);
    QVERIFY(!s.sample_16bit() && !s.sample_22khz());
    // The order of the list ends on each group's starting value, after visiting the others. After
    // every choice, at most one of the two stored flags may be set.
    for (const Lightmap choice : {Lightmap::Color, Lightmap::None, Lightmap::Mono}) {
        s.set_lightmap(choice);
        QCOMPARE(s.lightmap(), choice);
        QVERIFY(!(s.boolean("lightmap_mono") && s.boolean("lightmap_color")));
    }
    for (const Skill choice : {Skill::Easy, Skill::Hard, Skill::Normal}) {
        s.set_skill(choice);
        QCOMPARE(s.skill(), choice);
        QVERIFY(!(s.boolean("skill_easy") && s.boolean("skill_normal")));
    }
    // "skill_normal" is the Hard button's flag.
    s.set_skill(Skill::Hard);
    QVERIFY(s.boolean("skill_normal"));
    // Radio flags can be changed only through the group setters. Writing one as a boolean, or
    // reading it as an integer, throws logic_error, while a key that does not exist throws
    // out_of_range.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, s.set_boolean("lightmap_mono", false));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, s.integer("lightmap_mono"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, s.boolean("no_such_key"));
}

// Turning "+map" on with nothing chosen selects row 0 of map_ListBox, so a map is always chosen.
void SettingsObjectTest::mapPicksAMap()
{
    Settings s;
    s.set_boolean("map", true);
    QCOMPARE(s.integer("map_ListBox"), 0);
    QVERIFY(s.has_map_selection());

    // A file already chosen is kept.
    Settings file;
    // With a file row already chosen, turning map on leaves map_ListBox at -1 and keeps that row.
    file.set_integer("map_FileListBox", 2);
    file.set_boolean("map", true);
    QCOMPARE(file.integer("map_ListBox"), -1);
    QCOMPARE(file.integer("map_FileListBox"), 2);

    // Off: nothing is chosen any more.
    file.set_integer("map_ListBox", 4);
    file.set_integer("demo2_FileListBox", 1);
    // Turning map off clears all five lists, whichever one held the selection.
    file.set_boolean("map", false);
    for (const char *list :
         {"map_ListBox", "map_FileListBox", "demo_FileListBox", "map2_FileListBox", "demo2_FileListBox"})
        QCOMPARE(file.integer(list), -1);
    QVERIFY(!file.has_map_selection());
}

// choose_item selects one row, clears every other list, and turns map on.
void SettingsObjectTest::choosingInAList()
{
    Settings s;
    s.set_text("demo_rec_name", "rec");
    s.set_boolean("demo_rec", true);
    s.set_integer("map_ListBox", 5);
    // Choosing in a map file list clears the standard list but leaves recording on.
    s.choose_item("map2_FileListBox", 2);
    QCOMPARE(s.integer("map2_FileListBox"), 2);
    QCOMPARE(s.integer("map_ListBox"), -1);
    QVERIFY(s.boolean("map") && s.boolean("demo_rec"));

    // A demo is played, not recorded.
    s.choose_item("demo_FileListBox", 0);
    // Choosing a demo clears the map file list and turns recording off, because a demo is played
    // rather than recorded.
    QCOMPARE(s.integer("map2_FileListBox"), -1);
    QVERIFY(s.boolean("map") && !s.boolean("demo_rec"));

    s.choose_item("map_ListBox", 9);
    QCOMPARE(s.integer("demo_FileListBox"), -1);
    QCOMPARE(s.integer("map_ListBox"), 9);
    // hand is a combo, not a list, so choose_item refuses it.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, s.choose_item("hand", 1));
}

// The gun picture's place follows the gun_z and gun_x track bars. From the defaults 112 and 136,
// setting z to -3 and x to 4 gives 82 and 176: top falls by 30 and left rises by 40.
void SettingsObjectTest::gunPictures()
{
    Settings s;
    QCOMPARE(s.integer("gun_img.top"), 112);
    QCOMPARE(s.integer("gun_img.left"), 136);
    s.set_integer("gun_z", -3);
    s.set_integer("gun_x", 4);
    QCOMPARE(s.integer("gun_img.top"), 82);
    QCOMPARE(s.integer("gun_img.left"), 176);
    // Loading puts the stored places back, whatever the track bars say.
    s.load("[Main]\r\n[Gun]\r\ngun_z=5\r\ngun_x=5\r\ngun_img.top=30\r\ngun_img.left=100\r\n");
    // The loaded picture places win over what gun_z=5 and gun_x=5 would give, because the file's
    // own picture values are applied.
    QCOMPARE(s.integer("gun_img.top"), 30);
    QCOMPARE(s.integer("gun_img.left"), 100);
    // The sample setters write the stored flags: 16-bit on shows as sound_8bit set, and 22 kHz off
    // shows as sound_11kHz cleared.
    s.set_sample_16bit(true);
    s.set_sample_22khz(false);
    QVERIFY(s.boolean("sound_8bit") && !s.boolean("sound_11kHz"));
}

void SettingsObjectTest::recordingADemo()
{
    // Without a name, ticking changes nothing else (the window asks for one).
    Settings unnamed;
    unnamed.set_boolean("Timedemo", true);
    unnamed.set_boolean("demo_rec", true);
    // Without a name, recording and Timedemo both stay on, and no map is picked.
    QVERIFY(unnamed.boolean("demo_rec") && unnamed.boolean("Timedemo"));
    QCOMPARE(unnamed.integer("map_ListBox"), -1);

    Settings s;
    s.set_text("demo_rec_name", "run1");
    s.set_integer("demo_FileListBox", 3);
    s.set_boolean("Timedemo", true);
    s.set_boolean("demo_rec", true);
    // Once a name is set, turning on recording drops the demo selection, picks standard map 0 with
    // map on, and turns Timedemo off and disables it.
    QCOMPARE(s.integer("demo_FileListBox"), -1);
    QCOMPARE(s.integer("map_ListBox"), 0);
    QVERIFY(s.boolean("map"));
    QVERIFY(!s.boolean("Timedemo"));
    QVERIFY(!s.timedemo_enabled());

    // A map file already chosen is the one recorded.
    Settings onMap;
    onMap.set_text("demo_rec_name", "run2");
    onMap.set_integer("map2_FileListBox", 1);
    onMap.set_boolean("demo_rec", true);
    // A chosen map file row is kept as the map to record, so the standard list is not set.
    QCOMPARE(onMap.integer("map_ListBox"), -1);
    QCOMPARE(onMap.integer("map2_FileListBox"), 1);
}

void SettingsObjectTest::demoName()
{
    Settings s;
    // Recording cannot be turned on until a demo name is set.
    QVERIFY(!s.demo_rec_enabled());
    s.set_text("demo_rec_name", "a b");
    QCOMPARE(s.text("demo_rec_name"), corvane::space_replace("a b"));
    QVERIFY(s.demo_rec_enabled());
    s.set_boolean("demo_rec", true);
    // Emptied, the name takes recording with it.
    s.set_text("demo_rec_name", "");
    // Emptying the name clears demo_rec, and because nothing is being recorded, Timedemo becomes
    // available again.
    QVERIFY(!s.boolean("demo_rec"));
    QVERIFY(!s.demo_rec_enabled());
    QVERIFY(s.timedemo_enabled());
}

void SettingsObjectTest::gameDirectory()
{
    Settings s;
    s.set_text("path", "/games/q2/quake2");
    // Entering the game sets the directory to its root, which is no mod, so "+set game" stays off.
    s.enter_game("/games/q2");
    QCOMPARE(s.text("Game_Directory"), std::string("/games/q2"));
    QVERIFY(!s.boolean("set_game") && !s.set_game_enabled());

    // A mod turns "+set game" on; the base game's folder leaves it as it is.
    s.enter_game_directory("/games/q2/ctf");
    // A folder under the game root other than the root itself turns "+set game" on.
    QVERIFY(s.boolean("set_game") && s.set_game_enabled());
    // Entering baseq2 does not clear a set_game flag that is already on.
    s.enter_game_directory("/games/q2/baseq2");
    QVERIFY(s.boolean("set_game"));

    // Clearing "+set game" returns to the game's folder.
    s.set_boolean("set_game", false);
    // Clearing the flag also puts Game_Directory back to the game root.
    QVERIFY(!s.set_game_enabled());
    QCOMPARE(s.text("Game_Directory"), std::string("/games/q2"));

    // Outside the game: back to its folder, and a mod list's choice gives way to a standard map.
    s.enter_game_directory("/games/q2/ctf");
    // The mod's file list holds row 0 at this point.
    s.set_integer("map2_FileListBox", 0);
    // A folder outside the game root resets the directory and set_game. The mod list's choice is
    // cleared, and map_ListBox falls back to row 0.
    s.enter_game_directory("/elsewhere");
    QCOMPARE(s.text("Game_Directory"), std::string("/games/q2"));
    QVERIFY(!s.boolean("set_game") && !s.set_game_enabled());
    QCOMPARE(s.integer("map_ListBox"), 0);

    // The player's own folders hold mods of the game too.
    Settings player;
    // A player root counts as a second place for mods, so a folder under it is accepted as a mod
    // directory.
    player.set_player_roots({"/home/p/.yq2"});
    player.enter_game("/games/q2");
    player.enter_game_directory("/home/p/.yq2/rogue");
    QCOMPARE(player.text("Game_Directory"), std::string("/home/p/.yq2/rogue"));
    QVERIFY(player.boolean("set_game") && player.set_game_enabled());
}

// The default index is 3, and 640x480 loads as 3 (loadedValue), so the two agree.
void SettingsObjectTest::resolutionSize()
{
    Settings s;
    QCOMPARE(s.integer("resolution"), 3);
    // A size that matches no mode empties the index to -1 and is kept as text.
    s.set_text("resolution_size", "1366x768");
    QCOMPARE(s.integer("resolution"), -1);
    QCOMPARE(s.text("resolution_size"), std::string("1366x768"));
    // A known size is turned into its index, 4, and the text is cleared, so only one of the two is
    // ever held.
    s.set_text("resolution_size", "800x600");
    QCOMPARE(s.integer("resolution"), 4);
    QCOMPARE(s.text("resolution_size"), std::string());
    s.set_text("resolution_size", "1366x768");
    // Setting an index clears any custom size.
    s.set_integer("resolution", 1);
    QCOMPARE(s.text("resolution_size"), std::string());
}

void SettingsObjectTest::enabledStates()
{
    Settings s;
    // The limits stay disabled until skill_death is set.
    QVERIFY(!s.limits_enabled());
    s.set_boolean("skill_death", true);
    QVERIFY(s.limits_enabled());
    // The command line is enabled by default, but the command field is not enabled until
    // command_line is set.
    QVERIFY(s.command_line_enabled() && !s.command_enabled());
    s.set_boolean("command_line", true);
    QVERIFY(s.command_enabled());
    // Clearing run disables both the command line and the command field.
    s.set_boolean("run", false);
    QVERIFY(!s.command_line_enabled() && !s.command_enabled());
}

void SettingsObjectTest::saving()
{
    Settings s;
    s.set_text("path", "/games/q2/quake2");
    s.enter_game("/games/q2");
    s.set_integer("fraglimit", 20);
    s.set_text("line 1", "note");
    const std::string text = s.save();
    // The save starts with the Main section, TabControl first and then save_set.
    QVERIFY(text.starts_with("[Main]\r\nTabControl=0\r\nsave_set=1\r\n"));
    QVERIFY(text.find("\r\n[Info]\r\nline 0=\r\nline 1=note\r\n") != std::string::npos);
    // Saving into its own output changes nothing.
    QCOMPARE(s.save(text), text);

    // Lines of others stay where they are.
    const std::string kept = s.save("; mine\r\n[Gun]\r\nforeign=1\r\ncl_gun=0\r\n");
    // A comment and an unknown key keep their places, and cl_gun is rewritten where it stands, as
    // 1.
    QVERIFY(kept.starts_with("; mine\r\n[Gun]\r\nforeign=1\r\ncl_gun=1\r\n"));

    // Loaded back, the same file.
    Settings back;
    // gameAt() is needed here so that the saved path is found again. Otherwise the path would be
    // cleared and the two saves would differ.
    back.load(text, gameAt());
    QCOMPARE(back.save(), text);
}

// QTEST_MAIN builds the application object and runs the slots in the order they are declared.
QTEST_MAIN(SettingsObjectTest)
#include "test_settings_object.moc"
