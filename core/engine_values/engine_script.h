// The variables an engine's console scripts set (default.cfg, yq2.cfg, config.cfg,
// autoexec.cfg), read as each engine reads a script. Commands split at line ends and at ";"
// outside quotes, words at blanks and control characters, a quoted word taken whole without its
// quotes. Yamagi and the original engine split first, so "//" ends only its own command; Q2PRO
// first removes "//" comments and "/* */" blocks from the whole file (COM_Compress in
// src/shared/shared.c, called by Cmd_ExecuteFile in src/common/cmd.c).
#pragma once

#include "core/engines/engine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ScriptAssignment
{
    std::string name, value;
    // Made by "set" and friends, which create a variable; a bare "name value" only changes a
    // variable that exists already, and is an unknown command otherwise.
    bool creates = true;
};

// Every assignment in the script as `engine` runs it, in order: "set name value" with an
// optional "u" or "s" flag; in Q2PRO also "seta", "sets" and "setu" and a value of several
// words; a bare "name value" (how a console sets an existing variable). Other commands (bind,
// exec, alias, ...) and malformed lines are passed over.
std::vector<ScriptAssignment> script_assignments(std::string_view script, Engine engine);
// The same for any engine: the forms every one of them writes, with Q2PRO's "set" friends.
std::vector<ScriptAssignment> script_assignments(std::string_view script);

// A script the engine writes is a few kilobytes; anything far larger is not read.
constexpr std::uint64_t ScriptSizeLimit = 1u << 20;

// The script at `path`; nothing when it is missing, not a regular file or larger than the limit.
std::optional<std::string> read_script(const std::string &path);

} // namespace corvane
