#include "core/settings/file_replace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// The file a path finally names, following symbolic links (up to a sane depth).
fs::path resolve_links(fs::path p)
{
    std::error_code ec;
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
        fs::path target = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

std::string errno_text(int err)
{
    return std::strerror(err);
}

} // namespace

std::string replace_file(const std::string &path, std::string_view content)
{
    FileReplacement file(path);
    file.write(content);
    return file.commit();
}

FileReplacement::FileReplacement(const std::string &path)
{
    const fs::path target = resolve_links(fs::path(path));
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    target_ = target.string();

    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error_ = "it is a folder";
            return;
        }
        if ((st.st_mode & 0222) == 0) {
            error_ = "the file is read-only";
            return;
        }
        mode_ = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    } else {
        error_ = errno_text(errno);
        return;
    }

    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    temp_ = (dir / name).string();
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
        error_ = errno_text(errno);
        temp_.clear();
    }
}

FileReplacement::~FileReplacement()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

void FileReplacement::fail(int err)
{
    error_ = errno_text(err);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    temp_.clear();
}

void FileReplacement::write(std::string_view bytes)
{
    const char *data = bytes.data();
    size_t left = bytes.size();
    while (error_.empty() && left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno != EINTR)
                fail(errno);
            continue;
        }
        data += n;
        left -= static_cast<size_t>(n);
        written_ += static_cast<unsigned long long>(n);
    }
#ifdef __linux__
    // A large file goes to disk while the rest is still being made, so that the flush at
    // commit waits only for the last part.
    constexpr unsigned long long Step = 8u << 20;
    if (error_.empty() && written_ - started_ >= Step) {
        ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                          SYNC_FILE_RANGE_WRITE);
        started_ = written_;
    }
#endif
}

std::string FileReplacement::commit()
{
    if (!error_.empty())
        return error_;
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
        fail(errno);
        return error_;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        return error_;
    }
    temp_.clear();
    return {};
}

bool read_whole_file(const std::string &path, std::string &content, std::string &error)
{
    content.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec)
        content.reserve(static_cast<size_t>(size));
    if (read_file_in_pieces(path, [&](std::string_view piece) { content.append(piece); }, error))
        return true;
    content.clear();
    return false;
}

bool read_file_in_pieces(const std::string &path, const std::function<void(std::string_view)> &take,
                         std::string &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno_text(errno);
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno_text(errno);
            ::close(fd);
            return false;
        }
        take(std::string_view(buffer, static_cast<size_t>(n)));
    }
    ::close(fd);
    return true;
}

} // namespace corvane
