#include "core/launch/command_line.h"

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

bool demo_chosen(const ListChoice &choice)
{
    return choice.index >= 0 || choice.index == StandardDemo1 || choice.index == StandardDemo2;
}

} // namespace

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

    if (!s.sound_on)
        add("+set s_initsound \"0\"", {"+set", "s_initsound", "0"});
    if (!s.joystick)
        add("+set in_initjoy \"0\"", {"+set", "in_initjoy", "0"});
    if (!s.mouse_on)
        add("+set in_initmouse \"0\"", {"+set", "in_initmouse", "0"});
    if (s.map) {
        if (const std::string name = standard_map_name(s.map_row); !name.empty())
            add_map(name);
        if (s.map_file.index >= 0)
            add_map(map_name(s.map_file.name));
        if (s.map2_file.index >= 0)
            add_map(map_name(s.map2_file.name));
        if (demo_chosen(s.demo_file))
            add_map(demo_name(s.demo_file));
        if (demo_chosen(s.demo2_file))
            add_map(demo_name(s.demo2_file));
    }
    if (s.set_game)
        add("+set game " + s.game_name, {"+set", "game", s.game_name});
    if (s.demo_rec)
        add("+record " + s.demo_rec_name, {"+record", s.demo_rec_name});
    if (s.command_line) {
        out.display += ' ';
        out.display += s.command;
        for (std::string &word : split_command_words(s.command))
            out.arguments.push_back(std::move(word));
    }
    return out;
}

// By hand: wordexp() expands variables and globs, and GLib's g_shell_parse_argv would bring a
// C library into this standard-library-only core for a few dozen lines of quoting rules.
std::vector<std::string> split_command_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word)
                words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else if (c == '\\') {
            if (i + 1 == n) {
                word += c;
                in_word = true;
            } else if (text[++i] != '\n') { // a backslash before a line end joins the lines
                word += text[i];
                in_word = true;
            }
        } else if (c == '\'') {
            in_word = true;
            const size_t close = text.find('\'', i + 1);
            const size_t end = close == std::string_view::npos ? n : close;
            word.append(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            in_word = true;
            for (++i; i < n && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < n) {
                    const char next = text[i + 1];
                    if (next == '\n') {
                        ++i;
                        continue;
                    }
                    if (next == '$' || next == '`' || next == '"' || next == '\\') {
                        word += next;
                        ++i;
                        continue;
                    }
                }
                word += text[i];
            }
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(std::move(word));
    return words;
}

} // namespace corvane
