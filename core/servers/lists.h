// The player's lists for the server list: the master lists asked and the favourite servers,
// kept in the settings file's own section so that nothing else in the file changes.
#pragma once

#include <string>
#include <vector>

namespace corvane::servers {

struct ServerLists
{
    std::vector<std::string> masters;    // "host[:port]" over UDP, or an http(s):// address
    std::vector<std::string> favourites; // "host[:port]"
};

// The masters asked until the player changes the list.
std::vector<std::string> default_masters();

bool is_http_master(const std::string &entry);

// The lists stored in the settings file at `path`: the defaults when the file or its section
// is missing or unreadable.
ServerLists read_server_lists(const std::string &path);
// Writes the lists into the file's section, every other line kept. Throws std::runtime_error
// as write_profile_file does.
void write_server_lists(const std::string &path, const ServerLists &lists);

} // namespace corvane::servers
