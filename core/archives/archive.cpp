#include "core/archives/archive.h"

#include "core/common/file_read.h"
#include "core/listings/listing.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_set>

namespace corvane {

namespace {

constexpr std::size_t PakHeaderSize = 12;
constexpr std::size_t PakEntrySize = 64;
constexpr std::size_t PakNameSize = 56;
// A directory larger than this is no game archive (the engines stop at a few thousand files).
constexpr std::uint32_t PakDirectoryLimit = 64u << 20;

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
        out.append(buffer, static_cast<std::size_t>(n));
    }
    zip_fclose(f);
    return out;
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
    for (std::size_t at = 0; at + PakEntrySize <= directory.size(); at += PakEntrySize) {
        std::string_view name = directory.substr(at, PakNameSize);
        name = name.substr(0, std::min(name.find('\0'), name.size()));
        const std::uint32_t offset = little32(directory, at + PakNameSize);
        const std::uint32_t length = little32(directory, at + PakNameSize + 4);
        if (name.empty() || offset > INT32_MAX || length > INT32_MAX ||
            std::uint64_t(offset) + length > file_size)
            continue;
        entries.push_back({std::string(name), offset, length});
    }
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
    RegularFileReader file(path);
    std::string bytes;
    if (!file.read_at(0, PakHeaderSize, bytes)) {
        error = file.status() == FileRead::Missing ? "it is missing" : file.error();
        return std::nullopt;
    }
    const auto header = parse_pak_header(bytes);
    if (!header) {
        error = "it is not a PAK file";
        return std::nullopt;
    }
    if (header->directory_length > PakDirectoryLimit ||
        std::uint64_t(header->directory_offset) + header->directory_length > file.size()) {
        error = "its directory lies beyond its end";
        return std::nullopt;
    }
    if (!file.read_at(header->directory_offset, header->directory_length, bytes)) {
        error = file.error();
        return std::nullopt;
    }
    return parse_pak_directory(bytes, file.size());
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
    std::vector<std::string> maps, seen;
    for (const ArchiveEntry &e : entries) {
        const std::string_view name = e.name;
        if (!istarts_with(name, "maps/") || !iends_with(name, ".bsp"))
            continue;
        const std::string_view file = name.substr(5);
        if (file.size() <= 4 || file.find('/') != std::string_view::npos || file.find('\\') != std::string_view::npos)
            continue;
        std::string key = lowered(file);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(std::move(key));
        maps.emplace_back(file);
    }
    return maps;
}

std::vector<std::string> loaded_archives(const std::vector<std::string> &names, Engine engine)
{
    auto present = [&](const std::string &n) { return std::find(names.begin(), names.end(), n) != names.end(); };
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
                bool numbered = false;
                for (int i = 0; i < 100 && !numbered; ++i)
                    numbered = iequals(n, "pak" + std::to_string(i) + ext);
                if (!numbered)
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

struct CachedMaps
{
    std::uint64_t size = 0;
    std::int64_t time = 0;
    std::vector<std::string> maps;
};

// Archives do not change between two refreshes; their directories are read again only when
// they do.
const std::vector<std::string> &archive_maps_cached(const std::string &path)
{
    static std::map<std::string, CachedMaps> cache;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto time = ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, ec);
    const std::int64_t stamp = time.time_since_epoch().count();
    CachedMaps &entry = cache[path];
    if (!ec && entry.size == size && entry.time == stamp && stamp != 0)
        return entry.maps;
    std::string error;
    const auto entries = read_archive_directory(path, error);
    entry.size = ec ? 0 : size;
    entry.time = ec ? 0 : stamp;
    entry.maps = entries ? maps_in_directory(*entries) : std::vector<std::string>();
    return entry.maps;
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

std::vector<MapSource> list_maps(const std::string &maps_dir, const std::vector<std::string> &ahead, Engine engine)
{
    std::vector<MapSource> out;
    // Archived names are looked up without regard to case; loose ones exactly.
    std::unordered_set<std::string> seen_loose, seen_archived, seen_any;
    auto add_archives = [&](const std::string &game_dir) {
        if (game_dir.empty())
            return;
        const std::vector<std::string> order = loaded_archives(folder_names(game_dir), engine);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const std::string archive = join_path(game_dir, *it);
            for (const std::string &map : archive_maps_cached(archive))
                if (seen_any.insert(lowered(map)).second) {
                    seen_archived.insert(lowered(map));
                    out.push_back({map, game_dir, archive});
                }
        }
    };
    auto add_loose = [&](const std::string &dir, const std::vector<std::string> &names) {
        for (const std::string &name : names)
            if (!seen_archived.count(lowered(name)) && seen_loose.insert(name).second) {
                seen_any.insert(lowered(name));
                out.push_back({name, dir, {}});
            }
    };
    for (const std::string &dir : ahead) {
        add_archives(game_folder_of(dir));
        try {
            add_loose(dir, list_matching_files(dir, "*.bsp"));
        } catch (const std::runtime_error &) {
        }
    }
    const std::size_t before = out.size();
    add_archives(game_folder_of(maps_dir));
    try {
        add_loose(maps_dir, list_matching_files(maps_dir, "*.bsp"));
    } catch (const std::runtime_error &) {
        if (out.size() == before)
            throw;
    }
    std::sort(out.begin(), out.end(), [](const MapSource &a, const MapSource &b) {
        return list_order_less(a.name, b.name);
    });
    return out;
}

} // namespace corvane
