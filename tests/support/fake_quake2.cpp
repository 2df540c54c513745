// A stand-in for the game in launch tests: it records its working directory and every
// argument it was given into "<its own path>.record", NUL-separated, and exits. The environment's
// CORVANE_FAKE_GAME_MODE makes it fail as a game can: "fail" prints an error and exits 1,
// "fail-noisy" prints an error, then many lines of shutdown, and exits 1,
// "signal" is killed by a signal, "run:<ms>:<status>" runs that long and exits with that status.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::error_code ec;
    auto self = std::filesystem::canonical("/proc/self/exe", ec);
    {
        std::ofstream out(self.string() + ".record", std::ios::binary | std::ios::trunc);
        out << std::filesystem::current_path(ec).string() << '\0';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\0';
    }
    const char *mode = std::getenv("CORVANE_FAKE_GAME_MODE");
    if (!mode)
        return 0;
    if (std::strcmp(mode, "fail") == 0) {
        std::printf("Quake II stand-in\n");
        std::fflush(stdout);
        std::fprintf(stderr, "Error: Couldn't load pics/colormap.pcx\n");
        return 1;
    }
    // As the real client without its data: the cause, then pages of shutdown.
    if (std::strcmp(mode, "fail-noisy") == 0) {
        std::printf("Quake II stand-in\nAdded packfile none\n");
        std::fflush(stdout);
        std::fprintf(stderr, "Error: Couldn't load pics/colormap.pcx\n");
        std::fflush(stderr);
        for (int i = 0; i < 20; ++i)
            std::printf("Cmd_RemoveCommand: +mlook not added\n");
        std::printf("recursive shutdown\n");
        return 1;
    }
    if (std::strcmp(mode, "signal") == 0) {
        std::printf("Quake II stand-in, about to be killed\n");
        std::fflush(stdout);
        kill(getpid(), SIGKILL);
    }
    int ms = 0, status = 0;
    if (std::sscanf(mode, "run:%d:%d", &ms, &status) == 2) {
        std::printf("Quake II stand-in, running %d ms\n", ms);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return status;
    }
    return 0;
}
