#include "core/engine_values/engine_script.h"

#include "core/common/file_read.h"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

bool blank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// How one engine reads a script, by what it has of the others' rules.
struct Reading
{
    bool strips_comments = false; // Q2PRO's COM_Compress before anything else
    bool set_friends = false;     // seta, sets, setu
    bool joins_values = false;    // a value of several words taken whole (Cmd_ArgsFrom)
};

Reading reading_of(Engine engine)
{
    switch (engine) {
    case Engine::Q2pro:
        return {true, true, true};
    case Engine::Yamagi:
    case Engine::Original:
        break;
    }
    return {};
}

// The words of one command (COM_Parse in both Yamagi's and id's src/common/shared.c / game
// q_shared.c, Q2PRO's Cmd_TokenizeString agree on these): "//" at a word's start ends it.
std::vector<std::string> words(std::string_view command)
{
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        while (i < command.size() && blank(command[i]))
            ++i;
        if (i >= command.size())
            break;
        if (command.compare(i, 2, "//") == 0)
            break; // the command ended at the line's end already
        std::string word;
        if (command[i] == '"') {
            ++i;
            while (i < command.size() && command[i] != '"')
                word += command[i++];
            ++i; // the closing quote, when there is one
        } else {
            while (i < command.size() && !blank(command[i]))
                word += command[i++];
        }
        out.push_back(std::move(word));
    }
    return out;
}

std::string joined_from(const std::vector<std::string> &w, size_t first)
{
    std::string out;
    for (size_t i = first; i < w.size(); ++i) {
        if (i > first)
            out += ' ';
        out += w[i];
    }
    return out;
}

// Commands that take words after them but set no variable of that name.
constexpr std::array<std::string_view, 16> Commands = {"bind",  "unbind", "unbindall", "alias", "exec",
                                                       "echo",  "wait",   "cmd",       "toggle", "reset",
                                                       "say",   "map",    "connect",   "inc",    "dec",
                                                       "vstr"};

void assign(const std::vector<std::string> &w, const Reading &r, std::vector<ScriptAssignment> &out)
{
    if (w.size() < 2 || w[0].empty())
        return;
    const std::string &verb = w[0];
    if (verb == "set") {
        if (w[1].empty())
            return;
        // Cvar_Set_f (Yamagi and id src/common/cvar.c): three words, or four with "u" or "s";
        // Q2PRO's (src/common/cvar.c) takes any other fourth word as part of the value.
        if (w.size() == 3 || (w.size() == 4 && (w[3] == "u" || w[3] == "s")))
            out.push_back({w[1], w[2]});
        else if (r.joins_values)
            out.push_back({w[1], joined_from(w, 2)});
        return;
    }
    if (verb == "seta" || verb == "sets" || verb == "setu") {
        // Cvar_SetFlag_f, Q2PRO's only; elsewhere an unknown command.
        if (r.set_friends && !w[1].empty() && w.size() >= 3)
            out.push_back({w[1], r.joins_values ? joined_from(w, 2) : w[2]});
        return;
    }
    if (std::find(Commands.begin(), Commands.end(), verb) != Commands.end() || verb[0] == '+' || verb[0] == '-')
        return;
    // Cvar_Command: an existing variable takes the next word (Q2PRO: the rest of the line).
    out.push_back({verb, r.joins_values ? joined_from(w, 1) : w[1], false});
}

// Q2PRO's COM_Compress: comments and "/* */" blocks go, runs of blanks become one blank or one
// line end, a backslash before a line end joins the lines; quoted text is kept as it stands.
std::string compressed(std::string_view s)
{
    std::string d;
    size_t i = 0;
    char pending = 0;
    auto at = [&](size_t k) { return k < s.size() ? s[k] : '\0'; };
    while (i < s.size()) {
        if (blank(s[i])) {
            if (pending == 0)
                pending = ' ';
            while (i < s.size() && blank(s[i])) {
                if (s[i] == '\n')
                    pending = '\n';
                ++i;
            }
            if (i >= s.size())
                break;
        }
        if (s[i] == '/' && at(i + 1) == '/') {
            pending = ' ';
            i += 2;
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (s[i] == '/' && at(i + 1) == '*') {
            pending = ' ';
            i += 2;
            while (i < s.size()) {
                if (s[i] == '*' && at(i + 1) == '/') {
                    i += 2;
                    break;
                }
                if (s[i] == '\n')
                    pending = '\n';
                ++i;
            }
            continue;
        }
        if (pending) {
            d += pending;
            pending = 0;
        }
        if (s[i] == '"') {
            d += s[i++];
            while (i < s.size()) {
                const char c = s[i++];
                d += c;
                if (c == '"')
                    break;
            }
            continue;
        }
        if (s[i] == '\\' && at(i + 1) == '\n') {
            i += 2;
            continue;
        }
        if (s[i] == '\\' && at(i + 1) == '\r' && at(i + 2) == '\n') {
            i += 3;
            continue;
        }
        do
            d += s[i++];
        while (i < s.size() && !blank(s[i]));
    }
    return d;
}

std::vector<ScriptAssignment> assignments(std::string_view script, const Reading &r)
{
    std::vector<ScriptAssignment> out;
    std::string kept;
    if (r.strips_comments) {
        // Cmd_ExecuteFile refuses a file with a NUL byte as binary.
        if (script.find('\0') != std::string_view::npos)
            return out;
        kept = compressed(script);
        script = kept;
    }
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= script.size(); ++i) {
        const char c = i < script.size() ? script[i] : '\n';
        if (c == '"')
            quoted = !quoted;
        // Cbuf_Execute splits here; Yamagi and id even inside a comment, where a ";" after
        // "//" starts a command.
        if (c == '\n' || (c == ';' && !quoted)) {
            assign(words(script.substr(start, i - start)), r, out);
            start = i + 1;
            quoted = false;
        }
    }
    return out;
}

} // namespace

std::vector<ScriptAssignment> script_assignments(std::string_view script, Engine engine)
{
    return assignments(script, reading_of(engine));
}

std::vector<ScriptAssignment> script_assignments(std::string_view script)
{
    return assignments(script, {false, true, false});
}

std::optional<std::string> read_script(const std::string &path)
{
    std::string content, error;
    if (read_whole_file(path, content, error, ScriptSizeLimit) != FileRead::Read)
        return std::nullopt;
    return content;
}

} // namespace corvane
