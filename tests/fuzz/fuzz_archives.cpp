// Archive directories from any bytes: a PAK's header and directory and a zip's central
// directory are read without fault, every entry kept lies inside the file, and the maps found
// are plain names in maps/, each once.
#include "core/archives/archive.h"

#include "check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check_maps(const std::vector<corvane::ArchiveEntry> &entries)
{
    const std::vector<std::string> maps = corvane::maps_in_directory(entries);
    for (const std::string &m : maps) {
        FUZZ_CHECK(m.size() > 4 && m.find('/') == std::string::npos && m.find('\\') == std::string::npos);
        FUZZ_CHECK(std::count(maps.begin(), maps.end(), m) == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    if (const auto header = corvane::parse_pak_header(in))
        FUZZ_CHECK(header->directory_offset <= INT32_MAX && header->directory_length <= INT32_MAX);
    const auto entries = corvane::parse_pak_directory(in, size);
    FUZZ_CHECK(entries.size() <= size / 64);
    for (const corvane::ArchiveEntry &e : entries)
        FUZZ_CHECK(!e.name.empty() && e.name.size() <= 56 && e.offset + e.size <= size);
    check_maps(entries);
    if (const auto zip = corvane::parse_zip_directory(in))
        check_maps(*zip);
    return 0;
}
