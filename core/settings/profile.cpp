#include "core/settings/profile.h"

#include "core/common/file_read.h"
#include "core/common/text.h"
#include "core/settings/file_replace.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace corvane {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A name lowered into a buffer kept from line to line, for look-ups that allocate nothing.
const std::string &lowered(std::string &buffer, std::string_view s)
{
    buffer.assign(s);
    for (char &c : buffer)
        c = ascii_lower(c);
    return buffer;
}

std::string name_of(std::string_view section, std::string_view key)
{
    return ascii_lower(section) + '\n' + ascii_lower(key);
}

// Calls `f(number, line)` for every line of `text`. Lines end at LF; a CR before it is not
// part of the line; a last line without LF counts when it is not empty. A byte-order mark
// at the very start is not part of the first line.
template <class F> void for_each_line(std::string_view text, F f)
{
    if (text.substr(0, Bom.size()) == Bom)
        text.remove_prefix(Bom.size());
    std::size_t pos = 0;
    for (std::size_t number = 0; pos < text.size(); ++number) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::size_t stop = end;
        if (stop > pos && text[stop - 1] == '\r')
            --stop;
        f(number, text.substr(pos, stop - pos));
        pos = end + 1;
    }
}

struct Line
{
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;
    std::string_view value; // raw, after "="
};

Line classify(std::string_view line)
{
    std::string_view s = line;
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '[') {
        const std::size_t close = s.find(']');
        if (close != std::string_view::npos)
            return {Line::Section, trim(s.substr(1, close - 1)), {}};
    }
    const std::size_t eq = s.find('=');
    if (eq != std::string_view::npos) {
        const std::string_view name = trim(s.substr(0, eq));
        if (!name.empty())
            return {Line::Key, name, s.substr(eq + 1)};
    }
    return {};
}

// Whether a line may be a section header: one that cannot is only copied or skipped while
// outside every wanted section.
bool starts_section(std::string_view line)
{
    for (const char c : line)
        if (!is_blank(c))
            return c == '[';
    return false;
}

// Bytes taken by one character at `i`: a well-formed UTF-8 sequence, otherwise one byte.
std::size_t character_bytes(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 1;
    if (len == 1 || i + len > s.size())
        return 1;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return len;
}

std::string cooked_value(std::string_view raw)
{
    std::string_view v = trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::size_t bytes = 0;
    for (std::size_t n = 0; bytes < v.size() && n < ProfileValueLimit; ++n)
        bytes += character_bytes(v, bytes);
    return std::string(v.substr(0, bytes));
}

std::optional<int> parse_hex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string single_line(std::string_view value)
{
    std::string out(value);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

} // namespace

ProfileReader::ProfileReader(std::string_view text, const std::vector<ProfileKey> &wanted)
{
    // Wanted keys by section, so that lines of other sections cost one look-up per header.
    std::unordered_map<std::string, std::unordered_map<std::string, std::optional<std::string> *>> sections;
    std::size_t longest_section = 0, longest_key = 0;
    for (const ProfileKey &k : wanted) {
        auto &slot = values_[name_of(k.section, k.key)];
        sections[ascii_lower(k.section)][ascii_lower(k.key)] = &slot;
        longest_section = std::max(longest_section, k.section.size());
        longest_key = std::max(longest_key, k.key.size());
    }
    const std::unordered_map<std::string, std::optional<std::string> *> *current = nullptr;
    std::string name;
    for_each_line(text, [&](std::size_t, std::string_view line) {
        if (!current && !starts_section(line))
            return;
        const Line l = classify(line);
        if (l.kind == Line::Section) {
            current = nullptr;
            if (l.name.size() <= longest_section) {
                const auto it = sections.find(lowered(name, l.name));
                if (it != sections.end())
                    current = &it->second;
            }
        } else if (l.kind == Line::Key && current && l.name.size() <= longest_key) {
            const auto it = current->find(lowered(name, l.name));
            if (it != current->end() && !*it->second)
                *it->second = cooked_value(l.value);
        }
    });
}

std::optional<std::string> ProfileReader::value(std::string_view section, std::string_view key) const
{
    const auto it = values_.find(name_of(section, key));
    return it == values_.end() ? std::nullopt : it->second;
}

std::string ProfileReader::read_string(std::string_view section, std::string_view key,
                                       const std::string &fallback) const
{
    return value(section, key).value_or(fallback);
}

int ProfileReader::read_integer(std::string_view section, std::string_view key, int fallback) const
{
    const auto v = value(section, key);
    return v ? parse_profile_integer(*v).value_or(fallback) : fallback;
}

bool ProfileReader::read_boolean(std::string_view section, std::string_view key, bool fallback) const
{
    return read_integer(section, key, fallback ? 1 : 0) != 0;
}

std::optional<int> parse_profile_integer(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parse_hex(text.substr(2));
    if (!text.empty() && text[0] == '$')
        return parse_hex(text.substr(1));
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string write_profile_text(std::string_view text, const std::vector<ProfileEntry> &entries)
{
    // One record per distinct key, in the order of first writing; a later write of the same
    // key changes only its value, as a second write of that key would.
    struct Key
    {
        std::string name;
        std::string value;
        long line = -1; // its existing line
    };
    struct Section
    {
        std::string name;
        std::vector<Key> keys;
        std::unordered_map<std::string, std::size_t> index;
        long header = -1; // first header line of that name
    };
    std::vector<Section> sections;
    std::unordered_map<std::string, std::size_t> section_index;
    std::size_t longest_section = 0, longest_key = 0;
    for (const ProfileEntry &e : entries) {
        auto [sit, new_section] = section_index.try_emplace(ascii_lower(e.section), sections.size());
        if (new_section)
            sections.push_back({e.section, {}, {}, -1});
        Section &s = sections[sit->second];
        auto [kit, new_key] = s.index.try_emplace(ascii_lower(e.key), s.keys.size());
        if (new_key)
            s.keys.push_back({e.key, single_line(e.value)});
        else
            s.keys[kit->second].value = single_line(e.value);
        longest_section = std::max(longest_section, e.section.size());
        longest_key = std::max(longest_key, e.key.size());
    }

    // One pass: lines go out as they come, a key's first line replaced at once. Where a
    // section's new keys go is known only once its first block ends, and whether a key is new
    // only at the end of the text, so their places are kept as offsets in the output.
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 4096);
    if (text.substr(0, Bom.size()) == Bom)
        out += Bom;
    auto add_line = [&out](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        out.append(a).append(b).append(c).append("\r\n");
    };
    std::vector<std::size_t> insert_at(sections.size());
    Section *current = nullptr;
    bool first_of_name = false;
    bool last_blank = true;
    std::string name;
    // Lines that stay as they stand, already ending in CR LF, are copied a run at a time.
    const char *const text_end = text.data() + text.size();
    const char *run_begin = nullptr, *run_end = nullptr;
    auto flush = [&] {
        if (run_begin)
            out.append(run_begin, static_cast<std::size_t>(run_end - run_begin));
        run_begin = run_end = nullptr;
    };
    for_each_line(text, [&](std::size_t number, std::string_view line) {
        const char *const stop = line.data() + line.size();
        if (!current && !starts_section(line)) {
            if (text_end - stop >= 2 && stop[0] == '\r' && stop[1] == '\n') {
                if (run_end != line.data()) {
                    flush();
                    run_begin = line.data();
                }
                run_end = stop + 2;
            } else {
                flush();
                add_line(line);
            }
            last_blank = trim(line).empty();
            return;
        }
        flush();
        const Line l = classify(line);
        const long n = static_cast<long>(number);
        bool mark = false; // the last line so far of the first block of a wanted section
        Key *replacing = nullptr;
        if (l.kind == Line::Section) {
            current = nullptr;
            if (l.name.size() <= longest_section) {
                const auto it = section_index.find(lowered(name, l.name));
                if (it != section_index.end()) {
                    current = &sections[it->second];
                    first_of_name = current->header < 0;
                    if (first_of_name)
                        current->header = n;
                    mark = first_of_name;
                }
            }
        } else if (l.kind == Line::Key && current) {
            mark = first_of_name;
            if (l.name.size() <= longest_key) {
                const auto it = current->index.find(lowered(name, l.name));
                if (it != current->index.end() && current->keys[it->second].line < 0) {
                    replacing = &current->keys[it->second];
                    replacing->line = n;
                }
            }
        }
        if (replacing)
            add_line(l.name, "=", replacing->value);
        else
            add_line(line);
        if (mark)
            insert_at[static_cast<std::size_t>(current - sections.data())] = out.size();
        last_blank = trim(line).empty();
    });
    flush();

    // New keys of sections already in the text, spliced in at their places.
    std::vector<std::pair<std::size_t, const Section *>> inserted;
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].header >= 0 &&
            std::any_of(sections[i].keys.begin(), sections[i].keys.end(),
                        [](const Key &k) { return k.line < 0; }))
            inserted.emplace_back(insert_at[i], &sections[i]);
    auto add_new_keys = [&](const Section &s) {
        for (const Key &k : s.keys)
            if (k.line < 0)
                add_line(k.name, "=", k.value);
    };
    if (!inserted.empty()) {
        std::sort(inserted.begin(), inserted.end());
        const std::string streamed = std::move(out);
        out.clear();
        out.reserve(streamed.size() + 4096);
        std::size_t done = 0;
        for (const auto &[at, s] : inserted) {
            out.append(streamed, done, at - done);
            add_new_keys(*s);
            done = at;
        }
        out.append(streamed, done);
    }
    for (const Section &s : sections) {
        if (s.header >= 0)
            continue;
        if (!last_blank)
            add_line({});
        add_line("[", s.name, "]");
        add_new_keys(s);
        last_blank = false;
    }
    return out;
}

namespace {

// Only a file that may be the user's own is read (see check_own_file), and only the one looked at.
// `target` is what the path names, its links followed by the lock or the replacement taken.
ProfileFile read_unlocked(const std::string &path, const std::string &target, std::string &text,
                          std::string &error)
{
    text.clear();
    const OwnFileCheck own = check_own_target(target);
    if (!own.refusal.empty()) {
        error = own.refusal;
        return ProfileFile::Unreadable;
    }
    RegularFileReader reader(path, ProfileSizeLimit);
    if (reader.status() == FileRead::Missing)
        return ProfileFile::Missing;
    if (reader.status() == FileRead::Read &&
        (reader.device() != own.device || reader.inode() != own.inode || !own.exists)) {
        error = "it was replaced while it was read";
        return ProfileFile::Unreadable;
    }
    std::string read;
    read.reserve(static_cast<std::size_t>(reader.size()));
    reader.read([&read](std::string_view piece) { read.append(piece); });
    if (reader.status() != FileRead::Read) {
        error = reader.error();
        return ProfileFile::Unreadable;
    }
    text = std::move(read);
    return ProfileFile::Read;
}

} // namespace

ProfileFile read_profile_file(const std::string &path, std::string &text, std::string &error)
{
    // Not while another run writes it; and what an interrupted write left is mended first.
    const FileLock lock(path);
    if (!lock.refusal().empty()) {
        text.clear();
        error = lock.refusal();
        return ProfileFile::Unreadable;
    }
    return read_unlocked(path, lock.target(), text, error);
}

void write_profile_file(const std::string &path, const std::vector<ProfileEntry> &entries)
{
    // The old text is read under the replacement's lock, so that no other save comes between
    // the reading and the writing.
    FileReplacement replacement(path);
    std::string old, error = replacement.error();
    if (error.empty())
        read_unlocked(path, replacement.target(), old, error);
    if (!error.empty())
        throw std::runtime_error("Unable to write to " + path + ": " + error);
    replacement.write(write_profile_text(old, entries));
    if (const std::string failed = replacement.commit(); !failed.empty())
        throw std::runtime_error("Unable to write to " + path + ": " + failed);
}

} // namespace corvane
