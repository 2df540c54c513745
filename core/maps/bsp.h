// A map's title: the level name its worldspawn entity carries as "message", read from the BSP
// header's entity lump, or the line a mod's maps.lst gives the map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

constexpr std::size_t BspHeaderSize = 160; // magic, version, 19 lumps of offset and length

// Where the entity text lies: lump 0 of a header "IBSP" (or Q2PRO's "QBSP") of version 38.
// Nothing for another magic or version, a negative field or a header cut short.
struct BspLump
{
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};
std::optional<BspLump> bsp_entity_lump(std::string_view header);

// The worldspawn's (the first entity's) "message", tokenised as the engines parse entities:
// quoted strings, "//" comments, braces. Empty when there is none. Control characters (the
// engines' line breaks in titles) become blanks.
std::string worldspawn_message(std::string_view entities);

// The title of a map file's bytes from its start (at least its header and entity lump):
// nothing when they are no map the engines load.
std::optional<std::string> bsp_title(std::string_view bytes);

// How many bytes of a map the title needs, from its header; nothing when it is no map.
std::optional<std::uint64_t> bsp_title_extent(std::string_view header);

// A mod's maps.lst: "<file> \"<title>\"" pairs (the file without ".bsp"), in its order. The
// engines pair its words across lines, so a line with no title takes the next line's first
// word as its title; a file name of 64 characters or more is skipped alone.
std::vector<std::pair<std::string, std::string>> parse_maps_list(std::string_view text);

// The title of the loose map file at `path`; nothing when it cannot be read as a map.
std::optional<std::string> read_map_title(const std::string &path);
// The same for the member "maps/<file>" of the archive at `archive`.
std::optional<std::string> read_archived_map_title(const std::string &archive, const std::string &file);

} // namespace corvane
