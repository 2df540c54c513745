// A stand-in for the game in launch tests: it records its working directory and every
// argument it was given into "<its own path>.record", NUL-separated, and exits.
#include <filesystem>
#include <fstream>

int main(int argc, char **argv)
{
    std::error_code ec;
    auto self = std::filesystem::canonical("/proc/self/exe", ec);
    std::ofstream out(self.string() + ".record", std::ios::binary | std::ios::trunc);
    out << std::filesystem::current_path(ec).string() << '\0';
    for (int i = 1; i < argc; ++i)
        out << argv[i] << '\0';
    return 0;
}
