// The settings file on the window: saving and loading every control, and the File and
// Settings menu commands.
#include "window/TForm_Zov.h"
#include "window/local_text.h"

#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "core/common/text.h"
#include "core/settings/keys.h"
#include "window/desktop_end.h"
#include "window/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <variant>

using corvane::ui::fromLocal;
using corvane::ui::local;

namespace {

using Form = TForm_Zov;
using corvane::SettingKey;
using corvane::StoredSettings;
using corvane::ValueForm;

const QString SettingsFilter = QStringLiteral("Corvane files (*.cvx)");

// A stepper and the click handler that rewrites its readout.
struct Stepper
{
    TUpDown *Form::*control;
    void (Form::*readout)();
};
// One of the 29 stored lines of the notes.
struct MemoLine
{
    int line;
};
// A value the window works out itself; loading puts it back by an explicit step.
using Computed = std::string (*)(const Form &);

// Where each key's value lives. Radio buttons, computed values and memo lines are saved
// through here too, but loaded only by the explicit steps of loadsettings.
using Target = std::variant<TCheckBox * Form::*, QAction * Form::*, TRadioButton * Form::*, Stepper,
                            TTrackBar * Form::*, TComboBox * Form::*, TSpinEdit * Form::*, TEdit * Form::*,
                            TListBox * Form::*, TFileListBox * Form::*, Computed, MemoLine>;

template <class... F> struct Overloaded : F...
{
    using F::operator()...;
};

std::string memo_line(const Form &f, int line)
{
    const QStringList lines = f.Memo1->toPlainText().split(QLatin1Char('\n'));
    return line < lines.size() ? local(lines[line]) : std::string();
}

const std::unordered_map<std::string_view, Target> &targets()
{
    static const std::unordered_map<std::string_view, Target> map = [] {
        std::unordered_map<std::string_view, Target> m = {
            // Main
            {"TabControl",
             Computed([](const Form &f) { return corvane::stored_integer(f.TabControl->tabIndex()); })},
            {"save_set", &Form::save_set},
            {"Showcommandline1", &Form::Showcommandline1},
            {"close", &Form::close},
            {"run", &Form::run},
            {"command_line", &Form::command_line},
            // The placeholder is no path: a cancelled first run stores none.
            {"path", Computed([](const Form &f) {
                 const QString text = f.path->text();
                 return text == QString::fromStdString(corvane::game_path_placeholder()) ? std::string()
                                                                                         : local(text);
             })},
            {"command", &Form::command},
            {"engine", Computed([](const Form &f) {
                 return corvane::stored_integer(static_cast<int>(f.engine_choice()));
             })},
            {"datadir", Computed([](const Form &f) { return local(f.DataRoot); })},
            // DMFlags
            {"CTF", &Form::CTF},
            {"DF_NO_HEALTH", &Form::DF_NO_HEALTH},
            {"DF_NO_ITEMS", &Form::DF_NO_ITEMS},
            {"DF_WEAPONS_STAY", &Form::DF_WEAPONS_STAY},
            {"DF_NO_FALLING", &Form::DF_NO_FALLING},
            {"DF_INSTANT_ITEMS", &Form::DF_INSTANT_ITEMS},
            {"DF_SAME_LEVEL", &Form::DF_SAME_LEVEL},
            {"DF_SKINTEAMS", &Form::DF_SKINTEAMS},
            {"DF_MODELTEAMS", &Form::DF_MODELTEAMS},
            {"DF_NO_FRIENDLY_FIRE", &Form::DF_NO_FRIENDLY_FIRE},
            {"DF_SPAWN_FARTHEST", &Form::DF_SPAWN_FARTHEST},
            {"DF_FORCE_RESPAWN", &Form::DF_FORCE_RESPAWN},
            {"DF_NO_ARMOR", &Form::DF_NO_ARMOR},
            {"DF_ALLOW_EXIT", &Form::DF_ALLOW_EXIT},
            {"DF_INFINITE_AMMO", &Form::DF_INFINITE_AMMO},
            {"DF_QUAD_DROP", &Form::DF_QUAD_DROP},
            {"DF_FIXED_FOV", &Form::DF_FIXED_FOV},
            {"DF_CTF_FORCEJOIN", &Form::DF_CTF_FORCEJOIN},
            {"DF_ARMOR_PROTECT", &Form::DF_ARMOR_PROTECT},
            {"DF_CTF_NO_TECH", &Form::DF_CTF_NO_TECH},
            // OpenGL
            {"gl_3dlabs_broken", &Form::gl_3dlabs_broken},
            {"gl_allow_software", &Form::gl_allow_software},
            {"gl_bitdepth", &Form::gl_bitdepth},
            {"gl_clear", &Form::gl_clear},
            {"gl_cull", &Form::gl_cull},
            {"gl_ext_compiled_vertex_array", &Form::gl_ext_compiled_vertex_array},
            {"gl_ext_multitexture", &Form::gl_ext_multitexture},
            {"gl_ext_palettedtexture", &Form::gl_ext_palettedtexture},
            {"gl_ext_point_parameters", &Form::gl_ext_point_parameters},
            {"gl_ext_swapinterval", &Form::gl_ext_swapinterval},
            {"gl_finish", &Form::gl_finish},
            {"gl_flashblend", &Form::gl_flashblend},
            {"gl_lightmap", &Form::gl_lightmap},
            {"gl_lockpvs", &Form::gl_lockpvs},
            {"gl_log", &Form::gl_log},
            {"gl_nobind", &Form::gl_nobind},
            {"gl_nosubimage", &Form::gl_nosubimage},
            {"gl_polyblend", &Form::gl_polyblend},
            {"gl_round_down", &Form::gl_round_down},
            {"gl_saturatelighting", &Form::gl_saturatelighting},
            {"gl_shadows", &Form::gl_shadows},
            {"gl_showtris", &Form::gl_showtris},
            {"gl_vertex_arrays", &Form::gl_vertex_arrays},
            {"gl_ztrick", &Form::gl_ztrick},
            {"Full_screen", &Form::Full_screen},
            {"gl_dynamic", &Form::gl_dynamic},
            {"cl_particles", &Form::cl_particles},
            {"lightmap_mono", &Form::lightmap_mono},
            {"lightmap_color", &Form::lightmap_color},
            {"mipmap_pl_updown", Stepper{&Form::mipmap_pl_updown, &Form::mipmap_pl_updownClick}},
            {"mipmap_texture_updown",
             Stepper{&Form::mipmap_texture_updown, &Form::mipmap_texture_updownClick}},
            {"mipmap_sky_updown", Stepper{&Form::mipmap_sky_updown, &Form::mipmap_sky_updownClick}},
            {"gl_particle_att_a", Stepper{&Form::gl_particle_att_a, &Form::gl_particle_att_aClick}},
            {"gl_particle_att_b", Stepper{&Form::gl_particle_att_b, &Form::gl_particle_att_bClick}},
            {"gl_particle_att_c", Stepper{&Form::gl_particle_att_c, &Form::gl_particle_att_cClick}},
            {"gl_particle_max_size", Stepper{&Form::gl_particle_max_size, &Form::gl_particle_max_sizeClick}},
            {"gl_particle_min_size", Stepper{&Form::gl_particle_min_size, &Form::gl_particle_min_sizeClick}},
            {"gl_particle_size", Stepper{&Form::gl_particle_size, &Form::gl_particle_sizeClick}},
            {"intensity", Stepper{&Form::intensity, &Form::intensityClick}},
            {"gl_modulate", Stepper{&Form::gl_modulate, &Form::gl_modulateClick}},
            {"gl_swapinterval", Stepper{&Form::gl_swapinterval, &Form::gl_swapintervalClick}},
            {"Brightness", Stepper{&Form::Brightness, &Form::BrightnessClick}},
            // The ten modes by index; any other size by "resolution_size", with -1 here.
            {"resolution", Computed([](const Form &f) {
                 const int index = f.resolution->itemIndex();
                 return corvane::stored_integer(f.resolution_size().empty() ? index : -1);
             })},
            {"Texture_mode", &Form::Texture_mode},
            {"Texturealphamode", &Form::Texturealphamode},
            {"Texturesolidmode", &Form::Texturesolidmode},
            // Gun
            {"cl_gun", &Form::cl_gun},
            {"hand", &Form::hand},
            {"crosshair", &Form::crosshair},
            {"gun_z", &Form::gun_z},
            {"gun_x", &Form::gun_x},
            {"gun_y", &Form::gun_y},
            {"gun_img.top",
             Computed([](const Form &f) { return corvane::stored_integer(f.gun_img_right->y()); })},
            {"gun_img.left",
             Computed([](const Form &f) { return corvane::stored_integer(f.gun_img_right->x()); })},
            // Sound: the pair keys hold the second button of their pair.
            {"sound_on", &Form::sound_on},
            {"cd", &Form::cd},
            {"footstep", &Form::footstep},
            {"s_primary", &Form::s_primary},
            {"sound_8bit", &Form::sound_16bit},
            {"sound_11kHz", &Form::sound_22kHz},
            {"s_volume", &Form::s_volume},
            {"s_mixahead", Stepper{&Form::s_mixahead, &Form::s_mixaheadClick}},
            // Mouse
            {"mouse_on", &Form::mouse_on},
            {"freelook", &Form::freelook},
            {"m_filter", &Form::m_filter},
            {"Joystick", &Form::Joystick},
            {"sensitivity", &Form::sensitivity},
            {"m_forward", Stepper{&Form::m_forward, &Form::m_forwardClick}},
            {"m_side", Stepper{&Form::m_side, &Form::m_sideClick}},
            {"m_pitch", Stepper{&Form::m_pitch, &Form::m_pitchClick}},
            {"m_yaw", Stepper{&Form::m_yaw, &Form::m_yawClick}},
            // Skill: "skill_normal" holds the Hard button.
            {"skill_easy", &Form::skill_easy},
            {"skill_normal", &Form::skill_hard},
            {"skill_death", &Form::skill_death},
            {"fraglimit", &Form::Fraglimit},
            {"timelimit", &Form::Timelimit},
            // Etc.
            {"set_game", &Form::set_game},
            {"always_run", &Form::always_run},
            {"Timedemo", &Form::Timedemo},
            {"map", &Form::map},
            {"demo_rec", &Form::demo_rec},
            {"map_ListBox", &Form::map_ListBox},
            {"map_FileListBox", &Form::map_FileListBox},
            {"demo_FileListBox", &Form::demo_FileListBox},
            {"map2_FileListBox", &Form::map2_FileListBox},
            {"demo2_FileListBox", &Form::demo2_FileListBox},
            {"Game_Directory", Computed([](const Form &f) {
                 return local(QDir::toNativeSeparators(f.Game_Directory->directory()));
             })},
            {"demo_rec_name", &Form::demo_rec_name},
            {"set_game_enabled", Computed([](const Form &f) {
                 return corvane::stored_boolean(f.set_game->isEnabledTo(f.set_game->parentWidget()));
             })},
            // Screen, Engine
            {"resolution_size", Computed([](const Form &f) { return f.resolution_size(); })},
            {"left_to_engine", Computed([](const Form &f) {
                 std::string names;
                 for (const std::string &name : f.LeftToEngine)
                     names += (names.empty() ? "" : " ") + name;
                 return names;
             })},
        };
        int line = 0;
        for (const SettingKey &k : corvane::settings_keys())
            if (k.section == "Info")
                m.emplace(k.key, MemoLine{line++});
        return m;
    }();
    return map;
}

const Target &target_of(std::string_view key)
{
    return targets().at(key);
}

std::string stored_text(const Form &f, const Target &target)
{
    using corvane::stored_boolean;
    using corvane::stored_integer;
    return std::visit(Overloaded{
                          [&](TCheckBox *Form::*c) { return stored_boolean((f.*c)->isChecked()); },
                          [&](QAction *Form::*c) { return stored_boolean((f.*c)->isChecked()); },
                          [&](TRadioButton *Form::*c) { return stored_boolean((f.*c)->isChecked()); },
                          [&](Stepper s) { return stored_integer((f.*s.control)->position()); },
                          [&](TTrackBar *Form::*c) { return stored_integer((f.*c)->value()); },
                          [&](TComboBox *Form::*c) { return stored_integer((f.*c)->itemIndex()); },
                          [&](TSpinEdit *Form::*c) { return stored_integer((f.*c)->Value()); },
                          [&](TEdit *Form::*c) { return local((f.*c)->text()); },
                          [&](TListBox *Form::*c) { return stored_integer((f.*c)->itemIndex()); },
                          // The Command Line menu's marks in a demo list are no file and no selection.
                          [&](TFileListBox *Form::*c) { return stored_integer((f.*c)->selectedRow()); },
                          [&](Computed get) { return get(f); },
                          [&](MemoLine m) { return memo_line(f, m.line); },
                      },
                      target);
}

bool loads_plainly(const Target &target)
{
    return !std::holds_alternative<TRadioButton * Form::*>(target) &&
           !std::holds_alternative<Computed>(target) && !std::holds_alternative<MemoLine>(target);
}

// Puts a stored value into its control through the control's ordinary setter, so that the
// handlers a change raises run as they would for the user. Out-of-range values from a
// hand-edited file are pulled into range or leave no selection.
void apply(Form &f, const StoredSettings &s, std::string_view key)
{
    std::visit(
        Overloaded{
            [&](TCheckBox *Form::*c) { (f.*c)->setState(s.boolean(key)); },
            [&](QAction *Form::*c) { (f.*c)->setChecked(s.boolean(key)); },
            [&](Stepper st) {
                (f.*st.control)->setPosition(s.integer(key));
                (f.*st.readout)();
            },
            [&](TTrackBar *Form::*c) { (f.*c)->setPositionFromCode(s.integer(key)); },
            [&](TComboBox *Form::*c) { (f.*c)->setItemIndex(s.integer(key)); },
            [&](TSpinEdit *Form::*c) { (f.*c)->setValueFromCode(s.integer(key)); },
            [&](TEdit *Form::*c) { (f.*c)->setTextFromCode(fromLocal(s.text(key))); },
            [&](TListBox *Form::*c) { (f.*c)->setItemIndex(s.integer(key)); },
            [&](TFileListBox *Form::*c) { (f.*c)->setItemIndex(std::max(-1, s.integer(key))); },
            [&](auto) { throw std::logic_error("settings key loaded by its own step: " + std::string(key)); },
        },
        target_of(key));
}

void apply(Form &f, const StoredSettings &s, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys)
        apply(f, s, key);
}

// The keys of one section and form that load straight into their controls, in table order.
void apply_section(Form &f, const StoredSettings &s, std::string_view section, ValueForm form)
{
    for (const SettingKey &k : corvane::settings_keys())
        if (k.section == section && k.form == form && loads_plainly(target_of(k.key)))
            apply(f, s, k.key);
}

// Pictures keep to a plane the window can hold whatever a hand-edited file says.
int place(int stored)
{
    return std::clamp(stored, -32768, 32767);
}

void load_tabs(Form &f, const StoredSettings &s)
{
    // OpenGL
    apply_section(f, s, "OpenGL", ValueForm::Boolean);
    if (s.boolean("lightmap_mono")) {
        f.lightmap_mono->setState(true);
    } else if (s.boolean("lightmap_color")) {
        f.lightmap_color->setState(true);
        f.litemap_img->setFrame(4);
    } else {
        f.lightmap_1->setState(true);
        f.litemap_img->hide();
    }
    apply_section(f, s, "OpenGL", ValueForm::Integer);
    f.set_resolution(s.integer("resolution"), s.text("resolution_size"));

    // Gun: the track bars raise nothing, so the pictures take the stored places.
    apply(f, s, "cl_gun");
    apply(f, s, "hand");
    f.hand_weapon();
    apply(f, s, "crosshair");
    f.crosshair_weapon();
    apply(f, s, {"gun_z", "gun_x", "gun_y"});
    const int top = place(s.integer("gun_img.top"));
    f.gun_img_right->move(f.gun_img_right->x(), top);
    f.gun_img_left->move(f.gun_img_left->x(), top);
    const int left = place(s.integer("gun_img.left"));
    f.gun_img_right->move(left, top);
    f.gun_img_left->move(left - 172, top);

    // Sound
    apply(f, s, "sound_on");
    f.sound();
    apply(f, s, "cd");
    f.cd_ximg();
    apply(f, s, "footstep");
    f.footstep_img();
    apply(f, s, "s_primary");
    (s.boolean("sound_8bit") ? f.sound_16bit : f.sound_8bit)->setState(true);
    (s.boolean("sound_11kHz") ? f.sound_22kHz : f.sound_11kHz)->setState(true);
    apply(f, s, {"s_volume", "s_mixahead"});

    // Mouse
    apply(f, s, "mouse_on");
    f.mouse();
    apply(f, s,
          {"freelook", "m_filter", "Joystick", "sensitivity", "m_forward", "m_side", "m_pitch", "m_yaw"});

    // Skill: Hard when "skill_normal" is set, Easy when "skill_easy" alone is, else Normal.
    if (s.boolean("skill_normal"))
        f.skill_hard->setState(true);
    else if (s.boolean("skill_easy"))
        f.skill_easy->setState(true);
    else
        f.skill_normal->setState(true);
    apply(f, s, {"fraglimit", "timelimit", "skill_death"});
    if (f.skill_death->isChecked()) {
        f.Fraglimit->setEnabled(true);
        f.Timelimit->setEnabled(true);
    }

    // Etc.: the name comes before the record box, whose handler looks at it.
    apply(f, s, "set_game");
    f.set_game->setEnabled(s.boolean("set_game_enabled"));
    apply(f, s, {"always_run", "Timedemo", "map", "demo_rec_name", "demo_rec"});

    apply_section(f, s, "DMFlags", ValueForm::Boolean);

    f.LeftToEngine.clear();
    for (const QString &name :
         QString::fromStdString(s.text("left_to_engine")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        f.LeftToEngine.insert(name.toStdString());
    f.update_engine_display();
}

// Points the directory list at the stored game directory. One that cannot be entered (a mod
// removed since) is passed over with a warning, so the rest of the file is still loaded.
void enter_stored_game_directory(Form &f, const QString &dir)
{
    const std::string bytes = local(dir);
    if (!dir.isEmpty() && !corvane::file_exists(bytes) && !corvane::can_enter_directory(bytes)) {
        corvane::seams::warning(
            QStringLiteral("The game directory \"%1\" cannot be found. The base game is used instead.")
                .arg(corvane::ui::shownText(dir)));
        return;
    }
    f.Game_Directory->setDirectory(dir);
}

void load_game_path(Form &f, const StoredSettings &s)
{
    f.path->setTextFromCode(fromLocal(s.text("path")));
    if (corvane::file_exists(corvane::absolute_from(local(f.StartDir), local(f.path->text())))) {
        f.Set_Quake2_Path();
        apply(
            f, s,
            {"map_ListBox", "map_FileListBox", "demo_FileListBox", "map2_FileListBox", "demo2_FileListBox"});
        enter_stored_game_directory(f, fromLocal(s.text("Game_Directory", local(f.StartDir))));
        return;
    }
    corvane::seams::information(QStringLiteral("Quake2 not found!"));
    f.path->setTextFromCode(QString::fromStdString(corvane::game_path_placeholder()));
    f.run->setState(false);
    f.run->setEnabled(false);
    f.Game_Directory->setEnabled(false);
    f.set_game->setEnabled(false);
    f.Showcommandline1->setChecked(true);
    f.apply_command_line_height();
}

// The memo gets exactly the stored lines, whatever it held, so no note is lost to a later save.
void load_notes(Form &f, const StoredSettings &s)
{
    QStringList lines;
    for (int i = 0; i < corvane::StoredMemoLines; ++i)
        lines << fromLocal(s.text(corvane::memo_line_key(i)));
    f.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

// The program's own executable, for "Reset all". Qt decodes its path as text, which loses the
// bytes of a folder name that is not UTF-8.
QString own_executable()
{
#ifdef __linux__
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && corvane::file_exists(self.string()))
        return fromLocal(self.string());
#endif
    return QCoreApplication::applicationFilePath();
}

// The chosen file as the current settings file: lower-cased only where names ignore case.
QString settings_path_from(const QString &chosen)
{
    QString path = QDir::toNativeSeparators(chosen);
#ifdef _WIN32
    for (QChar &c : path)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = c.toLower();
#endif
    return path;
}

} // namespace

void TForm_Zov::savesettings(const QString &file)
{
    std::vector<corvane::ProfileEntry> entries;
    entries.reserve(corvane::settings_keys().size());
    for (const SettingKey &k : corvane::settings_keys())
        entries.push_back({std::string(k.section), std::string(k.key), stored_text(*this, target_of(k.key))});
    corvane::write_profile_file(local(file), entries);
    unreadable_settings_.removeAll(file);
}

void TForm_Zov::loadsettings(const QString &file)
{
    std::string text, error;
    switch (corvane::read_profile_file(local(file), text, error)) {
    case corvane::ProfileFile::Missing:
        Find_Quake2();
        // Ended while it asked for the game: nothing was loaded, so nothing is written.
        if (corvane::ui::DesktopEnd::requested())
            return;
        offer_game_data(false);
        if (corvane::ui::DesktopEnd::requested())
            return;
        // A modern engine starts from the player's own values, so the first launch keeps them.
        take_game_settings();
        savesettings(default_settings_path());
        settings_loaded_ = true;
        refresh_listClick();
        return;
    case corvane::ProfileFile::Unreadable:
        if (!unreadable_settings_.contains(file))
            unreadable_settings_.append(file);
        throw std::runtime_error("Unable to read " + corvane::ui::shownText(file).toStdString() + ": " +
                                 corvane::ui::shownText(fromLocal(error)).toStdString());
    case corvane::ProfileFile::Read:
        break;
    }
    unreadable_settings_.removeAll(file);
    settings_loaded_ = true;
    const StoredSettings stored(text);

    apply(*this, stored, "command");
    set_engine_choice(corvane::engine_choice_from_number(stored.integer("engine")));
    DataRoot = fromLocal(stored.text("datadir"));
    const int tab = stored.integer("TabControl");
    TabControl->setTabIndex(tab >= 0 && tab < 6 ? tab : 0);
    TabControlChange();
    apply(*this, stored, "Showcommandline1");
    apply_command_line_height();
    apply(*this, stored, {"close", "command_line", "run"});
    if (run->isChecked())
        Save_q2config_cfg->setText(QStringLiteral("Save Q2config.cfg and run QUAKE II"));
    // A file saved with autosave off restores only these few keys.
    apply(*this, stored, "save_set");
    if (save_set->isChecked()) {
        load_tabs(*this, stored);
        load_game_path(*this, stored);
        load_notes(*this, stored);
    }
    refresh_listClick();
}

void TForm_Zov::apply_settings_values(const std::vector<std::pair<std::string, std::string>> &values)
{
    std::vector<corvane::ProfileEntry> entries;
    for (const SettingKey &k : corvane::settings_keys())
        entries.push_back({std::string(k.section), std::string(k.key), stored_text(*this, target_of(k.key))});
    for (const auto &[key, value] : values) {
        const SettingKey &k = corvane::settings_key(key);
        entries.push_back({std::string(k.section), std::string(k.key), value});
    }
    // Written in order, a later entry of a key replaces the earlier one.
    load_tabs(*this, StoredSettings(corvane::write_profile_text({}, entries)));
}

void TForm_Zov::Menu_File_SaveClick()
{
    savesettings(SettingsPath);
    savesettings(default_settings_path());
}

void TForm_Zov::Menu_File_SaveasClick()
{
    corvane::seams::FileDialogRequest request;
    request.save = true;
    request.directory = StartDir;
    request.fileName = SaveDialogFileName;
    request.defaultSuffix = QStringLiteral("cvx");
    request.filters = {SettingsFilter};
    if (const std::optional<QString> chosen = corvane::seams::chooseFile(request)) {
        SettingsPath = settings_path_from(*chosen);
        SaveDialogFileName = *chosen;
    }
    savesettings(SettingsPath);
}

void TForm_Zov::Menu_File_LoadClick()
{
    corvane::seams::FileDialogRequest request;
    request.title = QStringLiteral("Select Corvane settings file");
    request.directory = StartDir;
#ifdef _WIN32
    request.defaultSuffix = QStringLiteral("CVX");
#else
    // Names are case-sensitive here: a typed "foo" must find the "foo.cvx" that Save as wrote.
    request.defaultSuffix = QStringLiteral("cvx");
#endif
    request.filters = {SettingsFilter};
    if (const std::optional<QString> chosen = corvane::seams::chooseFile(request))
        SettingsPath = settings_path_from(*chosen);
    loadsettings(SettingsPath);
}

void TForm_Zov::save_setClick()
{
    save_set->setChecked(!save_set->isChecked());
}

void TForm_Zov::Menu_Config_ResetClick()
{
    if (corvane::seams::confirm(QStringLiteral("Are you sure?")) != corvane::seams::Answer::Yes)
        return;
    std::error_code ec;
    std::filesystem::remove(local(default_settings_path()), ec);
    // Off, so that the exit save below leaves the default file deleted.
    save_set->setChecked(false);
    try {
        CreateProcessSimple(own_executable(), {}, StartDir);
    } catch (const std::exception &) {
        // A failed restart is not reported; the program ends all the same.
    }
    end_program();
}

void TForm_Zov::FormDestroy()
{
    const QString file = default_settings_path();
    if (save_set->isChecked() && !unreadable_settings_.contains(file))
        savesettings(file);
}
