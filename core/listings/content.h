// The rules of the "Game, map, demo" tab that need no window: which game a folder belongs to,
// where the four file lists look, how they are read anew, demo names and deleting a file.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

// The game folder `dir` belongs to: the first component of `dir` relative to `root`, letter
// case as on disk. Empty when `dir` does not lie inside `root`, that is unless it starts with
// `root` followed by a separator and names something below it (a sibling such as
// "/games/quake2-mods" is outside "/games/quake2"). A `root` that ends in a separator works.
std::string game_name(const std::string &dir, const std::string &root);

// `dir` lies inside the game below `root` (the root itself does not).
bool inside_game(const std::string &dir, const std::string &root);

// A demo name as the game's "+record" takes it: blanks tidied by space_delete, then every
// remaining blank turned into "_". Linear in the length of the text.
std::string space_replace(std::string_view text);

// The folders of the four file lists, in the order the refresh visits them: the base maps and
// demos under `root`/baseq2, then the maps and demos of `game`.
enum FileList { BaseMaps, BaseDemos, ModMaps, ModDemos };
std::array<std::string, 4> list_directories(const std::string &root, const std::string &game);

// Reads list i from folder d anew through `read(i, d)`, which throws std::runtime_error when d
// cannot be entered: each list its own folder, or `root` when that folder cannot be entered.
// Every list is read, whichever folders exist, so files added or removed since show (the
// player's own folders read ahead of a missing one too) and no list keeps its selection. A
// root that cannot be entered throws before any list changes. While `root` is empty nothing is
// read: the lists would look at the file system's root.
void refresh_lists(const std::string &root, const std::string &game,
                   const std::function<void(FileList, const std::string &)> &read);

// Deletes the file `path`: a symbolic link itself, never what it points to, and never a
// folder. Reports whether the file is gone.
bool delete_file(const std::string &path);

} // namespace corvane
