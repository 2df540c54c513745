// The game's command line: which pieces a snapshot of the controls gives, in which order, as
// separate arguments, and the text shown for it.
#include "core/launch/command_line.h"

#include <QtTest>
#include <functional>

using corvane::LaunchSnapshot;
using Change = std::function<void(LaunchSnapshot &)>;
// Registering the function type lets each data row carry its own edit of the snapshot that
// arguments() applies to quiet().
Q_DECLARE_METATYPE(Change)

class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
    void words_data();
    void words();
    void standardMapNames();
    void names_data();
    void names();
    void serverGameNames_data();
    void serverGameNames();
};

namespace {

// Converted to a QStringList so that QCOMPARE prints both lists when they differ.
QStringList toList(const std::vector<std::string> &v)
{
    QStringList out;
    for (const auto &s : v)
        out << QString::fromStdString(s);
    return out;
}

// Sound, joystick and mouse on, nothing chosen: the command line is the path alone.
LaunchSnapshot quiet()
{
    LaunchSnapshot s;
    // A relative path is resolved against this folder, as the "relative path" row shows.
    s.start_dir = "/home/me/corvane";
    s.path = "/games/quake2/quake2";
    // Of the three device switches only joystick is set here. Rows that turn devices off set all
    // three to false.
    s.joystick = true;
    return s;
}

} // namespace

void CommandLineTest::arguments_data()
{
    // program is what gets started, arguments are passed one by one, and display is the text shown
    // for the whole line.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");

    const QString exe = QStringLiteral("/games/quake2/quake2");
    QTest::newRow("nothing") << Change([](LaunchSnapshot &) {}) << exe << QStringList{} << exe;
    // The original engine adds "+set" and a variable for each device that is off. The shown text
    // quotes the value; the argument itself has no quotes.
    QTest::newRow("sound, joystick, mouse off")
        << Change([](LaunchSnapshot &s) { s.sound_on = s.joystick = s.mouse_on = false; }) << exe
        << QStringList{"+set", "s_initsound", "0", "+set", "in_initjoy", "0", "+set", "in_initmouse", "0"}
        << exe + R"( +set s_initsound "0" +set in_initjoy "0" +set in_initmouse "0")";
    // Yamagi has no switch for the mouse, so in_initmouse is left out.
    QTest::newRow("Yamagi: no mouse switch") << Change([](LaunchSnapshot &s) {
        s.engine = corvane::Engine::Yamagi;
        s.sound_on = s.joystick = s.mouse_on = false;
    }) << exe << QStringList{"+set", "s_initsound", "0", "+set", "in_initjoy", "0"}
                                             << exe + R"( +set s_initsound "0" +set in_initjoy "0")";
    // Q2PRO uses s_enable and in_enable, and turning the joystick off adds nothing.
    QTest::newRow("Q2PRO: its own switches, no joystick") << Change([](LaunchSnapshot &s) {
        s.engine = corvane::Engine::Q2pro;
        s.sound_on = s.joystick = s.mouse_on = false;
    }) << exe << QStringList{"+set", "s_enable", "0", "+set", "in_enable", "0"}
                                                          << exe + R"( +set s_enable "0" +set in_enable "0")";
    QTest::newRow("Yamagi records as the original") << Change([](LaunchSnapshot &s) {
        s.engine = corvane::Engine::Yamagi;
        s.map = s.demo_rec = true;
        s.map_row = 0;
        s.demo_rec_name = "test";
    }) << exe << QStringList{"+map", "q2dm1", "+record", "test"}
                                                    << exe + " +map q2dm1 +record test";
    // Q2PRO refuses "record" until a level has loaded: a trigger records on entering the level,
    // once, and the player's own cl_beginmapcmd is left alone.
    const QString body = R"("record test;untrigger corvane_record #cl_enterlevel")";
    QTest::newRow("Q2PRO records when the level begins")
        << Change([](LaunchSnapshot &s) {
               s.engine = corvane::Engine::Q2pro;
               s.map = s.demo_rec = true;
               s.map_row = 0;
               s.demo_rec_name = "test";
           })
        << exe
        << QStringList{"+map", "q2dm1", "+alias", "corvane_record", body, "+trigger", "corvane_record",
                       "#cl_enterlevel"}
        << exe + " +map q2dm1 +alias corvane_record " + body + " +trigger corvane_record #cl_enterlevel";
    // The two leading dashes, the quote and the semicolon each become an underscore, while the
    // dash inside the name stays, giving "__z__q-1".
    QTest::newRow("Q2PRO: a name is no option of record, nor ends the command")
        << Change([](LaunchSnapshot &s) {
               s.engine = corvane::Engine::Q2pro;
               s.map = s.demo_rec = true;
               s.map_row = 0;
               s.demo_rec_name = "--z\";q-1";
           })
        << exe
        << QStringList{"+map", "q2dm1", "+alias", "corvane_record",
                       R"("record __z__q-1;untrigger corvane_record #cl_enterlevel")", "+trigger",
                       "corvane_record", "#cl_enterlevel"}
        << exe + " +map q2dm1 +alias corvane_record " +
               R"("record __z__q-1;untrigger corvane_record #cl_enterlevel")" +
               " +trigger corvane_record #cl_enterlevel";
    // A demo played back enters no level: nothing would record it, and nothing stays armed.
    QTest::newRow("Q2PRO: no recording armed for demo playback")
        << Change([](LaunchSnapshot &s) {
               s.engine = corvane::Engine::Q2pro;
               s.map = s.demo_rec = true;
               s.demo_file = {0, "duel.dm2"};
               s.demo_rec_name = "test";
           })
        << exe << QStringList{"+map", "duel.dm2"} << exe + " +map duel.dm2";
    // map_row indexes the standard maps: 0 is q2dm1, 14 is base1, 45 is Command with its capital
    // kept, and 52 is boss2, the last one.
    const std::pair<int, const char *> rows[] = {{0, "q2dm1"}, {14, "base1"}, {45, "Command"}, {52, "boss2"}};
    for (const auto &[row, name] : rows) {
        QTest::addRow("standard map row %d", row) << Change([row](LaunchSnapshot &s) {
            s.map = true;
            s.map_row = row;
        }) << exe << QStringList{"+map", name} << exe + " +map " + name;
    }
    // With map unticked, the map row, the map file and the demo file all add nothing.
    QTest::newRow("+map unticked adds no map") << Change([](LaunchSnapshot &s) {
        s.map_row = 3;
        s.map_file = {0, "mymap.bsp"};
        s.demo_file = {corvane::StandardDemo1, ""};
    }) << exe << QStringList{} << exe;
    // The map loses its ".bsp" and is named without it; the demo keeps ".dm2". Both go through
    // "+map".
    QTest::newRow("map file and demo file") << Change([](LaunchSnapshot &s) {
        s.map = true;
        s.map_file = {2, "mymap.bsp"};
        s.demo_file = {0, "duel.dm2"};
    }) << exe << QStringList{"+map", "mymap", "+map", "duel.dm2"}
                                            << exe + " +map mymap +map duel.dm2";
    // Row 47 is Space. Then come map_file, map2_file, demo_file and demo2_file; b.BSP shows that
    // the extension is removed in any letter case. The game, the recording and the split extra
    // text follow.
    QTest::newRow("all five lists in their order, then game, record and extra text")
        << Change([](LaunchSnapshot &s) {
               s.map = s.set_game = s.demo_rec = s.command_line = true;
               s.map_row = 47;
               s.map_file = {0, "a.bsp"};
               s.map2_file = {1, "b.BSP"};
               s.demo_file = {4, "c.dm2"};
               s.demo2_file = {0, "d.dm2"};
               s.game_name = "ctf";
               s.demo_rec_name = "test";
               s.command = "+set developer 1";
           })
        << exe << QStringList{"+map",  "Space", "+map", "a",   "+map",    "b",    "+map", "c.dm2",     "+map",
                              "d.dm2", "+set",  "game", "ctf", "+record", "test", "+set", "developer", "1"}
        << exe +
               " +map Space +map a +map b +map c.dm2 +map d.dm2 +set game ctf +record test +set developer 1";
    // The standard demo choices become the names demo1.dm2 and demo2.dm2.
    QTest::newRow("the game's own demos") << Change([](LaunchSnapshot &s) {
        s.map = true;
        s.demo_file = {corvane::StandardDemo1, ""};
        s.demo2_file = {corvane::StandardDemo2, ""};
    }) << exe << QStringList{"+map", "demo1.dm2", "+map", "demo2.dm2"}
                                          << exe + " +map demo1.dm2 +map demo2.dm2";
    QTest::newRow("extra text keeps its quotes")
        << Change([](LaunchSnapshot &s) {
               s.command_line = true;
               s.command = R"(+set name "Big Guy" +set skin 'male/grunt' +set x a\ b)";
           })
        << exe << QStringList{"+set", "name", R"("Big Guy")", "+set", "skin", "'male/grunt'",
                              "+set", "x",    "a\\",          "b"}
        << exe + R"( +set name "Big Guy" +set skin 'male/grunt' +set x a\ b)";
    // Runs of blanks and tabs between words vanish from the shown text, but two blanks inside
    // quotes stay.
    QTest::newRow("extra text shown word by word") << Change([](LaunchSnapshot &s) {
        s.command_line = true;
        s.command = " \t+set  developer\t1  +set name \"a  b\" ";
    }) << exe << QStringList{"+set", "developer", "1", "+set", "name", "\"a  b\""}
                                                   << exe + " +set developer 1 +set name \"a  b\"";
    // Blanks alone add no argument and leave no trailing blank in the shown text.
    QTest::newRow("extra text of blanks only") << Change([](LaunchSnapshot &s) {
        s.command_line = true;
        s.command = "   ";
    }) << exe << QStringList{} << exe;
    QTest::newRow("extra text unticked")
        << Change([](LaunchSnapshot &s) { s.command = "+set developer 1"; }) << exe << QStringList{} << exe;
    // The path is one program string and is shown unquoted, blanks and all.
    QTest::newRow("path with blanks")
        << Change([](LaunchSnapshot &s) { s.path = "/home/me/My Games/Quake 2/quake2"; })
        << "/home/me/My Games/Quake 2/quake2" << QStringList{} << "/home/me/My Games/Quake 2/quake2";
    // The program is the start folder joined with the path, while the shown text keeps the path as
    // it was typed.
    QTest::newRow("relative path taken against the start folder")
        << Change([](LaunchSnapshot &s) { s.path = "quake2"; }) << "/home/me/corvane/quake2" << QStringList{}
        << "quake2";
    // A server connection drops the ticked map and demo. It keeps the mod, and "+connect" comes
    // last.
    QTest::newRow("joining a server: no map or demo, the mod, then the connection")
        << Change([](LaunchSnapshot &s) {
               s.map = s.set_game = true;
               s.map_row = 0;
               s.demo_file = {0, "d.dm2"};
               s.game_name = "ctf";
               s.connect = "127.0.0.2:27911";
           })
        << exe << QStringList{"+set", "game", "ctf", "+connect", "127.0.0.2:27911"}
        << exe + " +set game ctf +connect 127.0.0.2:27911";
    // For the original engine the password is quoted, so its blank and semicolon stay inside the
    // one value.
    QTest::newRow("a server's password goes in the variable the game sends, whole")
        << Change([](LaunchSnapshot &s) {
               s.connect = "10.0.0.1:27910";
               s.password = "se cret;quit";
           })
        << exe << QStringList{"+set", "password", "\"se cret;quit\"", "+connect", "10.0.0.1:27910"}
        << exe + R"( +set password "se cret;quit" +connect 10.0.0.1:27910)";
    // Q2PRO takes each argument whole, so the password goes in without quotes.
    QTest::newRow("Q2PRO takes the password as it stands")
        << Change([](LaunchSnapshot &s) {
               s.engine = corvane::Engine::Q2pro;
               s.connect = "10.0.0.1:27910";
               s.password = "se cret;quit";
           })
        << exe << QStringList{"+set", "password", "se cret;quit", "+connect", "10.0.0.1:27910"}
        << exe + " +set password se cret;quit +connect 10.0.0.1:27910";
    // A password holding a double quote is left out without a refusal, and the connection is still
    // made.
    QTest::newRow("a password that would end the value is not passed")
        << Change([](LaunchSnapshot &s) {
               s.connect = "10.0.0.1:27910";
               s.password = "a\";quit";
           })
        << exe << QStringList{"+connect", "10.0.0.1:27910"} << exe + " +connect 10.0.0.1:27910";
    QTest::newRow("names with shell syntax stay whole")
        << Change([](LaunchSnapshot &s) {
               s.map = s.set_game = s.demo_rec = true;
               s.map_file = {0, "x; rm ~ `id` &.bsp"};
               s.demo2_file = {0, "it's q.dm2"};
               s.game_name = "m|od & $HOME";
               s.demo_rec_name = "a;b";
           })
        << exe
        << QStringList{"+map", "\"x; rm ~ `id` &\"", "+map", "\"it's q.dm2\"", "+set", "game",
                       "\"m|od & $HOME\"", "+record", "\"a;b\""}
        << exe + " +map \"x; rm ~ `id` &\" +map \"it's q.dm2\" +set game \"m|od & $HOME\" +record \"a;b\"";
}

// Every row starts from quiet(), so a row names only what differs. No row may be refused.
void CommandLineTest::arguments()
{
    QFETCH(Change, change);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    LaunchSnapshot s = quiet();
    change(s);
    const corvane::LaunchCommand c = corvane::build_launch_command(s);
    QCOMPARE(QString::fromStdString(c.program), program);
    QCOMPARE(toList(c.arguments), arguments);
    QCOMPARE(QString::fromStdString(c.display), display);
    QCOMPARE(QString::fromStdString(c.refusal), QString());
}

void CommandLineTest::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    // The game joins its arguments with blanks and reads the whole as console text, where a
    // double quote groups words and nothing else is special.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks only") << " \t\n " << QStringList{};
    QTest::newRow("blanks, tabs and line ends separate")
        << "  a \t b\n\nc\r\nd\fe  " << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("a quoted value stays one word, quotes kept")
        << R"(+set name "my guy" +map q2dm1)" << QStringList{"+set", "name", R"("my guy")", "+map", "q2dm1"};
    QTest::newRow("apostrophe is an ordinary character")
        << "+set name O'Neil +map q2dm1" << QStringList{"+set", "name", "O'Neil", "+map", "q2dm1"};
    // Single quotes are ordinary characters, so "'a b'" splits at the blank into "'a" and "b'".
    QTest::newRow("single quotes group nothing") << "'a b' 'c'" << QStringList{"'a", "b'", "'c'"};
    QTest::newRow("backslashes are ordinary characters")
        << R"(+set basedir C:\games\q2 a\ b c\)"
        << QStringList{"+set", "basedir", R"(C:\games\q2)", "a\\", "b", "c\\"};
    // The backslash does not escape the quote, so the first word closes at it. The quote after b
    // then opens a group that runs to the end, blank included.
    QTest::newRow("a backslash escapes no quote") << R"("a\" b" c)" << QStringList{R"("a\")", R"(b" c)"};
    // A quote in the middle of a word groups its blank, and the word carries on past the closing
    // quote up to "x".
    QTest::newRow("quotes inside a word group too")
        << R"(name="my guy"x y)" << QStringList{R"(name="my guy"x)", "y"};
    QTest::newRow("tabs and line ends inside quotes stay") << "a\"b\tc\nd\"" << QStringList{"a\"b\tc\nd\""};
    QTest::newRow("empty quotes are a word") << R"(a "" b)" << QStringList{"a", R"("")", "b"};
    // An unclosed quote keeps its trailing blanks instead of having them trimmed.
    QTest::newRow("unclosed quote runs to the end, blanks kept")
        << R"(+set name "my guy  )" << QStringList{"+set", "name", R"("my guy  )"};
    QTest::newRow("nothing expanded, nothing is an operator")
        << "$(id) `id` $HOME ~ *.bsp a;b c|d e&&f >g #h"
        << QStringList{"$(id)", "`id`", "$HOME", "~", "*.bsp", "a;b", "c|d", "e&&f", ">g", "#h"};
    // UTF-8 bytes and the control byte 0x01 do not separate words.
    QTest::newRow("other bytes as they are")
        << "+set name J\xC3\xB6rg \x01x" << QStringList{"+set", "name", "J\xC3\xB6rg", "\x01x"};
}

void CommandLineTest::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(toList(corvane::split_command_words(text.toStdString())), words);
}

void CommandLineTest::standardMapNames()
{
    // Rows outside 0 to 52 give an empty name, at both ends.
    QCOMPARE(QString::fromStdString(corvane::standard_map_name(-1)), QString());
    QCOMPARE(QString::fromStdString(corvane::standard_map_name(53)), QString());
    QStringList all;
    for (int row = 0; row < 53; ++row)
        all << QString::fromStdString(corvane::standard_map_name(row));
    QCOMPARE(all.join(' '),
             QStringLiteral("q2dm1 q2dm2 q2dm3 q2dm4 q2dm5 q2dm6 q2dm7 q2dm8 match1 q2ctf1 q2ctf2 q2ctf3 "
                            "q2ctf4 q2ctf5 base1 base2 base3 train bunk1 ware1 ware2 jail1 jail2 jail3 "
                            "jail4 jail5 security mintro mine1 mine2 mine3 mine4 fact1 fact2 fact3 power1 "
                            "power2 cool1 waste1 waste2 waste3 biggun hangar1 hangar2 lab Command strike "
                            "Space city1 city2 city3 boss1 boss2"));
}

// Where a name goes on the command line; "game" is the "+set game" folder.
enum class Piece { Map, Demo, Record, Game, DataRoot };
// Registered with the engine type so that both can be test columns.
Q_DECLARE_METATYPE(Piece)
Q_DECLARE_METATYPE(corvane::Engine)

void CommandLineTest::names_data()
{
    using corvane::Engine;
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Piece>("piece");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments"); // empty when refused
    // The refusal is matched as part of the message, and the message must also contain the name.
    QTest::addColumn<QString>("refusal");       // a part of the message; empty when taken

    // The original engine cuts its joined arguments at every "+" and "-": a name with a "-"
    // goes in a variable, which "+set" sets before the cut, and comes back as "$variable" when
    // the command runs. Quotes keep blanks, ";" and "$" inside one word.
    const Engine o = Engine::Original, y = Engine::Yamagi, q = Engine::Q2pro;
    const QString cut = QStringLiteral("Quake II ends a command");
    const QString yamagiCut = QStringLiteral("Yamagi Quake II ends a command");
    QTest::newRow("original: plain") << o << Piece::Map << "q2dm1" << QStringList{"+map", "q2dm1"} << "";
    QTest::newRow("original: blank quoted")
        << o << Piece::Map << "my arena" << QStringList{"+map", "\"my arena\""} << "";
    // A name with a dash is set quoted into corvane_name1 and passed to "+map" as
    // "$corvane_name1".
    QTest::newRow("original: dash through a variable")
        << o << Piece::Map << "dm-yard"
        << QStringList{"+set", "corvane_name1", "\"dm-yard\"", "+map", "$corvane_name1"} << "";
    QTest::newRow("original: demo with a dash")
        << o << Piece::Demo << "duel-1.dm2"
        << QStringList{"+set", "corvane_name1", "\"duel-1.dm2\"", "+map", "$corvane_name1"} << "";
    QTest::newRow("original: recording beginning with a dash")
        << o << Piece::Record << "-x" << QStringList{"+set", "corvane_name1", "\"-x\"", "+record", "$corvane_name1"}
        << "";
    // A plus in a recording name goes through the same variable.
    QTest::newRow("original: recording with a plus")
        << o << Piece::Record << "a+b" << QStringList{"+set", "corvane_name1", "\"a+b\"", "+record", "$corvane_name1"}
        << "";
    // These two names would need the variable, and both are refused with the message that Quake II
    // ends a command.
    QTest::newRow("original: dash and blank refused") << o << Piece::Map << "my dm-yard" << QStringList{} << cut;
    QTest::newRow("original: dash and letters beyond ASCII refused")
        << o << Piece::Map << "J\u00f6rg-1" << QStringList{} << cut;
    // Inside quotes, a semicolon and a dollar stay part of the name.
    QTest::newRow("original: a semicolon stays in the name")
        << o << Piece::Map << "x;quit" << QStringList{"+map", "\"x;quit\""} << "";
    QTest::newRow("original: a dollar stays in the recording")
        << o << Piece::Record << "a$b" << QStringList{"+record", "\"a$b\""} << "";
    QTest::newRow("original: mod with a blank")
        << o << Piece::Game << "my mod" << QStringList{"+set", "game", "\"my mod\""} << "";
    // The mod goes in unquoted and without the variable, even though it has a dash.
    QTest::newRow("original: mod with a dash, read before the cut")
        << o << Piece::Game << "ctf-2" << QStringList{"+set", "game", "ctf-2"} << "";
    // "c:x" is refused as not a path.
    QTest::newRow("original: mod path refused") << o << Piece::Game << "c:x" << QStringList{} << "not a path";

    QTest::newRow("Yamagi: blank quoted")
        << y << Piece::Map << "my arena" << QStringList{"+map", "\"my arena\""} << "";
    // For Yamagi a dash inside a word passes bare, and a name that begins with a dash is quoted.
    QTest::newRow("Yamagi: dash inside a word") << y << Piece::Map << "dm-yard" << QStringList{"+map", "dm-yard"} << "";
    QTest::newRow("Yamagi: leading dash quoted") << y << Piece::Map << "-yard" << QStringList{"+map", "\"-yard\""} << "";
    // A later word that starts with a dash is refused.
    QTest::newRow("Yamagi: a word beginning with a dash refused")
        << y << Piece::Map << "my -arena" << QStringList{} << yamagiCut;
    QTest::newRow("Yamagi: letters beyond ASCII quoted")
        << y << Piece::Demo << "J\u00f6rg.dm2" << QStringList{"+map", "\"J\u00f6rg.dm2\""} << "";
    QTest::newRow("Yamagi: comment start quoted")
        << y << Piece::Record << "//x" << QStringList{"+record", "\"//x\""} << "";
    // A plus goes through the variable, but a plus together with a blank is refused.
    QTest::newRow("Yamagi: recording with a plus through a variable")
        << y << Piece::Record << "a+b" << QStringList{"+set", "corvane_name1", "\"a+b\"", "+record", "$corvane_name1"}
        << "";
    QTest::newRow("Yamagi: recording with a plus and a blank refused")
        << y << Piece::Record << "a +b" << QStringList{} << yamagiCut;
    QTest::newRow("Yamagi: mod with a semicolon quoted")
        << y << Piece::Game << "m;echo X" << QStringList{"+set", "game", "\"m;echo X\""} << "";
    // "." and a parent step are both refused as not a path.
    QTest::newRow("Yamagi: dot refused") << y << Piece::Game << "." << QStringList{} << "not a path";
    QTest::newRow("Yamagi: parent refused") << y << Piece::Game << "../x" << QStringList{} << "not a path";

    // Q2PRO takes each argument whole and starts a command at one that begins with "+".
    QTest::newRow("Q2PRO: blank quoted") << q << Piece::Map << "my arena" << QStringList{"+map", "\"my arena\""} << "";
    QTest::newRow("Q2PRO: dash as it is") << q << Piece::Map << "dm-yard" << QStringList{"+map", "dm-yard"} << "";
    QTest::newRow("Q2PRO: demo with blanks and dashes")
        << q << Piece::Demo << "my -duel.dm2" << QStringList{"+map", "\"my -duel.dm2\""} << "";
    QTest::newRow("Q2PRO: mod with a dash") << q << Piece::Game << "ctf-2" << QStringList{"+set", "game", "ctf-2"} << "";
    // Q2PRO refuses a mod that holds a blank or a dot.
    QTest::newRow("Q2PRO: mod with a blank refused")
        << q << Piece::Game << "my mod" << QStringList{} << "Q2PRO takes only letters";
    QTest::newRow("Q2PRO: mod with a dot refused")
        << q << Piece::Game << "dday.v4" << QStringList{} << "Q2PRO takes only letters";

    // Yamagi keeps -datadir among the arguments it cuts at "+"; Q2PRO's "+set" is read whole.
    QTest::newRow("Yamagi: data folder with a plus refused")
        << y << Piece::DataRoot << "/games/q2+quit" << QStringList{} << "run the text after";
    QTest::newRow("Yamagi: data folder with blanks and dashes")
        << y << Piece::DataRoot << "/games/my q2 -x" << QStringList{"-datadir", "/games/my q2 -x"} << "";
    QTest::newRow("Q2PRO: data folder with a plus")
        << q << Piece::DataRoot << "/games/q2+x" << QStringList{"+set", "basedir", "/games/q2+x"} << "";

    // Every engine: what its map command reads otherwise, and what no command line carries.
    for (const Engine e : {o, y, q}) {
        // The name is held in a std::string so that the c_str pointer stays valid while the row
        // names are formatted in this pass of the loop.
        const std::string engine(corvane::engine_name(e));
        const char *name = engine.c_str();
        // A plus in a map, a dollar in a demo, a double quote or a line end is refused for every
        // engine, even where a plus in a recording name is accepted.
        QTest::addRow("%s: plus in a map refused", name) << e << Piece::Map << "a+b" << QStringList{} << "map to follow";
        QTest::addRow("%s: dollar in a demo refused", name)
            << e << Piece::Demo << "a$b.dm2" << QStringList{} << "place to start";
        QTest::addRow("%s: quote refused", name) << e << Piece::Map << "a\"b" << QStringList{} << "double quote";
        QTest::addRow("%s: line end refused", name)
            << e << Piece::Game << "a\nquit" << QStringList{} << "control character";
    }
}

// Each row ticks the one piece it tests on top of quiet(), with the row's engine.
void CommandLineTest::names()
{
    QFETCH(corvane::Engine, engine);
    QFETCH(Piece, piece);
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    LaunchSnapshot s = quiet();
    s.engine = engine;
    const std::string n = name.toStdString();
    switch (piece) {
    case Piece::Map:
        s.map = true;
        // ".bsp" is added here and removed again when the command is built, so the expected
        // arguments show the bare name.
        s.map_file = {0, n + ".bsp"};
        break;
    case Piece::Demo:
        s.map = true;
        s.demo_file = {0, n};
        break;
    case Piece::Record:
        s.demo_rec = true;
        s.demo_rec_name = n;
        break;
    case Piece::Game:
        s.set_game = true;
        s.game_name = n;
        break;
    case Piece::DataRoot:
        s.data_root = n;
        break;
    }
    const corvane::LaunchCommand c = corvane::build_launch_command(s);
    const QString why = QString::fromStdString(c.refusal);
    if (refusal.isEmpty()) {
        QCOMPARE(why, QString());
        QCOMPARE(toList(c.arguments), arguments);
        // The shown text is compared only for pieces other than the data folder, as the path
        // followed by the arguments joined with blanks.
        if (piece != Piece::DataRoot)
            QCOMPARE(QString::fromStdString(c.display), "/games/quake2/quake2 " + arguments.join(' '));
    } else {
        // The refusal text is printed when the check fails.
        QVERIFY2(why.contains(refusal) && why.contains(name), qPrintable(why));
    }
}

void CommandLineTest::serverGameNames_data()
{
    QTest::addColumn<corvane::Engine>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    for (const corvane::Engine e : {corvane::Engine::Original, corvane::Engine::Yamagi, corvane::Engine::Q2pro}) {
        const std::string engineName(corvane::engine_name(e));
        const char *engine = engineName.c_str();
        // Separators, parent steps, absolute paths, hidden names, drive letters, blanks, quotes,
        // tabs, non-ASCII letters, a dollar and the empty name are all refused for every engine.
        for (const char *bad : {"m;echo X", "../../x", "/var/x", "..", ".hidden", "a\\b", "c:x", "my mod", "a\"b",
                                "x\ty", "J\u00f6rg", "$x", ""})
            QTest::addRow("%s: %s", engine, bad) << e << QString::fromUtf8(bad) << false;
        // 63 characters are taken and 64 are refused, for every engine.
        QTest::addRow("%s: 64 characters", engine) << e << QString(64, 'a') << false;
        QTest::addRow("%s: 63 characters", engine) << e << QString(63, 'a') << true;
        for (const char *good : {"ctf", "rocket_arena-2", "Lithium"})
            QTest::addRow("%s: %s", engine, good) << e << QString::fromUtf8(good) << true;
    }
    // Q2PRO's folders hold no dot.
    QTest::newRow("Yamagi: a dot inside") << corvane::Engine::Yamagi << "dday.v4" << true;
    QTest::newRow("Q2PRO: a dot inside") << corvane::Engine::Q2pro << "dday.v4" << false;
}

void CommandLineTest::serverGameNames()
{
    QFETCH(corvane::Engine, engine);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    // An empty refusal means the name is taken. Otherwise its text is printed when the check
    // fails.
    const std::string why = corvane::server_game_refusal(engine, name.toStdString());
    QVERIFY2(why.empty() == taken, why.c_str());
}

QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
