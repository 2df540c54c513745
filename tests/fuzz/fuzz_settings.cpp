// The settings file from any bytes: loading reads every key without failing; saving every key
// of the table makes loading read back what was saved, keeps every line the program does not
// own unchanged and in order, and saving the same values again gives the same bytes.
#include "core/settings/keys.h"
#include "core/settings/profile.h"

#include "check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace corvane;

constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::size_t ValueLimit = 1200;

bool low(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool plain_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Without the low bytes at both ends; `plain` tells whether all of them were ordinary blanks.
std::string_view strip(std::string_view s, bool &plain)
{
    plain = true;
    while (!s.empty() && low(s.front())) {
        plain = plain && plain_blank(s.front());
        s.remove_prefix(1);
    }
    while (!s.empty() && low(s.back())) {
        plain = plain && plain_blank(s.back());
        s.remove_suffix(1);
    }
    return s;
}

// The lines of a profile text: cut at LF, a CR just before it dropped, a byte-order mark at
// the start set aside.
std::vector<std::string_view> lines_of(std::string_view text)
{
    if (text.substr(0, Bom.size()) == Bom)
        text.remove_prefix(Bom.size());
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The program's sections and, for each, its keys, all lowered.
using Owned = std::map<std::string, std::set<std::string>>;

// The lines of `text` that surely belong to no key the program writes: lines before the first
// section, every line of a section the program does not use, its header included, and in the
// program's sections the lines that hold none of its keys. Anything whose reading could hang
// on how blanks other than plain ones count is left out, so the list does not depend on those
// details; saving must give back the same list.
std::vector<std::string_view> foreign_lines(std::string_view text, const Owned &owned)
{
    enum { Foreign, Program, Unsure } state = Foreign;
    const std::set<std::string> *keys = nullptr;
    std::vector<std::string_view> foreign;
    for (const std::string_view line : lines_of(text)) {
        bool plain;
        const std::string_view body = strip(line, plain);
        if (body.empty()) {
            // Empty lines are left out, as saving adds one before a new section.
            if (!line.empty())
                foreign.push_back(line);
            continue;
        }
        const std::size_t lead = static_cast<std::size_t>(body.data() - line.data());
        const std::size_t close = body.find(']');
        if (body.front() == '[' && close != std::string_view::npos) {
            bool leading_plain = true;
            for (std::size_t i = 0; i < lead; ++i)
                leading_plain = leading_plain && (line[i] == ' ' || line[i] == '\t');
            bool name_plain;
            const std::string name = lower(strip(body.substr(1, close - 1), name_plain));
            if (!leading_plain || !name_plain) {
                state = Unsure;
                continue;
            }
            const auto it = owned.find(name);
            if (it == owned.end()) {
                state = Foreign;
                foreign.push_back(line);
            } else {
                state = Program;
                keys = &it->second;
            }
            continue;
        }
        if (state == Foreign) {
            foreign.push_back(line);
        } else if (state == Program) {
            const std::size_t eq = line.find('=');
            bool name_plain;
            if (eq == std::string_view::npos || !keys->count(lower(strip(line.substr(0, eq), name_plain))))
                foreign.push_back(line);
        }
    }
    return foreign;
}

// A value that a read gives back exactly: one line, no blanks or low bytes at its ends, no
// enclosing quotes, and within the length a read returns.
bool reads_back_as_written(const std::string &v)
{
    if (v.size() > ProfileValueLimit || v.find_first_of("\r\n") != std::string::npos)
        return false;
    if (!v.empty() && (low(v.front()) || low(v.back())))
        return false;
    return !(v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front());
}

void check_saved(std::string_view before, const std::string &after, const std::vector<ProfileEntry> &entries,
                 const Owned &owned, const std::vector<ProfileKey> &wanted)
{
    FUZZ_CHECK((before.substr(0, Bom.size()) == Bom) == (after.substr(0, Bom.size()) == Bom));
    FUZZ_CHECK(foreign_lines(before, owned) == foreign_lines(after, owned));
    const auto empty_lines = [](std::string_view text) {
        const auto lines = lines_of(text);
        return std::count(lines.begin(), lines.end(), std::string_view());
    };
    FUZZ_CHECK(empty_lines(after) >= empty_lines(before));

    const ProfileReader reader(after, wanted);
    const StoredSettings stored(after);
    for (const ProfileEntry &e : entries) {
        const std::optional<std::string> read = reader.value(e.section, e.key);
        FUZZ_CHECK(read.has_value());
        FUZZ_CHECK(read->find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(read->size() <= 4 * ProfileValueLimit);
        if (reads_back_as_written(e.value))
            FUZZ_CHECK(*read == e.value);
        switch (settings_key(e.key).form) {
        case ValueForm::Boolean:
            FUZZ_CHECK(stored.boolean(e.key) == (e.value == "1"));
            break;
        case ValueForm::Integer:
            FUZZ_CHECK(stored_integer(stored.integer(e.key)) == e.value);
            break;
        case ValueForm::String:
            FUZZ_CHECK(stored.text(e.key) == *read);
            break;
        }
    }
    FUZZ_CHECK(write_profile_text(after, entries) == after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string file = in.ConsumeRandomLengthString(size);

    std::vector<ProfileKey> wanted;
    Owned owned;
    for (const SettingKey &k : settings_keys()) {
        wanted.push_back({std::string(k.section), std::string(k.key)});
        owned[lower(k.section)].insert(lower(k.key));
    }

    // Loading: every key read as its form asks, whatever the file holds.
    const StoredSettings loaded(file);
    for (const SettingKey &k : settings_keys()) {
        if (k.form == ValueForm::Boolean)
            (void)loaded.boolean(k.key);
        else if (k.form == ValueForm::Integer)
            (void)loaded.integer(k.key);
        else
            (void)loaded.text(k.key);
    }

    // Saving the keys, then again with every value changed. The program saves all of them;
    // leaving some out (while the input lasts) has new keys meet old ones in a section.
    std::vector<ProfileEntry> first, second;
    for (const SettingKey &k : settings_keys()) {
        if (in.ConsumeBool())
            continue;
        std::string value;
        if (k.form == ValueForm::Boolean)
            value = stored_boolean(in.ConsumeBool());
        else if (k.form == ValueForm::Integer)
            value = stored_integer(in.ConsumeIntegral<int>());
        else
            value = in.ConsumeRandomLengthString(ValueLimit);
        first.push_back({std::string(k.section), std::string(k.key), value});
    }
    for (ProfileEntry e : first) {
        const ValueForm form = settings_key(e.key).form;
        if (form == ValueForm::Boolean)
            e.value = e.value == "1" ? "0" : "1";
        else if (form == ValueForm::Integer)
            e.value = e.value == "7" ? "-7" : "7";
        else
            e.value = "x" + e.value;
        second.push_back(std::move(e));
    }

    const std::string saved = write_profile_text(file, first);
    check_saved(file, saved, first, owned, wanted);
    const std::string resaved = write_profile_text(saved, second);
    check_saved(file, resaved, second, owned, wanted);
    FUZZ_CHECK(lines_of(resaved).size() == lines_of(saved).size());
    return 0;
}
