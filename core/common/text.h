// Small text and path rules shared by the launch and the browser.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Trims blanks (only the character 32) at both ends and shrinks every inner run of blanks to
// one. Tabs and all other characters stay. Linear in the length of the text.
std::string space_delete(std::string_view text);

// The letters A to Z as a to z; every other byte unchanged. Names in the game's scripts, the
// settings file and the lists compare this way, whatever the user's locale.
constexpr char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);

// A path text as the program uses it: an absolute text as it stands, a relative one taken
// against `start_dir` (never searched on PATH). An empty text stays empty.
std::string absolute_from(const std::string &start_dir, const std::string &text);

} // namespace corvane
