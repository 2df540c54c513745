// Screen sizes for the resolution list: the original engine's ten modes, today's common sizes,
// a size the player types, and how each engine is told one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

struct ScreenSize
{
    int width = 0, height = 0;
    friend bool operator==(const ScreenSize &, const ScreenSize &) = default;
};

// The original engine's gl_mode table, by mode number; the list's first ten entries.
std::span<const ScreenSize> original_modes();
// Today's common sizes, listed after the original's modes.
std::span<const ScreenSize> common_wide_sizes();

// "1366 X 768", as the list shows a size.
std::string size_label(ScreenSize size);
// "1366x768", as the settings file and the engines' size variables hold one.
std::string size_text(ScreenSize size);

// A size as typed: "W X H", "WxH" or "W*H", blanks around the parts allowed, letters in either
// case; from 320 X 200 to 16384 X 16384. Nothing for anything else.
std::optional<ScreenSize> parse_screen_size(std::string_view text);

inline constexpr ScreenSize SmallestScreenSize{320, 200}, LargestScreenSize{16384, 16384};

// Why parse_screen_size refuses a text: no size at all, or a size out of range.
enum class ScreenSizeProblem { None, NotASize, TooSmall, TooLarge };
ScreenSizeProblem screen_size_problem(std::string_view text);

// The gl_mode of the original engine for that size; nothing when it has no such mode.
std::optional<int> original_mode_of(ScreenSize size);
// Yamagi Quake II's r_mode for that size, from the mode table every release since 8.20 shares
// (src/client/vid/vid.c, vid_modes[]); nothing when the size needs r_mode -1.
std::optional<int> yamagi_mode_of(ScreenSize size);
// The size of one of Yamagi Quake II's r_mode numbers; nothing for -1, -2 and unknown numbers.
std::optional<ScreenSize> yamagi_mode_size(int mode);

} // namespace corvane
