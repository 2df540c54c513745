// Which file counts as the game's executable, and the texts the game-location dialog shows.
#pragma once

#include <string>

namespace corvane {

// The game's executable on this platform: "quake2" on Linux, "quake2.exe" on Windows.
std::string game_executable_name();

// Stands in the path field while no usable executable is known: 47 blanks push the words
// to the right end of the field, where the arrow points at the "..." button.
std::string game_path_placeholder();

// True when an ordinary file (anything but a folder) exists at `path`.
bool file_exists(const std::string &path);

// Whether the path text names the game: a file exists there (a relative text taken against
// `start_dir`) and the text carries the executable's name. On Linux the file's own name must
// contain it, letter case ignored, so a file inside a folder called quake2 is not taken; on
// Windows the whole lower-cased text may contain "quake2.exe" anywhere.
bool accepts_game_path(const std::string &start_dir, const std::string &path_text);

// The path text kept for a file chosen in the dialog: lower-cased where the file system
// ignores case (Windows), as chosen elsewhere.
std::string chosen_game_path(const std::string &chosen);

// What the dialog that asks for the executable shows.
struct GameDialogTexts
{
    std::string title;
    std::string default_suffix; // empty: a typed name is taken as it stands
    std::string filters[2];     // "Description (pattern)"; an empty one is left out
};
GameDialogTexts game_dialog_texts();

// The folder the dialog opens in: the one holding the current path text.
std::string game_dialog_directory(const std::string &start_dir, const std::string &path_text);

} // namespace corvane
