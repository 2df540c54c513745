#include "core/listings/listing.h"

#include "core/common/text.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#endif

namespace corvane {

namespace {

bool ends_with_nocase(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    const size_t off = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (ascii_lower(name[off + i]) != ascii_lower(suffix[i]))
            return false;
    return true;
}

bool matches(std::string_view name, const std::string &mask)
{
    if (mask.empty() || mask == "*" || mask == "*.*")
        return true;
    if (mask.size() > 1 && mask[0] == '*' && mask.find('*', 1) == std::string::npos)
        return ends_with_nocase(name, std::string_view(mask).substr(1)) && name.size() >= mask.size();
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

// A directory entry as the listing sees it: its name, and its type as the directory read gave
// it, asked of the file system only where the read could not tell (a link, an odd file system).
class FolderEntry
{
public:
#ifdef _WIN32
    FolderEntry(const std::filesystem::directory_entry &e) : entry_(e) {}
    bool is_regular_file() const
    {
        std::error_code ec;
        return entry_.is_regular_file(ec);
    }
    bool is_directory() const
    {
        std::error_code ec;
        return entry_.is_directory(ec);
    }

private:
    const std::filesystem::directory_entry &entry_;
#else
    FolderEntry(int folder, const dirent &e) : folder_(folder), entry_(e) {}
    // A link counts as what it names, as in the lists of every file manager.
    bool is_regular_file() const { return known(DT_REG, S_IFREG); }
    bool is_directory() const { return known(DT_DIR, S_IFDIR); }

private:
    bool known(unsigned char type, mode_t mode) const
    {
        if (entry_.d_type != DT_UNKNOWN && entry_.d_type != DT_LNK)
            return entry_.d_type == type;
        struct stat st;
        return fstatat(folder_, entry_.d_name, &st, 0) == 0 && (st.st_mode & S_IFMT) == mode;
    }
    int folder_;
    const dirent &entry_;
#endif
};

// Reads one folder, each name once, sorted as the lists show them. The names come straight
// from the directory read, with no path object made for each entry of a large folder.
template <typename Keep> std::vector<std::string> read_folder(const std::string &dir, Keep keep)
{
    // Each name carries its first eight folded bytes as one number, which settles nearly every
    // comparison of the sort without touching the names themselves.
    std::vector<std::pair<std::uint64_t, std::string>> entries;
    const std::string where = dir.empty() ? std::string(".") : dir;
#ifdef _WIN32
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(where), ec);
    if (ec) {
        if (ec == std::errc::permission_denied && can_enter_directory(where))
            return {};
        throw std::runtime_error("Cannot open folder \"" + dir + "\": " + ec.message());
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            throw std::runtime_error("Cannot read folder \"" + dir + "\": " + ec.message());
        std::string name = it->path().filename().string();
        if (keep(std::string_view(name), FolderEntry(*it)))
            entries.emplace_back(folded_prefix(name), std::move(name));
    }
#else
    DIR *const folder = opendir(where.c_str());
    if (!folder) {
        const int error = errno;
        // A folder that can be entered but not read (mode 0711) shows nothing, like an empty one.
        if (error == EACCES && can_enter_directory(where))
            return {};
        throw std::runtime_error("Cannot open folder \"" + dir + "\": " + std::generic_category().message(error));
    }
    const std::unique_ptr<DIR, int (*)(DIR *)> closing(folder, closedir);
    for (;;) {
        errno = 0;
        const dirent *e = readdir(folder);
        if (!e) {
            if (errno != 0)
                throw std::runtime_error("Cannot read folder \"" + dir + "\": " +
                                         std::generic_category().message(errno));
            break;
        }
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (keep(std::string_view(name), FolderEntry(dirfd(folder), *e))) {
            std::string text(name);
            entries.emplace_back(folded_prefix(text), std::move(text));
        }
    }
#endif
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
    return read_folder(dir, [&](std::string_view name, const FolderEntry &e) {
        return matches(name, mask) && e.is_regular_file();
    });
}

void merge_sorted_runs(const std::vector<const std::vector<std::string> *> &runs,
                       const std::function<void(std::size_t run, std::size_t index)> &visit)
{
    // A heap of each run's next name; a lone run (the common case) is walked as it is.
    struct Head
    {
        std::size_t run, index;
    };
    auto after = [&](const Head &a, const Head &b) {
        const std::string &x = (*runs[a.run])[a.index], &y = (*runs[b.run])[b.index];
        if (list_order_less(x, y))
            return false;
        if (list_order_less(y, x))
            return true;
        return a.run > b.run;
    };
    std::vector<Head> heap;
    for (std::size_t r = 0; r < runs.size(); ++r)
        if (!runs[r]->empty())
            heap.push_back({r, 0});
    if (heap.size() == 1) {
        for (std::size_t i = 0; i < runs[heap[0].run]->size(); ++i)
            visit(heap[0].run, i);
        return;
    }
    std::make_heap(heap.begin(), heap.end(), after);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), after);
        Head &head = heap.back();
        visit(head.run, head.index);
        if (++head.index < runs[head.run]->size())
            std::push_heap(heap.begin(), heap.end(), after);
        else
            heap.pop_back();
    }
}

ListedRows list_matching_rows(const std::string &dir, const std::vector<std::string> &ahead,
                              const std::string &mask)
{
    // The folders in the order the game reads them: the player's first, the list's own last.
    std::vector<std::vector<std::string>> names;
    ListedRows rows;
    std::vector<std::string> own = list_matching_files(dir, mask);
    std::vector<std::string> read = {dir};
    for (const std::string &folder : ahead) {
        if (std::any_of(read.begin(), read.end(),
                        [&](const std::string &r) { return same_directory(r, folder); }))
            continue;
        read.push_back(folder);
        try {
            names.push_back(list_matching_files(folder, mask));
            rows.places.push_back({folder, {}});
        } catch (const std::runtime_error &) {
            // The player has no such folder (yet): nothing of theirs to list.
        }
    }
    names.push_back(std::move(own));
    rows.places.push_back({dir, {}});
    std::vector<const std::vector<std::string> *> runs;
    std::size_t total = 0;
    for (const auto &run : names) {
        runs.push_back(&run);
        total += run.size();
    }
    rows.names.reserve(total);
    rows.place_of.reserve(total);
    // The player's copy stands for a file of the same name in the data folder: the first of
    // equal names comes from the folder read first.
    merge_sorted_runs(runs, [&](std::size_t run, std::size_t index) {
        std::string &name = names[run][index];
        if (!rows.names.empty() && rows.names.back() == name)
            return;
        rows.names.push_back(std::move(name));
        rows.place_of.push_back(static_cast<std::uint32_t>(run));
    });
    return rows;
}

std::vector<ListedFile> list_matching_files(const std::string &dir, const std::vector<std::string> &ahead,
                                            const std::string &mask)
{
    ListedRows rows = list_matching_rows(dir, ahead, mask);
    std::vector<ListedFile> files;
    files.reserve(rows.names.size());
    for (std::size_t i = 0; i < rows.names.size(); ++i)
        files.push_back({std::move(rows.names[i]), rows.places[rows.place_of[i]].folder});
    return files;
}

std::vector<std::string> list_subdirectories(const std::string &dir)
{
    return read_folder(dir, [](std::string_view, const FolderEntry &e) { return e.is_directory(); });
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
