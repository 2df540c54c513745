// The engine on the window: the menu that chooses it and the settings key that keeps it, what
// the window says about it, and where a launch writes q2config.cfg and the autoexec.cfg hook.
#include "support/harness.h"

#include "core/config/q2config.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using corvane::seams::BoxKind;

class EnginesWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuShowsAndKeepsTheChoice();
    void tooltipsSayWhatTheEngineIgnores();
    void detectedFromTheExecutable();
    void writesWhereTheEngineReads_data();
    void writesWhereTheEngineReads();
    void failedWritesAreToldAndTheGameStarts();
    void playersOwnAutoexecKeepsRunning();
    void choiceAgainstTheExecutableSaysSo();

private:
    // The user's folders the engines read, kept out of the real home folder.
    std::unique_ptr<testing::PrivateHome> home_;
    // Meaningful only between init and cleanup, since home_ is made in init and reset in cleanup;
    // an empty path gives the home folder itself.
    QString home(const QString &relative = {}) const
    {
        return relative.isEmpty() ? home_->path() : home_->filePath(relative);
    }
};

namespace {

// Sends a ToolTip help event at (5,5) before reading toolTip(), so the tests see the text the
// button shows when hovered, with the current engine and mouse setting.
QString tooltipNow(QPushButton *button)
{
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(button, &event);
    return button->toolTip();
}

// Looks the control up by object name; a missing control yields a text naming it, so a QCOMPARE
// failure shows which name was wrong instead of dereferencing null.
QString tip(TForm_Zov *f, const char *control)
{
    QWidget *w = f->findChild<QWidget *>(QString::fromLatin1(control));
    return w ? w->toolTip() : QStringLiteral("<no control %1>").arg(QString::fromLatin1(control));
}

} // namespace

// A new private home per test and per data row keeps the folders one launch makes from showing up
// as written or untouched in the next.
void EnginesWindowTest::init()
{
    home_ = std::make_unique<testing::PrivateHome>();
    QVERIFY(home_->isValid());
}

void EnginesWindowTest::cleanup()
{
    home_.reset();
}

void EnginesWindowTest::menuShowsAndKeepsTheChoice()
{
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    // Emitting aboutToShow makes the window refresh the checks and titles as it does when the user
    // opens the menu.
    emit f->Menu_ComLn->aboutToShow();
    QVERIFY(f->Menu_Engine_Auto->isChecked());
    QCOMPARE(f->Menu_Engine->title(), QStringLiteral("&Engine: Quake II"));
    // Nothing in the stand-in game names an engine: said so, and written as for the original.
    QCOMPARE(f->Menu_Engine_Auto->text(), QStringLiteral("Found from the game path (not recognised)"));
    QVERIFY(f->Menu_Engine_Auto->toolTip().contains(QStringLiteral("original Quake II")));
    QVERIFY(tooltipNow(f->Save_q2config_cfg).endsWith(QStringLiteral("\nEngine: Quake II")));

    // trigger() acts as a click: the engine actions are exclusive, so Auto loses its check.
    f->Menu_Engine_Yamagi->trigger();
    QVERIFY(f->Menu_Engine_Yamagi->isChecked());
    QVERIFY(!f->Menu_Engine_Auto->isChecked());
    QCOMPARE(f->Menu_Engine->title(), QStringLiteral("&Engine: Yamagi Quake II"));
    // With the mouse off, Yamagi's tooltip must not name in_initmouse; the switch is set back
    // before the settings are saved below.
    f->soundPage->mouse_on->setState(false);
    const QString shown = tooltipNow(f->Save_q2config_cfg);
    QVERIFY2(shown.endsWith(QStringLiteral("\nEngine: Yamagi Quake II")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("in_initmouse")), qPrintable(shown));
    f->soundPage->mouse_on->setState(true);

    // Kept in the settings file under its own key; a file from before it reads as found.
    f->savesettings(f->SettingsPath);
    const QByteArray saved = testing::readFile(f->SettingsPath);
    // The engine key is written directly after command=, and Yamagi is stored as 2.
    QVERIFY2(saved.contains("\r\ncommand=\r\nengine=2\r\n"), saved.constData());
    // Switching to Q2pro before loading proves the Yamagi choice comes from the file, not from
    // what was already chosen.
    f->Menu_Engine_Q2pro->trigger();
    f->loadsettings(f->SettingsPath);
    QVERIFY(f->Menu_Engine_Yamagi->isChecked());
    QCOMPARE(f->engine_in_use(), corvane::Engine::Yamagi);

    QByteArray older = saved;
    older.replace("engine=2\r\n", "");
    testing::writeFile(f->SettingsPath, older);
    f->loadsettings(f->SettingsPath);
    QVERIFY(f->Menu_Engine_Auto->isChecked());
    QCOMPARE(f->engine_in_use(), corvane::Engine::Original);
    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
}

void EnginesWindowTest::tooltipsSayWhatTheEngineIgnores()
{
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    // Every control the table names is on the window.
    for (const corvane::Engine engine : corvane::AllEngines)
        for (const corvane::SettingReading &r : corvane::setting_readings(engine))
            for (const QString &name : QString::fromUtf8(r.controls).split(QLatin1Char(' ')))
                QVERIFY2(f->findChild<QWidget *>(name), qPrintable(name));

    f->set_engine_choice(corvane::EngineChoice::Q2pro);
    QCOMPARE(tip(f, "gl_ztrick"),
             QStringLiteral("Q2PRO has no equivalent of gl_ztrick; it is left out of q2config.cfg."));
    QCOMPARE(tip(f, "mipmap_sky_txt"),
             QStringLiteral("Q2PRO has no equivalent of gl_skymip; it is left out of q2config.cfg."));
    // An empty tooltip means Q2PRO reads this setting, so there is nothing to say about it.
    QCOMPARE(tip(f, "lightmap_color"), QString()); // gl_coloredlightmaps
    QCOMPARE(tip(f, "gl_clear"), QString());
    // The enabling rules stay the window's own.
    QVERIFY(f->openglPage->gl_ztrick->isEnabled());

    f->set_engine_choice(corvane::EngineChoice::Yamagi);
    QCOMPARE(tip(f, "gl_ztrick"),
             QStringLiteral("Yamagi Quake II reads this only in its OpenGL 1 renderer."));
    QVERIFY(tip(f, "Brightness").contains(QStringLiteral("reciprocal")));
    QVERIFY(tip(f, "sound_11kHz").contains(QStringLiteral("s_openal 0")));
    QCOMPARE(
        tip(f, "s_primary"),
        QStringLiteral("Yamagi Quake II has no equivalent of s_primary; it is left out of q2config.cfg."));

    f->set_engine_choice(corvane::EngineChoice::Original);
    QCOMPARE(tip(f, "gl_ztrick"), QString());
    QCOMPARE(tip(f, "s_primary"), QString());
}

// A copy of the stand-in game that carries Yamagi's name is taken for Yamagi without a word
// from the user, and the launch speaks its language.
void EnginesWindowTest::detectedFromTheExecutable()
{
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    {
        QFile exe(g.exe);
        QVERIFY(exe.open(QIODevice::Append));
        // QByteArrayLiteral keeps the embedded NUL bytes; the marker string together with the XDG
        // text is what makes detection find a Yamagi XDG build.
        exe.write(QByteArrayLiteral("\0Yamagi Quake II v%s\0 + XDG directory support\0"));
    }
    // Setting the path again runs detection on the changed executable.
    f->Set_Quake2_Path();
    QCOMPARE(f->engine_in_use(), corvane::Engine::Yamagi);
    QCOMPARE(f->Menu_Engine->title(), QStringLiteral("&Engine: Yamagi Quake II"));
    QCOMPARE(f->Menu_Engine_Auto->text(), QStringLiteral("Found from the game path (Yamagi Quake II)"));
    f->soundPage->mouse_on->setState(false);

    g.press();

    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    QVERIFY(!game->arguments.contains(QStringLiteral("in_initmouse")));
    // A new XDG build and no ~/.yq2: the XDG folder, and ~/.yq2 is not made.
    const QString config = home(QStringLiteral(".local/share/YamagiQ2/baseq2/"));
    QVERIFY(testing::readFile(config + QStringLiteral("q2config.cfg")).contains("\r\nset r_mode \""));
    QCOMPARE(testing::readFile(config + QStringLiteral("autoexec.cfg")), QByteArray("exec q2config.cfg\r\n"));
    QVERIFY(!QFileInfo::exists(home(QStringLiteral(".yq2"))));
    QVERIFY(!QFileInfo::exists(g.baseq2(QStringLiteral("q2config.cfg"))));
    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
}

void EnginesWindowTest::writesWhereTheEngineReads_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QStringList>("written"); // "home/..." under the home folder, "root/..." the game's
    QTest::addColumn<QStringList>("untouched");
    QTest::addColumn<QByteArray>("line");

    // Each written folder must get both q2config.cfg and the one-line autoexec.cfg; each untouched
    // path must not exist afterwards; line is a setting in the engine's own name.
    QTest::newRow("original") << int(corvane::EngineChoice::Original) << "baseq2"
                              << QStringList{"root/baseq2"} << QStringList{"home/.yq2", "home/.q2pro"}
                              << QByteArray("set gl_mode \"3\"");
    QTest::newRow("Yamagi, base game")
        << int(corvane::EngineChoice::Yamagi) << "baseq2" << QStringList{"home/.yq2/baseq2"}
        << QStringList{"root/baseq2/q2config.cfg", "home/.q2pro"} << QByteArray("set r_mode \"4\"");
    QTest::newRow("Yamagi, a mod: its folder is made")
        << int(corvane::EngineChoice::Yamagi) << "ctf" << QStringList{"home/.yq2/ctf"}
        << QStringList{"root/ctf", "home/.yq2/baseq2"} << QByteArray("set r_mode \"4\"");
    QTest::newRow("Q2PRO: either build")
        << int(corvane::EngineChoice::Q2pro) << "baseq2" << QStringList{"home/.q2pro/baseq2", "root/baseq2"}
        << QStringList{"home/.yq2"} << QByteArray("set vid_geometry \"640x480\"");
}

void EnginesWindowTest::writesWhereTheEngineReads()
{
    QFETCH(int, choice);
    QFETCH(QString, game);
    QFETCH(QStringList, written);
    QFETCH(QStringList, untouched);
    QFETCH(QByteArray, line);
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    f->set_engine_choice(corvane::engine_choice_from_number(choice));
    f->GameName = game;
    // Maps the row's paths: "home/.yq2/ctf" becomes home(".yq2/ctf"), and "root/baseq2" becomes
    // g.root + "/baseq2", because mid(4) keeps the slash.
    auto place = [&](const QString &where) {
        return where.startsWith(QStringLiteral("home/")) ? home(where.mid(5)) : g.root + where.mid(4);
    };

    g.press();

    QVERIFY(testing::waitForGame(g.exe));
    for (const QString &folder : written) {
        // The CR LF on both sides makes the setting match a whole line, not part of a longer one.
        QVERIFY2(testing::readFile(place(folder) + QStringLiteral("/q2config.cfg"))
                     .contains("\r\n" + line + "\r\n"),
                 qPrintable(folder));
        QCOMPARE(testing::readFile(place(folder) + QStringLiteral("/autoexec.cfg")),
                 QByteArray("exec q2config.cfg\r\n"));
    }
    for (const QString &where : untouched)
        QVERIFY2(!QFileInfo::exists(place(where)), qPrintable(where));
    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
}

// Neither file can be written where Yamagi reads it: before the start the player is told where
// and why and chooses; started anyway, each failure names the file and why.
void EnginesWindowTest::failedWritesAreToldAndTheGameStarts()
{
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    f->set_engine_choice(corvane::EngineChoice::Yamagi);
    // A plain file stands where Yamagi's baseq2 folder belongs, so the folder cannot be made and
    // writing fails with "Not a directory".
    testing::writeFile(home(QStringLiteral(".yq2/baseq2")), "in the way\n");

    // Answering No stops the launch: exactly one box, and no game within 1000 ms.
    g.seams.answers = {corvane::seams::Answer::No};
    g.press();
    QCOMPARE(g.boxes(BoxKind::Confirmation).size(), 1);
    const QString asked = g.boxes(BoxKind::Confirmation).front();
    QVERIFY2(asked.startsWith(QStringLiteral("Corvane cannot write into \"%1\": Not a directory.")
                                  .arg(home(QStringLiteral(".yq2/baseq2")))),
             qPrintable(asked));
    QCOMPARE(g.seams.boxes.size(), std::size_t(1));
    QVERIFY(!testing::waitForGame(g.exe, 1000));

    // Cleared so that only the second press's boxes are counted below.
    g.seams.boxes.clear();
    g.seams.answers = {corvane::seams::Answer::Yes};
    g.press();

    QVERIFY(testing::waitForGame(g.exe));
    // The same question is asked again, word for word, before the game starts.
    QCOMPARE(g.boxes(BoxKind::Confirmation), QStringList{asked});
    const QStringList errors = g.boxes(BoxKind::Error);
    QCOMPARE(errors.size(), 2);
    const QString folder = home(QStringLiteral(".yq2/baseq2/"));
    QVERIFY2(errors[0].startsWith(QStringLiteral("Unable to write to ") + folder +
                                  QStringLiteral("q2config.cfg: ")),
             qPrintable(errors[0]));
    QVERIFY2(errors[1].startsWith(QStringLiteral("Unable to write to ") + folder +
                                  QStringLiteral("autoexec.cfg: ")),
             qPrintable(errors[1]));
    // The message must go on past the file name, so a reason follows the colon.
    QVERIFY(errors[1].size() > (QStringLiteral("Unable to write to ") + folder + "autoexec.cfg: ").size());
    // The file in the way keeps its bytes.
    QCOMPARE(testing::readFile(home(QStringLiteral(".yq2/baseq2"))), QByteArray("in the way\n"));
}

// Yamagi runs only the first autoexec.cfg along its search: the player's own in the game's
// folder gets the hook where it lies, and none is made in ~/.yq2 to hide it. The game starts
// in the folder of the path as chosen.
void EnginesWindowTest::playersOwnAutoexecKeepsRunning()
{
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    {
        QFile exe(g.exe);
        QVERIFY(exe.open(QIODevice::Append));
        // Without the XDG text the build is taken to read ~/.yq2, where q2config.cfg is expected
        // below.
        exe.write(QByteArrayLiteral("\0Yamagi Quake II v%s\0"));
    }
    testing::writeFile(g.baseq2(QStringLiteral("autoexec.cfg")), "bind x \"say mine\"\n");
    f->Set_Quake2_Path();
    QCOMPARE(f->engine_in_use(), corvane::Engine::Yamagi);

    g.press();

    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    // Compared canonically so links in the temporary paths do not matter.
    QCOMPARE(QDir(game->workingDirectory).canonicalPath(), QDir(g.root).canonicalPath());
    // The hook is appended to the player's lines with the file's own LF line ends, not CR LF.
    QCOMPARE(testing::readFile(g.baseq2(QStringLiteral("autoexec.cfg"))),
             QByteArray("bind x \"say mine\"\nexec q2config.cfg\n"));
    QVERIFY(testing::readFile(home(QStringLiteral(".yq2/baseq2/q2config.cfg"))).contains("set r_mode"));
    // No autoexec.cfg is made in ~/.yq2, since Yamagi would run it instead of the player's.
    QVERIFY(!QFileInfo::exists(home(QStringLiteral(".yq2/baseq2/autoexec.cfg"))));
    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
}

void EnginesWindowTest::choiceAgainstTheExecutableSaysSo()
{
    testing::LocatedGame g;
    TForm_Zov *f = g.form.get();
    {
        QFile exe(g.exe);
        QVERIFY(exe.open(QIODevice::Append));
        exe.write(QByteArrayLiteral("\0Yamagi Quake II v%s\0"));
    }
    f->Set_Quake2_Path();
    // A manual choice that differs from the detected executable gets a note in its own menu entry;
    // the detected engine's entry keeps its plain name.
    f->Menu_Engine_Q2pro->trigger();
    QCOMPARE(f->Menu_Engine_Q2pro->text(),
             QStringLiteral("Q2PRO (the game path's executable is Yamagi Quake II)"));
    QCOMPARE(f->Menu_Engine_Yamagi->text(), QStringLiteral("Yamagi Quake II"));
    // Back on Auto the note goes, and Auto names the engine it found.
    f->Menu_Engine_Auto->trigger();
    QCOMPARE(f->Menu_Engine_Q2pro->text(), QStringLiteral("Q2PRO"));
    QCOMPARE(f->Menu_Engine_Auto->text(), QStringLiteral("Found from the game path (Yamagi Quake II)"));
}

QTEST_MAIN(EnginesWindowTest)
#include "test_engines.moc"
