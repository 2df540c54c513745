/*
 * Turns typed screen sizes into checked width and height pairs, and maps sizes to and from the
 * mode numbers of two fixed engine tables. Parsing runs from read_sides, which splits the text,
 * through side, which reads each part, to screen_size_problem, which checks the range;
 * parse_screen_size then reruns read_sides once that check passes. Mode lookup searches a constant
 * table, and the position found is the mode number. The tables are also handed out as spans for
 * the resolution list.
 */
#include "core/config/screen_size.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace corvane {

namespace {

// The original engine's Linux build (linux/vid_so.c, vid_modes[]): its mode 8 is 1280x1024,
// where the Windows build's (win32/vid_dll.c) is 1280x960.
constexpr ScreenSize OriginalModes[] = {{320, 240}, {400, 300},  {512, 384},  {640, 480},   {800, 600},
                                        {960, 720}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};

// No mode number is ever derived from this table; it only supplies list entries.
constexpr ScreenSize CommonWideSizes[] = {{1280, 720},  {1366, 768},  {1600, 900},
                                          {1920, 1080}, {2560, 1440}, {3840, 2160}};

// Yamagi Quake II 8.20 src/client/vid/vid.c:210-243; 8.70 adds mode 32 (1600x900), which
// older releases lack, so that size goes by r_mode -1.
constexpr ScreenSize YamagiModes[] = {
    {320, 240},   {400, 300},   {512, 384},   {640, 400},   {640, 480},   {800, 500},   {800, 600},
    {960, 720},   {1024, 480},  {1024, 640},  {1024, 768},  {1152, 768},  {1152, 864},  {1280, 800},
    {1280, 720},  {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 1200}, {1680, 1050},
    {1920, 1080}, {1920, 1200}, {2048, 1536}, {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440},
    {3840, 1600}, {3840, 2160}, {4096, 2160}, {5120, 2880}};

// Only spaces and tabs are stripped, so any other whitespace later makes from_chars fail.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A side's digits, however large: "99999" is a size, only not one a screen has.
std::optional<long long> side(std::string_view text)
{
    text = trimmed(text);
    // Twelve digits always fit in long long, so an oversized side such as "99999" is never a parse
    // error; it reaches the range check and is reported as TooLarge.
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text or a sign makes the side unreadable: "-5" gives NotASize, not TooSmall.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

struct Sides
{
    long long width, height;
};

std::optional<Sides> read_sides(std::string_view text)
{
    // Only the first separator splits the text, so in "800x600x2" the height part "600x2" fails as
    // not a size.
    const size_t cut = text.find_first_of("xX*");
    if (cut == std::string_view::npos)
        return std::nullopt;
    const std::optional<long long> width = side(text.substr(0, cut));
    const std::optional<long long> height = side(text.substr(cut + 1));
    if (!width || !height)
        return std::nullopt;
    return Sides{*width, *height};
}

template <size_t N> std::optional<int> index_in(const ScreenSize (&table)[N], ScreenSize size)
{
    // The first match wins, and its offset is the mode number because each table is ordered by
    // mode.
    const auto it = std::find(std::begin(table), std::end(table), size);
    if (it == std::end(table))
        return std::nullopt;
    return static_cast<int>(it - std::begin(table));
}

} // namespace

std::span<const ScreenSize> original_modes()
{
    return OriginalModes;
}

std::span<const ScreenSize> common_wide_sizes()
{
    return CommonWideSizes;
}

std::string size_label(ScreenSize size)
{
    return std::to_string(size.width) + " X " + std::to_string(size.height);
}

std::string size_text(ScreenSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

ScreenSizeProblem screen_size_problem(std::string_view text)
{
    const std::optional<Sides> sides = read_sides(text);
    if (!sides)
        return ScreenSizeProblem::NotASize;
    // Too large is tested first, so "20000x100" reports TooLarge even though its height is also
    // too small.
    if (sides->width > LargestScreenSize.width || sides->height > LargestScreenSize.height)
        return ScreenSizeProblem::TooLarge;
    if (sides->width < SmallestScreenSize.width || sides->height < SmallestScreenSize.height)
        return ScreenSizeProblem::TooSmall;
    return ScreenSizeProblem::None;
}

std::optional<ScreenSize> parse_screen_size(std::string_view text)
{
    if (screen_size_problem(text) != ScreenSizeProblem::None)
        return std::nullopt;
    // Not checked again, because None is returned only after read_sides succeeded on this same
    // text; both sides are at most 16384, so the int casts cannot overflow.
    const Sides sides = *read_sides(text);
    return ScreenSize{static_cast<int>(sides.width), static_cast<int>(sides.height)};
}

std::optional<int> original_mode_of(ScreenSize size)
{
    return index_in(OriginalModes, size);
}

std::optional<int> yamagi_mode_of(ScreenSize size)
{
    return index_in(YamagiModes, size);
}

std::optional<ScreenSize> yamagi_mode_size(int mode)
{
    // Negative numbers such as -1 and -2 are refused here, as is any number past the table's 32
    // entries.
    if (mode < 0 || mode >= static_cast<int>(std::size(YamagiModes)))
        return std::nullopt;
    return YamagiModes[mode];
}

} // namespace corvane
