// The directories of the game's archives (id's PAK and the zip family: .pk3, .pkz, .pk2, .zip),
// which archives each engine loads from a game folder and in what order, and the maps they hold.
// Only an archive's directory is read; a member's bytes only when asked for.
#pragma once

#include "core/engines/engine.h"
#include "core/listings/listing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ArchiveEntry
{
    std::string name; // as stored: "maps/base1.bsp"
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// A PAK's header: "PACK", the directory's offset and length (little-endian int32). Nothing for
// another magic, a negative field or fewer than 12 bytes.
struct PakHeader
{
    std::uint32_t directory_offset = 0;
    std::uint32_t directory_length = 0;
};
std::optional<PakHeader> parse_pak_header(std::string_view bytes);

// The 64-byte entries of a PAK's directory: a 56-byte name (to its first NUL), offset, length.
// A trailing part shorter than an entry is ignored, as the engines do; an entry whose data
// would end beyond `file_size` is dropped.
std::vector<ArchiveEntry> parse_pak_directory(std::string_view directory, std::uint64_t file_size);

// The entries of a zip file given whole, read from its central directory. Nothing when the
// bytes are no zip file.
std::optional<std::vector<ArchiveEntry>> parse_zip_directory(std::string_view bytes);

enum class ArchiveFormat { Pak, Zip };
// The format the engines give a file of this name, by its extension (letter case ignored):
// nothing for a name no engine loads.
std::optional<ArchiveFormat> archive_format(std::string_view file_name);

// The directory of the archive file at `path`: only its header and directory are read. Nothing
// when it cannot be read or is not an archive of its format; `error` says why.
std::optional<std::vector<ArchiveEntry>> read_archive_directory(const std::string &path, std::string &error);

// Up to `limit` bytes from the start of the member `name` (letter case ignored) of the archive
// at `path`. Nothing when the archive or the member cannot be read.
std::optional<std::string> read_archive_member(const std::string &path, std::string_view name,
                                               std::uint64_t limit);

// Reading a map's title out of an archive: the largest number of a member's bytes inflated (or
// read) to reach its entity lump. The engines' own limits keep a map's lumps well below it.
constexpr std::uint64_t ArchivedMapReadLimit = 32u << 20;

// The bytes [offset, offset + length) of the map "maps/<file>" (letter case ignored) of the
// archive at `path`, found through the archive's index (its directory read once for as long as
// its size and time stay the same). Nothing when the archive has no such map, the range lies
// beyond the member's size, the member claims more than its stored bytes can hold, or the range
// ends beyond ArchivedMapReadLimit; bytes before `offset` are passed over, not kept.
std::optional<std::string> read_archived_map_range(const std::string &path, std::string_view file,
                                                   std::uint64_t offset, std::uint64_t length);

// Whether the directory of the archive at `path` is known as the file now stands (read before,
// its size and time the same), so that finding its maps reads nothing of it.
bool archive_indexed(const std::string &path);

// How often an archive's directory was read from its file, and how many bytes of members were
// inflated, since the program started: what the bounds above keep small.
std::uint64_t archive_directory_reads();
std::uint64_t archive_bytes_inflated();

// The maps of a directory: members "maps/<name>.bsp" directly in maps/, letter case ignored,
// given as "<name>.bsp" with the member's own spelling, each once. Linear in the entries.
std::vector<std::string> maps_in_directory(const std::vector<ArchiveEntry> &entries);

// The archive file names (no folder) of `names`, the files of one game folder in the order the
// folder lists them, that `engine` loads, in the order it loads them: a later one overrides an
// earlier one, and every archive overrides the folder's loose files.
//   Original: pak0.pak to pak9.pak.
//   Yamagi: for .pak, .pk2, .pk3, .pkz, .zip in turn pak0 to pak99 of that type, then for each
//     type again the other files of that type in the folder's order.
//   Q2PRO: .pak and .pkz, "pak" names first by their number, then the rest alphabetically.
std::vector<std::string> loaded_archives(const std::vector<std::string> &names, Engine engine);

// A map of a map list and where the engine would load it from.
struct MapSource
{
    std::string name;    // "base1.bsp"
    std::string folder;  // the maps folder it stands in, or the game folder of its archive
    std::string archive; // the archive's full path; empty for a loose file
};

// A map list as `engine` sees it: the loose files matching "*.bsp" of `maps_dir` and of
// `ahead` (the player's own maps folders, read first), and the maps inside the archives the
// engine loads from the game folder above each. A name is listed once (letter case ignored
// for archived maps, as the engines look them up), from where the engine loads it: the first
// folder of `ahead` that has it, else `maps_dir`; within one game folder the last archive
// loaded, then the loose file. Sorted like the loose lists. Throws std::runtime_error like
// list_matching_files when `maps_dir` cannot be entered and its game folder holds no archive.
// An archive's directory is read once for as long as its size and time stay the same.
std::vector<MapSource> list_maps(const std::string &maps_dir, const std::vector<std::string> &ahead, Engine engine);
// The same list as ListedRows, each row's place an archive or a maps folder: what a list of many
// thousand maps keeps. Linear in the maps beyond sorting each folder and (once) each archive.
ListedRows list_map_rows(const std::string &maps_dir, const std::vector<std::string> &ahead, Engine engine);

} // namespace corvane
