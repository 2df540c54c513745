// Replacing a file as a whole, so that a reader never sees half of it and a failure never
// loses the old one.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace corvane {

// Writes `content` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. A symbolic link is written through (its target is replaced, the link stays), and the
// old file's permission bits, owner and group are kept. A file the user may not write is
// refused, also where the folder would allow a replacement; for root, so is a file with no
// write permission bit at all. A file with several names (hard links), or whose owner or group
// the new file could not take, is written in place instead, after a complete backup copy
// beside it. Anything but a regular file is refused before anything is created beside it.
// Returns an empty text on success, otherwise what went wrong; then the old file is unchanged
// and no temporary file is left behind.
std::string replace_file(const std::string &path, std::string_view content);

// replace_file for content that comes in pieces, so that a file of any size passes through a
// small buffer: the pieces go to the temporary file as they come, and commit() puts it in
// place. Dropped without commit, it removes the temporary file and leaves the old one.
//
// Temporary files are named "." + name + "~corvane." + process id + "." + six characters.
// Each replacement first removes those in its folder whose process is gone (or which are a
// day old) and that nothing has written for a minute: what a killed run left behind.
class FileReplacement
{
public:
    explicit FileReplacement(const std::string &path);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Empty while all went well; after the first failure, writing does nothing.
    const std::string &error() const { return error_; }
    void write(std::string_view bytes);
    // Returns an empty text when the new file is in place, otherwise what went wrong.
    std::string commit();

private:
    void fail(std::string why);
    bool keep_owner_and_group();
    std::string commit_in_place();
    std::string target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    unsigned mode_ = 0;
    bool exists_ = false;
    bool in_place_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    unsigned long long written_ = 0; // bytes written so far
    unsigned long long started_ = 0; // bytes already sent on their way to disk
};

} // namespace corvane
