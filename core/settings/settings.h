// Every value of the settings file in one object, apart from any widget: read and written by
// the rules of the key table, with the rules that tie one value to another (ticking "+map"
// picks a map, a demo name turns recording on and off, and so on) applied as the window's
// controls apply them.
#pragma once

#include "core/config/q2config.h"
#include "core/settings/keys.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

enum class Lightmap { Mono, Color, None };
enum class Skill { Easy, Normal, Hard };

// What loading needs to know of the machine: where the stored game path leads and which
// folders can be entered. Left empty, no game is found and every folder can be entered.
struct SettingsPlace
{
    // The folder the game's folders are listed from when `path` names the game's executable;
    // nothing when it names no file.
    std::function<std::optional<std::string>(const std::string &path)> find_game;
    // Whether a stored game directory can still be entered (a mod removed since cannot).
    std::function<bool(const std::string &dir)> can_enter;
    // The stored game directory's default: the program's start folder.
    std::string start_dir;
};

class Settings
{
public:
    // Every value as the window shows it at creation.
    Settings();

    // By key name, as stored. Throws std::out_of_range for a name not in the table and
    // std::logic_error for a name of another form.
    bool boolean(std::string_view key) const;
    int integer(std::string_view key) const;
    const std::string &text(std::string_view key) const;

    // A change runs the rules tied to the key, as the control's own handler does; a value
    // equal to the present one changes nothing. Integers are taken into their key's range.
    // The radio flags are set through their group (set_lightmap, set_skill).
    void set_boolean(std::string_view key, bool value);
    void set_integer(std::string_view key, int value);
    void set_text(std::string_view key, std::string value);

    // The radio groups as one choice each.
    Lightmap lightmap() const;
    void set_lightmap(Lightmap choice);
    Skill skill() const;
    void set_skill(Skill choice);
    // "sound_8bit" and "sound_11kHz" hold the second button of their pairs.
    bool sample_16bit() const { return boolean("sound_8bit"); }
    bool sample_22khz() const { return boolean("sound_11kHz"); }
    void set_sample_16bit(bool sixteen);
    void set_sample_22khz(bool twenty_two);

    // A stepper's readout: its position by the readout rule of its key.
    std::string readout(std::string_view key) const;

    // The notes, "line 0" to "line 28".
    std::vector<std::string> notes() const;

    // The game's folder: where the game directory returns to. Set by loading when the game is
    // found.
    const std::string &game_root() const { return game_root_; }
    void set_game_root(std::string root) { game_root_ = std::move(root); }
    // The game found at `root` (its executable named by "path"): the game directory starts at
    // the game's folder, which leaves "+set game" cleared and disabled until a mod is chosen.
    void enter_game(const std::string &root);
    // The game path names no file: it is stored empty, the launch is off until the user picks
    // the game, "+set game" is disabled and the command line is shown.
    void lose_game();
    // The player's own folders of the engine in use, outside the game's folder: their game
    // folders belong to the game too.
    void set_player_roots(std::vector<std::string> roots) { player_roots_ = std::move(roots); }
    // Moves the game directory, and with it "+set game": ticked and enabled for a mod of the
    // game, cleared and disabled (and back at the game's folder) anywhere else.
    void enter_game_directory(const std::string &dir);

    // Ties that decide what the user may change, without changing a value.
    bool limits_enabled() const { return boolean("skill_death"); }
    bool set_game_enabled() const { return boolean("set_game_enabled"); }
    bool demo_rec_enabled() const { return !text("demo_rec_name").empty(); }
    bool timedemo_enabled() const { return !boolean("demo_rec") || text("demo_rec_name").empty(); }
    bool command_line_enabled() const { return boolean("run"); }
    bool command_enabled() const { return boolean("run") && boolean("command_line"); }

    // The user's pick of `row` in one of the five lists of maps and demos: "+map" comes on,
    // the other lists lose their selection, and a demo turns recording off.
    void choose_item(std::string_view list, int row);
    // Any of the five lists has a selection ("+map" has something to start).
    bool has_map_selection() const;

    // Values (key, stored text) put in as loading puts the tabs' keys in, each with its rules;
    // the keys not given keep their values, as when the engine's values are taken.
    void apply_values(const std::vector<std::pair<std::string, std::string>> &values);

    // Loads a settings file's text by the loading rules: a missing or malformed value takes
    // its key's default. A file whose "save_set" is 0 restores only the "Main" keys other than
    // the game path. The file lists end without a selection, since loading re-reads them.
    void load(std::string_view text, const SettingsPlace &place = {});
    // The file as saving leaves it: `existing` (the file's present text) with every key written
    // in table order.
    std::string save(std::string_view existing = {}) const;

private:
    std::vector<int> numbers_;       // booleans and integers, by key index
    std::vector<std::string> texts_; // strings, by key index
    std::string game_root_;
    std::vector<std::string> player_roots_;

    static std::size_t index_of(std::string_view key, ValueForm form);
    int &number(std::string_view key, ValueForm form);
    void set_number(std::string_view key, ValueForm form, int value);
    void changed(std::string_view key);
    void load_tabs(const StoredSettings &stored);
    void load_game_path(const StoredSettings &stored, const SettingsPlace &place);
};

// The values the game's configuration is written from, as the window gathers them.
ConfigSnapshot config_snapshot(const Settings &settings);

} // namespace corvane
