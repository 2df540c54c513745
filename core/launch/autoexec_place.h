// Where the q2config.cfg hook goes so that no autoexec.cfg the engine would have run stops
// running: engines run only the first autoexec.cfg along their search, so a new one in front
// would hide the player's own.
#pragma once

#include "core/launch/autoexec.h"

#include <string>
#include <vector>

namespace corvane {

struct AutoexecPlace
{
    std::string folder;    // the game folder whose autoexec.cfg gets the hook
    std::string copy_from; // not empty: the new file starts with this file's lines, which it
                           // hides and which cannot be changed where it lies
};

// For one search (autoexec_searches): the first autoexec.cfg there is, hooked where it lies
// unless it lies in a folder shared by every user (a folder of the system's packages, or
// `shared_data`, the data folder of a system-wide build, when not empty); none: a new one in
// the first folder.
AutoexecPlace place_autoexec_hook(const std::vector<std::string> &search,
                                  const std::string &shared_data = {});

// Writes `folder`/autoexec.cfg as the hooked rewrite of `source`, which is left as it was.
// Unreadable when `source` cannot be read whole (nothing is written then).
AutoexecResult copy_autoexec_hooked(const std::string &folder, const std::string &source);

} // namespace corvane
