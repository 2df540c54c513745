// Reading the game's folders: the files of one folder that match a mask, and the
// sub-folders of a folder, each sorted as the lists show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

// Names of the ordinary files in `dir` matching `mask` ("*.bsp": any name with that
// extension, letter case ignored), sorted alphabetically without regard to case. Throws
// std::runtime_error when the folder cannot be entered.
std::vector<std::string> list_matching_files(const std::string &dir, const std::string &mask);

// A file of a list read from several folders, and the folder it lies in.
struct ListedFile
{
    std::string name;
    std::string folder;
};

// The files matching `mask` in `dir` and in `ahead`, the folders the game reads before `dir`
// (the player's own). A name found in several folders is listed once, from the first of
// `ahead` that has it, else from `dir`: the file the game would load. Sorted like
// list_matching_files, which it throws like when `dir` cannot be entered; a folder of `ahead`
// that cannot be entered adds nothing.
std::vector<ListedFile> list_matching_files(const std::string &dir, const std::vector<std::string> &ahead,
                                            const std::string &mask);

// Where the file of a row lies: loose in `folder`, or inside `archive` (its full path) when that
// is not empty, `folder` then being the game folder holding the archive.
struct RowPlace
{
    std::string folder;
    std::string archive;
    bool operator==(const RowPlace &) const = default;
};

// A list read from several places, kept compact for a list of many thousand rows: each row's
// name, in the lists' order, and where its file lies as an index into `places`.
struct ListedRows
{
    std::vector<std::string> names;
    std::vector<std::uint32_t> place_of;
    std::vector<RowPlace> places;
};

// list_matching_files of `dir` and `ahead` as ListedRows, read and merged in time linear in the
// files beyond sorting each folder once.
ListedRows list_matching_rows(const std::string &dir, const std::vector<std::string> &ahead,
                              const std::string &mask);

// Visits the names of `runs`, each sorted by list_order_less, in that order all together:
// `visit(run, index)` for each, equal names in the order of their runs. Linear in the names for
// a handful of runs.
void merge_sorted_runs(const std::vector<const std::vector<std::string> *> &runs,
                       const std::function<void(std::size_t run, std::size_t index)> &visit);

// Names of the sub-folders of `dir`, sorted the same way. Throws like list_matching_files.
std::vector<std::string> list_subdirectories(const std::string &dir);

// True when `dir` names a folder that can be entered (made a process's current folder), which
// needs no permission to read it.
bool can_enter_directory(const std::string &dir);

// The two paths name the same folder, compared as the file system compares names (exact on
// Linux, without regard to letter case on Windows), ignoring a trailing separator.
bool same_directory(const std::string &a, const std::string &b);

// Joins a folder and a name with one separator.
std::string join_path(const std::string &dir, const std::string &name);

// Sorting order of the lists: letter case ignored, ties broken by the exact bytes.
bool list_order_less(const std::string &a, const std::string &b);

} // namespace corvane
