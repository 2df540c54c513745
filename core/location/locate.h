// Which file counts as the game's executable, and the texts the game-location dialog shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
// contain "quake2" (so yquake2 too) or "q2pro", letter case ignored, and not be a dedicated
// server's (q2ded, quake2-server, q2proded); a file inside a folder called quake2 is not
// taken. On Windows the text must contain "quake2.exe" anywhere, exactly: a chosen name is
// lowered before it is tested (chosen_game_path), a kept one is not.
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

// Where an installed game is looked for before the player is asked: each absolute folder of
// `path_variable` (a PATH text, folders separated as the platform separates them), then the
// folders the distributions install engines in, each folder once.
std::vector<std::string> game_search_folders(std::string_view path_variable);

// The first game found in `folders`, in their order: an executable file under one of the
// engines' names that the acceptance rule takes. Empty when there is none.
std::string find_installed_game(const std::vector<std::string> &folders);

} // namespace corvane
