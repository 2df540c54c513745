// The game's argument list from any settings: the executable and every map, demo, mod and
// recording name stay whole arguments whatever they hold, in the order of the pieces, and the
// extra command text splits at blanks outside double quotes with every other character kept.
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

void add_map(Words &args, const std::string &name)
{
    args.push_back("+map");
    args.push_back(name);
}

// What the game must get, piece by piece, with each name as one argument.
Words expected_arguments(const LaunchSnapshot &s)
{
    Words args;
    if (!s.sound_on)
        args.insert(args.end(), {"+set", "s_initsound", "0"});
    if (!s.joystick)
        args.insert(args.end(), {"+set", "in_initjoy", "0"});
    if (!s.mouse_on)
        args.insert(args.end(), {"+set", "in_initmouse", "0"});
    if (s.map) {
        if (s.map_row >= 0 && s.map_row <= 52)
            add_map(args, corvane::standard_map_name(s.map_row));
        for (const ListChoice *c : {&s.map_file, &s.map2_file})
            if (c->index >= 0)
                add_map(args, c->name.size() >= 4 ? c->name.substr(0, c->name.size() - 4) : std::string());
        for (const ListChoice *c : {&s.demo_file, &s.demo2_file}) {
            if (c->index == corvane::StandardDemo1)
                add_map(args, "demo1.dm2");
            else if (c->index == corvane::StandardDemo2)
                add_map(args, "demo2.dm2");
            else if (c->index >= 0)
                add_map(args, c->name);
        }
    }
    if (s.set_game)
        args.insert(args.end(), {"+set", "game", s.game_name});
    if (s.demo_rec)
        args.insert(args.end(), {"+record", s.demo_rec_name});
    return args;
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

    const corvane::LaunchCommand command = corvane::build_launch_command(s);

    // The executable is the path as typed, taken against the start folder when relative, and
    // never split or looked up.
    FUZZ_CHECK(command.program == corvane::absolute_from(s.start_dir, s.path));
    if (!s.path.empty() && s.path.front() == '/')
        FUZZ_CHECK(command.program == s.path);
    FUZZ_CHECK(command.program.size() >= s.path.size() &&
               command.program.compare(command.program.size() - s.path.size(), s.path.size(), s.path) == 0);
    FUZZ_CHECK(command.display.compare(0, s.path.size(), s.path) == 0);

    Words expected = expected_arguments(s);
    const Words extra = corvane::split_command_words(s.command);
    if (s.command_line)
        expected.insert(expected.end(), extra.begin(), extra.end());
    FUZZ_CHECK(command.arguments == expected);

    check_words(s.command, extra);
    check_plain_words(s.command, extra);
    check_quoting(in);
    return 0;
}
