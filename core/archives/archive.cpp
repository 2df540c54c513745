#include "core/archives/archive.h"

#include "core/common/file_read.h"
#include "core/listings/listing.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace corvane {

namespace {

constexpr std::size_t PakHeaderSize = 12;
constexpr std::size_t PakEntrySize = 64;
constexpr std::size_t PakNameSize = 56;
// A directory larger than this is no game archive (the engines stop at a few thousand files).
constexpr std::uint32_t PakDirectoryLimit = 64u << 20;

std::atomic<std::uint64_t> directory_reads{0};
std::atomic<std::uint64_t> bytes_inflated{0};

std::uint32_t little32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

bool iends_with(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && iequals(s.substr(s.size() - end.size()), end);
}

bool istarts_with(std::string_view s, std::string_view start)
{
    return s.size() >= start.size() && iequals(s.substr(0, start.size()), start);
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// "<name>.bsp" of a member "maps/<name>.bsp" directly in maps/ (letter case ignored).
std::optional<std::string_view> map_file_of(std::string_view name)
{
    if (!istarts_with(name, "maps/") || !iends_with(name, ".bsp"))
        return std::nullopt;
    const std::string_view file = name.substr(5);
    if (file.size() <= 4 || file.find('/') != std::string_view::npos ||
        file.find('\\') != std::string_view::npos)
        return std::nullopt;
    return file;
}

struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

std::vector<ArchiveEntry> zip_entries(zip_t *z)
{
    std::vector<ArchiveEntry> entries;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !st.name)
            continue;
        ArchiveEntry e;
        e.name = st.name;
        e.offset = static_cast<std::uint64_t>(i); // a zip member is found by its index
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        entries.push_back(std::move(e));
    }
    return entries;
}

ZipHandle open_zip_file(const std::string &path, std::string &error)
{
    // Looked at first, as every file the program reads: a FIFO or a device is never opened.
    RegularFileReader check(path);
    if (check.status() != FileRead::Read) {
        error = check.status() == FileRead::Missing ? "it is missing" : check.error();
        return nullptr;
    }
    int code = 0;
    ++directory_reads; // opening a zip file reads its central directory
    ZipHandle z(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
    }
    return z;
}

std::optional<std::string> read_zip_member(zip_t *z, zip_uint64_t index, std::uint64_t limit)
{
    zip_file_t *f = zip_fopen_index(z, index, 0);
    if (!f)
        return std::nullopt;
    std::string out;
    char buffer[1 << 15];
    while (out.size() < limit) {
        const zip_uint64_t want = std::min<std::uint64_t>(sizeof buffer, limit - out.size());
        const zip_int64_t n = zip_fread(f, buffer, want);
        if (n < 0) {
            zip_fclose(f);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes_inflated += static_cast<std::uint64_t>(n);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    zip_fclose(f);
    return out;
}

// The entries of a PAK's directory that lie inside the file, passed one by one, so that a
// directory of any size needs no list of them all.
template <typename Take>
void for_each_pak_entry(std::string_view directory, std::uint64_t file_size, Take take)
{
    for (std::size_t at = 0; at + PakEntrySize <= directory.size(); at += PakEntrySize) {
        std::string_view name = directory.substr(at, PakNameSize);
        name = name.substr(0, std::min(name.find('\0'), name.size()));
        const std::uint32_t offset = little32(directory, at + PakNameSize);
        const std::uint32_t length = little32(directory, at + PakNameSize + 4);
        if (name.empty() || offset > INT32_MAX || length > INT32_MAX ||
            std::uint64_t(offset) + length > file_size)
            continue;
        take(name, offset, length);
    }
}

// "pak0" to "pak99" in any letter case, as the numbered names are spelled.
bool numbered_pak(std::string_view stem)
{
    if (stem.size() < 4 || stem.size() > 5 || !istarts_with(stem, "pak"))
        return false;
    const std::string_view digits = stem.substr(3);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return digits.size() == 1 || digits[0] != '0';
}

} // namespace

std::optional<PakHeader> parse_pak_header(std::string_view bytes)
{
    if (bytes.size() < PakHeaderSize || bytes.substr(0, 4) != "PACK")
        return std::nullopt;
    const std::uint32_t offset = little32(bytes, 4), length = little32(bytes, 8);
    if (offset > INT32_MAX || length > INT32_MAX)
        return std::nullopt;
    return PakHeader{offset, length};
}

std::vector<ArchiveEntry> parse_pak_directory(std::string_view directory, std::uint64_t file_size)
{
    std::vector<ArchiveEntry> entries;
    entries.reserve(directory.size() / PakEntrySize);
    for_each_pak_entry(directory, file_size,
                       [&](std::string_view name, std::uint32_t offset, std::uint32_t length) {
                           entries.push_back({std::string(name), offset, length});
                       });
    return entries;
}

std::optional<std::vector<ArchiveEntry>> parse_zip_directory(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    ZipHandle z(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!z) {
        zip_source_free(source);
        return std::nullopt;
    }
    return zip_entries(z.get());
}

std::optional<ArchiveFormat> archive_format(std::string_view file_name)
{
    if (iends_with(file_name, ".pak"))
        return ArchiveFormat::Pak;
    for (const char *ext : {".pk2", ".pk3", ".pkz", ".zip"})
        if (iends_with(file_name, ext))
            return ArchiveFormat::Zip;
    return std::nullopt;
}

namespace {

// A PAK's directory bytes, read once.
bool read_pak_directory_bytes(const std::string &path, std::string &bytes, std::uint64_t &file_size,
                              std::string &error)
{
    RegularFileReader file(path);
    if (!file.read_at(0, PakHeaderSize, bytes)) {
        error = file.status() == FileRead::Missing ? "it is missing" : file.error();
        return false;
    }
    const auto header = parse_pak_header(bytes);
    if (!header) {
        error = "it is not a PAK file";
        return false;
    }
    if (header->directory_length > PakDirectoryLimit ||
        std::uint64_t(header->directory_offset) + header->directory_length > file.size()) {
        error = "its directory lies beyond its end";
        return false;
    }
    ++directory_reads;
    if (!file.read_at(header->directory_offset, header->directory_length, bytes)) {
        error = file.error();
        return false;
    }
    file_size = file.size();
    return true;
}

} // namespace

std::optional<std::vector<ArchiveEntry>> read_archive_directory(const std::string &path, std::string &error)
{
    const auto format = archive_format(path);
    if (!format) {
        error = "it is no archive";
        return std::nullopt;
    }
    if (*format == ArchiveFormat::Zip) {
        ZipHandle z = open_zip_file(path, error);
        if (!z)
            return std::nullopt;
        return zip_entries(z.get());
    }
    std::string bytes;
    std::uint64_t file_size = 0;
    if (!read_pak_directory_bytes(path, bytes, file_size, error))
        return std::nullopt;
    return parse_pak_directory(bytes, file_size);
}

std::optional<std::string> read_archive_member(const std::string &path, std::string_view name,
                                               std::uint64_t limit)
{
    const auto format = archive_format(path);
    if (!format)
        return std::nullopt;
    std::string error;
    if (*format == ArchiveFormat::Zip) {
        ZipHandle z = open_zip_file(path, error);
        if (!z)
            return std::nullopt;
        const zip_int64_t index = zip_name_locate(z.get(), std::string(name).c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
        if (index < 0)
            return std::nullopt;
        return read_zip_member(z.get(), static_cast<zip_uint64_t>(index), limit);
    }
    const auto entries = read_archive_directory(path, error);
    if (!entries)
        return std::nullopt;
    // The engines search a PAK's sorted directory, so of two same names the first stored wins.
    const auto it = std::find_if(entries->begin(), entries->end(),
                                 [&](const ArchiveEntry &e) { return iequals(e.name, name); });
    if (it == entries->end())
        return std::nullopt;
    RegularFileReader file(path);
    std::string bytes;
    if (!file.read_at(it->offset, static_cast<std::size_t>(std::min(it->size, limit)), bytes))
        return std::nullopt;
    return bytes;
}

std::vector<std::string> maps_in_directory(const std::vector<ArchiveEntry> &entries)
{
    std::vector<std::string> maps;
    std::unordered_set<std::string> seen;
    for (const ArchiveEntry &e : entries)
        if (const auto file = map_file_of(e.name); file && seen.insert(lowered(*file)).second)
            maps.emplace_back(*file);
    return maps;
}

std::vector<std::string> loaded_archives(const std::vector<std::string> &names, Engine engine)
{
    const std::unordered_set<std::string> names_present(names.begin(), names.end());
    auto present = [&](const std::string &n) { return names_present.count(n) != 0; };
    std::vector<std::string> order;
    switch (engine) {
    case Engine::Original:
        for (int i = 0; i < 10; ++i)
            if (const std::string n = "pak" + std::to_string(i) + ".pak"; present(n))
                order.push_back(n);
        break;
    case Engine::Yamagi: {
        static const char *const types[] = {"pak", "pk2", "pk3", "pkz", "zip"};
        // Numbered archives are opened by their exact name; the rest come from listing the
        // folder, which passes over any numbered name in any letter case.
        for (const char *type : types)
            for (int i = 0; i < 100; ++i)
                if (const std::string n = "pak" + std::to_string(i) + "." + type; present(n))
                    order.push_back(n);
        for (const char *type : types)
            for (const std::string &n : names) {
                const std::string ext = std::string(".") + type;
                if (n.size() <= ext.size() || n.compare(n.size() - ext.size(), ext.size(), ext) != 0)
                    continue;
                if (!numbered_pak(std::string_view(n).substr(0, n.size() - ext.size())))
                    order.push_back(n);
            }
        break;
    }
    case Engine::Q2pro: {
        for (const std::string &n : names)
            if (iends_with(n, ".pak") || iends_with(n, ".pkz"))
                order.push_back(n);
        // "pak" names by the number after "pak" (none counts as 0), ties and the rest by name.
        auto number = [](const std::string &n) { return std::strtoul(n.c_str() + 3, nullptr, 10); };
        auto name_less = [](const std::string &a, const std::string &b) { return lowered(a) < lowered(b); };
        std::stable_sort(order.begin(), order.end(), [&](const std::string &a, const std::string &b) {
            const bool pa = istarts_with(a, "pak"), pb = istarts_with(b, "pak");
            if (pa != pb)
                return pa;
            if (pa && number(a) != number(b))
                return number(a) < number(b);
            return name_less(a, b);
        });
        break;
    }
    }
    return order;
}

} // namespace corvane

namespace corvane {

namespace {

// What a file was when its directory was read: a change of any of these reads it anew.
struct Stamp
{
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t seconds = 0, nanoseconds = 0;
    bool operator==(const Stamp &) const = default;
};

std::optional<Stamp> stamp_of(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                 static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                 static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

struct ArchivedMap
{
    std::uint64_t at = 0;   // a PAK member's offset in the file, a zip member's index
    std::uint64_t size = 0; // its size as the directory gives it
    bool zip = false;
    bool plausible = true; // its sizes can be true
};

// Orders names as the engines look them up: letter case ignored.
bool folded_less(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]), y = lower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// The maps of one archive, found by name without reading its directory again: each name once
// (the first the directory holds), sorted as the lists sort, which also serves the lookups.
struct ArchiveIndex
{
    Stamp stamp;
    std::vector<std::string> names; // "<name>.bsp" as the member spells it
    std::vector<ArchivedMap> maps;  // where each of `names` lies

    const ArchivedMap *find(std::string_view file) const
    {
        const auto it = std::lower_bound(names.begin(), names.end(), file, folded_less);
        return it != names.end() && iequals(*it, file) ? &maps[static_cast<std::size_t>(it - names.begin())]
                                                       : nullptr;
    }
};

// A map met while reading a directory, in the directory's order.
struct FoundMap
{
    std::string name;
    ArchivedMap map;
};

void add_map(std::vector<FoundMap> &found, std::string_view name, const ArchivedMap &map)
{
    if (const auto file = map_file_of(name))
        found.push_back({std::string(*file), map});
}

// Sorts the maps found in the directory's order and keeps the first of each name.
void finish_index(ArchiveIndex &index, std::vector<FoundMap> &found)
{
    // Tools mostly store a directory sorted already: then it is taken as it stands.
    const bool sorted = std::adjacent_find(found.begin(), found.end(), [](const FoundMap &a, const FoundMap &b) {
                            return !folded_less(a.name, b.name);
                        }) == found.end();
    if (!sorted)
        std::stable_sort(found.begin(), found.end(),
                         [](const FoundMap &a, const FoundMap &b) { return folded_less(a.name, b.name); });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const FoundMap &a, const FoundMap &b) { return iequals(a.name, b.name); }),
                found.end());
    index.names.reserve(found.size());
    index.maps.reserve(found.size());
    for (FoundMap &m : found) {
        index.names.push_back(std::move(m.name));
        index.maps.push_back(m.map);
    }
}

// A zip member's claimed size must fit what its stored bytes can give: stored as it is, or
// deflated (deflate never packs more than 1032 bytes into one); the engines read no other method.
bool zip_sizes_plausible(const zip_stat_t &st, std::uint64_t file_size)
{
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD))
        return false;
    if (st.comp_size > file_size)
        return false;
    if (st.comp_method == ZIP_CM_STORE)
        return st.size == st.comp_size;
    return st.comp_method == ZIP_CM_DEFLATE && st.size / 1032 <= st.comp_size;
}

// Zip files kept open after their index was made: opening one reads its whole central
// directory, so the rows of one archive share one opening. A few stay open at a time.
constexpr std::size_t OpenZipLimit = 4;
struct OpenZip
{
    std::string path;
    Stamp stamp;
    ZipHandle zip;
};
std::mutex open_zips_lock;
std::vector<OpenZip> open_zips; // the most recently used last

void keep_open_zip(const std::string &path, const Stamp &stamp, ZipHandle zip)
{
    const std::lock_guard<std::mutex> hold(open_zips_lock);
    std::erase_if(open_zips, [&](const OpenZip &z) { return z.path == path; });
    if (open_zips.size() >= OpenZipLimit)
        open_zips.erase(open_zips.begin());
    open_zips.push_back({path, stamp, std::move(zip)});
}

std::shared_ptr<const ArchiveIndex> build_index(const std::string &path, const Stamp &stamp)
{
    auto index = std::make_shared<ArchiveIndex>();
    index->stamp = stamp;
    std::vector<FoundMap> found;
    const auto format = archive_format(path);
    std::string error;
    if (format == ArchiveFormat::Zip) {
        ZipHandle z = open_zip_file(path, error);
        if (!z)
            return index;
        const zip_int64_t count = zip_get_num_entries(z.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !st.name)
                continue;
            // A member whose sizes cannot be true is listed, but nothing of it is read.
            if (map_file_of(st.name))
                add_map(found, st.name,
                        {static_cast<std::uint64_t>(i), st.size, true, zip_sizes_plausible(st, stamp.size)});
        }
        keep_open_zip(path, stamp, std::move(z));
    } else if (format == ArchiveFormat::Pak) {
        std::string directory;
        std::uint64_t file_size = 0;
        if (read_pak_directory_bytes(path, directory, file_size, error)) {
            found.reserve(directory.size() / PakEntrySize);
            for_each_pak_entry(directory, file_size,
                               [&](std::string_view name, std::uint32_t offset, std::uint32_t length) {
                                   add_map(found, name, {offset, length, false});
                               });
        }
    }
    finish_index(*index, found);
    return index;
}

// Archives do not change between two refreshes; their directories are read again only when
// they do. Rows read titles from another thread than the refresh, hence the lock.
constexpr std::size_t IndexLimit = 256;
std::mutex indexes_lock;
std::map<std::string, std::shared_ptr<const ArchiveIndex>> indexes;

std::shared_ptr<const ArchiveIndex> archive_index(const std::string &path)
{
    const auto stamp = stamp_of(path);
    if (!stamp)
        return std::make_shared<ArchiveIndex>();
    {
        const std::lock_guard<std::mutex> hold(indexes_lock);
        const auto it = indexes.find(path);
        if (it != indexes.end() && it->second->stamp == *stamp)
            return it->second;
    }
    auto index = build_index(path, *stamp);
    const std::lock_guard<std::mutex> hold(indexes_lock);
    if (indexes.size() >= IndexLimit)
        indexes.clear();
    indexes[path] = index;
    return index;
}

// Reads [offset, offset + length) of a zip member, inflating through what lies before it.
std::optional<std::string> zip_member_range(const std::string &path, const Stamp &stamp, std::uint64_t index,
                                            std::uint64_t offset, std::uint64_t length)
{
    const std::lock_guard<std::mutex> hold(open_zips_lock);
    auto it = std::find_if(open_zips.begin(), open_zips.end(),
                           [&](const OpenZip &z) { return z.path == path && z.stamp == stamp; });
    if (it == open_zips.end()) {
        std::string error;
        ZipHandle z = open_zip_file(path, error);
        if (!z)
            return std::nullopt;
        std::erase_if(open_zips, [&](const OpenZip &o) { return o.path == path; });
        if (open_zips.size() >= OpenZipLimit)
            open_zips.erase(open_zips.begin());
        open_zips.push_back({path, stamp, std::move(z)});
        it = open_zips.end() - 1;
    }
    zip_file_t *f = zip_fopen_index(it->zip.get(), index, 0);
    if (!f)
        return std::nullopt;
    std::string out;
    char buffer[1 << 15];
    std::uint64_t at = 0;
    const std::uint64_t end = offset + length;
    while (at < end) {
        const zip_uint64_t want = std::min<std::uint64_t>(sizeof buffer, end - at);
        const zip_int64_t n = zip_fread(f, buffer, want);
        if (n <= 0)
            break;
        bytes_inflated += static_cast<std::uint64_t>(n);
        const std::uint64_t got = static_cast<std::uint64_t>(n);
        if (at + got > offset) {
            const std::uint64_t from = at < offset ? offset - at : 0;
            out.append(buffer + from, static_cast<std::size_t>(got - from));
        }
        at += got;
    }
    zip_fclose(f);
    if (out.size() != length)
        return std::nullopt;
    return out;
}

std::vector<std::string> folder_names(const std::string &dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// The game folder whose archives a maps folder shares; empty for a folder not named "maps"
// (a list that fell back to the game's root), which has none.
std::string game_folder_of(const std::string &dir)
{
    std::filesystem::path p(dir);
    if (!p.has_filename())
        p = p.parent_path();
    if (!iequals(p.filename().string(), "maps"))
        return {};
    return p.parent_path().string();
}

} // namespace

ListedRows list_map_rows(const std::string &maps_dir, const std::vector<std::string> &ahead, Engine engine)
{
    // Every place the engine takes maps from, most important first, each a sorted run: for
    // each folder the archives of its game folder, the last loaded first, then its loose files.
    std::vector<std::shared_ptr<const ArchiveIndex>> indexes;
    std::vector<std::vector<std::string>> loose;
    std::vector<const std::vector<std::string> *> runs;
    ListedRows rows;
    std::vector<bool> archived; // whether each run (and place) is an archive
    auto add_archives = [&](const std::string &game_dir) {
        if (game_dir.empty())
            return;
        const std::vector<std::string> order = loaded_archives(folder_names(game_dir), engine);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            std::string archive = join_path(game_dir, *it);
            indexes.push_back(archive_index(archive));
            rows.places.push_back({game_dir, std::move(archive)});
            archived.push_back(true);
        }
    };
    auto add_loose = [&](const std::string &dir) {
        loose.push_back(list_matching_files(dir, "*.bsp"));
        rows.places.push_back({dir, {}});
        archived.push_back(false);
    };
    for (const std::string &dir : ahead) {
        add_archives(game_folder_of(dir));
        try {
            add_loose(dir);
        } catch (const std::runtime_error &) {
        }
    }
    const std::size_t first_own = rows.places.size();
    add_archives(game_folder_of(maps_dir));
    const std::size_t end_own = rows.places.size();
    std::exception_ptr unreadable;
    try {
        add_loose(maps_dir);
    } catch (const std::runtime_error &) {
        unreadable = std::current_exception();
    }
    std::vector<std::vector<std::string> *> loose_run(rows.places.size(), nullptr);
    std::size_t next_index = 0, next_loose = 0, total = 0;
    for (std::size_t place = 0; place < rows.places.size(); ++place) {
        if (archived[place]) {
            runs.push_back(&indexes[next_index++]->names);
        } else {
            loose_run[place] = &loose[next_loose++];
            runs.push_back(loose_run[place]);
        }
        total += runs.back()->size();
    }
    rows.names.reserve(total);
    rows.place_of.reserve(total);
    // The loose names are this listing's own, and move into the rows; the archives' stay in
    // their indexes for the next listing.
    auto take = [&](std::size_t run, std::size_t index) {
        if (loose_run[run])
            rows.names.push_back(std::move((*loose_run[run])[index]));
        else
            rows.names.push_back((*runs[run])[index]);
        rows.place_of.push_back(static_cast<std::uint32_t>(run));
    };

    // A name is listed once, from the place the engine loads it from. Archived names are looked
    // up without regard to letter case, loose ones exactly: names alike but for letter case
    // come together in the merge, and are settled there, most important place first.
    struct Candidate
    {
        std::size_t run, index;
    };
    std::vector<Candidate> group, by_place;
    std::vector<bool> taken;
    auto settle = [&] {
        if (group.size() == 1)
            take(group.front().run, group.front().index);
        if (group.size() <= 1) {
            group.clear();
            return;
        }
        by_place.assign(group.begin(), group.end());
        std::stable_sort(by_place.begin(), by_place.end(),
                         [](const Candidate &a, const Candidate &b) { return a.run < b.run; });
        taken.assign(group.size(), false);
        bool any = false, any_archived = false;
        std::vector<const std::string *> loose_taken;
        for (const Candidate &c : by_place) {
            const std::string &name = (*runs[c.run])[c.index];
            bool chosen = false;
            if (archived[c.run]) {
                chosen = !any;
                any_archived = any_archived || chosen;
            } else if (!any_archived && std::none_of(loose_taken.begin(), loose_taken.end(),
                                                     [&](const std::string *n) { return *n == name; })) {
                chosen = true;
                loose_taken.push_back(&name);
            }
            any = any || chosen;
            if (chosen)
                for (std::size_t g = 0; g < group.size(); ++g)
                    if (group[g].run == c.run && group[g].index == c.index)
                        taken[g] = true;
        }
        for (std::size_t g = 0; g < group.size(); ++g)
            if (taken[g])
                take(group[g].run, group[g].index);
        group.clear();
    };
    merge_sorted_runs(runs, [&](std::size_t run, std::size_t index) {
        if (!group.empty() && !iequals((*runs[group.front().run])[group.front().index], (*runs[run])[index]))
            settle();
        group.push_back({run, index});
    });
    settle();
    // A maps folder that cannot be entered is an error unless its game folder's archives gave
    // the list a map of their own.
    if (unreadable && std::none_of(rows.place_of.begin(), rows.place_of.end(), [&](std::uint32_t place) {
            return place >= first_own && place < end_own;
        }))
        std::rethrow_exception(unreadable);
    return rows;
}

std::vector<MapSource> list_maps(const std::string &maps_dir, const std::vector<std::string> &ahead, Engine engine)
{
    ListedRows rows = list_map_rows(maps_dir, ahead, engine);
    std::vector<MapSource> out;
    out.reserve(rows.names.size());
    for (std::size_t i = 0; i < rows.names.size(); ++i) {
        const RowPlace &place = rows.places[rows.place_of[i]];
        out.push_back({std::move(rows.names[i]), place.folder, place.archive});
    }
    return out;
}

std::optional<std::string> read_archived_map_range(const std::string &path, std::string_view file,
                                                   std::uint64_t offset, std::uint64_t length)
{
    const auto index = archive_index(path);
    const ArchivedMap *found = index->find(file);
    if (!found)
        return std::nullopt;
    const ArchivedMap &map = *found;
    if (!map.plausible || offset > map.size || length > map.size - offset ||
        offset + length > ArchivedMapReadLimit)
        return std::nullopt;
    if (map.zip)
        return zip_member_range(path, index->stamp, map.at, offset, length);
    RegularFileReader reader(path);
    std::string bytes;
    if (!reader.read_at(map.at + offset, static_cast<std::size_t>(length), bytes) || bytes.size() != length)
        return std::nullopt;
    return bytes;
}

bool archive_indexed(const std::string &path)
{
    const auto stamp = stamp_of(path);
    if (!stamp)
        return false;
    const std::lock_guard<std::mutex> hold(indexes_lock);
    const auto it = indexes.find(path);
    return it != indexes.end() && it->second->stamp == *stamp;
}

std::uint64_t archive_directory_reads()
{
    return directory_reads;
}

std::uint64_t archive_bytes_inflated()
{
    return bytes_inflated;
}

} // namespace corvane
