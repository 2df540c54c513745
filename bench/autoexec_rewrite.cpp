// Rewrites <game root>/<game>/autoexec.cfg as a launch does; a process of its own so that it
// can be timed beside cp.
#include "core/launch/autoexec.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <game root> <game>\n", argv[0]);
        return 2;
    }
    const corvane::AutoexecResult result = corvane::rewrite_autoexec(argv[1], argv[2]);
    if (result.outcome != corvane::AutoexecResult::Outcome::Written) {
        std::fprintf(stderr, "%s: %s\n", result.path.c_str(), result.error.c_str());
        return 1;
    }
    return 0;
}
