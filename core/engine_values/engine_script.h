// The variables an engine's own console scripts set (config.cfg, autoexec.cfg), read as both
// modern engines read a script: commands split at line ends and at ";" outside quotes, words
// split at blanks and control characters, "//" to the end of the line a comment, a quoted
// word taken whole without its quotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ScriptAssignment
{
    std::string name, value;
};

// Every assignment in the script, in order: "set name value" with an optional "u" or "s"
// flag, "seta", "sets" and "setu", and a bare "name value" (how a console sets an existing
// variable). Other commands (bind, exec, alias, ...) and malformed lines are passed over.
std::vector<ScriptAssignment> script_assignments(std::string_view script);

// A script the engine writes is a few kilobytes; anything far larger is not read.
constexpr std::uint64_t ScriptSizeLimit = 1u << 20;

// The script at `path`; nothing when it is missing, not a regular file or larger than the limit.
std::optional<std::string> read_script(const std::string &path);

} // namespace corvane
