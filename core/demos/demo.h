// What a recorded demo (.dm2) holds, for the demo lists: its map, the level's title, the player
// who recorded it and how long it runs, read from the messages the engine wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct DemoSummary
{
    std::string game;   // the game folder it was recorded in
    std::string title;  // the level's title
    std::string map;    // the map's name: "base1" for maps/base1.bsp
    std::string player; // the recording player's name; empty for a demo the server recorded
    int seconds = 0;    // from the first frame to the last, at ten frames a second
    bool whole = true;  // false when reading stopped at a limit: `seconds` counts up to there
};

// Reading a demo's file stops after this many blocks (some seven hours at ten frames a second)
// or once this many bytes of whole messages were read; only a frame's first bytes are read.
constexpr std::uint64_t DemoBlockLimit = 1u << 18;
constexpr std::uint64_t DemoWholeReadLimit = 8u << 20;

// Reads a demo's bytes: blocks of an int32 length and a message, ended by a length of -1 or by
// the file's end. The first message begins with the server's data (protocols 26 to 34), the
// config strings follow in it and in the blocks after it; a block that begins with a frame
// gives its number. Nothing when the bytes are no demo of these protocols or a block runs
// past the end (a cut file); `why` then says what is wrong.
std::optional<DemoSummary> parse_demo(std::string_view bytes, std::string &why);

// The same for the file at `path`, read block by block within the limits above: what it reads
// is the server's data and config strings whole, and of each later block its length and first
// bytes.
std::optional<DemoSummary> read_demo_summary(const std::string &path, std::string &why);

} // namespace corvane
