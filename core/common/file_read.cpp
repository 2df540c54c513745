/*
 * Opens and reads regular files without ever blocking on something else put under the name. The
 * constructor looks at the path, refuses anything but a regular file before opening it, opens it
 * without waiting, checks the open file again, and records its size, device and inode. Reading
 * then goes either piece by piece through read() or by offset through read_at(). Any failure goes
 * through refuse(), which closes the descriptor so that every later read returns false at once.
 * read_file_in_pieces and read_whole_file each use one reader for a single complete pass.
 */
#include "core/common/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// Why a file of this kind is not read.
std::string kind_refusal(mode_t mode)
{
    return S_ISDIR(mode) ? "it is a folder" : "it is not a regular file";
}

std::string size_refusal(std::uint64_t limit)
{
    // Whole megabytes are named as such: a limit of 32 << 20 gives "larger than 32 MB", while 1000
    // gives "larger than 1000 bytes".
    if (limit % (1u << 20) == 0)
        return "it is larger than " + std::to_string(limit >> 20) + " MB";
    return "it is larger than " + std::to_string(limit) + " bytes";
}

} // namespace

RegularFileReader::RegularFileReader(const std::string &path, std::uint64_t limit) : limit_(limit)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // Nothing at the path, or a part of it that is no folder, leaves the status Missing with
        // no error; any other failure makes it Unreadable.
        if (errno != ENOENT && errno != ENOTDIR)
            refuse(std::strerror(errno));
        return;
    }
    // Looked at first so that a device is never opened: opening one may already do something.
    if (!S_ISREG(st.st_mode)) {
        refuse(kind_refusal(st.st_mode));
        return;
    }
    // O_NONBLOCK keeps a FIFO swapped in since the stat from stalling the open, and O_NOCTTY keeps
    // a terminal from becoming the controlling one.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            refuse(std::strerror(errno));
        return;
    }
    // The name may have been given to something else since it was looked at; the open file
    // is what will be read.
    if (::fstat(fd_, &st) != 0) {
        refuse(std::strerror(errno));
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        refuse(kind_refusal(st.st_mode));
        return;
    }
    // Once the file is known to be regular, reads should block normally again; if F_GETFL fails
    // the flag is left as it is.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags != -1)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(st.st_size);
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    // The size, device and inode are recorded before this check, so size() still reports the real
    // size of a refused file.
    if (size_ > limit_) {
        refuse(size_refusal(limit_));
        return;
    }
    status_ = FileRead::Read;
}

RegularFileReader::~RegularFileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RegularFileReader::refuse(std::string why)
{
    status_ = FileRead::Unreadable;
    error_ = std::move(why);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool RegularFileReader::read(const std::function<void(std::string_view)> &take)
{
    if (status_ != FileRead::Read)
        return false;
    // A 64 KiB buffer on the stack, reused for every piece.
    char buffer[1 << 16];
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            refuse(std::strerror(errno));
            return false;
        }
        total += static_cast<std::uint64_t>(n);
        // Counts the bytes actually read, so a file that grew past the limit after the size check
        // is still refused. Pieces already given to `take` stay with the caller.
        if (total > limit_) {
            refuse(size_refusal(limit_));
            return false;
        }
        take(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

bool RegularFileReader::read_head(std::uint64_t bytes, std::string &head)
{
    // Clamped so that a 64-bit count fits size_t; read_at never looks at limit_, so the head is
    // read whatever the limit.
    return read_at(0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes, SIZE_MAX)), head);
}

bool RegularFileReader::read_at(std::uint64_t offset, std::size_t length, std::string &out)
{
    out.clear();
    if (status_ != FileRead::Read)
        return false;
    if (offset >= size_)
        return true;
    // Clipped to the size at open time: with a size of 100, offset 90 and length 64, ten bytes are
    // read.
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset)));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n == 0)
            break; // the file shrank since it was opened
        if (n < 0) {
            if (errno == EINTR)
                continue;
            refuse(std::strerror(errno));
            out.clear();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Shrinks the result when the file got shorter while it was being read.
    out.resize(done);
    return true;
}

FileRead read_file_in_pieces(const std::string &path, const std::function<void(std::string_view)> &take,
                             std::string &error, std::uint64_t limit)
{
    RegularFileReader file(path, limit);
    // The returned flag is not needed here, because status() and error() already say how the read
    // ended.
    file.read(take);
    error = file.error();
    return file.status();
}

FileRead read_whole_file(const std::string &path, std::string &content, std::string &error,
                         std::uint64_t limit)
{
    content.clear();
    RegularFileReader file(path, limit);
    if (file.status() == FileRead::Read)
        content.reserve(static_cast<size_t>(file.size()));
    if (!file.read([&](std::string_view piece) { content.append(piece); }))
        content.clear();
    error = file.error();
    return file.status();
}

} // namespace corvane
