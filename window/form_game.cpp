// The game's configuration file and the game's location on the window: the writer's
// snapshot of the controls, and the dialog loop that finds the executable.
#include "window/TForm_Zov.h"
#include "window/named_widgets.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/game_page.h"
#include "window/local_text.h"

#include "core/common/text.h"
#include "core/config/q2config.h"
#include "core/first_run/found_game.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "core/settings/file_replace.h"
#include "window/first_run_box.h"
#include "window/pages/gun_page.h"
#include "window/pages/opengl_page.h"
#include "window/pages/sound_mouse_page.h"
#include "window/seams.h"

#include "core/listings/listing.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <filesystem>
#include <functional>

using corvane::ui::fromLocal;
using corvane::ui::local;

namespace {

// A control the engine in use ignores: its caption crossed out and in italics, the reason
// read out as its description. The mark goes when another engine reads it.
void mark_unused(QWidget *w, bool unused, const QString &why)
{
    // A control that was never marked is left untouched when it stays used, so its font is not
    // reset. A marked one is cleared once another engine reads it.
    if (!unused && !w->property("markedUnused").toBool())
        return;
    w->setProperty("markedUnused", unused);
    // The font is taken from the widget itself, and strike-out and italics are switched together.
    QFont font = w->font();
    font.setStrikeOut(unused);
    font.setItalic(unused);
    w->setFont(font);
    w->setAccessibleDescription(unused ? why : QString());
}

std::string shown(const TReadout *readout)
{
    // The readout's text as std::string, converted by Qt's toStdString.
    return readout->text().toStdString();
}

} // namespace

QString TForm_Zov::BoolToStr(bool value) const
{
    // Gives "1" for true and "0" for anything else.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

corvane::ConfigSnapshot TForm_Zov::config_snapshot() const
{
    // Every field is read straight from a control, and the window is not changed.
    corvane::ConfigSnapshot s;
    s.cl_gun = gunPage->cl_gun->isChecked();
    s.gun_x = gunPage->gun_x->value();
    s.gun_y = gunPage->gun_y->value();
    s.gun_z = gunPage->gun_z->value();
    // Lists are stored by index, not by text.
    s.hand = gunPage->hand->itemIndex();
    s.crosshair = gunPage->crosshair->itemIndex();

    s.gl_3dlabs_broken = openglPage->gl_3dlabs_broken->isChecked();
    s.gl_allow_software = openglPage->gl_allow_software->isChecked();
    s.gl_bitdepth = openglPage->gl_bitdepth->isChecked();
    s.gl_clear = openglPage->gl_clear->isChecked();
    s.gl_cull = openglPage->gl_cull->isChecked();
    s.gl_ext_compiled_vertex_array = openglPage->gl_ext_compiled_vertex_array->isChecked();
    s.gl_ext_multitexture = openglPage->gl_ext_multitexture->isChecked();
    s.gl_ext_palettedtexture = openglPage->gl_ext_palettedtexture->isChecked();
    s.gl_ext_point_parameters = openglPage->gl_ext_point_parameters->isChecked();
    s.gl_ext_swapinterval = openglPage->gl_ext_swapinterval->isChecked();
    s.gl_finish = openglPage->gl_finish->isChecked();
    s.gl_flashblend = openglPage->gl_flashblend->isChecked();
    s.gl_lightmap = openglPage->gl_lightmap->isChecked();
    s.gl_lockpvs = openglPage->gl_lockpvs->isChecked();
    s.gl_log = openglPage->gl_log->isChecked();
    s.gl_nobind = openglPage->gl_nobind->isChecked();
    s.gl_nosubimage = openglPage->gl_nosubimage->isChecked();
    s.gl_polyblend = openglPage->gl_polyblend->isChecked();
    s.gl_round_down = openglPage->gl_round_down->isChecked();
    s.gl_saturatelighting = openglPage->gl_saturatelighting->isChecked();
    s.gl_shadows = openglPage->gl_shadows->isChecked();
    s.gl_showtris = openglPage->gl_showtris->isChecked();
    s.gl_vertex_arrays = openglPage->gl_vertex_arrays->isChecked();
    s.gl_ztrick = openglPage->gl_ztrick->isChecked();
    s.cl_particles = openglPage->cl_particles->isChecked();
    s.gl_particle_att_a = shown(openglPage->gl_particle_att_a_txt);
    s.gl_particle_att_b = shown(openglPage->gl_particle_att_b_txt);
    s.gl_particle_att_c = shown(openglPage->gl_particle_att_c_txt);
    s.gl_particle_max_size = shown(openglPage->gl_particle_max_size_txt);
    s.gl_particle_min_size = shown(openglPage->gl_particle_min_size_txt);
    s.gl_particle_size = shown(openglPage->gl_particle_size_txt);
    // The index can be -1 after a size was typed, which is why the size itself is stored next to
    // it.
    s.resolution = openglPage->resolution->itemIndex();
    s.resolution_size = openglPage->resolution_size();
    s.full_screen = openglPage->Full_screen->isChecked();
    s.brightness = shown(openglPage->Brightness_txt);
    s.gl_swapinterval = shown(openglPage->gl_swapinterval_txt);
    s.gl_modulate = shown(openglPage->gl_modulate_txt);
    s.intensity = shown(openglPage->intensity_txt);
    s.lightmap_mono = openglPage->lightmap_mono->isChecked();
    s.lightmap_color = openglPage->lightmap_color->isChecked();
    s.gl_dynamic = openglPage->gl_dynamic->isChecked();
    s.texture_mode = openglPage->Texture_mode->itemIndex();
    s.texture_alpha_mode = openglPage->Texturealphamode->itemIndex();
    s.texture_solid_mode = openglPage->Texturesolidmode->itemIndex();
    s.mipmap_sky = shown(openglPage->mipmap_sky_txt);
    s.mipmap_texture = shown(openglPage->mipmap_texture_txt);
    s.mipmap_player = shown(openglPage->mipmap_pl_txt);

    s.deathmatch = dmflagsPage->skill_death->isChecked();
    s.fraglimit = dmflagsPage->Fraglimit->Value();
    s.timelimit = dmflagsPage->Timelimit->Value();
    s.skill_easy = dmflagsPage->skill_easy->isChecked();
    s.skill_normal = dmflagsPage->skill_normal->isChecked();

    s.sound_on = soundPage->sound_on->isChecked();
    s.s_volume = soundPage->s_volume->value();
    s.sound_8bit = soundPage->sound_8bit->isChecked();
    s.sound_11kHz = soundPage->sound_11kHz->isChecked();
    s.s_mixahead = shown(soundPage->s_mixahead_txt);
    s.s_primary = soundPage->s_primary->isChecked();
    s.footstep = soundPage->footstep->isChecked();
    s.cd = soundPage->cd->isChecked();

    s.mouse_on = soundPage->mouse_on->isChecked();
    s.sensitivity = soundPage->sensitivity->value();
    s.freelook = soundPage->freelook->isChecked();
    s.m_filter = soundPage->m_filter->isChecked();
    s.m_forward = shown(soundPage->m_forward_txt);
    s.m_side = shown(soundPage->m_side_txt);
    s.m_pitch = shown(soundPage->m_pitch_txt);
    s.m_yaw = shown(soundPage->m_yaw_txt);
    s.joystick = soundPage->Joystick->isChecked();

    s.ctf = dmflagsPage->CTF->isChecked();
    // The i-th box of dmflagBoxes sets the i-th flag, so the boxes' order is the flags' order.
    const auto boxes = dmflagsPage->dmflagBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        s.dmflags[i] = boxes[i]->isChecked();

    s.always_run = soundPage->always_run->isChecked();
    s.timedemo = gamePage->Timedemo->isChecked();
    // The snapshot carries the current set of variables left to the engine.
    s.left_to_engine = LeftToEngine;
    return s;
}

void TForm_Zov::write_q2config()
{
    const std::string start = local(StartDir);
    // Whether the game path, resolved against the start folder, names a file that exists.
    const bool pathNamesFile = corvane::file_exists(corvane::absolute_from(start, local(path->text())));
    const std::string text = corvane::q2config_text(config_snapshot(), engine_in_use());
    // Told, not raised: the launch goes on with its next stage.
    auto write = [&text](const std::string &folder, const std::function<std::string()> &make) {
        const std::string target = corvane::join_path(folder, "q2config.cfg");
        // make runs first and returns a failure text. When it is empty, the file is replaced, and
        // that step's failure text is reported in the same way.
        std::string failure = make();
        if (failure.empty())
            failure = corvane::replace_file(target, text);
        if (!failure.empty())
            corvane::seams::error(
                QStringLiteral("Unable to write to %1: %2")
                    .arg(corvane::ui::shownText(QDir::toNativeSeparators(fromLocal(target))),
                         QString::fromLocal8Bit(failure)));
    };
    // Without a file at the game path or a located game root, q2config.cfg is written only into
    // the start folder, and no folder is made.
    if (!pathNamesFile || GameRoot.isEmpty()) {
        write(start, [] { return std::string(); });
        return;
    }
    const corvane::GameInstall install = game_install();
    const std::string game = local(GameName);
    // One copy goes to the game's folder under each of the engine's config roots. Each copy's
    // folder is made just before it is written.
    for (const std::string &root : engine_config_roots()) {
        // A box that outlived the program's end writes nothing more.
        if (ended_)
            return;
        write(corvane::join_path(root, game), [&] { return corvane::make_config_folder(install, root, game); });
    }
}

corvane::EngineChoice TForm_Zov::engine_choice() const
{
    // Checked actions are tested in this order, and the first one wins. When none of the three is
    // checked, Automatic is returned without looking at Menu_Engine_Auto.
    if (Menu_Engine_Original->isChecked())
        return corvane::EngineChoice::Original;
    if (Menu_Engine_Yamagi->isChecked())
        return corvane::EngineChoice::Yamagi;
    if (Menu_Engine_Q2pro->isChecked())
        return corvane::EngineChoice::Q2pro;
    return corvane::EngineChoice::Automatic;
}

void TForm_Zov::set_engine_choice(corvane::EngineChoice choice)
{
    // Only the chosen action is checked here. The engine title, tooltips and marks follow through
    // update_engine_display.
    switch (choice) {
    case corvane::EngineChoice::Original:
        Menu_Engine_Original->setChecked(true);
        break;
    case corvane::EngineChoice::Yamagi:
        Menu_Engine_Yamagi->setChecked(true);
        break;
    case corvane::EngineChoice::Q2pro:
        Menu_Engine_Q2pro->setChecked(true);
        break;
    case corvane::EngineChoice::Automatic:
        Menu_Engine_Auto->setChecked(true);
        break;
    }
    update_engine_display();
}

const corvane::GameInstall &TForm_Zov::path_install() const
{
    const std::string exe = corvane::absolute_from(local(StartDir), local(path->text()));
    const QFileInfo info(fromLocal(exe));
    // The key joins the path, the size and the modification time with NUL bytes. A change to any
    // of them makes the executable be inspected again.
    const std::string key = exe + '\0' + std::to_string(info.size()) + '\0' +
                            std::to_string(info.lastModified().toMSecsSinceEpoch());
    if (!install_cache_ || install_cache_->first != key)
        install_cache_.emplace(key, corvane::inspect_game_path(exe));
    // The reference points into the cache, so it holds only until the next call replaces the
    // cached entry or Set_Quake2_Path resets it.
    return install_cache_->second;
}

corvane::GameInstall TForm_Zov::game_install() const
{
    // A copy, so that changing data_root leaves the cached inspection as it was.
    corvane::GameInstall install = path_install();
    // The original engine reads the folder it is started in, which the directory list shows.
    if (install.detected == corvane::Engine::Original && !GameRoot.isEmpty())
        install.data_root = local(GameRoot);
    else if (std::string chosen = chosen_data_root(install); !chosen.empty())
        install.data_root = std::move(chosen); // found in a store, read through the engine's option
    return install;
}

corvane::Engine TForm_Zov::engine_in_use() const
{
    // Worked out again on every call from the cached inspection and the menu's current choice.
    return corvane::choose_engine(game_install(), engine_choice());
}

std::vector<std::string> TForm_Zov::engine_config_roots() const
{
    return corvane::config_roots(game_install(), engine_in_use(), corvane::process_environment());
}

void TForm_Zov::update_engine_display()
{
    // The install and the engine are found once, and every step below uses them.
    const corvane::GameInstall install = game_install();
    const corvane::Engine engine = corvane::choose_engine(install, engine_choice());
    const QString name = QString::fromUtf8(corvane::engine_name(engine));
    Menu_Engine->setTitle(QStringLiteral("&Engine: ") + name);
    const QString found = QString::fromUtf8(corvane::engine_name(install.detected));
    Menu_Engine->setToolTipsVisible(true);
    // The automatic item names the detected engine, or explains how an unrecognised executable is
    // written for.
    if (install.recognised) {
        Menu_Engine_Auto->setText(QStringLiteral("Found from the game path (%1)").arg(found));
        Menu_Engine_Auto->setToolTip(QString());
    } else {
        Menu_Engine_Auto->setText(QStringLiteral("Found from the game path (not recognised)"));
        Menu_Engine_Auto->setToolTip(
            QStringLiteral("Nothing in the game path names Yamagi Quake II or Q2PRO; q2config.cfg is "
                           "written as for the original Quake II."));
    }
    // A choice against what the executable is says so: it writes for an engine that will not run.
    const std::pair<QAction *, corvane::Engine> items[] = {{Menu_Engine_Original, corvane::Engine::Original},
                                                           {Menu_Engine_Yamagi, corvane::Engine::Yamagi},
                                                           {Menu_Engine_Q2pro, corvane::Engine::Q2pro}};
    for (const auto &[action, item] : items) {
        QString text = QString::fromUtf8(corvane::engine_name(item));
        QString tip;
        // Only a checked item that differs from a recognised executable gets the note. Every other
        // item gets its plain name and an empty tooltip back.
        if (install.recognised && item != install.detected && action->isChecked()) {
            tip = QStringLiteral("the game path's executable is %1").arg(found);
            text += QStringLiteral(" (") + tip + QLatin1Char(')');
        }
        action->setText(text);
        action->setToolTip(tip);
    }

    // The enabling rules stay the window's own; the tooltip tells what the engine makes of it,
    // and a control the engine ignores is marked so at a glance.
    const corvane::ui::NamedWidgets named(*this);
    for (const corvane::SettingReading &r : corvane::setting_readings(engine)) {
        // An engine's own note comes first. A setting the engine does not read gets the "no
        // equivalent" text instead, and a left setting adds its line after either.
        QString tip = QString::fromUtf8(r.note);
        if (!r.read && tip.isEmpty())
            tip = QStringLiteral("%1 has no equivalent of %2; it is left out of q2config.cfg.")
                      .arg(name, QString::fromUtf8(r.variable));
        if (r.read && LeftToEngine.contains(r.variable))
            tip = (tip.isEmpty() ? tip : tip + QLatin1Char('\n')) +
                  QStringLiteral("Left as %1 has it, which this control cannot show, until you change it.").arg(name);
        for (const QString &control :
             QString::fromUtf8(r.controls).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (QWidget *w = named.find(control)) {
                // Each change of a tooltip is an event; a load shows the same ones again.
                if (w->toolTip() != tip)
                    w->setToolTip(tip);
                // The same text serves as the reason read out for an unused control.
                mark_unused(w, !r.read, tip);
            }
    }
    // Runs after the tooltips are set, so the line it appends lands on fresh ones.
    mark_left_settings(engine);
    // The resolution entries are updated only when built() returns a page.
    if (corvane::ui::OpenGLPage *opengl = openglPage.built())
        opengl->update_resolution_entries(engine);
}

void TForm_Zov::browseMouseDown()
{
    Find_Quake2();
}

void TForm_Zov::Find_Quake2()
{
    const std::string start = local(StartDir);
    const std::string exeName = corvane::game_executable_name();
    const corvane::GameDialogTexts texts = corvane::game_dialog_texts();
    corvane::seams::FileDialogRequest request;
    request.title = QString::fromStdString(texts.title);
    request.directory = fromLocal(corvane::game_dialog_directory(start, local(path->text())));
    request.defaultSuffix = QString::fromStdString(texts.default_suffix);
    for (const std::string &filter : texts.filters)
        if (!filter.empty())
            request.filters << QString::fromStdString(filter);
    // No usable game yet (a first run): the dialog opens on an engine installed here, its name
    // filled in, for the player to confirm.
    if (!corvane::accepts_game_path(start, local(path->text()))) {
        std::vector<std::string> folders;
        // The platform's search folders are turned into local paths for find_installed_game. An
        // empty result opens the ordinary dialog.
        for (const QString &folder : corvane::seams::gameSearchFolders())
            folders.push_back(local(folder));
        if (const std::string installed = corvane::find_installed_game(folders); !installed.empty()) {
            // Said first, so the player knows what is there before any chooser opens.
            switch (first_run_box(installed)) {
            case FirstRunBox::UseIt:
                // first_run_box has already set the path and called Set_Quake2_Path.
                return;
            case FirstRunBox::FindGameData:
                offer_game_data(true);
                return;
            case FirstRunBox::ChooseAnother:
                // The dialog below opens in the installed game's folder, with its file name filled
                // in.
                break;
            case FirstRunBox::Cancel:
                corvane::seams::information(QStringLiteral("You must have Quake2!"));
                enter_no_game();
                return;
            }
            request.directory = fromLocal(corvane::game_dialog_directory(start, installed));
            request.fileName = fromLocal(std::filesystem::path(installed).filename().string());
        }
    }

    // The dialog is asked again until the player picks an accepted file or cancels.
    for (;;) {
        const std::optional<QString> chosen = corvane::seams::chooseFile(request);
        if (!chosen) {
            // On cancel, a game path that is already accepted is kept. Otherwise the window goes
            // into its no-game state.
            if (corvane::accepts_game_path(start, local(path->text())))
                return;
            corvane::seams::information(QStringLiteral("You must have Quake2!"));
            enter_no_game();
            return;
        }
        // The chosen path gets native separators, then chosen_game_path forms the text put in the
        // path field.
        path->setTextFromCode(fromLocal(corvane::chosen_game_path(local(QDir::toNativeSeparators(*chosen)))));
        if (corvane::accepts_game_path(start, local(path->text()))) {
            Set_Quake2_Path();
            return;
        }
        // After a refused file, the next dialog opens without a name filled in, and the path field
        // shows the placeholder again.
        request.fileName.clear();
        corvane::seams::information(
            QStringLiteral("File Name must be \"%1\"").arg(QString::fromStdString(exeName)));
        path->setTextFromCode(QString::fromStdString(corvane::game_path_placeholder()));
    }
}

namespace {

// Whether the engine will find the game's data: the first run's one question about it.
corvane::GameDataState first_run_data_state(const corvane::GameInstall &install, corvane::Engine engine)
{
    return corvane::game_data_state(install, engine, corvane::process_environment());
}

} // namespace

int TForm_Zov::first_run_box(const std::string &installed)
{
    const corvane::FoundGame found = corvane::describe_found_game(installed);
    // The installed path is inspected directly, because path_install's cache follows the path
    // field, which still holds the old path.
    corvane::GameInstall install = corvane::inspect_game_path(installed);
    const corvane::Engine engine = corvane::choose_engine(install, engine_choice());
    if (std::string chosen = chosen_data_root(install); !chosen.empty())
        install.data_root = std::move(chosen);
    FirstRunBox box(found, first_run_data_state(install, engine), this);
    corvane::seams::showDialog(box);
    // A dialog that is not accepted counts as Cancel, whatever was last selected in it.
    const FirstRunBox::Choice choice = box.result() == QDialog::Accepted ? box.choice() : FirstRunBox::Cancel;
    // Only these two choices take the installed game as the path. ChooseAnother and Cancel leave
    // the path field for Find_Quake2.
    if (choice == FirstRunBox::UseIt || choice == FirstRunBox::FindGameData) {
        path->setTextFromCode(fromLocal(installed));
        Set_Quake2_Path();
    }
    return choice;
}

void TForm_Zov::enter_no_game()
{
    // The run button and the mod picker are switched off, and the picker's root is emptied.
    // GameRoot is not cleared here.
    path->setTextFromCode(QString::fromStdString(corvane::game_path_placeholder()));
    run->setState(false);
    run->setEnabled(false);
    gamePage->Game_Directory->setEnabled(false);
    gamePage->Game_Directory->setRoot(QString());
    gamePage->set_game->setEnabled(false);
    update_engine_display();
}

void TForm_Zov::Set_Quake2_Path()
{
    run->setEnabled(true);
    gamePage->Game_Directory->setEnabled(true);
    // Emptied first, so that the directory list's change below returns to the base game
    // exactly as on the first location.
    GameRoot.clear();
    gamePage->Game_Directory->setRoot(QString());
    install_cache_.reset(); // the file may have changed since it was last read
    const std::string exe = corvane::absolute_from(local(StartDir), local(path->text()));
    // The game's data may lie elsewhere than its executable (a launcher, a link): the game's
    // folders are those of its data root.
    const std::string data = game_install().data_root;
    // An unusable data root, or one that is the executable's own folder, sets the directory list
    // from the executable's path. Otherwise the data root is shown.
    if (data.empty() || !corvane::can_enter_directory(data) ||
        corvane::same_directory(data, std::filesystem::path(exe).parent_path().string()))
        gamePage->Game_Directory->setDirectory(fromLocal(exe));
    else if (corvane::same_directory(data, local(gamePage->Game_Directory->directory())))
        Game_DirectoryChange(); // shown already: the return to the base game still happens
    else
        gamePage->Game_Directory->setDirectory(fromLocal(data));
    // GameRoot is taken from what the list shows after the steps above, with native separators.
    GameRoot = QDir::toNativeSeparators(gamePage->Game_Directory->directory());
    // The mod picker lists the game's folders from here on.
    gamePage->Game_Directory->setRoot(GameRoot);
    // The listings are read again for the new game root, and then the engine display is refreshed.
    refresh_listClick();
    update_engine_display();
}
