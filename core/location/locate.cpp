/*
 * Decides which file counts as the game executable, what the dialog asking for it shows, and where
 * an installed game is looked for. game_search_folders builds an ordered list of absolute folders
 * from a PATH text, then fixed install folders on Linux; find_installed_game tries each engine
 * name in each folder through accepts_game_path, and on Linux also requires an execute bit.
 * Windows and Linux differ throughout by _WIN32.
 */
#include "core/location/locate.h"

#include "core/common/text.h"

#include <algorithm>
#include <filesystem>

namespace corvane {

namespace fs = std::filesystem;

std::string game_executable_name()
{
#ifdef _WIN32
    return "quake2.exe";
#else
    return "quake2";
#endif
}

std::string game_path_placeholder()
{
    return std::string(47, ' ') + "click here to show your QUAKE II =>";
}

bool file_exists(const std::string &path)
{
    // An empty path is refused before the file system is asked.
    if (path.empty())
        return false;
    std::error_code ec;
    // status follows links, so a link to a file counts; any error, a missing path included, gives
    // false.
    const fs::file_status st = fs::status(fs::path(path), ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool accepts_game_path(const std::string &start_dir, const std::string &path_text)
{
    if (!file_exists(absolute_from(start_dir, path_text)))
        return false;
#ifdef _WIN32
    // A chosen name was lowered already; a kept one is taken as it stands.
    return path_text.find("quake2.exe") != std::string::npos;
#else
    // Only the file's own name is tested, lowered. Examples: "Q2PRO" passes; "q2proded" names the
    // game but is a server; "quake2-server" is refused for "server".
    const std::string name = ascii_lower(fs::path(path_text).filename().string());
    const bool names_game =
        name.find("quake2") != std::string::npos || name.find("q2pro") != std::string::npos;
    // The servers run no game window: q2ded, Debian's quake2-server, q2proded.
    const bool dedicated = name.find("q2ded") != std::string::npos ||
                           name.find("q2proded") != std::string::npos ||
                           name.find("server") != std::string::npos;
    return names_game && !dedicated;
#endif
}

std::string chosen_game_path(const std::string &chosen)
{
#ifdef _WIN32
    return ascii_lower(chosen);
#else
    return chosen;
#endif
}

GameDialogTexts game_dialog_texts()
{
#ifdef _WIN32
    return {"Select your QUAKE2.EXE", "EXE", {"Quake2.exe (*.exe)", ""}};
#else
    return {"Select your quake2", "", {"quake2 (*quake2* *q2pro*)", "All files (*)"}};
#endif
}

std::string game_dialog_directory(const std::string &start_dir, const std::string &path_text)
{
    const fs::path full(absolute_from(start_dir, path_text));
    // The resolved path's parent folder, or `start_dir` when it has no parent part.
    return full.has_parent_path() ? full.parent_path().string() : start_dir;
}

std::vector<std::string> game_search_folders(std::string_view path_variable)
{
#ifdef _WIN32
    const char separator = ';';
    const std::vector<std::string> installed;
#else
    const char separator = ':';
    // Debian's launcher, Debian's Yamagi Quake II itself, and a build installed by hand.
    const std::vector<std::string> installed = {"/usr/games", "/usr/lib/yamagi-quake2", "/usr/local/bin"};
#endif
    std::vector<std::string> folders;
    auto add = [&](std::string folder) {
        // Trailing separators go, but a lone "/" stays, so "/usr/games/" and "/usr/games" count as
        // one folder.
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == fs::path::preferred_separator))
            folder.pop_back();
        // A relative entry would name a folder below wherever Corvane happens to stand.
        if (folder.empty() || !fs::path(folder).is_absolute())
            return;
        // A repeated folder keeps its first place, so PATH order wins over the fixed folders.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    };
    // Using <= visits the piece after the last separator too. Example: "/a::/b:" gives "/a", "",
    // "/b", "", and the empty pieces are dropped by add.
    for (size_t start = 0; start <= path_variable.size();) {
        const size_t end = std::min(path_variable.find(separator, start), path_variable.size());
        add(std::string(path_variable.substr(start, end - start)));
        start = end + 1;
    }
    for (const std::string &folder : installed)
        add(folder);
    return folders;
}

std::string find_installed_game(const std::vector<std::string> &folders)
{
#ifdef _WIN32
    const char *const names[] = {"quake2.exe"};
#else
    const char *const names[] = {"quake2", "yquake2", "q2pro"};
#endif
    // Folders come first: every name is tried in one folder before the next folder is looked at.
    for (const std::string &folder : folders) {
        for (const char *name : names) {
            const std::string candidate = (fs::path(folder) / name).string();
            if (!accepts_game_path(folder, candidate))
                continue;
#ifndef _WIN32
            std::error_code ec;
            const fs::perms p = fs::status(candidate, ec).permissions();
            // Any of the owner, group or others execute bits is enough; a status error skips the
            // candidate.
            if (ec || (p & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) ==
                          fs::perms::none)
                continue;
#endif
            return candidate;
        }
    }
    return {};
}

} // namespace corvane
