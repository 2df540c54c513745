// Archive directories from any bytes: a PAK's header and directory and a zip's central
// directory are read without fault, every entry kept lies inside the file, and the maps found
// are plain names in maps/, each once. Read from a file as the lists read it, an archive's
// maps are the same, and a map's title inflates no more than the limit, whatever the
// archive's headers claim.
#include "core/archives/archive.h"
#include "core/maps/bsp.h"

#include "check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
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

// The bytes as an archive file of each format, read through the index the lists use.
void check_files(std::string_view in)
{
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz_archives.XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    static unsigned run = 0;
    for (const char *name : {"/pak0.pak", "/pak0.pk3"}) {
        // A game folder of its own each time: a file rewritten within one tick of the clock
        // at the same size would look unchanged.
        const std::string game = folder + "/" + std::to_string(run++);
        mkdir(game.c_str(), 0700);
        const std::string file = game + name;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(in.data(), static_cast<std::streamsize>(in.size()));
        std::string error;
        const auto entries = corvane::read_archive_directory(file, error);
        const std::uint64_t reads = corvane::archive_directory_reads();
        std::vector<corvane::MapSource> listed;
        try {
            listed = corvane::list_maps(game + "/maps", {}, corvane::Engine::Yamagi);
        } catch (const std::runtime_error &) {
        }
        if (entries)
            FUZZ_CHECK(listed.size() == corvane::maps_in_directory(*entries).size());
        std::size_t titled = 0;
        for (const corvane::MapSource &m : listed) {
            if (m.archive != file || ++titled > 8)
                continue;
            const std::uint64_t inflated = corvane::archive_bytes_inflated();
            corvane::read_archived_map_title(file, m.name);
            FUZZ_CHECK(corvane::archive_bytes_inflated() - inflated <=
                       corvane::ArchivedMapReadLimit + (64u << 10));
        }
        // One reading of the directory serves the list and every title.
        FUZZ_CHECK(corvane::archive_directory_reads() - reads <= 1);
        std::remove(file.c_str());
        rmdir(game.c_str());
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
    check_files(in);
    return 0;
}
