// Steam's libraryfolders.vdf of any shape: the libraries are read without fault, never more
// than the limit, and reading the file's own listing of them again finds the same folders.
#include "core/gamedata/gamedata.h"

#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string quoted(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\n' ? 'n' : c;
        if (c == '\n')
            out.insert(out.size() - 1, 1, '\\');
    }
    return out + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> libraries = corvane::parse_steam_libraries(in);
    FUZZ_CHECK(libraries.size() <= size && libraries.size() <= corvane::SteamLibraryLimit);
    std::string again = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i)
        again += quoted(std::to_string(i)) + " { \"path\" " + quoted(libraries[i]) + " }\n";
    again += "}\n";
    FUZZ_CHECK(corvane::parse_steam_libraries(again) == libraries);
    return 0;
}
