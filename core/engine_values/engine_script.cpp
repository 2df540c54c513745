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

// The words of one command: Yamagi's COM_Parse and Q2PRO's tokenizer agree on these rules.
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

// Commands that take words after them but set no variable of that name.
constexpr std::array<std::string_view, 16> Commands = {"bind",  "unbind", "unbindall", "alias", "exec",
                                                       "echo",  "wait",   "cmd",       "toggle", "reset",
                                                       "say",   "map",    "connect",   "inc",    "dec",
                                                       "vstr"};

void assign(const std::vector<std::string> &w, std::vector<ScriptAssignment> &out)
{
    if (w.size() < 2 || w[0].empty())
        return;
    const std::string &verb = w[0];
    if (verb == "set") {
        // Both engines take "set name value" and "set name value u|s" alike.
        if (!w[1].empty() && (w.size() == 3 || (w.size() == 4 && (w[3] == "u" || w[3] == "s"))))
            out.push_back({w[1], w[2]});
        return;
    }
    if (verb == "seta" || verb == "sets" || verb == "setu") {
        if (!w[1].empty() && w.size() == 3)
            out.push_back({w[1], w[2]});
        return;
    }
    if (std::find(Commands.begin(), Commands.end(), verb) != Commands.end() || verb[0] == '+' || verb[0] == '-')
        return;
    out.push_back({verb, w[1]});
}

} // namespace

std::vector<ScriptAssignment> script_assignments(std::string_view script)
{
    std::vector<ScriptAssignment> out;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= script.size(); ++i) {
        const char c = i < script.size() ? script[i] : '\n';
        if (c == '"')
            quoted = !quoted;
        // Both engines split here even inside a comment: a ";" after "//" starts a command.
        if (c == '\n' || (c == ';' && !quoted)) {
            assign(words(script.substr(start, i - start)), out);
            start = i + 1;
            quoted = false;
        }
    }
    return out;
}

std::optional<std::string> read_script(const std::string &path)
{
    std::string content, error;
    if (read_whole_file(path, content, error, ScriptSizeLimit) != FileRead::Read)
        return std::nullopt;
    return content;
}

} // namespace corvane
