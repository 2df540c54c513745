#include "core/listings/listing.h"

#include "core/common/text.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvane {

namespace {

bool ends_with_nocase(const std::string &name, const std::string &suffix)
{
    if (name.size() < suffix.size())
        return false;
    const size_t off = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (ascii_lower(name[off + i]) != ascii_lower(suffix[i]))
            return false;
    return true;
}

bool matches(const std::string &name, const std::string &mask)
{
    if (mask.empty() || mask == "*" || mask == "*.*")
        return true;
    if (mask.size() > 1 && mask[0] == '*' && mask.find('*', 1) == std::string::npos)
        return ends_with_nocase(name, mask.substr(1)) && name.size() >= mask.size();
    return name == mask;
}

std::string canonical_text(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// The first eight bytes of a name folded as list_order_less folds them, most significant
// first, padded with zeros: ordering these numbers orders the names as far as they go (a file
// name holds no zero byte, so a shorter name sorts first as it should).
std::uint64_t folded_prefix(const std::string &name)
{
    std::uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(ascii_lower(name[i])) : 0u);
    return key;
}

// The last component of an entry's path. Cut straight out of the path's text where that text
// is narrow, which spares building a path object for every entry of a large folder.
std::string file_name(const std::filesystem::path &path)
{
#ifdef _WIN32
    return path.filename().string();
#else
    const std::string &full = path.native();
    return full.substr(full.rfind('/') + 1);
#endif
}

// Reads one folder; the entry type comes from the directory read itself where the file
// system gives it, so only links and odd entries cost a stat.
template <typename Keep> std::vector<std::string> read_folder(const std::string &dir, Keep keep)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) {
        // A folder that can be entered but not read (mode 0711) shows nothing, like an empty one.
        if (ec == std::errc::permission_denied && can_enter_directory(dir.empty() ? "." : dir))
            return {};
        throw std::runtime_error("Cannot open folder \"" + dir + "\": " + ec.message());
    }
    // Each name carries its first eight folded bytes as one number, which settles nearly every
    // comparison of the sort without touching the names themselves.
    std::vector<std::pair<std::uint64_t, std::string>> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            throw std::runtime_error("Cannot read folder \"" + dir + "\": " + ec.message());
        std::string name = file_name(it->path());
        if (keep(name, *it))
            entries.emplace_back(folded_prefix(name), std::move(name));
    }
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : list_order_less(a.second, b.second);
    });
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (auto &e : entries)
        names.push_back(std::move(e.second));
    return names;
}

} // namespace

bool list_order_less(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = ascii_lower(a[i]), y = ascii_lower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::vector<std::string> list_matching_files(const std::string &dir, const std::string &mask)
{
    // The mask test comes first, so entries of other types are never looked at further; a
    // symbolic link is listed by what it names.
    return read_folder(dir, [&](const std::string &name, const std::filesystem::directory_entry &e) {
        std::error_code ec;
        return matches(name, mask) && e.is_regular_file(ec);
    });
}

std::vector<ListedFile> list_matching_files(const std::string &dir, const std::vector<std::string> &ahead,
                                            const std::string &mask)
{
    std::vector<ListedFile> files;
    for (const std::string &name : list_matching_files(dir, mask))
        files.push_back({name, dir});
    if (ahead.empty())
        return files;
    std::vector<std::string> read = {dir};
    std::vector<ListedFile> theirs;
    for (const std::string &folder : ahead) {
        if (std::any_of(read.begin(), read.end(),
                        [&](const std::string &r) { return same_directory(r, folder); }))
            continue;
        read.push_back(folder);
        try {
            for (const std::string &name : list_matching_files(folder, mask))
                theirs.push_back({name, folder});
        } catch (const std::runtime_error &) {
            // The player has no such folder (yet): nothing of theirs to list.
        }
    }
    // The player's copy stands for a file of the same name in the data folder; the stable sort
    // keeps the first folder's copy first among equal names.
    theirs.insert(theirs.end(), files.begin(), files.end());
    std::stable_sort(theirs.begin(), theirs.end(), [](const ListedFile &a, const ListedFile &b) {
        return list_order_less(a.name, b.name);
    });
    theirs.erase(std::unique(theirs.begin(), theirs.end(),
                             [](const ListedFile &a, const ListedFile &b) { return a.name == b.name; }),
                 theirs.end());
    return theirs;
}

std::vector<std::string> list_subdirectories(const std::string &dir)
{
    return read_folder(dir, [](const std::string &, const std::filesystem::directory_entry &e) {
        std::error_code ec;
        return e.is_directory(ec);
    });
}

bool can_enter_directory(const std::string &dir)
{
    if (dir.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return false;
#ifdef _WIN32
    return true;
#else
    // Entering needs the search permission only, as the change of directory checks it; a game
    // folder of mode 0711 can be entered without being read.
    return faccessat(AT_FDCWD, dir.c_str(), X_OK, AT_EACCESS) == 0;
#endif
}

bool same_directory(const std::string &a, const std::string &b)
{
    const std::string x = canonical_text(a), y = canonical_text(b);
#ifdef _WIN32
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (ascii_lower(x[i]) != ascii_lower(y[i]))
            return false;
    return true;
#else
    return x == y;
#endif
}

std::string join_path(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + '/' + name;
}

} // namespace corvane
