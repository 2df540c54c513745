// The settings object against the real window: for the same files, loading into the object
// and saving it gives the bytes the window's own loading and saving give, and the same game
// configuration.
#include "core/common/text.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "core/settings/settings.h"
#include "support/harness.h"
#include "window/local_text.h"

#include <QDir>
#include <QtTest>
#include <filesystem>

// Each slot feeds the same settings bytes, or the same change, to both the real window and a
// corvane::Settings object, and then requires both to save identical bytes and produce the same
// game configuration text.
class SettingsModelTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row is a pair of file contents; an empty second file means only the first is loaded and
    // compared.
    void sameFileAsTheWindow_data();
    void sameFileAsTheWindow();
    void firstRunWritesTheValuesAtCreation();
    void engineValuesAsTheWindow();
    void userChangesAsTheWindow();
};

namespace {

using corvane::ui::local;

// Joins the lines into a file with Windows line ends, adding one after the last line too. For
// example, {"[Main]", "path=x"} gives "[Main]\r\npath=x\r\n", and an empty list gives an empty
// array.
QByteArray lines(std::initializer_list<const char *> text)
{
    QByteArray out;
    for (const char *line : text)
        out += QByteArray(line) + "\r\n";
    return out;
}

// A file the program writes: every key, the game named, a mod chosen, a short memo.
QByteArray written()
{
    // The object writes this file itself. The @EXE@ and @GAME@ placeholders stay literal here;
    // sameFileAsTheWindow swaps them for real paths before either side reads the bytes.
    corvane::Settings s;
    s.set_text("path", "@EXE@");
    s.set_text("Game_Directory", "@GAME@/ctf");
    s.set_boolean("set_game", true);
    s.set_text("demo_rec_name", "a demo");
    s.set_boolean("demo_rec", true);
    s.set_integer("map_ListBox", 7);
    s.set_skill(corvane::Skill::Easy);
    s.set_lightmap(corvane::Lightmap::Color);
    s.set_integer("intensity", 33);
    s.set_text("line 0", "first note");
    // The leading and trailing spaces and the embedded quotes make both sides round-trip a memo
    // line that needs quoting or trimming in the same way.
    s.set_text("line 3", "  \"quoted\"  ");
    return QByteArray::fromStdString(s.save());
}

// The file loaded into the object where its game path names the game in its own folder.
corvane::Settings loadedBesideGame(const QByteArray &file)
{
    corvane::Settings settings;
    corvane::SettingsPlace place;
    // Accepts any game path without checking the disk and takes its parent as the game folder, so
    // "/t/game/quake2" gives "/t/game". start_dir and can_enter keep their defaults.
    place.find_game = [](const std::string &path) -> std::optional<std::string> {
        return std::filesystem::path(path).parent_path().string();
    };
    settings.load(file.toStdString(), place);
    return settings;
}

} // namespace

void SettingsModelTest::sameFileAsTheWindow_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("then");

    // An empty crvx.ini, so both sides fall back entirely to their defaults.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("names the game") << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec=0"})
                                    << QByteArray();
    QTest::newRow("written by the program") << written() << QByteArray();
    // The section and key are spelt in lower and upper case, and the values are out of range,
    // malformed or contradictory, such as two skills set or both lightmap kinds. The window and
    // the object must settle each one identically.
    QTest::newRow("hand-edited, out of range") << lines({"[main]",
                                                         "PATH=@EXE@",
                                                         "TabControl=9",
                                                         "engine=7",
                                                         "run=5",
                                                         "[OpenGL]",
                                                         "intensity=99999999",
                                                         "mipmap_texture_updown=99",
                                                         "gl_particle_att_a=-3",
                                                         "resolution=10",
                                                         "Texture_mode=-3",
                                                         "Texturesolidmode=0x6",
                                                         "lightmap_mono=0",
                                                         "lightmap_color=1",
                                                         "gl_finish=no",
                                                         "[Gun]",
                                                         "hand=7",
                                                         "crosshair=$2",
                                                         "gun_x=40",
                                                         "gun_img.left=99999",
                                                         "gun_img.top=-99999",
                                                         "[Sound]",
                                                         "s_volume=11",
                                                         "sound_8bit=0",
                                                         "sound_11kHz=1",
                                                         "[Mouse]",
                                                         "sensitivity=-4",
                                                         "m_pitch=-5",
                                                         "[Skill]",
                                                         "skill_easy=1",
                                                         "skill_normal=1",
                                                         "fraglimit=900",
                                                         "timelimit=-1",
                                                         "skill_death=0",
                                                         "[Etc.]",
                                                         "map_ListBox=53",
                                                         "map_FileListBox=4",
                                                         "demo_rec_name= my  demo ",
                                                         "demo_rec=1",
                                                         "map=0",
                                                         "Timedemo=1",
                                                         "set_game=0",
                                                         "Game_Directory=@GAME@/gone",
                                                         "[Engine]",
                                                         "left_to_engine=vid_gamma  gl_mode vid_gamma",
                                                         "[Info]",
                                                         "line 2=  \" x \"  "})
                                               << QByteArray();
    // resolution=-1 means the size comes from [Screen]. Loading the second file over the first
    // then switches to a listed mode with a different size.
    QTest::newRow("a size of its own")
        << lines({"[Main]", "path=@EXE@", "[OpenGL]", "resolution=-1", "[Screen]", "resolution_size=1366x768",
                  "[Etc.]", "demo_rec=0"})
        << lines({"[Main]", "path=@EXE@", "[OpenGL]", "resolution=12", "[Screen]", "resolution_size=640x480",
                  "[Etc.]", "demo_rec=0"});
    // The second file drops [Screen] entirely. Any size left over from the first load must be
    // handled the same way by both sides.
    QTest::newRow("a size, then none")
        << lines({"[Main]", "path=@EXE@", "[OpenGL]", "resolution=-1", "[Screen]", "resolution_size=1366x768",
                  "[Etc.]", "demo_rec=0"})
        << lines({"[Main]", "path=@EXE@", "[OpenGL]", "resolution=-1", "[Etc.]", "demo_rec=0"});
    // Non-UTF-8 bytes and tabs in free text. The final comparison is byte-for-byte, so neither
    // side may re-encode them.
    QTest::newRow("bytes of any kind")
        << lines({"[Main]", "path=@EXE@", "command=+set a \"\xe9\xff\" \t x", "[Etc.]", "demo_rec=0",
                  "demo_rec_name=d\xe9mo\tx", "[Info]", "line 0=caf\xc3\xa9 \xff\t end", "line 28=last"})
        << QByteArray();
    // The doubled and trailing slashes test that both sides normalise, or keep, the mod folder's
    // spelling alike.
    QTest::newRow("a mod's folder spelt loosely")
        << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec=0", "Game_Directory=@GAME@//ctf/"})
        << QByteArray();
    // The second file names a game path that does not exist and turns autosave off, loaded over a
    // first file that chose a mod.
    QTest::newRow("a mod, then autosave off")
        << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec=0", "Game_Directory=@GAME@/ctf", "map=1"})
        << lines({"[Main]", "save_set=0", "TabControl=3", "command=abc", "close=1", "Showcommandline1=0",
                  "run=0", "path=/nowhere/quake2", "[OpenGL]", "gl_finish=0"});
    QTest::newRow("a mod, then +set game off")
        << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec=0", "Game_Directory=@GAME@/ctf", "set_game=1",
                  "map2_FileListBox=0"})
        << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec=0", "Game_Directory=@GAME@", "set_game=0",
                  "set_game_enabled=1", "map=0"});
    QTest::newRow("recording, then an empty name")
        << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec_name=one", "demo_rec=1", "map_FileListBox=0"})
        << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec_name=", "demo_rec=1", "Timedemo=1", "map=1",
                  "map_ListBox=-1"});
    // The order is reversed from the rows above: first a missing game, then the real one, which
    // the earlier rows never load second.
    QTest::newRow("no game, then the game")
        << lines({"[Main]", "path=/nowhere/quake2", "Showcommandline1=0", "[Etc.]", "demo_rec=0", "map=1",
                  "set_game=0"})
        << lines({"[Main]", "path=@EXE@", "[Etc.]", "demo_rec_name=rec", "demo_rec=1", "map=0"});
}

void SettingsModelTest::sameFileAsTheWindow()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, then);
    // StartFolder makes a fresh working folder, and Seams stands in for dialogs and message boxes
    // for the length of the test.
    testing::StartFolder start;
    testing::Seams seams;
    const QString game = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(game);
    // The ctf mod folder has to exist for Game_Directory=@GAME@/ctf to count as a mod that can be
    // entered.
    QDir().mkpath(game + QStringLiteral("/ctf/maps"));
    for (QByteArray *text : {&first, &then}) {
        // The window reads files in the local 8-bit encoding, so the paths are substituted in that
        // encoding to match what local() gives the object.
        text->replace("@EXE@", exe.toLocal8Bit());
        text->replace("@GAME@", game.toLocal8Bit());
    }
    const QString startDir = start.path();
    corvane::SettingsPlace place;
    place.start_dir = local(startDir);
    // Mirrors the window's lookup. A relative path is resolved against the start folder. A missing
    // executable yields no game; otherwise the game folder is the executable's parent.
    place.find_game = [&](const std::string &path) -> std::optional<std::string> {
        const std::string exe = corvane::absolute_from(place.start_dir, path);
        if (!corvane::file_exists(exe))
            return std::nullopt;
        return std::filesystem::path(exe).parent_path().string();
    };
    place.can_enter = [](const std::string &dir) { return corvane::can_enter_directory(dir); };

    // Written before the window is created, so that the window's start-up load and the object's
    // load below begin from the same bytes.
    testing::writeFile(start.file(QStringLiteral("crvx.ini")), first);
    auto form = testing::makeForm();
    corvane::Settings settings;
    settings.load(first.toStdString(), place);
    const QString saved = start.file(QStringLiteral("saved.cvx"));
    auto compare = [&](const char *stage) {
        form->savesettings(saved);
        const QByteArray window = testing::readFile(saved);
        const QByteArray object = QByteArray::fromStdString(settings.save());
        // The lines are compared one by one up to the shorter file, so that a failure names the
        // stage and the first differing line. trimmed() drops the trailing \r from the message.
        const QList<QByteArray> a = window.split('\n'), b = object.split('\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            QVERIFY2(a[i] == b[i], qPrintable(QStringLiteral("%1, line %2: window \"%3\", object \"%4\"")
                                                  .arg(QLatin1String(stage))
                                                  .arg(i)
                                                  .arg(QString::fromLocal8Bit(a[i].trimmed()),
                                                       QString::fromLocal8Bit(b[i].trimmed()))));
        // The whole-array comparison also catches a difference in line count, which the loop above
        // cannot see.
        QCOMPARE(object, window);
        // Beyond the saved file, the configuration each side would hand the game must match as
        // text.
        QCOMPARE(corvane::q2config_text(corvane::config_snapshot(settings)),
                 corvane::q2config_text(form->config_snapshot()));
    };
    compare("first");
    if (then.isEmpty())
        return;
    const QString other = start.file(QStringLiteral("other.cvx"));
    testing::writeFile(other, then);
    // The second file is loaded over the state the first left behind, so values the second file
    // omits test what each side keeps or resets.
    form->loadsettings(other);
    settings.load(then.toStdString(), place);
    compare("then");
}

// With no settings file the window writes what it shows at creation, the chosen game aside.
void SettingsModelTest::firstRunWritesTheValuesAtCreation()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString game = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(game);
    // With no crvx.ini the window asks for the game. The queued dialog answer supplies the
    // executable.
    seams.dialogAnswers.push_back(exe);
    auto form = testing::makeForm();
    // The window saves at creation, so this file already holds the first-run values.
    const QByteArray window = testing::readFile(form->default_settings_path());

    corvane::Settings settings;
    settings.set_text("path", local(exe));
    // The object needs only the executable path and the game folder entered to match what the
    // window wrote. Every other value must already agree from the object's defaults.
    settings.enter_game(local(game));
    QCOMPARE(QByteArray::fromStdString(settings.save()), window);
    QCOMPARE(corvane::q2config_text(corvane::config_snapshot(settings)),
             corvane::q2config_text(form->config_snapshot()));
}

// The engine's values go into the object as into the window's controls.
void SettingsModelTest::engineValuesAsTheWindow()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString exe = testing::makeGameTree(start.file(QStringLiteral("game")));
    // Both lightmap flags are off, so the engine's lightmap_color=1 below is what sets one.
    const QByteArray file = lines({"[Main]", "path=" + exe.toLocal8Bit(), "[Etc.]", "demo_rec=0", "[OpenGL]",
                                   "lightmap_mono=0", "lightmap_color=0"});
    testing::writeFile(start.file(QStringLiteral("crvx.ini")), file);
    auto form = testing::makeForm();
    corvane::Settings settings = loadedBesideGame(file);

    // Values arrive as name and text pairs, as an engine would report them. The pairs include a
    // custom resolution with its size, both skill flags cleared, and a list of cvars left to the
    // engine.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"intensity", "35"},   {"lightmap_color", "1"},
        {"resolution", "-1"},  {"resolution_size", "1280x720"},
        {"skill_normal", "0"}, {"skill_easy", "0"},
        {"sound_8bit", "0"},   {"fraglimit", "1000"},
        {"hand", "2"},         {"demo_rec_name", "a b"},
        {"demo_rec", "1"},     {"left_to_engine", "gl_mode cl_gun"}};
    // Both sides receive the same pairs in the same order.
    form->apply_settings_values(values);
    settings.apply_values(values);
    const QString saved = start.file(QStringLiteral("saved.cvx"));
    form->savesettings(saved);
    QCOMPARE(QByteArray::fromStdString(settings.save()), testing::readFile(saved));
    QCOMPARE(corvane::q2config_text(corvane::config_snapshot(settings)),
             corvane::q2config_text(form->config_snapshot()));
}

// What a user's change forces elsewhere, in the object as in the window.
void SettingsModelTest::userChangesAsTheWindow()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString game = start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(game);
    // One map and one demo, so that index 0 in each list below is known to be one.bsp and one.dm2.
    testing::writeFile(game + QStringLiteral("/baseq2/maps/one.bsp"), "x");
    testing::writeFile(game + QStringLiteral("/baseq2/demos/one.dm2"), "x");
    const QByteArray file =
        lines({"[Main]", "path=" + exe.toLocal8Bit(), "[Etc.]", "demo_rec_name=rec", "demo_rec=0", "map=0"});
    testing::writeFile(start.file(QStringLiteral("crvx.ini")), file);
    auto form = testing::makeForm();
    corvane::Settings settings = loadedBesideGame(file);
    const QString saved = start.file(QStringLiteral("saved.cvx"));
    // Compares only the saved bytes, after each step, and labels a failure with that step's name.
    auto compare = [&](const char *step) {
        form->savesettings(saved);
        QVERIFY2(QByteArray::fromStdString(settings.save()) == testing::readFile(saved), step);
    };

    QCOMPARE(form->gamePage->map_FileListBox->items(), QStringList{QStringLiteral("one.bsp")});
    QCOMPARE(form->gamePage->demo_FileListBox->items(), QStringList{QStringLiteral("one.dm2")});
    // Each control change on the window is followed by its counterpart on the object, named by the
    // same key.
    form->gunPage->gun_z->setValue(3);
    settings.set_integer("gun_z", 3);
    form->gunPage->gun_x->setValue(-2);
    settings.set_integer("gun_x", -2);
    compare("gun");
    form->gamePage->demo_rec->setState(true);
    settings.set_boolean("demo_rec", true);
    compare("recording");
    form->gamePage->demo_FileListBox->setItemIndex(0);
    // The window's click handler runs after the index is set. choose_item is the object's
    // counterpart of the click and the index change together.
    form->demo_FileListBoxClick();
    settings.choose_item("demo_FileListBox", 0);
    compare("a demo");
    form->gamePage->map_FileListBox->setItemIndex(0);
    form->map_FileListBoxClick();
    settings.choose_item("map_FileListBox", 0);
    compare("a map file");
    // +map is turned off and on again, so the chosen map file's effect is checked in both
    // directions.
    form->gamePage->map->setState(false);
    settings.set_boolean("map", false);
    compare("+map off");
    form->gamePage->map->setState(true);
    settings.set_boolean("map", true);
    compare("+map on");
    // An empty demo name while recording is on is the last case, set from code on the window and
    // as an empty text on the object.
    form->gamePage->demo_rec_name->setTextFromCode(QString());
    settings.set_text("demo_rec_name", {});
    compare("no name");
}

// Builds main() to run every private slot. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(SettingsModelTest)
#include "test_settings_model.moc"
