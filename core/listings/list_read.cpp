/*
 * Reads what the four file lists show, apart from any window, and judges beforehand whether that
 * reading will be quick. read_list reads one folder: a "*.bsp" mask goes through list_map_rows and
 * also records the game folders above each searched folder; any other mask is merged with the
 * player's folders, or read alone when there are none. lists_read_quickly weighs the folders
 * read_lists would visit, and for map lists the archives beside them, by their stat sizes.
 * check_refresh_root is meant to run before read_lists, which walks the lists in FileList order,
 * falls back to the root, and lets a mod list share the base read two before it.
 */
#include "core/listings/list_read.h"

#include "core/archives/archive.h"
#include "core/listings/content.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace corvane {

bool is_map_mask(const std::string &mask)
{
    // Only the three letters are folded: OR-ing 0x20 turns 'B' into 'b', so "*.BSP" and "*.Bsp"
    // pass, while "*" and "." must match exactly.
    return mask.size() == 5 && mask[0] == '*' && mask[1] == '.' && (mask[2] | 0x20) == 'b' &&
           (mask[3] | 0x20) == 's' && (mask[4] | 0x20) == 'p';
}

ListRead read_list(const std::string &dir, const ListRequest &request)
{
    ListRead read;
    read.folder = dir;
    read.request = request;
    if (is_map_mask(request.mask)) {
        read.rows = list_map_rows(dir, request.ahead, request.engine);
        // The game folders above the list's folders, the player's first, then the base game's.
        std::vector<std::string> bases;
        std::vector<std::string> searched = request.ahead;
        searched.push_back(dir);
        // `folder` is a copy so its trailing separators can be stripped. Example: "/g/mod/maps/"
        // becomes "/g/mod/maps", "/g/mod" joins games and "/g/baseq2" joins bases;
        // "/g/baseq2/maps" adds "/g/baseq2" only.
        for (std::string folder : searched) {
            // Without this, parent_path of "/g/mod/maps/" would give "/g/mod/maps" itself, one
            // level too low.
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            const std::filesystem::path game = std::filesystem::path(folder).parent_path();
            read.games.push_back(game.string());
            if (game.filename() != "baseq2")
                bases.push_back((game.parent_path() / "baseq2").string());
        }
        // The base folders come after all of the list's own game folders.
        read.games.insert(read.games.end(), bases.begin(), bases.end());
    } else if (request.ahead.empty()) {
        read.rows.names = list_matching_files(dir, request.mask);
        read.rows.places.push_back({dir, {}});
        // A single place, index 0, serves every row.
        read.rows.place_of.assign(read.rows.names.size(), 0);
    } else {
        read.rows = list_matching_rows(dir, request.ahead, request.mask);
    }
    return read;
}

namespace {

// A folder whose directory takes up to this many bytes holds at most a few thousand names.
constexpr std::uint64_t QuickFolderBytes = 64u << 10;
// An archive this small has a directory of at most a few thousand entries.
constexpr std::uint64_t QuickArchiveBytes = 1u << 20;

// A directory's st_size stands in for how many names it holds; a folder stat cannot find counts as
// small.
bool small_folder(const std::string &dir)
{
    struct stat st;
    // A folder that is not there reads nothing.
    return ::stat(dir.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) <= QuickFolderBytes;
}

// The game folder whose archives a maps folder shows; empty for another folder.
std::string game_folder_above(const std::string &maps)
{
    std::filesystem::path p(maps);
    // A trailing separator leaves an empty filename, so the step up gets the folder's own name:
    // "/g/mod/MAPS/" gives "MAPS", then "maps" once folded, and the result is "/g/mod".
    if (!p.has_filename())
        p = p.parent_path();
    std::string name = p.filename().string();
    for (char &c : name)
        c = static_cast<char>(c | 0x20);
    return name == "maps" ? p.parent_path().string() : std::string();
}

} // namespace

bool lists_read_quickly(const std::string &root, const std::string &game,
                        const std::array<ListRequest, 4> &requests)
{
    // With no root read_lists reads nothing, which takes no time.
    if (root.empty())
        return true;
    const auto dirs = list_directories(root, game);
    // The root is checked first because every list can fall back to reading it.
    if (!small_folder(root))
        return false;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        std::vector<std::string> folders = requests[i].ahead;
        folders.push_back(dirs[i]);
        for (const std::string &folder : folders) {
            if (!small_folder(folder))
                return false;
            // Only map lists also look at the archives of the game folder above.
            if (!is_map_mask(requests[i].mask))
                continue;
            const std::string game_dir = game_folder_above(folder);
            if (game_dir.empty())
                continue;
            if (!small_folder(game_dir))
                return false;
            std::vector<std::string> names;
            try {
                names = list_matching_files(game_dir, "*");
            } catch (const std::runtime_error &) {
                // A game folder that cannot be opened contributes no archives to weigh.
                continue;
            }
            for (const std::string &archive : loaded_archives(names, requests[i].engine)) {
                const std::string path = join_path(game_dir, archive);
                struct stat st;
                // An archive over 1 MiB that is not yet indexed makes the read slow; one that stat
                // cannot find is skipped.
                if (::stat(path.c_str(), &st) == 0 &&
                    static_cast<std::uint64_t>(st.st_size) > QuickArchiveBytes && !archive_indexed(path))
                    return false;
            }
        }
    }
    return true;
}

void check_refresh_root(const std::string &root)
{
    // An empty root passes, matching read_lists, which then returns four empty pointers.
    if (!root.empty() && !can_enter_directory(root))
        throw std::runtime_error("Cannot open folder \"" + root + "\"");
}

ListReads read_lists(const std::string &root, const std::string &game,
                     const std::array<ListRequest, 4> &requests, const std::function<bool()> &stop)
{
    ListReads reads;
    if (root.empty())
        return reads;
    const auto dirs = list_directories(root, game);
    // Example: in the base game the mod maps folder equals the base maps folder, so list 2 reuses
    // the pointer of list 0 when the requests are equal; a fallback to the root can share in the
    // same way.
    auto read_or_share = [&](std::size_t i, const std::string &dir) -> std::shared_ptr<const ListRead> {
        // In the base game the mod's lists look at the folders the base lists have just read.
        if (i >= ModMaps && reads[i - 2] && reads[i - 2]->folder == dir && requests[i - 2] == requests[i])
            return reads[i - 2];
        return std::make_shared<const ListRead>(read_list(dir, requests[i]));
    };
    for (std::size_t i = BaseMaps; i <= ModDemos; ++i) {
        // Lists not reached once `stop` returns true stay null.
        if (stop && stop())
            break;
        try {
            reads[i] = read_or_share(i, dirs[i]);
        } catch (const std::runtime_error &) {
            // The list's folder failed: the root is read in its place with the same request.
            try {
                reads[i] = read_or_share(i, root);
            } catch (const std::runtime_error &) {
                // The root itself went away after it was checked: the list shows nothing.
                auto empty = std::make_shared<ListRead>();
                // The empty read keeps the root as its folder but a default request and no rows.
                empty->folder = root;
                reads[i] = std::move(empty);
            }
        }
    }
    return reads;
}

} // namespace corvane
