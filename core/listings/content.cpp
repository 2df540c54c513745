/*
 * Finds the game folder a directory lies in below the game root, the four folders the file lists
 * are filled from, and small file helpers. game_name compares paths the way the platform's file
 * system does, so that inside_game agrees with it on letter case and separators. refresh_lists
 * walks the folders from list_directories in order and hands each one to the caller's reader.
 */
#include "core/listings/content.h"

#include "core/listings/listing.h"
#include "core/common/text.h"

#include <filesystem>
#include <stdexcept>

namespace corvane {

namespace {

bool is_separator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// `dir` starts with `prefix` as the file system compares names.
bool starts_with_path(const std::string &dir, const std::string &prefix)
{
    if (dir.size() < prefix.size())
        return false;
#ifdef _WIN32
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = dir[i], b = prefix[i];
        // On Windows two bytes match when they are equal, when both are separators, or when both
        // are the same ASCII letter in either case: 'Q' and 'q' match, while '[' and '{', equal
        // once the 0x20 bit is set, do not.
        const bool same = a == b || (is_separator(a) && is_separator(b)) ||
                          ((a | 0x20) == (b | 0x20) && (a | 0x20) >= 'a' && (a | 0x20) <= 'z');
        if (!same)
            return false;
    }
    return true;
#else
    return dir.compare(0, prefix.size(), prefix) == 0;
#endif
}

} // namespace

std::string game_name(const std::string &dir, const std::string &root)
{
    if (root.empty() || !starts_with_path(dir, root))
        return {};
    size_t start = root.size();
    // A root without a trailing separator must be followed by one, so root "/q2" rejects
    // "/q2x/maps"; for "/q2/mod/maps" start moves to 4 and the name read is "mod".
    if (!is_separator(root.back())) {
        if (start >= dir.size() || !is_separator(dir[start]))
            return {};
        ++start;
    }
    // Doubled separators after the root are skipped; a dir equal to the root yields an empty name.
    while (start < dir.size() && is_separator(dir[start]))
        ++start;
    size_t end = start;
    while (end < dir.size() && !is_separator(dir[end]))
        ++end;
    return dir.substr(start, end - start);
}

bool inside_game(const std::string &dir, const std::string &root)
{
    return !game_name(dir, root).empty();
}

std::string space_replace(std::string_view text)
{
    std::string out = space_delete(text);
    for (char &c : out)
        if (c == ' ')
            c = '_';
    return out;
}

std::array<std::string, 4> list_directories(const std::string &root, const std::string &game)
{
    const std::string base = join_path(root, "baseq2");
    const std::string mod = join_path(root, game);
    return {join_path(base, "maps"), join_path(base, "demos"), join_path(mod, "maps"),
            join_path(mod, "demos")};
}

void refresh_lists(const std::string &root, const std::string &game,
                   const std::function<void(FileList, const std::string &)> &read)
{
    if (root.empty())
        return;
    if (!can_enter_directory(root))
        throw std::runtime_error("Cannot open folder \"" + root + "\"");
    const auto dirs = list_directories(root, game);
    // dirs is indexed by each list's own value, so list_directories must return its folders in
    // FileList order.
    for (int i = BaseMaps; i <= ModDemos; ++i) {
        try {
            read(FileList(i), dirs[i]);
        } catch (const std::runtime_error &) {
            read(FileList(i), root);
        }
    }
}

bool delete_file(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at a link itself, so a link is removed rather than its target, and a
    // directory is never removed.
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || fs::is_directory(st))
        return false;
    fs::remove(path, ec);
    return !ec;
}

} // namespace corvane
