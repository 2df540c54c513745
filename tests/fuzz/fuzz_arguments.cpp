// The game's argument list from any settings: the executable as typed, and every map, demo, mod
// and recording name read back whole, in the order of the pieces, by a model of each engine's
// reading of its arguments (or the launch refused); the extra command text splits at blanks
// outside double quotes with every other character kept.
#include "core/common/text.h"
#include "core/launch/command_line.h"

#include "check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using corvane::LaunchSnapshot;
using corvane::ListChoice;
using Words = std::vector<std::string>;

constexpr std::size_t NameLimit = 256;

ListChoice list_choice(FuzzedDataProvider &in)
{
    ListChoice c;
    c.index = in.ConsumeIntegralInRange(-4, 3);
    c.name = in.ConsumeRandomLengthString(NameLimit);
    return c;
}

using Commands = std::vector<Words>;

// A command as the console runs it: an empty name is no word at all.
void add_command(Commands &out, const std::string &command, const std::string &name)
{
    out.push_back(name.empty() ? Words{command} : Words{command, name});
}

// What the engine must run, piece by piece, each name one word; the extra text is left out.
Commands expected_commands(const LaunchSnapshot &s)
{
    Commands early, late;
    const bool q2pro = s.engine == corvane::Engine::Q2pro;
    if (!s.sound_on)
        early.push_back({"set", q2pro ? "s_enable" : "s_initsound", "0"});
    if (!s.joystick && s.engine == corvane::Engine::Original)
        early.push_back({"set", "in_initjoy", "0"});
    if (!s.joystick && s.engine == corvane::Engine::Yamagi)
        early.push_back({"set", "in_initjoy", "0"});
    if (!s.mouse_on && s.engine != corvane::Engine::Yamagi)
        early.push_back({"set", q2pro ? "in_enable" : "in_initmouse", "0"});
    if (s.map) {
        if (s.map_row >= 0 && s.map_row <= 52)
            add_command(late, "map", corvane::standard_map_name(s.map_row));
        for (const ListChoice *c : {&s.map_file, &s.map2_file})
            if (c->index >= 0)
                add_command(late, "map",
                            c->name.size() >= 4 ? c->name.substr(0, c->name.size() - 4) : std::string());
        for (const ListChoice *c : {&s.demo_file, &s.demo2_file}) {
            if (c->index == corvane::StandardDemo1)
                add_command(late, "map", "demo1.dm2");
            else if (c->index == corvane::StandardDemo2)
                add_command(late, "map", "demo2.dm2");
            else if (c->index >= 0)
                add_command(late, "map", c->name);
        }
    }
    if (s.set_game)
        early.push_back({"set", "game", s.game_name});
    if (s.demo_rec)
        add_command(late, "record", s.demo_rec_name);
    early.insert(early.end(), late.begin(), late.end());
    return early;
}

// The engines' console text (qcommon/cmd.c and common/cmd.c of each): lines end at a line end
// or a ";" outside quotes; "$name" outside quotes becomes the variable's value; words part at
// blanks (a byte above 127 is one, as a signed char) outside quotes, the original and Yamagi
// skip "//" to the line's end, Q2PRO ends a word at a quote.
struct Console
{
    corvane::Engine engine;
    std::vector<std::pair<std::string, std::string>> variables;
    Commands ran;

    std::string value(const std::string &name) const
    {
        for (auto it = variables.rbegin(); it != variables.rend(); ++it)
            if (it->first == name)
                return it->second;
        return {};
    }

    static bool blank(char c) { return static_cast<signed char>(c) <= ' '; }

    std::string expand(std::string line) const
    {
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            if (quoted || line[i] != '$')
                continue;
            std::size_t end = i + 1;
            while (end < line.size() && !blank(line[end]))
                ++end;
            if (end == i + 1)
                continue;
            const std::string v = value(line.substr(i + 1, end - i - 1));
            line = line.substr(0, i) + v + line.substr(end);
            --i;
        }
        return line;
    }

    Words tokens(const std::string &line) const
    {
        Words out;
        std::size_t i = 0;
        while (true) {
            while (i < line.size() && blank(line[i]))
                ++i;
            if (i >= line.size())
                return out;
            if (engine != corvane::Engine::Q2pro && line.compare(i, 2, "//") == 0)
                return out;
            std::string word;
            if (line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"')
                    word += line[i++];
                ++i;
            } else {
                while (i < line.size() && !blank(line[i]) &&
                       !(engine == corvane::Engine::Q2pro && line[i] == '"'))
                    word += line[i++];
            }
            out.push_back(word);
        }
    }

    void run(const std::string &text)
    {
        std::string line;
        int quotes = 0;
        for (const char c : text + '\n') {
            if (c == '"')
                ++quotes;
            if (c == '\n' || (c == ';' && quotes % 2 == 0)) {
                const Words words = tokens(expand(line));
                if (!words.empty()) {
                    if (words[0] == "set" && words.size() >= 3)
                        variables.emplace_back(words[1], words[2]);
                    ran.push_back(words);
                }
                line.clear();
                quotes = 0;
                continue;
            }
            line += c;
        }
    }
};

// The commands the engine runs from its arguments: its "+set" first, read whole before the rest
// is cut into "+" commands (common/cmdparser.c, qcommon/cmd.c, common/common.c).
Commands engine_commands(corvane::Engine engine, Words args)
{
    Console console{engine, {}, {}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "+set")
            continue;
        const std::string name = i + 1 < args.size() ? args[i + 1] : std::string();
        const std::string value = i + 2 < args.size() ? args[i + 2] : std::string();
        if (engine == corvane::Engine::Q2pro) {
            console.variables.emplace_back(name, value);
            console.ran.push_back({"set", name, value});
        } else {
            console.run("set " + name + ' ' + value);
        }
        for (std::size_t k = i; k < i + 3 && k < args.size(); ++k)
            args[k].clear();
        i += 2;
    }
    if (engine == corvane::Engine::Q2pro) {
        std::string command;
        bool started = false;
        for (const std::string &a : args) {
            if (a.empty())
                continue; // the "+set" words, taken out
            if (a.front() == '+') {
                if (started)
                    console.run(command);
                command = a.substr(1);
                started = true;
            } else if (started) {
                command += ' ' + a;
            }
        }
        if (started)
            console.run(command);
        return console.ran;
    }
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i ? " " : "") + args[i];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '+')
            continue;
        std::size_t j = i + 1;
        auto ends = [&](std::size_t k) {
            if (text[k] == '+')
                return true;
            if (engine == corvane::Engine::Original)
                return text[k] == '-';
            return text[k] == '-' && text[k - 1] == ' ';
        };
        while (j < text.size() && !ends(j))
            ++j;
        console.run(text.substr(i + 1, j - i - 1));
        i = j - 1;
    }
    return console.ran;
}

// Commands less the variables that carry a name round the engine's cut.
Commands without_carriers(Commands commands)
{
    std::erase_if(commands, [](const Words &c) {
        return c.size() >= 2 && c[0] == "set" && c[1].starts_with("corvane_name");
    });
    return commands;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Words without quotes, each put in double quotes and joined by a run of blanks, tabs or line
// ends, come back exactly as written, quotes and all.
void check_quoting(FuzzedDataProvider &in)
{
    Words words;
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        std::string w = in.ConsumeRandomLengthString(NameLimit);
        std::erase(w, '"');
        words.push_back('"' + w + '"');
    }
    static const char *const separators[] = {" ", "\t", "\n", "  \t\r\n "};
    const char *separator = separators[in.ConsumeIntegralInRange(0, 3)];
    std::string text;
    for (const std::string &w : words)
        text += w + separator;
    FUZZ_CHECK(corvane::split_command_words(text) == words);
}

// The words hold every character of the text but the blanks outside double quotes, in order;
// none is empty; only the last may leave a quote open; joined by one blank, they split again
// into themselves.
void check_words(const std::string &text, const Words &words)
{
    std::string kept;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (quoted || c == '"' || !is_blank(c))
            kept += c;
    }
    std::string joined, together;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        FUZZ_CHECK(!w.empty());
        if (i + 1 < words.size())
            FUZZ_CHECK(std::count(w.begin(), w.end(), '"') % 2 == 0);
        together += w;
        joined += (i ? " " : "") + w;
    }
    FUZZ_CHECK(together == kept);
    FUZZ_CHECK(corvane::split_command_words(joined) == words);
}

// Text with no double quote splits at blanks, tabs and line ends, nothing else.
void check_plain_words(const std::string &text, const Words &words)
{
    if (text.find('"') != std::string::npos)
        return;
    Words plain;
    std::string word;
    for (const char c : text + ' ') {
        if (is_blank(c)) {
            if (!word.empty())
                plain.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    FUZZ_CHECK(words == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    LaunchSnapshot s;
    s.start_dir = in.ConsumeRandomLengthString(NameLimit);
    s.path = in.ConsumeRandomLengthString(NameLimit);
    s.sound_on = in.ConsumeBool();
    s.joystick = in.ConsumeBool();
    s.mouse_on = in.ConsumeBool();
    s.map = in.ConsumeBool();
    s.set_game = in.ConsumeBool();
    s.demo_rec = in.ConsumeBool();
    s.command_line = in.ConsumeBool();
    s.map_row = in.ConsumeIntegralInRange(-4, 56);
    s.map_file = list_choice(in);
    s.map2_file = list_choice(in);
    s.demo_file = list_choice(in);
    s.demo2_file = list_choice(in);
    s.game_name = in.ConsumeRandomLengthString(NameLimit);
    s.demo_rec_name = in.ConsumeRandomLengthString(NameLimit);
    s.command = in.ConsumeRandomLengthString(4 * NameLimit);
    s.engine = static_cast<corvane::Engine>(in.ConsumeIntegralInRange(0, 2));
    // Q2PRO records through a trigger of its own, not a "+record" command.
    if (s.engine == corvane::Engine::Q2pro)
        s.demo_rec = false;

    const corvane::LaunchCommand command = corvane::build_launch_command(s);

    // The executable is the path as typed, taken against the start folder when relative, and
    // never split or looked up.
    FUZZ_CHECK(command.program == corvane::absolute_from(s.start_dir, s.path));
    if (!s.path.empty() && s.path.front() == '/')
        FUZZ_CHECK(command.program == s.path);
    FUZZ_CHECK(command.program.size() >= s.path.size() &&
               command.program.compare(command.program.size() - s.path.size(), s.path.size(), s.path) == 0);
    FUZZ_CHECK(command.display.compare(0, s.path.size(), s.path) == 0);

    const Words extra = corvane::split_command_words(s.command);
    if (command.refusal.empty()) {
        Words args = command.arguments;
        if (s.command_line) {
            FUZZ_CHECK(args.size() >= extra.size() &&
                       std::equal(extra.begin(), extra.end(), args.end() - extra.size()));
            args.resize(args.size() - extra.size());
        }
        FUZZ_CHECK(without_carriers(engine_commands(s.engine, args)) == expected_commands(s));
    }

    check_words(s.command, extra);
    check_plain_words(s.command, extra);
    check_quoting(in);
    return 0;
}
