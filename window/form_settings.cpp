// The settings file on the window: saving and loading every control, and the File and
// Settings menu commands.
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/game_page.h"
#include "window/pages/info_page.h"
#include "window/local_text.h"

#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "core/common/text.h"
#include "core/settings/keys.h"
#include "window/desktop_end.h"
#include "window/pages/gun_page.h"
#include "window/pages/opengl_page.h"
#include "window/pages/sound_mouse_page.h"
#include "window/seams.h"
#include "window/settings_binding.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

using corvane::ui::fromLocal;
using corvane::ui::local;

namespace {

using Form = TForm_Zov;
using corvane::SettingKey;
using corvane::StoredSettings;
using corvane::ValueForm;

const QString SettingsFilter = QStringLiteral("Corvane files (*.cvx)");

// A value the window works out itself; loading puts it back by an explicit step.
using Computed = std::string (*)(const Form &);

std::string memo_line(const Form &f, int line)
{
    const QStringList lines = f.infoPage->Memo1->toPlainText().split(QLatin1Char('\n'));
    return line < lines.size() ? local(lines[line]) : std::string();
}

// The keys whose value is no control's own; every other key is held by the control named
// after it (see control_name), wherever that control lives.
const std::unordered_map<std::string_view, Computed> &computed()
{
    static const std::unordered_map<std::string_view, Computed> map = {
        {"TabControl", [](const Form &f) { return corvane::stored_integer(f.TabControl->tabIndex()); }},
        // The placeholder is no path: a cancelled first run stores none.
        {"path",
         [](const Form &f) {
             const QString text = f.path->text();
             return text == QString::fromStdString(corvane::game_path_placeholder()) ? std::string()
                                                                                     : local(text);
         }},
        {"engine", [](const Form &f) { return corvane::stored_integer(static_cast<int>(f.engine_choice())); }},
        {"datadir", [](const Form &f) { return local(f.DataRoot); }},
        // The ten modes by index; any other size by "resolution_size", with -1 here.
        {"resolution",
         [](const Form &f) {
             const int index = f.openglPage->resolution->itemIndex();
             return corvane::stored_integer(f.openglPage->resolution_size().empty() ? index : -1);
         }},
        {"gun_img.top", [](const Form &f) { return corvane::stored_integer(f.gunPage->gun_img_right->y()); }},
        {"gun_img.left", [](const Form &f) { return corvane::stored_integer(f.gunPage->gun_img_right->x()); }},
        {"Game_Directory",
         [](const Form &f) { return local(QDir::toNativeSeparators(f.gamePage->Game_Directory->directory())); }},
        {"set_game_enabled",
         [](const Form &f) {
             return corvane::stored_boolean(f.gamePage->set_game->isEnabledTo(f.gamePage->set_game->parentWidget()));
         }},
        {"resolution_size", [](const Form &f) { return f.openglPage->resolution_size(); }},
        {"left_to_engine",
         [](const Form &f) {
             std::string names;
             for (const std::string &name : f.LeftToEngine)
                 names += (names.empty() ? "" : " ") + name;
             return names;
         }},
    };
    return map;
}

// The notes are stored line by line under the "Info" keys, in table order.
const std::unordered_map<std::string_view, int> &memo_lines()
{
    static const std::unordered_map<std::string_view, int> map = [] {
        std::unordered_map<std::string_view, int> m;
        int line = 0;
        for (const SettingKey &k : corvane::settings_keys())
            if (k.section == "Info")
                m.emplace(k.key, line++);
        return m;
    }();
    return map;
}

std::string stored_text(const Form &f, const corvane::ui::ControlIndex &controls, std::string_view key)
{
    if (const auto c = computed().find(key); c != computed().end())
        return c->second(f);
    if (const auto m = memo_lines().find(key); m != memo_lines().end())
        return memo_line(f, m->second);
    const QObject *control = corvane::ui::control_of(controls, key);
    if (!control)
        throw std::logic_error("no control holds settings key " + std::string(key));
    return corvane::ui::stored_value(*control);
}

// A load looks its controls up in one index of the window, taken when it starts: the controls
// that hold settings keys live as long as the window.
using Controls = corvane::ui::ControlIndex;

void apply(const Controls &c, const StoredSettings &s, std::string_view key)
{
    corvane::ui::apply_stored(c, s, key);
}

void apply(const Controls &c, const StoredSettings &s, std::initializer_list<std::string_view> keys)
{
    corvane::ui::apply_stored(c, s, keys);
}

// The skill, the limits and the flags.
void load_dmflags(corvane::ui::DmflagsPage &p, const StoredSettings &s)
{
    // Skill: Hard when "skill_normal" is set, Easy when "skill_easy" alone is, else Normal.
    if (s.boolean("skill_normal"))
        p.skill_hard->setState(true);
    else if (s.boolean("skill_easy"))
        p.skill_easy->setState(true);
    else
        p.skill_normal->setState(true);
    corvane::ui::apply_stored(p, s, {"fraglimit", "timelimit", "skill_death"});
    if (p.skill_death->isChecked()) {
        p.Fraglimit->setEnabled(true);
        p.Timelimit->setEnabled(true);
    }
    for (const SettingKey &k : corvane::settings_keys())
        if (k.section == "DMFlags" && k.form == ValueForm::Boolean)
            corvane::ui::apply_stored(p, s, k.key);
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
    f.gamePage->Game_Directory->setDirectory(dir);
}

void load_game_path(Form &f, const Controls &controls, const StoredSettings &s)
{
    f.path->setTextFromCode(fromLocal(s.text("path")));
    if (corvane::file_exists(corvane::absolute_from(local(f.StartDir), local(f.path->text())))) {
        f.Set_Quake2_Path();
        apply(
            controls, s,
            {"map_ListBox", "map_FileListBox", "demo_FileListBox", "map2_FileListBox", "demo2_FileListBox"});
        enter_stored_game_directory(f, fromLocal(s.text("Game_Directory", local(f.StartDir))));
        return;
    }
    corvane::seams::information(QStringLiteral("Quake2 not found!"));
    f.path->setTextFromCode(QString::fromStdString(corvane::game_path_placeholder()));
    f.run->setState(false);
    f.run->setEnabled(false);
    f.gamePage->Game_Directory->setEnabled(false);
    f.gamePage->set_game->setEnabled(false);
    f.Showcommandline1->setChecked(true);
    f.apply_command_line_height();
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

void TForm_Zov::load_tabs(const std::shared_ptr<const StoredSettings> &stored)
{
    const StoredSettings &s = *stored;
    // Pages made later take these values then.
    pending_tabs_ = stored;

    for (const corvane::ui::AnyPageSlot *slot : {static_cast<const corvane::ui::AnyPageSlot *>(&openglPage),
                                                  static_cast<const corvane::ui::AnyPageSlot *>(&gunPage),
                                                  static_cast<const corvane::ui::AnyPageSlot *>(&soundPage),
                                                  static_cast<const corvane::ui::AnyPageSlot *>(&dmflagsPage)})
        if (QWidget *page = slot->made())
            load_page(page, s);

    // Etc.
    gamePage->load(s);

    LeftToEngine.clear();
    for (const QString &name :
         QString::fromStdString(s.text("left_to_engine")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        LeftToEngine.insert(name.toStdString());
    update_engine_display();
}

bool TForm_Zov::setting_checked(std::string_view key) const
{
    if (const auto *box = qobject_cast<const QAbstractButton *>(corvane::ui::control_of(*this, key)))
        return box->isChecked();
    return pending_tabs_ ? pending_tabs_->boolean(key) : corvane::settings_key(key).initial != 0;
}

void TForm_Zov::load_page(QWidget *page, const StoredSettings &s)
{
    if (page == openglPage.built()) {
        openglPage->load(s);
    } else if (page == gunPage.built()) {
        gunPage->load(s);
    } else if (page == soundPage.built()) {
        soundPage->load(s);
        corvane::ui::apply_stored(*page, s, "always_run");
    } else if (page == dmflagsPage.built()) {
        load_dmflags(*dmflagsPage, s);
    }
}

// The memo gets exactly the stored lines, whatever it held, so no note is lost to a later save.
void TForm_Zov::load_notes(const StoredSettings &s)
{
    if (!infoPage.built())
        return;
    QStringList lines;
    for (int i = 0; i < corvane::StoredMemoLines; ++i)
        lines << fromLocal(s.text(corvane::memo_line_key(i)));
    infoPage->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm_Zov::savesettings(const QString &file)
{
    // Every value is read from its control.
    build_pages();
    std::vector<corvane::ProfileEntry> entries;
    entries.reserve(corvane::settings_keys().size());
    const corvane::ui::ControlIndex controls(*this);
    for (const SettingKey &k : corvane::settings_keys())
        entries.push_back({std::string(k.section), std::string(k.key), stored_text(*this, controls, k.key)});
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
    const auto storedFile = std::make_shared<const StoredSettings>(text);
    const StoredSettings &stored = *storedFile;
    const Controls controls(*this);

    apply(controls, stored, "command");
    set_engine_choice(corvane::engine_choice_from_number(stored.integer("engine")));
    DataRoot = fromLocal(stored.text("datadir"));
    const int tab = stored.integer("TabControl");
    TabControl->setTabIndex(tab >= 0 && tab < 6 ? tab : 0);
    TabControlChange();
    apply(controls, stored, "Showcommandline1");
    apply_command_line_height();
    apply(controls, stored, {"close", "command_line", "run"});
    if (run->isChecked())
        Save_q2config_cfg->setText(QStringLiteral("Save Q2config.cfg and run QUAKE II"));
    // A file saved with autosave off restores only these few keys.
    apply(controls, stored, "save_set");
    if (save_set->isChecked()) {
        load_tabs(storedFile);
        load_game_path(*this, controls, stored);
        pending_notes_ = storedFile;
        load_notes(stored);
    }
    refresh_listClick();
}

void TForm_Zov::apply_settings_values(const std::vector<std::pair<std::string, std::string>> &values)
{
    build_pages();
    std::vector<corvane::ProfileEntry> entries;
    const corvane::ui::ControlIndex controls(*this);
    for (const SettingKey &k : corvane::settings_keys())
        entries.push_back({std::string(k.section), std::string(k.key), stored_text(*this, controls, k.key)});
    for (const auto &[key, value] : values) {
        const SettingKey &k = corvane::settings_key(key);
        entries.push_back({std::string(k.section), std::string(k.key), value});
    }
    // Written in order, a later entry of a key replaces the earlier one.
    load_tabs(std::make_shared<const StoredSettings>(corvane::write_profile_text({}, entries)));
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
