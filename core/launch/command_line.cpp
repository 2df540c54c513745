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
// read as an option, a quote or ";" would end the command, a blank or a control character would
// part it; each becomes "_".
std::string q2pro_demo_name(std::string name)
{
    for (char &c : name) {
        if (c != '-')
            break;
        c = '_';
    }
    for (char &c : name)
        if (c == '"' || c == ';' || static_cast<unsigned char>(c) <= ' ' || c == 127)
            c = '_';
    return name;
}

// How the engines read their command line (qcommon/cmd.c of each): the original and Yamagi join
// the arguments with blanks and cut the text into "+" commands, Q2PRO starts a command at each
// argument that begins with "+"; then each command is console text, split at ";" and line ends
// outside double quotes, "$name" outside quotes replaced by the variable's value, and parted
// into words at blanks outside quotes (bytes above 127 count as blanks there, as signed chars,
// and "//" at a word's start begins a comment). A double quote cannot be escaped.

bool has_quote_or_control(std::string_view name)
{
    for (const char c : name)
        if (c == '"' || static_cast<unsigned char>(c) < ' ' || c == 127)
            return true;
    return false;
}

// Whether the console text reads the name as one word only inside double quotes.
bool needs_quotes(std::string_view name)
{
    if (name.empty())
        return false;
    // A leading "+" starts a command of Q2PRO's, a leading "-" ends one of Yamagi's.
    if (name.front() == '+' || name.front() == '-' || name.starts_with("//"))
        return true;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 127 || c == ';' || c == '$')
            return true;
    }
    return false;
}

std::string quoted(std::string_view name)
{
    return '"' + std::string(name) + '"';
}

// The name as one word of console text.
std::string console_word(std::string_view name)
{
    return needs_quotes(name) ? quoted(name) : std::string(name);
}

// Why the engine's cutting of its arguments into "+" commands would cut the name, quotes or not;
// empty when it would not. Its "+set" lines are taken out before that cut.
std::string_view command_cut(Engine engine, std::string_view name)
{
    switch (engine) {
    case Engine::Original:
        if (name.find_first_of("+-") != std::string_view::npos)
            return "Quake II ends a command on its command line at every \"+\" and \"-\"";
        break;
    case Engine::Yamagi:
        if (name.find('+') != std::string_view::npos || name.find(" -") != std::string_view::npos)
            return "Yamagi Quake II ends a command on its command line at every \"+\" and at a word "
                   "that begins with \"-\"";
        break;
    case Engine::Q2pro:
        break;
    }
    return {};
}

// Whether a variable's value, put in place of "$name", is read back as the one word it is.
bool survives_expansion(std::string_view name)
{
    if (name.empty() || name.starts_with("//"))
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 127 || c == '"' || c == '$')
            return false;
    }
    return true;
}

// What a "+" command is given as its one name: `word`, after `carrier` when the command line
// would cut the name (a "+set" is read whole, before the cut, and "$variable" brings the value
// back as the command runs); or why nothing carries it whole.
struct CommandName
{
    std::string word;
    std::vector<std::string> carrier;
    std::string refusal;
};

enum class NameKind { Map, Demo, Recording, Server };

std::string_view kind_text(NameKind kind)
{
    switch (kind) {
    case NameKind::Map:
        return "map";
    case NameKind::Demo:
        return "demo";
    case NameKind::Recording:
        return "recording";
    case NameKind::Server:
        return "server";
    }
    return {};
}

std::string refusal_text(std::string_view what, std::string_view name, std::string_view why)
{
    return "The game cannot be given the " + std::string(what) + " \"" + std::string(name) +
           "\": " + std::string(why) + ". Nothing was started.";
}

CommandName command_name(Engine engine, NameKind kind, const std::string &name, int &carriers)
{
    CommandName out;
    auto refuse = [&](std::string_view why) {
        out.refusal = refusal_text(kind_text(kind), name, why);
        return out;
    };
    if (has_quote_or_control(name))
        return refuse("no engine's command line carries a double quote or a control character");
    // Every engine's map command reads them so, whatever the file is called.
    if ((kind == NameKind::Map || kind == NameKind::Demo) && name.find_first_of("+$") != std::string::npos)
        return refuse("the game reads a \"+\" in a map's name as the map to follow and a \"$\" as the "
                      "place to start");
    const std::string_view cut = command_cut(engine, name);
    if (cut.empty()) {
        out.word = console_word(name);
        return out;
    }
    if (!survives_expansion(name))
        return refuse(std::string(cut) + ", and a name with blanks, \"$\" or letters beyond ASCII cannot "
                                         "go round it");
    const std::string variable = "corvane_name" + std::to_string(++carriers);
    out.carrier = {"+set", variable, quoted(name)};
    out.word = '$' + variable;
    return out;
}

// The game folder's name as "+set game" gives it: Q2PRO sets the variable to the argument as it
// stands, the others read "set game <value>" as console text.
std::string game_value(Engine engine, const std::string &name)
{
    return engine == Engine::Q2pro ? name : console_word(name);
}

bool plain_folder_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

bool demo_chosen(const ListChoice &choice)
{
    return choice.index >= 0 || choice.index == StandardDemo1 || choice.index == StandardDemo2;
}

} // namespace

std::string game_folder_refusal(Engine engine, std::string_view name)
{
    if (name.empty())
        return "it is empty";
    if (has_quote_or_control(name))
        return "no engine's command line carries a double quote or a control character";
    switch (engine) {
    case Engine::Q2pro:
        // files.c, fs_game_changed: COM_IsPath, else the variable goes back to baseq2.
        for (const char c : name)
            if (!plain_folder_char(c) || c == '.')
                return "Q2PRO takes only letters, digits, \"_\" and \"-\" in a game folder's name";
        break;
    case Engine::Yamagi:
        // filesystem.c, FS_BuildGameSpecificSearchPath.
        if (name == "." || name.find("..") != std::string_view::npos ||
            name.find_first_of("/\\") != std::string_view::npos)
            return "Yamagi Quake II takes a game folder's name, not a path";
        break;
    case Engine::Original:
        // files.c, FS_SetGamedir.
        if (name.find("..") != std::string_view::npos || name.find_first_of("/\\:") != std::string_view::npos)
            return "Quake II takes a game folder's name, not a path";
        break;
    }
    return {};
}

std::string server_game_refusal(Engine engine, std::string_view name)
{
    // A server's info value is at most 63 characters long; a longer name is none of the engines'.
    bool plain = !name.empty() && name.size() <= 63 && name.front() != '.' &&
                 name.find("..") == std::string_view::npos;
    for (const char c : name)
        plain = plain && plain_folder_char(c);
    if (!plain)
        return "it is not a plain folder name (letters, digits, \"_\", \"-\" and \".\" only)";
    return game_folder_refusal(engine, name);
}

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
    auto add_set = [&add](std::string_view variable, const std::string &value) {
        if (!variable.empty())
            add("+set " + std::string(variable) + " \"" + value + '"',
                {"+set", std::string(variable), value});
    };
    // A command with one name, the name whole or not at all; the first name refused is said.
    int carriers = 0;
    auto add_named = [&](const std::string &command, NameKind kind, const std::string &name) {
        const CommandName n = command_name(s.engine, kind, name, carriers);
        if (!n.refusal.empty()) {
            if (out.refusal.empty())
                out.refusal = n.refusal;
            return false;
        }
        if (!n.carrier.empty())
            add(n.carrier[0] + ' ' + n.carrier[1] + ' ' + n.carrier[2],
                {n.carrier[0], n.carrier[1], n.carrier[2]});
        add(command + ' ' + n.word, {command, n.word});
        return true;
    };
    auto add_map = [&add_named](const std::string &name, NameKind kind = NameKind::Map) {
        return add_named("+map", kind, name);
    };
    // First: Yamagi reads -datadir before anything else, Q2PRO's basedir is fixed once its
    // file system starts.
    // Yamagi leaves -datadir among the arguments it cuts into "+" commands: the text after a
    // "+" in the folder's path would run as one.
    if (s.engine == Engine::Yamagi && s.data_root.find('+') != std::string::npos)
        out.refusal = refusal_text("game data folder", s.data_root,
                                   "Yamagi Quake II would run the text after its \"+\" as a command");
    else if (const auto words = data_root_arguments(s.engine, s.data_root); !words.empty()) {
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
        if (const std::string name = standard_map_name(s.map_row); !name.empty())
            map_launched = add_map(name) || map_launched;
        if (s.map_file.index >= 0)
            map_launched = add_map(map_name(s.map_file.name)) || map_launched;
        if (s.map2_file.index >= 0)
            map_launched = add_map(map_name(s.map2_file.name)) || map_launched;
        if (demo_chosen(s.demo_file))
            add_map(demo_name(s.demo_file), NameKind::Demo);
        if (demo_chosen(s.demo2_file))
            add_map(demo_name(s.demo2_file), NameKind::Demo);
    }
    if (s.set_game) {
        if (const std::string why = game_folder_refusal(s.engine, s.game_name); !why.empty()) {
            if (out.refusal.empty())
                out.refusal = refusal_text("game folder", s.game_name, why);
        } else {
            const std::string value = game_value(s.engine, s.game_name);
            add("+set game " + value, {"+set", "game", value});
        }
    }
    if (!s.connect.empty()) {
        if (!s.password.empty() && password_fits(s.password)) {
            // Q2PRO sets the variable to the argument as it stands; the others parse
            // "set password <value>" as console text, where the quotes keep it one value.
            if (s.engine == Engine::Q2pro)
                add("+set password " + s.password, {"+set", "password", s.password});
            else
                add("+set password \"" + s.password + '"', {"+set", "password", '"' + s.password + '"'});
        }
        add_named("+connect", NameKind::Server, s.connect);
    }
    if (s.demo_rec) {
        if (s.engine != Engine::Q2pro) {
            add_named("+record", NameKind::Recording, s.demo_rec_name);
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
