// `corvane --servers [options] [ADDRESS]...`: the server list printed, one line a
// server, without a window or a display.
#pragma once

#include <optional>

namespace corvane::ui {

// The program's exit code when the arguments ask for the server list (after printing it);
// nothing when they do not, and the program goes on as usual.
std::optional<int> run_servers_command(int argc, char **argv);

} // namespace corvane::ui
