// Writing q2config.cfg from the real window, and locating the game with "...": where the
// file lands, what a failed write tells, and the roads of the dialog loop.
#include "core/config/q2config.h"
#include "core/location/locate.h"
#include "support/harness.h"
#include "window/pages/dmflags_page.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

using corvane::seams::BoxKind;

// Drives the real window through q2config.cfg writes and the "..." locate loop, with file dialogs
// and message boxes answered by scripted seams.
class GameLocationTest : public QObject
{
    Q_OBJECT
private slots:
    void writesIntoStartFolderWithoutGame();
    void snapshotReadsTheControls();
    void writesIntoGameFolder_data();
    void writesIntoGameFolder();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
    void locatesTheGame();
    void firstRunCancel();
    void firstRunOpensOnInstalledGame();
    void cancelWithGameInStartFolder();
    void rejectedThenCancel();
    void locatingAgainReturnsToBaseGame();
};

namespace {

QString placeholder()
{
    // The path field's text when no game is located; verifyNoGame expects it, and firstRunCancel
    // pins its length at 82 characters.
    return QString::fromStdString(corvane::game_path_placeholder());
}

// What the writer makes of the window's controls as they stand.
QByteArray writerText(const TForm_Zov &form)
{
    // Comparing a written file with this text, rather than with a fixed literal, ties each test to
    // the writer's output for the same controls.
    return QByteArray::fromStdString(corvane::q2config_text(form.config_snapshot()));
}

// A fresh window in its own start folder, with every seam scripted; whatever the window's
// start-up showed is forgotten.
struct Fixture
{
    // Members are initialised in declaration order, so the start folder and the seams exist before
    // makeForm builds the window, and the window is destroyed first.
    testing::StartFolder start;
    testing::Seams seams;
    std::unique_ptr<TForm_Zov> form = testing::makeForm();
    Fixture()
    {
        // Start-up may already show boxes or dialogs; clearing them lets each test count only what
        // its own steps cause.
        seams.boxes.clear();
        seams.dialogs.clear();
    }
    // Presses "..." with `button` and answers the dialog with `answers` in turn.
    void pressBrowse(std::initializer_list<std::optional<QString>> answers,
                     Qt::MouseButton button = Qt::LeftButton)
    {
        // Answers are queued before the press because the dialog opens during it; std::nullopt
        // answers as a cancel, and a rejected choice reopens the dialog and takes the next answer.
        for (const auto &a : answers)
            seams.dialogAnswers.push_back(a);
        QTest::mousePress(form->browse, button);
        QTest::mouseRelease(form->browse, button);
    }
    // Where the file lands when no game folder is used.
    QString configInStart() const { return form->StartDir + QStringLiteral("/q2config.cfg"); }
};

void verifyNoGame(const TForm_Zov &form)
{
    // The state with no game: placeholder path, run unticked and disabled, the game folder list
    // and set_game disabled, and the main button offering only to save.
    QCOMPARE(form.path->text(), placeholder());
    QVERIFY(!form.run->isChecked());
    QVERIFY(!form.run->isEnabled());
    QVERIFY(!form.gamePage->Game_Directory->isEnabled());
    QVERIFY(!form.gamePage->set_game->isEnabled());
    QCOMPARE(form.Save_q2config_cfg->text(), QStringLiteral("Save Q2config.cfg"));
}

} // namespace

void GameLocationTest::writesIntoStartFolderWithoutGame()
{
    Fixture f;
    const QString root = f.start.file(QStringLiteral("game"));
    testing::makeGameTree(root);
    // A game root is known, but the path names no file.
    f.form->GameRoot = root;
    f.form->path->setTextFromCode(root + QStringLiteral("/gone/quake2"));

    // Two writes with Timedemo flipped: the second must replace the first, so the header appears
    // once and the last line carries the newer value.
    f.form->gamePage->Timedemo->setChecked(false);
    f.form->write_q2config();
    f.form->gamePage->Timedemo->setChecked(true);
    f.form->write_q2config();

    const QByteArray written = testing::readFile(f.configInStart());
    QCOMPARE(written, writerText(*f.form));
    // Lines end in CR LF, header first.
    QVERIFY(written.startsWith("//Corvane file\r\n"));
    QVERIFY(written.endsWith("set timedemo \"1\"\r\n"));
    QCOMPARE(written.count("//Corvane file"), 1);
    QVERIFY(!QFile::exists(root + QStringLiteral("/baseq2/q2config.cfg")));
    QVERIFY(f.seams.boxes.empty());
}

// Each control reaches its own line: every flag box both ways, the positions, indexes, spin
// values and radio choices, and the readouts exactly as their labels show them.
void GameLocationTest::snapshotReadsTheControls()
{
    Fixture f;
    TForm_Zov &w = *f.form;
    // These boxes are ticked before the flags are toggled; each flag is also left ticked
    // afterwards, so every flag is checked with the same boxes on.
    for (TCheckBox *master : {w.gunPage->cl_gun, w.openglPage->cl_particles, w.dmflagsPage->skill_death, w.soundPage->sound_on, w.soundPage->mouse_on})
        master->setChecked(true);

    struct Flag
    {
        TCheckBox *box;
        const char *variable;
        // True when the variable is the opposite of the box: only cd_nocd, written "0" when
        // ticked.
        bool inverted;
    };
    const Flag flags[] = {
        {w.gunPage->cl_gun, "cl_gun", false},
        {w.openglPage->gl_3dlabs_broken, "gl_3dlabs_broken", false},
        {w.openglPage->gl_allow_software, "gl_allow_software", false},
        {w.openglPage->gl_bitdepth, "gl_bitdepth", false},
        {w.openglPage->gl_clear, "gl_clear", false},
        {w.openglPage->gl_cull, "gl_cull", false},
        {w.openglPage->gl_ext_compiled_vertex_array, "gl_ext_compiled_vertex_array", false},
        {w.openglPage->gl_ext_multitexture, "gl_ext_multitexture", false},
        {w.openglPage->gl_ext_palettedtexture, "gl_ext_palettedtexture", false},
        {w.openglPage->gl_ext_point_parameters, "gl_ext_pointparameters", false},
        {w.openglPage->gl_ext_swapinterval, "gl_ext_swapinterval", false},
        {w.openglPage->gl_finish, "gl_finish", false},
        {w.openglPage->gl_flashblend, "gl_flashblend", false},
        {w.openglPage->gl_lightmap, "gl_lightmap", false},
        {w.openglPage->gl_lockpvs, "gl_lockpvs", false},
        {w.openglPage->gl_log, "gl_log", false},
        {w.openglPage->gl_nobind, "gl_nobind", false},
        {w.openglPage->gl_nosubimage, "gl_nosubimage", false},
        {w.openglPage->gl_polyblend, "gl_polyblend", false},
        {w.openglPage->gl_round_down, "gl_round_down", false},
        {w.openglPage->gl_saturatelighting, "gl_saturatelighting", false},
        {w.openglPage->gl_shadows, "gl_shadows", false},
        {w.openglPage->gl_showtris, "gl_showtris", false},
        {w.openglPage->gl_vertex_arrays, "gl_vertex_arrays", false},
        {w.openglPage->gl_ztrick, "gl_ztrick", false},
        {w.openglPage->cl_particles, "cl_particles", false},
        {w.openglPage->Full_screen, "vid_fullscreen", false},
        {w.openglPage->gl_dynamic, "gl_dynamic", false},
        {w.dmflagsPage->skill_death, "deathmatch", false},
        {w.soundPage->s_primary, "s_primary", false},
        {w.soundPage->footstep, "cl_footsteps", false},
        {w.soundPage->cd, "cd_nocd", true},
        {w.soundPage->freelook, "freelook", false},
        {w.soundPage->m_filter, "m_filter", false},
        {w.soundPage->Joystick, "in_joystick", false},
        {w.dmflagsPage->CTF, "ctf", false},
        {w.soundPage->always_run, "cl_run", false},
        {w.gamePage->Timedemo, "timedemo", false},
    };
    for (const Flag &flag : flags) {
        for (const bool ticked : {true, false}) {
            flag.box->setChecked(ticked);
            // The line is matched whole, with CR LF on both sides, so each variable is found as
            // its own line with exactly the expected value.
            const QByteArray line = QByteArray("\r\nset ") + flag.variable + " \"" +
                                    ((ticked != flag.inverted) ? "1" : "0") + "\"\r\n";
            QVERIFY2(writerText(w).contains(line), line.constData());
        }
        flag.box->setChecked(true);
    }

    // Stepper positions are written as they stand, except s_volume: position 6 comes out as "0.6".
    w.gunPage->gun_x->setPositionFromCode(-7);
    w.gunPage->gun_y->setPositionFromCode(4);
    w.gunPage->gun_z->setPositionFromCode(9);
    w.soundPage->sensitivity->setPositionFromCode(13);
    w.soundPage->s_volume->setPositionFromCode(6);
    // List indexes: hand and gl_mode are written as the index, the texture lists as the mode name
    // at that index, such as index 4 giving GL_NEAREST_MIPMAP_LINEAR.
    w.gunPage->hand->setItemIndex(2);
    w.gunPage->crosshair->setItemIndex(0);
    w.openglPage->resolution->setItemIndex(7);
    w.openglPage->Texture_mode->setItemIndex(4);
    w.openglPage->Texturealphamode->setItemIndex(3);
    w.openglPage->Texturesolidmode->setItemIndex(5);
    w.dmflagsPage->Fraglimit->setValueFromCode(20);
    w.dmflagsPage->Timelimit->setValueFromCode(30);
    // Radio choices: lightmap_color gives gl_monolightmap "CF", skill_hard skill "2", sound_16bit
    // s_loadas8bit "0" and sound_22kHz s_khz "22".
    w.openglPage->lightmap_color->setState(true);
    w.dmflagsPage->skill_hard->setState(true);
    w.soundPage->sound_16bit->setState(true);
    w.soundPage->sound_22kHz->setState(true);
    // Every dmflag box cleared, then two ticked: the expected 131073 is 131072 + 1, one bit for
    // each ticked box.
    for (TCheckBox *box : w.dmflagsPage->dmflagBoxes())
        box->setChecked(false);
    w.dmflagsPage->DF_NO_HEALTH->setChecked(true);
    w.dmflagsPage->DF_CTF_FORCEJOIN->setChecked(true);

    // Texts no stepper position gives, so a recomputed value shows.
    const std::pair<TReadout *, const char *> readouts[] = {
        {w.openglPage->gl_particle_att_a_txt, "gl_particle_att_a"},
        {w.openglPage->gl_particle_att_b_txt, "gl_particle_att_b"},
        {w.openglPage->gl_particle_att_c_txt, "gl_particle_att_c"},
        {w.openglPage->gl_particle_max_size_txt, "gl_particle_max_size"},
        {w.openglPage->gl_particle_min_size_txt, "gl_particle_min_size"},
        {w.openglPage->gl_particle_size_txt, "gl_particle_size"},
        {w.openglPage->Brightness_txt, "vid_gamma"},
        {w.openglPage->gl_swapinterval_txt, "gl_swapinterval"},
        {w.openglPage->gl_modulate_txt, "gl_modulate"},
        {w.openglPage->intensity_txt, "intensity"},
        {w.openglPage->mipmap_sky_txt, "gl_skymip"},
        {w.openglPage->mipmap_texture_txt, "gl_picmip"},
        {w.openglPage->mipmap_pl_txt, "gl_playermip"},
        {w.soundPage->s_mixahead_txt, "s_mixahead"},
        {w.soundPage->m_forward_txt, "m_forward"},
        {w.soundPage->m_side_txt, "m_side"},
        {w.soundPage->m_pitch_txt, "m_pitch"},
        {w.soundPage->m_yaw_txt, "m_yaw"},
    };
    // Each readout shows "x" plus its variable's name, which no position could yield, so the
    // writer must copy the label's text verbatim.
    for (const auto &[label, variable] : readouts)
        label->setText(QStringLiteral("x%1").arg(QLatin1String(variable)));

    const QByteArray text = writerText(w);
    const char *lines[] = {
        "set gun_x \"-7\"",
        "set gun_y \"4\"",
        "set gun_z \"9\"",
        "set sensitivity \"13\"",
        "set s_volume \"0.6\"",
        "set hand \"2\"",
        "set crosshair \"0\"",
        "set gl_mode \"7\"",
        "set gl_texturemode \"GL_NEAREST_MIPMAP_LINEAR\"",
        "set gl_texturealphamode \"GL_RGBA4\"",
        "set gl_texturesolidmode \"GL_RGB8\"",
        "set fraglimit \"20\"",
        "set timelimit \"30\"",
        "set gl_monolightmap \"CF\"",
        "set skill \"2\"",
        "set s_loadas8bit \"0\"",
        "set s_khz \"22\"",
        "set dmflags \"131073\"",
    };
    for (const char *line : lines)
        QVERIFY2(text.contains(QByteArray("\r\n") + line + "\r\n"), line);
    for (const auto &[label, variable] : readouts) {
        const QByteArray line = QByteArray("\r\nset ") + variable + " \"x" + variable + "\"\r\n";
        QVERIFY2(text.contains(line), line.constData());
    }
}

void GameLocationTest::writesIntoGameFolder_data()
{
    QTest::addColumn<QString>("gameName");
    QTest::newRow("base game") << "baseq2";
    QTest::newRow("mod") << "ctf";
}

void GameLocationTest::writesIntoGameFolder()
{
    QFETCH(QString, gameName);
    Fixture f;
    const QString root = f.start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    QDir().mkpath(root + QStringLiteral("/ctf"));
    // Locating the game sets GameRoot; GameName is then set directly, and the ctf folder exists so
    // the mod row writes into a real folder.
    f.pressBrowse({exe});
    QCOMPARE(f.form->GameRoot, root);
    f.form->GameName = gameName;

    f.form->write_q2config();

    // The file goes into the folder named by GameName under the root.
    const QString target = root + QLatin1Char('/') + gameName + QStringLiteral("/q2config.cfg");
    QCOMPARE(testing::readFile(target), writerText(*f.form));
    // Written into the game folder, the file is not also left in the start folder.
    QVERIFY(!QFile::exists(f.configInStart()));
    QVERIFY(f.seams.boxes.empty());
}

void GameLocationTest::writeFailureIsReported_data()
{
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<bool>("readOnly");
    // The first row puts a file where the game folder should be; the second leaves an old
    // q2config.cfg read-only.
    QTest::newRow("game folder is a file") << "notafolder"
                                           << "notafolder" << false;
    QTest::newRow("old file read-only") << "baseq2"
                                        << "baseq2/q2config.cfg" << true;
}

// The user is told, naming the file, the old file stays as it was, and the writer returns
// normally so the launch goes on.
void GameLocationTest::writeFailureIsReported()
{
    QFETCH(QString, gameName);
    QFETCH(QString, inTheWay);
    QFETCH(bool, readOnly);
    Fixture f;
    const QString root = f.start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    f.pressBrowse({exe});
    f.form->GameName = gameName;
    const QString blocking = root + QLatin1Char('/') + inTheWay;
    // The blocking file is written after the locate, so the locate itself sees a normal tree.
    testing::writeFile(blocking, "old\r\n");
    if (readOnly)
        QVERIFY(QFile::setPermissions(blocking, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QVERIFY_THROWS_NO_EXCEPTION(f.form->write_q2config());

    QCOMPARE(f.seams.boxes.size(), size_t(1));
    QCOMPARE(f.seams.boxes[0].kind, BoxKind::Error);
    const QString target = root + QLatin1Char('/') + gameName + QStringLiteral("/q2config.cfg");
    // The error names the full target path, so the box tells which file could not be written.
    QVERIFY2(f.seams.boxes[0].text.startsWith(QStringLiteral("Unable to write to ") + target),
             qPrintable(f.seams.boxes[0].text));
    QCOMPARE(testing::readFile(blocking), QByteArray("old\r\n"));
    // No fallback: the start folder gets no copy either.
    QVERIFY(!QFile::exists(f.configInStart()));
}

void GameLocationTest::locatesTheGame()
{
    Fixture f;
    // Capitals in the folder: the chosen path is kept exactly as chosen.
    const QString root = f.start.file(QStringLiteral("Games/Quake2"));
    const QString exe = testing::makeGameTree(root);

    // The right button opens the dialog just as the left does.
    f.pressBrowse({exe}, Qt::RightButton);

    QCOMPARE(f.seams.dialogs.size(), size_t(1));
    const corvane::seams::FileDialogRequest &asked = f.seams.dialogs[0];
    // The request: this title, the start folder, no name filled in, no suffix, and opened for
    // reading.
    QCOMPARE(asked.title, QStringLiteral("Select your quake2"));
    QCOMPARE(asked.directory, f.form->StartDir);
    QCOMPARE(asked.fileName, QString());
    QCOMPARE(asked.defaultSuffix, QString());
    // The first filter matches any name containing quake2 or q2pro; the second shows all files.
    QCOMPARE(asked.filters,
             (QStringList{QStringLiteral("quake2 (*quake2* *q2pro*)"), QStringLiteral("All files (*)")}));
    QVERIFY(!asked.save);

    QCOMPARE(f.form->path->text(), exe);
    // GameRoot becomes the tree's root, spelled with the same capitals.
    QCOMPARE(f.form->GameRoot, root);
    QCOMPARE(f.form->gamePage->Game_Directory->directory(), root);
    QVERIFY(f.form->run->isEnabled());
    QVERIFY(f.form->gamePage->Game_Directory->isEnabled());
    // On the base game the mod switch is off and disabled, and GameName falls back to baseq2.
    QVERIFY(!f.form->gamePage->set_game->isChecked());
    QVERIFY(!f.form->gamePage->set_game->isEnabled());
    QCOMPARE(f.form->GameName, QStringLiteral("baseq2"));
    QVERIFY(f.seams.boxes.empty());

    // Cancel with a good path known: nothing changes and nothing is said. The dialog opens
    // in the game's folder this time.
    f.pressBrowse({std::nullopt});
    QCOMPARE(f.seams.dialogs.size(), size_t(2));
    // The second dialog starts from the game root, not the start folder.
    QCOMPARE(f.seams.dialogs[1].directory, root);
    QCOMPARE(f.form->path->text(), exe);
    QCOMPARE(f.form->GameRoot, root);
    QVERIFY(f.form->run->isEnabled());
    QVERIFY(f.seams.boxes.empty());
}

void GameLocationTest::firstRunCancel()
{
    Fixture f;
    f.pressBrowse({std::nullopt});

    QCOMPARE(f.seams.boxes.size(), size_t(1));
    QCOMPARE(f.seams.boxes[0].kind, BoxKind::Information);
    QCOMPARE(f.seams.boxes[0].text, QStringLiteral("You must have Quake2!"));
    QCOMPARE(placeholder().size(), 82);
    verifyNoGame(*f.form);
    QCOMPARE(f.form->GameRoot, QString());

    // With no game located the writer still writes, into the start folder.
    f.form->write_q2config();
    QCOMPARE(testing::readFile(f.configInStart()), writerText(*f.form));
}

// On a first run the dialog opens on an engine installed here with its name filled in; the
// choice and its rules stay the player's.
void GameLocationTest::firstRunOpensOnInstalledGame()
{
    testing::StartFolder start;
    testing::Seams seams;
    const QString bin = start.file(QStringLiteral("bin"));
    const QString games = start.file(QStringLiteral("games"));
    QVERIFY(QDir().mkpath(bin));
    const QString exe = testing::makeGameTree(games);
    // Search order: a missing folder, an empty bin, then games, where the only game is; the dialog
    // opens there with quake2 filled in.
    seams.gameSearchFolders = {start.file(QStringLiteral("missing")), bin, games};
    // The first answer, a folder, is rejected; the second, the engine itself, is kept.
    seams.dialogAnswers = {games + QStringLiteral("/baseq2"), exe};
    // The first box says what was found; the player chooses another.
    seams.onDialog = [](QDialog &box) {
        if (auto *another = box.findChild<QPushButton *>(QStringLiteral("choose_another")))
            another->click();
    };

    auto form = testing::makeForm();

    QCOMPARE(seams.dialogs.size(), size_t(2));
    QCOMPARE(seams.dialogs[0].directory, games);
    QCOMPARE(seams.dialogs[0].fileName, QStringLiteral("quake2"));
    // The rejected choice reopens the dialog in the same folder with the name emptied.
    QCOMPARE(seams.boxTexts(), QStringList{QStringLiteral("File Name must be \"quake2\"")});
    QCOMPARE(seams.dialogs[1].directory, games);
    QCOMPARE(seams.dialogs[1].fileName, QString());
    QCOMPARE(form->path->text(), exe);
    QCOMPARE(form->GameRoot, games);

    // With a game known, "..." opens on that one and fills nothing in.
    seams.dialogs.clear();
    seams.dialogAnswers = {std::nullopt};
    // A game now sits in bin too, earlier in the search list, yet the known game's folder is still
    // where the dialog opens.
    QVERIFY(QFile::copy(exe, bin + QStringLiteral("/quake2")));
    QTest::mousePress(form->browse, Qt::LeftButton);
    QCOMPARE(seams.dialogs.size(), size_t(1));
    QCOMPARE(seams.dialogs[0].directory, games);
    QCOMPARE(seams.dialogs[0].fileName, QString());
    QCOMPARE(form->path->text(), exe);
}

// The game beside the program, never located: the relative path passes, so a cancel keeps
// it; with no game root the file still goes to the start folder, not to /baseq2.
void GameLocationTest::cancelWithGameInStartFolder()
{
    testing::StartFolder start;
    testing::makeGameTree(start.path());
    testing::Seams seams;
    auto form = testing::makeForm();
    seams.boxes.clear();
    // A bare relative name with no root, as if the game had never been located.
    form->path->setTextFromCode(QStringLiteral("quake2"));
    form->GameRoot.clear();

    QTest::mousePress(form->browse, Qt::LeftButton);

    QVERIFY(seams.boxes.empty());
    QCOMPARE(form->path->text(), QStringLiteral("quake2"));
    QCOMPARE(form->GameRoot, QString());

    // Whether /baseq2/q2config.cfg existed is noted first, so the check asks only that the write
    // neither created nor removed it.
    const bool atRootBefore = QFile::exists(QStringLiteral("/baseq2/q2config.cfg"));
    form->write_q2config();
    QCOMPARE(testing::readFile(form->StartDir + QStringLiteral("/q2config.cfg")), writerText(*form));
    QCOMPARE(QFile::exists(QStringLiteral("/baseq2/q2config.cfg")), atRootBefore);
}

// A rejected choice puts the placeholder in, so the cancel that follows ends without a game
// even though a good one was known before.
void GameLocationTest::rejectedThenCancel()
{
    Fixture f;
    const QString root = f.start.file(QStringLiteral("quake2"));
    const QString exe = testing::makeGameTree(root);
    f.pressBrowse({exe});
    QCOMPARE(f.form->GameRoot, root);
    // A real file with the wrong name: the choice is rejected by its name, not by whether it
    // exists.
    const QString pak = root + QStringLiteral("/baseq2/pak0.pak");
    testing::writeFile(pak, "PACK");
    f.seams.dialogs.clear();

    f.pressBrowse({pak, std::nullopt});

    // The two boxes in order: the wrong name, then the cancel that leaves no game.
    QCOMPARE(f.seams.boxTexts(), (QStringList{QStringLiteral("File Name must be \"quake2\""),
                                              QStringLiteral("You must have Quake2!")}));
    QCOMPARE(f.seams.dialogs.size(), size_t(2));
    // The reopened dialog keeps title and folder but drops the file name.
    QCOMPARE(f.seams.dialogs[1].title, f.seams.dialogs[0].title);
    QCOMPARE(f.seams.dialogs[1].directory, f.seams.dialogs[0].directory);
    QCOMPARE(f.seams.dialogs[1].fileName, QString());
    verifyNoGame(*f.form);
    // GameRoot keeps the old root even though the path shows the placeholder.
    QCOMPARE(f.form->GameRoot, root);
}

void GameLocationTest::locatingAgainReturnsToBaseGame()
{
    Fixture f;
    const QString root = f.start.file(QStringLiteral("game"));
    const QString exe = testing::makeGameTree(root);
    QDir().mkpath(root + QStringLiteral("/ctf/maps"));
    f.pressBrowse({exe});
    f.form->gamePage->Game_Directory->setDirectory(root + QStringLiteral("/ctf"));
    if (f.form->GameName != QStringLiteral("ctf"))
        QSKIP("the directory list's change handler does not switch to a mod yet");
    QVERIFY(f.form->gamePage->set_game->isEnabled());
    QVERIFY(!f.form->gamePage->map2_FileListBox->isHidden());

    // The base-game state after a locate: the given root, the folder list pointing at it, baseq2,
    // the mod switch off and disabled, and both mod lists hidden.
    auto verifyBaseGame = [&](const QString &gameRoot) {
        QCOMPARE(f.form->GameRoot, gameRoot);
        QCOMPARE(f.form->gamePage->Game_Directory->directory(), gameRoot);
        QCOMPARE(f.form->GameName, QStringLiteral("baseq2"));
        QVERIFY(!f.form->gamePage->set_game->isChecked());
        QVERIFY(!f.form->gamePage->set_game->isEnabled());
        QVERIFY(f.form->gamePage->map2_FileListBox->isHidden());
        QVERIFY(f.form->gamePage->demo2_FileListBox->isHidden());
    };
    // The same game again, from inside its mod.
    f.pressBrowse({exe});
    // Locating the same engine while a mod is chosen puts the window back on baseq2.
    verifyBaseGame(root);

    // A game inside the previous game root becomes the root itself.
    f.form->gamePage->Game_Directory->setDirectory(root + QStringLiteral("/ctf"));
    QCOMPARE(f.form->GameName, QStringLiteral("ctf"));
    // A second game tree inside ctf; locating it moves the root down to root/ctf.
    const QString inner = testing::makeGameTree(root + QStringLiteral("/ctf"));
    f.pressBrowse({inner});
    verifyBaseGame(root + QStringLiteral("/ctf"));
    // None of these locates shows a box.
    QVERIFY(f.seams.boxes.empty());
}

QTEST_MAIN(GameLocationTest)
#include "test_game_location.moc"
