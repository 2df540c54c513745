/*
 * Holds every setting as an int or a string in two arrays that run parallel to settings_keys(),
 * and keeps the window's rules between them. Each setter stores a value only when it differs and
 * then runs changed(), whose rules call setters in turn, so a chain of rules stops once the values
 * settle. load() and load_tabs() apply values from a StoredSettings in a fixed order, because
 * later rules look at values set earlier. save() writes every key back through write_profile_text.
 * config_snapshot() copies the current values into a ConfigSnapshot.
 */
#include "core/settings/settings.h"

#include "core/common/readout.h"
#include "core/config/screen_size.h"
#include "core/engines/engine.h"
#include "core/listings/content.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>

namespace corvane {

namespace {

// The four file lists. map_ListBox is handled apart, so loops over these leave it alone.
constexpr std::string_view FileLists[] = {"map_FileListBox", "demo_FileListBox", "map2_FileListBox",
                                          "demo2_FileListBox"};

// The four-iterator std::equal gives false for texts of different length. The unsigned char cast
// keeps tolower defined for bytes above 127.
bool same_text_ignoring_case(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The names left to the engine as the window holds them: a sorted set, written blank-separated.
std::string name_set(std::string_view stored)
{
    // Splitting on any whitespace into a std::set drops duplicates and sorts, so " b a  b" becomes
    // "a b".
    std::set<std::string> names;
    std::istringstream in{std::string(stored)};
    for (std::string name; in >> name;)
        names.insert(name);
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

// A folder as the directory list holds it: absolute, without "." or ".." parts, doubled or
// trailing separators.
std::string clean_directory(const std::string &dir)
{
    // An empty folder stays empty rather than becoming the current directory.
    if (dir.empty())
        return dir;
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(dir, ec);
    // If absolute() fails, the text is normalized as given.
    if (ec)
        path = dir;
    std::string clean = path.lexically_normal().string();
    // lexically_normal keeps a trailing separator ("/games/q2/../q2/" becomes "/games/q2/"). The
    // loop strips it, but keeps a lone "/".
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

} // namespace

// Every key gets a slot in both arrays whatever its form, so one index from settings_key_index
// serves both.
Settings::Settings() : numbers_(settings_keys().size()), texts_(settings_keys().size())
{
    const auto keys = settings_keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        numbers_[i] = keys[i].initial;
        texts_[i] = std::string(keys[i].initial_text);
    }
}

// Throws when a key is asked for in another form, so a Boolean key cannot be read or written as an
// Integer or a String.
std::size_t Settings::index_of(std::string_view key, ValueForm form)
{
    const std::size_t i = settings_key_index(key);
    if (settings_keys()[i].form != form)
        throw std::logic_error("settings key of another form: " + std::string(key));
    return i;
}

// Writes through this reference skip in_range, the comparison and changed(). The radio groups, the
// sample flags and the resolution index are set this way.
int &Settings::number(std::string_view key, ValueForm form)
{
    return numbers_[index_of(key, form)];
}

bool Settings::boolean(std::string_view key) const
{
    return numbers_[index_of(key, ValueForm::Boolean)] != 0;
}

int Settings::integer(std::string_view key) const
{
    return numbers_[index_of(key, ValueForm::Integer)];
}

const std::string &Settings::text(std::string_view key) const
{
    return texts_[index_of(key, ValueForm::String)];
}

void Settings::set_number(std::string_view key, ValueForm form, int value)
{
    int &stored = number(key, form);
    // Booleans are stored as 0 or 1. Other numbers go through in_range with the key's description.
    const int taken = form == ValueForm::Boolean ? (value != 0) : in_range(settings_key(key), value);
    // Returning on an unchanged value is what ends chains of rules that set each other's keys.
    if (stored == taken)
        return;
    stored = taken;
    changed(key);
}

void Settings::set_boolean(std::string_view key, bool value)
{
    // Radio flags change only as a group, through set_lightmap or set_skill, which write every
    // flag of the group at once.
    if (!settings_key(key).radio_group.empty())
        throw std::logic_error("radio flag set outside its group: " + std::string(key));
    set_number(key, ValueForm::Boolean, value);
}

void Settings::set_integer(std::string_view key, int value)
{
    set_number(key, ValueForm::Integer, value);
}

void Settings::set_text(std::string_view key, std::string value)
{
    if (key == "resolution_size") {
        // A size names one of the ten modes by index, any other size by itself with index -1.
        const std::optional<ScreenSize> size = parse_screen_size(value);
        const auto modes = original_modes();
        const auto mode = size ? std::find(modes.begin(), modes.end(), *size) : modes.end();
        if (mode != modes.end()) {
            // The index is written straight, so changed("resolution") does not run here, and the
            // text stays cleared by the next line.
            number("resolution", ValueForm::Integer) = static_cast<int>(mode - modes.begin());
            value.clear();
        } else if (size) {
            number("resolution", ValueForm::Integer) = -1;
            // A size outside the modes is kept in size_text's form, so two spellings of one size
            // compare equal and trigger no change.
            value = size_text(*size);
        } else {
            // An unreadable size is dropped, and the resolution index stays as it was.
            value.clear();
        }
    } else if (key == "demo_rec_name") {
        value = space_replace(value);
    } else if (key == "Game_Directory") {
        // Folders are compared in clean form, so a change of spelling alone does not run the
        // Game_Directory rule.
        value = clean_directory(value);
    }
    std::string &stored = texts_[index_of(key, ValueForm::String)];
    if (stored == value)
        return;
    stored = std::move(value);
    changed(key);
}

// The rules the window's change handlers apply to other values.
void Settings::changed(std::string_view key)
{
    if (key == "gun_z") {
        // The gun pictures follow their track bars; loading puts the stored places back after.
        set_integer("gun_img.top", 10 * integer("gun_z") + 112);
    } else if (key == "gun_x") {
        set_integer("gun_img.left", 10 * integer("gun_x") + 136);
    } else if (key == "resolution") {
        // A numbered mode leaves no custom size. The text is cleared directly, so no rule runs for
        // it.
        if (integer("resolution") >= 0)
            texts_[settings_key_index("resolution_size")].clear();
    } else if (key == "map") {
        if (boolean("map")) {
            // Turning maps on picks the first map only when no list holds a choice already.
            if (!has_map_selection())
                set_integer("map_ListBox", 0);
        } else {
            // Turning maps off clears the choice in all five lists.
            set_integer("map_ListBox", -1);
            for (const std::string_view list : FileLists)
                set_integer(list, -1);
        }
    } else if (key == "demo_rec") {
        // Recording starts a map: a demo list's choice goes, a map is picked when none is,
        // and Timedemo goes off. Without a name nothing happens but the window's request for one.
        if (!boolean("demo_rec") || text("demo_rec_name").empty())
            return;
        set_integer("demo_FileListBox", -1);
        set_integer("demo2_FileListBox", -1);
        if (integer("map_ListBox") < 0 && integer("map_FileListBox") < 0 && integer("map2_FileListBox") < 0) {
            set_integer("map_ListBox", 0);
            set_boolean("map", true);
        }
        set_boolean("Timedemo", false);
    } else if (key == "demo_rec_name") {
        // An emptied name turns recording off, whose rule then returns at once.
        if (text("demo_rec_name").empty())
            set_boolean("demo_rec", false);
    } else if (key == "set_game") {
        // Turning the game option off turns off its enabling flag and sends the folder back to the
        // game root.
        if (boolean("set_game"))
            return;
        set_boolean("set_game_enabled", false);
        enter_game_directory(game_root_);
    } else if (key == "Game_Directory") {
        const std::string &dir = text("Game_Directory");
        // The root is game_root_ when the folder lies inside it. Otherwise it is the last player
        // root that holds the folder.
        std::string root = game_root_;
        if (!root.empty() && !inside_game(dir, root))
            for (const std::string &player : player_roots_)
                if (inside_game(dir, player))
                    root = player;
        if (inside_game(dir, root)) {
            // Inside a root, any game folder other than baseq2 turns the game option on. baseq2
            // leaves the flags as they are.
            if (!same_text_ignoring_case(game_name(dir, root), "baseq2")) {
                set_boolean("set_game", true);
                set_boolean("set_game_enabled", true);
            }
        } else {
            // Outside every root, the game flags go off, and a choice in a second list is replaced
            // by the first map. The folder returns to the game root, unless that root is empty.
            set_boolean("set_game", false);
            set_boolean("set_game_enabled", false);
            if (integer("map2_FileListBox") >= 0 || integer("demo2_FileListBox") >= 0)
                set_integer("map_ListBox", 0);
            enter_game_directory(game_root_);
        }
    }
}

void Settings::enter_game_directory(const std::string &dir)
{
    // An empty folder moves nothing, as the directory list does.
    if (!dir.empty())
        set_text("Game_Directory", dir);
}

void Settings::choose_item(std::string_view list, int row)
{
    constexpr std::string_view Lists[] = {"map_ListBox", "map_FileListBox", "map2_FileListBox",
                                          "demo_FileListBox", "demo2_FileListBox"};
    // Only the five map and demo lists take a choice here.
    if (std::find(std::begin(Lists), std::end(Lists), list) == std::end(Lists))
        throw std::logic_error("no list of maps or demos: " + std::string(list));
    set_integer(list, row);
    // The stored row is read back, since set_integer took it through in_range.
    if (integer(list) < 0)
        return;
    // Set before the other lists are cleared, so the map rule sees this choice and does not pick
    // map_ListBox.
    set_boolean("map", true);
    if (list.starts_with("demo"))
        set_boolean("demo_rec", false);
    // One list holds a choice at a time.
    for (const std::string_view other : Lists)
        if (other != list)
            set_integer(other, -1);
}

void Settings::set_sample_16bit(bool sixteen)
{
    // The flag named "sound_8bit" holds the 16-bit choice as given; config_snapshot inverts it. It
    // is written straight, so no rule or range check applies.
    number("sound_8bit", ValueForm::Boolean) = sixteen;
}

void Settings::set_sample_22khz(bool twenty_two)
{
    number("sound_11kHz", ValueForm::Boolean) = twenty_two;
}

bool Settings::has_map_selection() const
{
    if (integer("map_ListBox") >= 0)
        return true;
    return std::any_of(std::begin(FileLists), std::end(FileLists),
                       [this](std::string_view list) { return integer(list) >= 0; });
}

Lightmap Settings::lightmap() const
{
    // Mono wins when both flags are set.
    return boolean("lightmap_mono")    ? Lightmap::Mono
           : boolean("lightmap_color") ? Lightmap::Color
                                       : Lightmap::None;
}

void Settings::set_lightmap(Lightmap choice)
{
    number("lightmap_mono", ValueForm::Boolean) = choice == Lightmap::Mono;
    number("lightmap_color", ValueForm::Boolean) = choice == Lightmap::Color;
}

Skill Settings::skill() const
{
    // "skill_normal" holds the Hard button; Easy when "skill_easy" alone is set.
    return boolean("skill_normal") ? Skill::Hard : boolean("skill_easy") ? Skill::Easy : Skill::Normal;
}

void Settings::set_skill(Skill choice)
{
    number("skill_easy", ValueForm::Boolean) = choice == Skill::Easy;
    // Hard is stored under "skill_normal", matching skill().
    number("skill_normal", ValueForm::Boolean) = choice == Skill::Hard;
}

std::string Settings::readout(std::string_view key) const
{
    const SettingKey &k = settings_key(key);
    // A divisor of 0 marks a key that has no readout.
    if (k.readout_divisor == 0)
        throw std::logic_error("settings key without a readout: " + std::string(key));
    const int position = integer(key);
    // A divisor of 1 shows the position as a whole number. Any other divisor goes to updownClick
    // with the key's decimals.
    return k.readout_divisor == 1 ? integer_readout(position)
                                  : updownClick(position, k.readout_divisor, 2, k.readout_decimals);
}

std::vector<std::string> Settings::notes() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < StoredMemoLines; ++i)
        lines.push_back(text(memo_line_key(i)));
    return lines;
}

void Settings::load(std::string_view file, const SettingsPlace &place)
{
    const StoredSettings stored(file);
    set_text("command", stored.text("command"));
    // The stored number is mapped through engine_choice_from_number before it is stored.
    set_integer("engine", static_cast<int>(engine_choice_from_number(stored.integer("engine"))));
    set_text("datadir", stored.text("datadir"));
    set_integer("TabControl", stored.integer("TabControl"));
    for (const std::string_view key : {"Showcommandline1", "close", "command_line", "run", "save_set"})
        set_boolean(key, stored.boolean(key));
    // Tabs, game path and notes are loaded only when the file's own save_set flag, set just above,
    // is on.
    if (boolean("save_set")) {
        load_tabs(stored);
        load_game_path(stored, place);
        for (int i = 0; i < StoredMemoLines; ++i)
            set_text(memo_line_key(i), stored.text(memo_line_key(i)));
    }
    // The file lists are cleared after loading, so only map_ListBox keeps a stored choice.
    for (const std::string_view list : FileLists)
        set_integer(list, -1);
}

void Settings::apply_values(const std::vector<std::pair<std::string, std::string>> &values)
{
    // The current values are written to profile text, the given values are written over them, and
    // the result is read back through load_tabs. So the given values pass the same order and rules
    // as a loaded file, and only tab keys are taken from them.
    std::string text = save();
    std::vector<ProfileEntry> entries;
    for (const auto &[key, value] : values) {
        const SettingKey &k = settings_key(key);
        // Values are named by setting key and stored under that key's section and stored name.
        entries.push_back({std::string(k.section), std::string(k.key), value});
    }
    load_tabs(StoredSettings(write_profile_text(text, entries)));
}

void Settings::load_tabs(const StoredSettings &stored)
{
    auto booleans = [&](std::initializer_list<std::string_view> keys) {
        for (const std::string_view key : keys)
            set_boolean(key, stored.boolean(key));
    };
    auto integers = [&](std::initializer_list<std::string_view> keys) {
        for (const std::string_view key : keys)
            set_integer(key, stored.integer(key));
    };
    // Radio flags and "resolution" are skipped here; each is loaded below through its own path.
    auto section = [&](std::string_view name, ValueForm form) {
        for (const SettingKey &k : settings_keys())
            if (k.section == name && k.form == form && k.radio_group.empty() && k.key != "resolution")
                form == ValueForm::Boolean ? set_boolean(k.key, stored.boolean(k.key))
                                           : set_integer(k.key, stored.integer(k.key));
    };

    section("OpenGL", ValueForm::Boolean);
    // Mono wins when the file sets both flags, as in lightmap().
    set_lightmap(stored.boolean("lightmap_mono")    ? Lightmap::Mono
                 : stored.boolean("lightmap_color") ? Lightmap::Color
                                                    : Lightmap::None);
    section("OpenGL", ValueForm::Integer);
    const int resolution = stored.integer("resolution");
    const std::string size = stored.text("resolution_size");
    // A stored index outside the ten modes that comes with a readable size takes the size, and
    // set_text works out the index. Otherwise the index is taken and the size is cleared; the
    // empty text fails to parse, so the index stays.
    if ((resolution < 0 || resolution >= 10) && parse_screen_size(size)) {
        set_text("resolution_size", size);
    } else {
        set_integer("resolution", resolution);
        set_text("resolution_size", {});
    }

    booleans({"cl_gun"});
    // gun_img.top and gun_img.left come after gun_z and gun_x, so the stored picture places
    // replace those set by the track-bar rules.
    integers({"hand", "crosshair", "gun_z", "gun_x", "gun_y", "gun_img.top", "gun_img.left"});
    booleans({"sound_on", "cd", "footstep", "s_primary"});
    set_sample_16bit(stored.boolean("sound_8bit"));
    set_sample_22khz(stored.boolean("sound_11kHz"));
    integers({"s_volume", "s_mixahead"});
    booleans({"mouse_on", "freelook", "m_filter", "Joystick"});
    integers({"sensitivity", "m_forward", "m_side", "m_pitch", "m_yaw"});

    // Same reading as skill(): "skill_normal" means Hard.
    set_skill(stored.boolean("skill_normal") ? Skill::Hard
              : stored.boolean("skill_easy") ? Skill::Easy
                                             : Skill::Normal);
    integers({"fraglimit", "timelimit"});
    booleans({"skill_death", "set_game", "set_game_enabled", "always_run", "Timedemo", "map"});
    // The name before the record box, whose rule looks at it.
    set_text("demo_rec_name", stored.text("demo_rec_name"));
    booleans({"demo_rec"});
    section("DMFlags", ValueForm::Boolean);
    // Names are stored sorted and without duplicates, as name_set gives them.
    set_text("left_to_engine", name_set(stored.text("left_to_engine")));
}

void Settings::load_game_path(const StoredSettings &stored, const SettingsPlace &place)
{
    set_text("path", stored.text("path"));
    // A place without a find_game callback counts as no game found.
    const std::optional<std::string> root = place.find_game ? place.find_game(text("path")) : std::nullopt;
    if (!root) {
        lose_game();
        return;
    }
    enter_game(*root);
    for (const std::string_view list :
         {"map_ListBox", "map_FileListBox", "demo_FileListBox", "map2_FileListBox", "demo2_FileListBox"})
        set_integer(list, std::max(-1, stored.integer(list)));
    // A file without a folder uses the place's start folder.
    const std::string dir = stored.text("Game_Directory", place.start_dir);
    // An empty folder, or one that can_enter refuses, leaves the folder at the root that
    // enter_game set.
    if (dir.empty() || (place.can_enter && !place.can_enter(dir)))
        return;
    set_text("Game_Directory", dir);
}

void Settings::enter_game(const std::string &root)
{
    // Entered afresh, as on a first location: with no game root yet the folder counts as
    // outside any game.
    game_root_.clear();
    // Written straight, so the rule below runs even when the text already matches.
    texts_[settings_key_index("Game_Directory")] = clean_directory(root);
    changed("Game_Directory");
    // The root is taken from the stored text, in clean form, after the rule has run.
    game_root_ = text("Game_Directory");
}

void Settings::lose_game()
{
    // Without a game, the path is cleared, running and the game option are turned off, and the
    // command line is shown.
    set_text("path", {});
    set_boolean("run", false);
    set_boolean("set_game_enabled", false);
    set_boolean("Showcommandline1", true);
}

std::string Settings::save(std::string_view existing) const
{
    std::vector<ProfileEntry> entries;
    const auto keys = settings_keys();
    entries.reserve(keys.size());
    // Every key is written in settings_keys order. write_profile_text keeps the other lines of
    // `existing`.
    for (std::size_t i = 0; i < keys.size(); ++i)
        entries.push_back({std::string(keys[i].section), std::string(keys[i].key),
                           keys[i].form == ValueForm::String    ? texts_[i]
                           : keys[i].form == ValueForm::Boolean ? stored_boolean(numbers_[i] != 0)
                                                                : stored_integer(numbers_[i])});
    return write_profile_text(existing, entries);
}

ConfigSnapshot config_snapshot(const Settings &s)
{
    ConfigSnapshot c;
    c.cl_gun = s.boolean("cl_gun");
    c.gun_x = s.integer("gun_x");
    c.gun_y = s.integer("gun_y");
    c.gun_z = s.integer("gun_z");
    c.hand = s.integer("hand");
    c.crosshair = s.integer("crosshair");

    c.gl_3dlabs_broken = s.boolean("gl_3dlabs_broken");
    c.gl_allow_software = s.boolean("gl_allow_software");
    c.gl_bitdepth = s.boolean("gl_bitdepth");
    c.gl_clear = s.boolean("gl_clear");
    c.gl_cull = s.boolean("gl_cull");
    c.gl_ext_compiled_vertex_array = s.boolean("gl_ext_compiled_vertex_array");
    c.gl_ext_multitexture = s.boolean("gl_ext_multitexture");
    c.gl_ext_palettedtexture = s.boolean("gl_ext_palettedtexture");
    c.gl_ext_point_parameters = s.boolean("gl_ext_point_parameters");
    c.gl_ext_swapinterval = s.boolean("gl_ext_swapinterval");
    c.gl_finish = s.boolean("gl_finish");
    c.gl_flashblend = s.boolean("gl_flashblend");
    c.gl_lightmap = s.boolean("gl_lightmap");
    c.gl_lockpvs = s.boolean("gl_lockpvs");
    c.gl_log = s.boolean("gl_log");
    c.gl_nobind = s.boolean("gl_nobind");
    c.gl_nosubimage = s.boolean("gl_nosubimage");
    c.gl_polyblend = s.boolean("gl_polyblend");
    c.gl_round_down = s.boolean("gl_round_down");
    c.gl_saturatelighting = s.boolean("gl_saturatelighting");
    c.gl_shadows = s.boolean("gl_shadows");
    c.gl_showtris = s.boolean("gl_showtris");
    c.gl_vertex_arrays = s.boolean("gl_vertex_arrays");
    c.gl_ztrick = s.boolean("gl_ztrick");
    c.cl_particles = s.boolean("cl_particles");
    c.gl_particle_att_a = s.readout("gl_particle_att_a");
    c.gl_particle_att_b = s.readout("gl_particle_att_b");
    c.gl_particle_att_c = s.readout("gl_particle_att_c");
    c.gl_particle_max_size = s.readout("gl_particle_max_size");
    c.gl_particle_min_size = s.readout("gl_particle_min_size");
    c.gl_particle_size = s.readout("gl_particle_size");
    c.resolution = s.integer("resolution");
    c.resolution_size = s.text("resolution_size");
    c.full_screen = s.boolean("Full_screen");
    c.brightness = s.readout("Brightness");
    c.gl_swapinterval = s.readout("gl_swapinterval");
    c.gl_modulate = s.readout("gl_modulate");
    c.intensity = s.readout("intensity");
    c.lightmap_mono = s.lightmap() == Lightmap::Mono;
    c.lightmap_color = s.lightmap() == Lightmap::Color;
    c.gl_dynamic = s.boolean("gl_dynamic");
    c.texture_mode = s.integer("Texture_mode");
    c.texture_alpha_mode = s.integer("Texturealphamode");
    c.texture_solid_mode = s.integer("Texturesolidmode");
    c.mipmap_sky = s.readout("mipmap_sky_updown");
    c.mipmap_texture = s.readout("mipmap_texture_updown");
    c.mipmap_player = s.readout("mipmap_pl_updown");

    c.deathmatch = s.boolean("skill_death");
    c.fraglimit = s.integer("fraglimit");
    c.timelimit = s.integer("timelimit");
    c.skill_easy = s.skill() == Skill::Easy;
    // The snapshot's skill_normal is true for Normal, unlike the stored "skill_normal" flag, which
    // means Hard.
    c.skill_normal = s.skill() == Skill::Normal;

    c.sound_on = s.boolean("sound_on");
    c.s_volume = s.integer("s_volume");
    // Both sample flags are the inverse of the sample_16bit and sample_22khz choices.
    c.sound_8bit = !s.sample_16bit();
    c.sound_11kHz = !s.sample_22khz();
    c.s_mixahead = s.readout("s_mixahead");
    c.s_primary = s.boolean("s_primary");
    c.footstep = s.boolean("footstep");
    c.cd = s.boolean("cd");

    c.mouse_on = s.boolean("mouse_on");
    c.sensitivity = s.integer("sensitivity");
    c.freelook = s.boolean("freelook");
    c.m_filter = s.boolean("m_filter");
    c.m_forward = s.readout("m_forward");
    c.m_side = s.readout("m_side");
    c.m_pitch = s.readout("m_pitch");
    c.m_yaw = s.readout("m_yaw");
    c.joystick = s.boolean("Joystick");

    c.ctf = s.boolean("CTF");
    std::size_t flag = 0;
    // DMFlags are filled in settings_keys order. CTF is skipped, since it has its own field.
    for (const SettingKey &k : settings_keys())
        if (k.section == "DMFlags" && k.key != "CTF")
            c.dmflags[flag++] = s.boolean(k.key);

    c.always_run = s.boolean("always_run");
    c.timedemo = s.boolean("Timedemo");
    // The blank-separated names become a set again.
    std::istringstream names{s.text("left_to_engine")};
    for (std::string name; names >> name;)
        c.left_to_engine.insert(name);
    return c;
}

} // namespace corvane
