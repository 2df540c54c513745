// Replacing a file as a whole, so that a reader never sees half of it and a failure never
// loses the old one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvane {

// Writes `content` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. A symbolic link is written through (its target is replaced, the link stays), the
// old file's permission bits are kept, and a file with no write permission bit at all is
// refused as read-only. Returns an empty text on success, otherwise what went wrong; then the
// old file is unchanged and no temporary file is left behind.
std::string replace_file(const std::string &path, std::string_view content);

// replace_file for content that comes in pieces, so that a file of any size passes through a
// small buffer: the pieces go to the temporary file as they come, and commit() puts it in
// place. Dropped without commit, it removes the temporary file and leaves the old one.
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
    void fail(int err);
    std::string target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    unsigned mode_ = 0;
    unsigned long long written_ = 0; // bytes written so far
    unsigned long long started_ = 0; // bytes already sent on their way to disk
};

// Reads a whole file. Returns false when it does not exist or cannot be read completely
// (a folder of that name, a read error); `error` then says why.
bool read_whole_file(const std::string &path, std::string &content, std::string &error);

// Reads a file piece by piece, handing each piece to `take` as it comes, so that a file of any
// size passes through a small buffer. Returns false like read_whole_file (after the pieces
// read so far).
bool read_file_in_pieces(const std::string &path, const std::function<void(std::string_view)> &take,
                         std::string &error);

} // namespace corvane
