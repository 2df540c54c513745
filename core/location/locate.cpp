#include "core/location/locate.h"

#include "core/common/text.h"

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
    if (path.empty())
        return false;
    std::error_code ec;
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
    return full.has_parent_path() ? full.parent_path().string() : start_dir;
}

} // namespace corvane
