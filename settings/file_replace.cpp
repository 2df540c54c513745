/*
 * Writes files whole and reads them whole through POSIX calls: replace_file follows symbolic links
 * to the real file, chooses the permission bits, writes a hidden temporary file in the same folder
 * and renames it over the target, while read_whole_file reads fixed-size chunks until end of file.
 */
#include "settings/file_replace.h"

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
    // Stops after 40 hops, or at a link that cannot be read, and returns the last path reached.
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
        fs::path target = fs::read_symlink(p, ec);
        if (ec)
            break;
        // A relative target counts from the link's own folder: link "a/cfg" pointing at "real.cfg"
        // leads to "a/real.cfg".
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
    const fs::path target = resolve_links(fs::path(path));
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    mode_t mode = 0;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "it is a folder";
        if ((st.st_mode & 0222) == 0)
            return "the file is read-only";
        mode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        // umask can only be read by setting it, so it is put back at once; a new file gets 0666
        // less the mask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    } else {
        return errno_text(errno);
    }

    // The temporary file sits beside the target so the rename stays within one file system; for
    // "cfg" the template is "./.cfg.XXXXXX".
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string tmpl = (dir / name).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return errno_text(errno);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return errno_text(err);
    };
    const char *data = content.data();
    size_t left = content.size();
    // write may take fewer bytes than asked or be interrupted, so it loops until every byte is
    // out.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // mkstemp creates the file for its owner only, hence fchmod; fsync puts the bytes on disk
    // before the name points at them.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return errno_text(err);
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return errno_text(err);
    }
    return {};
}

bool read_whole_file(const std::string &path, std::string &content, std::string &error)
{
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno_text(errno);
        return false;
    }
    struct stat st;
    // The size only sizes the reserve; reading still runs to end of file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno_text(errno);
            ::close(fd);
            content.clear();
            return false;
        }
        content.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace corvane
