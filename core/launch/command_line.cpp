#include "core/launch/command_line.h"

#include "core/gamedata/gamedata.h"

#include "core/common/text.h"

#include <initializer_list>

namespace corvane {

namespace {

struct MapRange
{
    int first;
    int last;
    const char *name;
    int number; // the number of the first row's map; 0 when the name stands alone
};

// The standard map list's rows as the game names them. "Command" and "Space" keep the capitals
// the game has always been given, although the list shows them in lower case.
constexpr MapRange StandardMaps[] = {
    {0, 7, "q2dm", 1},       {8, 8, "match1", 0},   {9, 13, "q2ctf", 1},    {14, 16, "base", 1},
    {17, 17, "train", 0},    {18, 18, "bunk1", 0},  {19, 20, "ware", 1},    {21, 25, "jail", 1},
    {26, 26, "security", 0}, {27, 27, "mintro", 0}, {28, 31, "mine", 1},    {32, 34, "fact", 1},
    {35, 36, "power", 1},    {37, 37, "cool1", 0},  {38, 40, "waste", 1},   {41, 41, "biggun", 0},
    {42, 43, "hangar", 1},   {44, 44, "lab", 0},    {45, 45, "Command", 0}, {46, 46, "strike", 0},
    {47, 47, "Space", 0},    {48, 50, "city", 1},   {51, 52, "boss", 1},
};

// The name of a chosen demo: the game's own demos for the menu's stand-ins, else the file.
std::string demo_name(const ListChoice &choice)
{
    if (choice.index == StandardDemo1)
        return "demo1.dm2";
    if (choice.index == StandardDemo2)
        return "demo2.dm2";
    return choice.name;
}

// A map file's name less its ".bsp".
std::string map_name(const std::string &file)
{
    return file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
}

// The variables that keep sound, joystick and mouse from starting; empty where the engine
// has none.
struct Switches
{
    std::string_view sound, joystick, mouse;
};

const Switches &switches(Engine engine)
{
    static const Switches Original{"s_initsound", "in_initjoy", "in_initmouse"};
    static const Switches Yamagi{"s_initsound", "in_initjoy", {}};
    static const Switches Q2pro{"s_enable", {}, "in_enable"};
    switch (engine) {
    case Engine::Yamagi:
        return Yamagi;
    case Engine::Q2pro:
        return Q2pro;
    case Engine::Original:
        break;
    }
    return Original;
}

// A recording name as Q2PRO's record takes it inside a quoted command: a leading "-" would be
// read as an option, a quote or ";" would end the command; each becomes "_", as blanks do.
std::string q2pro_demo_name(std::string name)
{
    for (char &c : name) {
        if (c != '-')
            break;
        c = '_';
    }
    for (char &c : name)
        if (c == '"' || c == ';')
            c = '_';
    return name;
}

bool demo_chosen(const ListChoice &choice)
{
    return choice.index >= 0 || choice.index == StandardDemo1 || choice.index == StandardDemo2;
}

} // namespace

bool password_fits(std::string_view password)
{
    for (const char c : password)
        if (c == '"' || static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

std::string standard_map_name(int row)
{
    for (const MapRange &r : StandardMaps) {
        if (row >= r.first && row <= r.last)
            return r.number == 0 ? r.name : r.name + std::to_string(r.number + row - r.first);
    }
    return {};
}

LaunchCommand build_launch_command(const LaunchSnapshot &s)
{
    LaunchCommand out;
    out.program = absolute_from(s.start_dir, s.path);
    out.display = s.path;
    auto add = [&out](const std::string &shown, std::initializer_list<std::string> words) {
        out.display += ' ';
        out.display += shown;
        out.arguments.insert(out.arguments.end(), words);
    };
    auto add_map = [&add](const std::string &name) { add("+map " + name, {"+map", name}); };

    auto add_set = [&add](std::string_view variable, const std::string &value) {
        if (!variable.empty())
            add("+set " + std::string(variable) + " \"" + value + '"',
                {"+set", std::string(variable), value});
    };
    // First: Yamagi reads -datadir before anything else, Q2PRO's basedir is fixed once its
    // file system starts.
    if (const auto words = data_root_arguments(s.engine, s.data_root); !words.empty()) {
        std::string shown;
        for (std::size_t i = 0; i + 1 < words.size(); ++i)
            shown += words[i] + ' ';
        add(shown + '"' + words.back() + '"', {});
        out.arguments.insert(out.arguments.end(), words.begin(), words.end());
    }
    const Switches &off = switches(s.engine);
    if (!s.sound_on)
        add_set(off.sound, "0");
    if (!s.joystick)
        add_set(off.joystick, "0");
    if (!s.mouse_on)
        add_set(off.mouse, "0");
    bool map_launched = false;
    // A map or demo would start a game of its own before the connection.
    if (s.map && s.connect.empty()) {
        if (const std::string name = standard_map_name(s.map_row); !name.empty()) {
            add_map(name);
            map_launched = true;
        }
        if (s.map_file.index >= 0) {
            add_map(map_name(s.map_file.name));
            map_launched = true;
        }
        if (s.map2_file.index >= 0) {
            add_map(map_name(s.map2_file.name));
            map_launched = true;
        }
        if (demo_chosen(s.demo_file))
            add_map(demo_name(s.demo_file));
        if (demo_chosen(s.demo2_file))
            add_map(demo_name(s.demo2_file));
    }
    if (s.set_game)
        add("+set game " + s.game_name, {"+set", "game", s.game_name});
    if (!s.connect.empty()) {
        if (!s.password.empty() && password_fits(s.password)) {
            // Q2PRO sets the variable to the argument as it stands; the others parse
            // "set password <value>" as console text, where the quotes keep it one value.
            if (s.engine == Engine::Q2pro)
                add("+set password " + s.password, {"+set", "password", s.password});
            else
                add("+set password \"" + s.password + '"', {"+set", "password", '"' + s.password + '"'});
        }
        add("+connect " + s.connect, {"+connect", s.connect});
    }
    if (s.demo_rec) {
        if (s.engine != Engine::Q2pro) {
            add("+record " + s.demo_rec_name, {"+record", s.demo_rec_name});
        } else if (map_launched) {
            // Q2PRO records only in a level and runs "+record" before the map has loaded: a
            // trigger on entering the level starts the demo, once, and leaves the player's own
            // cl_beginmapcmd alone. Demo playback enters no level, so it is armed for maps only.
            const std::string name = q2pro_demo_name(s.demo_rec_name);
            const std::string body = "\"record " + name + ";untrigger corvane_record #cl_enterlevel\"";
            add("+alias corvane_record " + body, {"+alias", "corvane_record", body});
            add("+trigger corvane_record #cl_enterlevel", {"+trigger", "corvane_record", "#cl_enterlevel"});
        }
    }
    if (s.command_line) {
        // Shown as the game gets it: word by word, one blank between.
        for (std::string &word : split_command_words(s.command)) {
            out.display += ' ';
            out.display += word;
            out.arguments.push_back(std::move(word));
        }
    }
    return out;
}

namespace {

// The blanks that part the words of the extra text: the ASCII white space, which the game's
// own parser skips between words too.
bool is_command_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// The game joins its arguments with blanks and parses the whole as console text, where only a
// double quote groups words: the pieces keep every character, quotes included, so that the
// game reads the text as typed.
std::vector<std::string> split_command_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (const char c : text) {
        if (!quoted && is_command_blank(c)) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        word += c;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

} // namespace corvane
