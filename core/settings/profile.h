// The settings file as a Windows profile (INI) file. QSettings cannot keep the profile rules
// that stored files rely on (lines replaced in place, foreign lines kept, quotes stripped, values
// cut at 1023 characters), so this one is ours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

// Longest value a read returns, in characters.
constexpr std::size_t ProfileValueLimit = 1023;

struct ProfileKey
{
    std::string section;
    std::string key;
};

// The values of the wanted keys of a profile text, found in one pass. Section and key names
// match without regard to ASCII letter case; the first line of a key counts. A value is the
// text after "=", without surrounding blanks and one pair of enclosing quotes, cut at
// ProfileValueLimit characters. Only the wanted keys are kept, so a text of any size costs
// no more memory than the values asked for.
class ProfileReader
{
public:
    ProfileReader() = default;
    ProfileReader(std::string_view text, const std::vector<ProfileKey> &wanted);

    // Nothing for a key that is missing or was not wanted.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string read_string(std::string_view section, std::string_view key,
                            const std::string &fallback) const;
    int read_integer(std::string_view section, std::string_view key, int fallback) const;
    bool read_boolean(std::string_view section, std::string_view key, bool fallback) const;

private:
    std::unordered_map<std::string, std::optional<std::string>> values_;
};

// A stored integer: decimal with an optional sign, or hexadecimal after "$" or after "0x" /
// "0X" (when more follows); hexadecimal takes 32 bits as they stand ("$FFFFFFFF" is -1).
// Nothing for an empty, malformed or out-of-range text.
std::optional<int> parse_profile_integer(std::string_view text);

struct ProfileEntry
{
    std::string section;
    std::string key;
    std::string value;
};

// The profile text after writing the entries in order: an existing key line (the first one
// of that key) becomes key=value in place; a new key goes after the last key of the first
// section of its name; a new section goes at the end, after a blank line. Every other line
// stays as it was. Lines end with CR LF. Line breaks inside a value are written as blanks.
std::string write_profile_text(std::string_view text, const std::vector<ProfileEntry> &entries);

enum class ProfileFile { Missing, Unreadable, Read };

// Longest settings file read, in bytes. The program writes about 4 KB; anything much longer is
// not a settings file, and is not taken into memory.
constexpr std::uint64_t ProfileSizeLimit = 64u << 20;

// Reads a profile file whole. Missing when nothing is at `path`; Unreadable when something is
// but cannot be read (a folder, a FIFO, a device, a file longer than ProfileSizeLimit, a read
// error) or may not be taken as the user's own (see check_own_file), with `error` saying why.
ProfileFile read_profile_file(const std::string &path, std::string &text, std::string &error);

// Writes the entries into the file at `path` in one replacement, keeping its other lines. On
// failure throws std::runtime_error "Unable to write to " + path + ": " and the reason, and the
// file stays as it was; a file that exists but cannot be read, or is not the user's own, is not
// written over.
void write_profile_file(const std::string &path, const std::vector<ProfileEntry> &entries);

} // namespace corvane
