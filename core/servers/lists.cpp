/*
 * Reads and writes the player's master and favourite server lists as numbered keys in the settings
 * file's Servers section: a count under the list's name, then entries name1 to nameN. Reading asks
 * the profile reader for just those keys and falls back to the defaults when the file cannot be
 * read; writing emits the same layout through write_profile_file.
 */
#include "core/servers/lists.h"

#include "core/settings/profile.h"

#include <algorithm>

namespace corvane::servers {

namespace {

constexpr const char *Section = "Servers";
// More entries than this are not read: a list the player keeps by hand stays far shorter.
constexpr int EntryLimit = 256;

std::vector<std::string> read_list(const ProfileReader &reader, const std::string &name,
                                   std::vector<std::string> fallback)
{
    // A missing count key means the list was never saved, so the fallback is used; a count of 0
    // that is present yields an empty list instead.
    const auto count = reader.value(Section, name);
    if (!count)
        return fallback;
    std::vector<std::string> out;
    // A count above EntryLimit is clamped to it, and a count below 1 reads nothing. Empty entries
    // are skipped, so the list can come out shorter than its count.
    const int n = std::min(reader.read_integer(Section, name, 0), EntryLimit);
    for (int i = 1; i <= n; ++i) {
        const std::string value = reader.read_string(Section, name + std::to_string(i), "");
        if (!value.empty())
            out.push_back(value);
    }
    return out;
}

std::vector<ProfileKey> wanted_keys()
{
    std::vector<ProfileKey> keys;
    // Every key read_list could ask for is named up front: each list's count key plus its 256
    // numbered keys, 514 keys in all.
    for (const char *name : {"Masters", "Favourites"}) {
        keys.push_back({Section, name});
        for (int i = 1; i <= EntryLimit; ++i)
            keys.push_back({Section, name + std::to_string(i)});
    }
    return keys;
}

void add_list(std::vector<ProfileEntry> &entries, const std::string &name, const std::vector<std::string> &list)
{
    // The count written matches the entries written: entries past EntryLimit are dropped, so a
    // list of 300 saves its first 256.
    const std::size_t n = std::min<std::size_t>(list.size(), EntryLimit);
    entries.push_back({Section, name, std::to_string(n)});
    for (std::size_t i = 0; i < n; ++i)
        entries.push_back({Section, name + std::to_string(i + 1), list[i]});
}

} // namespace

std::vector<std::string> default_masters()
{
    // The masters the engines' own communities name and keep running: Q2PRO's menu fetches the
    // HTTP list, the UDP ones take the servers' heartbeats.
    return {"master.q2servers.com:27900", "http://q2servers.com/?raw=2", "master.quake.services:27900"};
}

bool is_http_master(const std::string &entry)
{
    return entry.rfind("http://", 0) == 0 || entry.rfind("https://", 0) == 0;
}

ServerLists read_server_lists(const std::string &path)
{
    std::string text, error;
    // Any result other than ProfileFile::Read gives the default masters and no favourites.
    if (read_profile_file(path, text, error) != ProfileFile::Read)
        return {default_masters(), {}};
    const ProfileReader reader(text, wanted_keys());
    return {read_list(reader, "Masters", default_masters()), read_list(reader, "Favourites", {})};
}

void write_server_lists(const std::string &path, const ServerLists &lists)
{
    std::vector<ProfileEntry> entries;
    add_list(entries, "Masters", lists.masters);
    add_list(entries, "Favourites", lists.favourites);
    write_profile_file(path, entries);
}

} // namespace corvane::servers
