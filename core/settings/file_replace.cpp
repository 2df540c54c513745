#include "core/settings/file_replace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TempTag = "~corvane.";
constexpr std::string_view BackupTag = "~corvane-backup.";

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

// "<folder>/.<name><tag><pid>.XXXXXX", ready for mkstemp.
std::string temp_pattern(const fs::path &dir, const std::string &name, std::string_view tag)
{
    std::string file = ".";
    file += name;
    file += tag;
    file += std::to_string(::getpid());
    file += ".XXXXXX";
    return (dir / file).string();
}

bool is_ascii_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The process id in the name of one of our temporary files, or 0 for any other name.
pid_t writer_of(std::string_view name)
{
    constexpr std::size_t Random = 7; // "." and six characters
    if (name.size() < 2 + TempTag.size() + 1 + Random || name.front() != '.')
        return 0;
    const std::string_view random = name.substr(name.size() - Random);
    if (random.front() != '.')
        return 0;
    for (const char c : random.substr(1))
        if (!is_ascii_alnum(c))
            return 0;
    name.remove_suffix(Random);
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    if (digits == name.size() || name.size() - digits > 9 || digits < 2 + TempTag.size() ||
        name.substr(digits - TempTag.size(), TempTag.size()) != TempTag)
        return 0;
    pid_t pid = 0;
    for (const char c : name.substr(digits))
        pid = pid * 10 + (c - '0');
    return pid;
}

// Removes the temporary files in `dir` that a killed or crashed run left behind. One whose
// process still runs is kept, unless it is a day old (the id then belongs to another process).
// A quiet minute is asked of every one, since a writer in another process namespace sharing
// the folder may look gone from here while it writes.
void remove_leftovers(const fs::path &dir)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    const std::time_t now = std::time(nullptr);
    const pid_t self = ::getpid();
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] != '.')
            continue;
        const pid_t pid = writer_of(e->d_name);
        if (pid <= 0 || pid == self)
            continue;
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::time_t quiet = now - st.st_mtime;
        if (quiet < 60)
            continue;
        const bool gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        if (gone || quiet > 24 * 60 * 60)
            ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(d);
}

// Whether the user may write the file itself, whatever the folder allows. access() grants root
// everything, so for root a file without any write permission bit counts as read-only.
std::string write_refusal(const std::string &path, const struct stat &st)
{
    if (::geteuid() == 0 && (st.st_mode & 0222) == 0)
        return "the file is read-only";
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno_text(errno);
    return {};
}

bool write_all(int fd, const char *data, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

// Copies the whole of `from` to the start of `to`.
bool copy_all(int from, int to)
{
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!write_all(to, buffer, static_cast<std::size_t>(n), at))
            return false;
        at += n;
    }
}

// Truncates `to` and writes the whole of `from` into it, on disk when it returns true.
bool overwrite(int to, int from)
{
    return ::ftruncate(to, 0) == 0 && copy_all(from, to) && ::fsync(to) == 0;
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
        // Nothing is made beside a FIFO or a device: they are never ours to replace.
        if (!S_ISREG(st.st_mode)) {
            error_ = "it is not a regular file";
            return;
        }
        error_ = write_refusal(target_, st);
        if (!error_.empty())
            return;
        exists_ = true;
        mode_ = st.st_mode & 07777;
        owner_ = st.st_uid;
        group_ = st.st_gid;
        // A rename would give the new text to this name alone and leave the others the old one.
        in_place_ = st.st_nlink > 1;
    } else if (errno == ENOENT) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    } else {
        error_ = errno_text(errno);
        return;
    }

    remove_leftovers(dir);
    temp_ = temp_pattern(dir, target.filename().string(), TempTag);
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno_text(errno);
        temp_.clear();
        return;
    }
    if (exists_ && !in_place_ && !keep_owner_and_group())
        in_place_ = true;
}

FileReplacement::~FileReplacement()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

// Gives the new file the old one's owner and group. Only root may give a file away, and a
// user only a group they belong to; where the new file cannot take both, the old one is
// written in place instead, which keeps them.
bool FileReplacement::keep_owner_and_group()
{
    struct stat mine;
    if (::fstat(fd_, &mine) != 0)
        return false;
    if (mine.st_uid == owner_ && mine.st_gid == group_)
        return true;
    if (::fchown(fd_, owner_, group_) == 0)
        return true;
    if (mine.st_gid != group_)
        ::fchown(fd_, static_cast<uid_t>(-1), group_);
    return ::fstat(fd_, &mine) == 0 && mine.st_uid == owner_ && mine.st_gid == group_;
}

void FileReplacement::fail(std::string why)
{
    error_ = std::move(why);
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
                fail(errno_text(errno));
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
    if (error_.empty() && !in_place_ && written_ - started_ >= Step) {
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
    if (in_place_)
        return commit_in_place();
    // Owner and group were set first: changing them may clear the set-id bits that this sets.
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
        fail(errno_text(errno));
        return error_;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(errno_text(errno));
        return error_;
    }
    temp_.clear();
    return {};
}

// The new text is whole in the temporary file. The old one is copied beside the target and put
// on disk under a name of its own before the target is cut, so that whatever stops the write
// part-way, a complete old text remains: put back when possible, otherwise kept and named.
std::string FileReplacement::commit_in_place()
{
    const int target = ::open(target_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (target < 0) {
        fail(errno_text(errno));
        return error_;
    }
    struct stat st;
    std::string why;
    if (::fstat(target, &st) != 0)
        why = errno_text(errno);
    else if (!S_ISREG(st.st_mode))
        why = "it is not a regular file";
    if (!why.empty()) {
        ::close(target);
        fail(why);
        return error_;
    }

    // The copy becomes the backup only once it is complete; until then it is an ordinary
    // temporary file, which a later run may remove.
    const fs::path target_path(target_);
    std::string copy = temp_pattern(target_path.parent_path(), target_path.filename().string(), TempTag);
    const int backup = ::mkostemp(copy.data(), O_CLOEXEC);
    std::string backup_name;
    int err = 0;
    if (backup < 0) {
        err = errno;
    } else {
        backup_name = copy;
        backup_name.replace(copy.rfind(TempTag), TempTag.size(), BackupTag);
        if (!copy_all(target, backup) || ::fsync(backup) != 0 ||
            ::rename(copy.c_str(), backup_name.c_str()) != 0) {
            err = errno;
            ::unlink(copy.c_str());
        }
    }
    if (err == 0 && !overwrite(target, fd_)) {
        err = errno;
        if (overwrite(target, backup))
            ::unlink(backup_name.c_str());
        else
            error_ = errno_text(err) + "; the old file is kept in " + backup_name;
    } else if (err == 0) {
        ::unlink(backup_name.c_str());
    }
    if (backup >= 0)
        ::close(backup);
    ::close(target);
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    temp_.clear();
    if (err != 0 && error_.empty())
        error_ = errno_text(err);
    return error_;
}

} // namespace corvane
