// Reading what the four file lists of the "Game, map, demo" tab show, apart from any window:
// the work of a refresh, done in one go on a thread of its own while the window stays free.
#pragma once

#include "core/engines/engine.h"
#include "core/listings/listing.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

// What a list shows of a folder: the files matching `mask` ("*.bsp" makes a map list, which
// shows the maps of the archives `engine` loads as well), with those of `ahead` (the player's
// own folders, which the game reads first).
struct ListRequest
{
    std::string mask;
    std::vector<std::string> ahead;
    Engine engine = Engine::Original;
    bool operator==(const ListRequest &) const = default;
};

bool is_map_mask(const std::string &mask);

// One list read.
struct ListRead
{
    std::string folder; // the folder read: the list's own, or the game's root in its place
    ListRequest request;
    ListedRows rows;
    // For a map list, the game folders the engine searches for what names its maps: those of the
    // list's folders, the player's first, then the base game's.
    std::vector<std::string> games;
};

// Reads `dir` as `request` asks. Throws std::runtime_error when `dir` cannot be entered (a map
// list only when the archives of its game folder give it no map either).
ListRead read_list(const std::string &dir, const ListRequest &request);

// The four lists in the order of FileList, each read from its own folder below `root` and
// `game` (list_directories), or from `root` when that cannot be entered; one whose folder and
// request are those of the list two before it (the mod's lists in the base game) shares that
// read. `stop`, asked before each list, ends the reading early when it returns true: the lists
// not read then stay empty pointers. Check the root with check_refresh_root first.
using ListReads = std::array<std::shared_ptr<const ListRead>, 4>;
ListReads read_lists(const std::string &root, const std::string &game,
                     const std::array<ListRequest, 4> &requests, const std::function<bool()> &stop = {});

// Whether read_lists is sure to be done within a few milliseconds, as far as the file system's
// figures tell without reading anything: every folder it reads small, and every archive it
// indexes already indexed or small. Anything else is read on a thread of its own.
bool lists_read_quickly(const std::string &root, const std::string &game,
                        const std::array<ListRequest, 4> &requests);

// Throws std::runtime_error, as refresh_lists does, when `root` is set but cannot be entered.
void check_refresh_root(const std::string &root);

} // namespace corvane
