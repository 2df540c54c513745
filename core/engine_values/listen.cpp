/*
 * Remembers what the engine held at each launch and uses that to spot settings the player changed
 * inside the game. memory_text and parse_memory turn a LaunchMemory into a header line followed by
 * tag, name and value lines separated by tabs, and back again. listen_to_game compares the
 * start-up values read now with that memory, and with what q2config.cfg wrote then and would write
 * now. It then sorts the changed settings into kept and taken and hands the taken ones to
 * take_engine_settings.
 */
#include "core/engine_values/listen.h"

#include "core/engine_values/engine_script.h"

namespace corvane {

namespace {

// parse_memory refuses any text that does not start with this exact line.
constexpr std::string_view Header = "// Corvane: the engine's values at the last launch";

const std::string *find(const EngineValues &values, std::string_view name)
{
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

// Two missing values count as equal; one missing against one present counts as different. Only
// when both exist does same_engine_value decide.
bool same(const std::string *a, const std::string *b)
{
    if (!a || !b)
        return a == b;
    return same_engine_value(*a, *b);
}

} // namespace

// A later assignment to the same name overwrites an earlier one, so the map holds the value the
// script leaves each variable at.
EngineValues written_values(const ConfigSnapshot &s, Engine engine)
{
    EngineValues out;
    for (ScriptAssignment &a : script_assignments(q2config_text(s, engine), engine))
        out[a.name] = std::move(a.value);
    return out;
}

std::string memory_text(const LaunchMemory &memory)
{
    std::string out(Header);
    out += '\n';
    auto section = [&out](std::string_view tag, const EngineValues &values) {
        for (const auto &[name, value] : values) {
            // A line per variable: a name or value that could break one is not kept.
            if (name.find_first_of("\t\r\n") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos)
                continue;
            out.append(tag).append("\t").append(name).append("\t").append(value).append("\n");
        }
    };
    section("engine", memory.engine);
    section("written", memory.written);
    return out;
}

std::optional<LaunchMemory> parse_memory(std::string_view text)
{
    if (!text.starts_with(Header))
        return std::nullopt;
    LaunchMemory memory;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t a = line.find('\t');
        // A line needs two tabs, so the header and any shorter line are skipped. The value is
        // everything after the second tab: "engine\tgun_x\t0" sets engine["gun_x"] to "0". Unknown
        // tags are ignored, and a repeated name keeps its last value.
        const size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
        if (b == std::string_view::npos)
            continue;
        const std::string_view tag = line.substr(0, a);
        EngineValues *into = tag == "engine" ? &memory.engine : tag == "written" ? &memory.written : nullptr;
        if (into)
            (*into)[std::string(line.substr(a + 1, b - a - 1))] = std::string(line.substr(b + 1));
    }
    return memory;
}

Heard listen_to_game(Engine engine, const LaunchMemory &last, const EngineValues &now,
                     const std::set<std::string, std::less<>> &saved, const ConfigSnapshot &current)
{
    Heard heard;
    // Equal start-up values mean the game saved nothing since the last launch, so nothing is heard
    // and q2config.cfg is not re-read.
    if (now == last.engine)
        return heard;
    const EngineValues written_now = written_values(current, engine);
    std::set<std::string, std::less<>> taking;
    for (const SettingReading &r : setting_readings(engine)) {
        if (!r.read)
            continue;
        bool in_game = false, here = false;
        for (const std::string_view name : r.names) {
            const std::string *written = find(last.written, name);
            // A variable the start-up leaves unset (the original engine's own default, a bare
            // line that made nothing) has no value here to take.
            const std::string *held = find(now, name);
            // A name counts as changed in the game only if the player's scripts set it, the
            // start-up gives it a value now, and that value differs from what was written last, or
            // from the last start-up value where nothing was written.
            if (saved.contains(name) && held && !same(held, written ? written : find(last.engine, name)))
                in_game = true;
            // A written value that moved between the last launch and now means the window changed
            // the setting too, so the window's value is kept.
            if (!same(find(written_now, name), find(last.written, name)))
                here = true;
        }
        if (!in_game)
            continue;
        const std::string name(r.names.front());
        if (here) {
            heard.kept.insert(std::string(r.variable));
            heard.kept_names.push_back(name);
        } else {
            taking.insert(std::string(r.variable));
            heard.taken_names.push_back(name);
        }
    }
    if (taking.empty())
        return heard;
    TakenSettings taken = take_engine_settings(engine, now, current, taking);
    heard.stored = std::move(taken.stored);
    heard.left = std::move(taken.left_to_engine);
    // Settings that take_engine_settings leaves to the engine count as left; the rest count as
    // taken.
    for (const std::string &v : taking)
        if (!heard.left.contains(v))
            heard.taken.insert(v);
    return heard;
}

} // namespace corvane
