// Replacing a file as a whole, so that a reader never sees half of it and a failure never
// loses the old one.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Writes `content` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. A symbolic link is written through (its target is replaced, the link stays), the
// old file's permission bits are kept, and a file with no write permission bit at all is
// refused as read-only. Returns an empty text on success, otherwise what went wrong; then the
// old file is unchanged and no temporary file is left behind.
std::string replace_file(const std::string &path, std::string_view content);

// Reads a whole file. Returns false when it does not exist or cannot be read completely
// (a folder of that name, a read error); `error` then says why.
bool read_whole_file(const std::string &path, std::string &content, std::string &error);

} // namespace corvane
