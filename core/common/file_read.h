// Reading the files the program is given (settings, scripts) when a name may stand for anything:
// a FIFO, a device or a folder is refused at once instead of blocking or reading forever.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

enum class FileRead {
    Missing,    // nothing at that path
    Unreadable, // something is there, but not a regular file that could be read whole
    Read,
};

constexpr std::uint64_t NoSizeLimit = UINT64_MAX;

// A regular file opened for reading. The name is looked at before it is opened and the open
// file again afterwards, so a device is never opened and a FIFO put there in between cannot
// block: the open does not wait, and anything but a regular file is refused.
class RegularFileReader
{
public:
    // A file longer than `limit` bytes is refused like an unreadable one.
    explicit RegularFileReader(const std::string &path, std::uint64_t limit = NoSizeLimit);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader &) = delete;
    RegularFileReader &operator=(const RegularFileReader &) = delete;

    // Read while the file is open and nothing went wrong.
    FileRead status() const { return status_; }
    // Why, when Unreadable.
    const std::string &error() const { return error_; }
    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // The open file's device and inode: which file is read, whatever its name names by now.
    std::uint64_t device() const { return device_; }
    std::uint64_t inode() const { return inode_; }

    // Hands the file to `take` piece by piece, so that a file of any size passes through a
    // small buffer. False after a read error, or when the file grew beyond the limit meanwhile;
    // status() is then Unreadable.
    bool read(const std::function<void(std::string_view)> &take);
    // The first `bytes` bytes (fewer when the file is shorter) into `head`, whatever the size
    // limit: for files of which only the beginning matters. False after a read error.
    bool read_head(std::uint64_t bytes, std::string &head);
    // Up to `length` bytes from `offset` into `out`: fewer where the file ends. False after a
    // read error, which makes status() Unreadable. For formats read by their directories.
    bool read_at(std::uint64_t offset, std::size_t length, std::string &out);

private:
    void refuse(std::string why);
    int fd_ = -1;
    FileRead status_ = FileRead::Missing;
    std::string error_;
    std::uint64_t size_ = 0;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::uint64_t limit_;
};

// The whole reading of one file through RegularFileReader; `error` says why when Unreadable.
FileRead read_file_in_pieces(const std::string &path, const std::function<void(std::string_view)> &take,
                             std::string &error, std::uint64_t limit = NoSizeLimit);
// The same into one text, which is empty unless Read.
FileRead read_whole_file(const std::string &path, std::string &content, std::string &error,
                         std::uint64_t limit = NoSizeLimit);

} // namespace corvane
