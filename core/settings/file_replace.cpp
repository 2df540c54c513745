#include "core/settings/file_replace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <algorithm>
#include <mutex>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TempTag = "~corvane.";
constexpr std::string_view BackupTag = "~corvane-backup.";

std::string errno_text(int err)
{
    return std::strerror(err);
}

bool foreign_owner(uid_t owner)
{
    return owner != ::geteuid() && owner != 0;
}

// The look-up behind private_group, asked of the system's user and group databases.
bool look_up_private_group(gid_t gid)
{
    struct passwd pw, *pwp = nullptr;
    struct group gr, *grp = nullptr;
    std::vector<char> pw_buf(16384), gr_buf(65536);
    if (::getpwuid_r(::geteuid(), &pw, pw_buf.data(), pw_buf.size(), &pwp) != 0 || !pwp ||
        pw.pw_gid != gid)
        return false;
    if (::getgrgid_r(gid, &gr, gr_buf.data(), gr_buf.size(), &grp) != 0 || !grp ||
        std::strcmp(gr.gr_name, pw.pw_name) != 0)
        return false;
    for (char **member = gr.gr_mem; member && *member; ++member)
        if (std::strcmp(*member, pw.pw_name) != 0)
            return false;
    return true;
}

// Whether `gid` is the user's private group (the user's primary group, named after the user,
// with no other members): systems that give each user such a group run with umask 002, so
// the user's own folders are group-writable without anyone else being able to write them.
// A save asks this of every such folder on its way, and each look-up reads the databases
// anew, so the answer is kept while /etc/passwd and /etc/group stay as they were, and a few
// seconds at most (a directory service changes without them).
bool private_group(gid_t gid)
{
    struct Answer
    {
        uid_t user;
        gid_t group;
        bool is_private;
        std::time_t taken;
        struct timespec passwd, groups;
    };
    static std::mutex mutex;
    static std::vector<Answer> known;
    constexpr std::time_t KeptSeconds = 5;
    const auto changed = [](const char *file) {
        struct stat st;
        return ::stat(file, &st) == 0 ? st.st_mtim : timespec{-1, 0};
    };
    const uid_t user = ::geteuid();
    const std::time_t now = std::time(nullptr);
    const struct timespec passwd = changed("/etc/passwd"), groups = changed("/etc/group");
    const auto same = [](const timespec &a, const timespec &b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    {
        const std::lock_guard<std::mutex> hold(mutex);
        for (const Answer &a : known)
            if (a.user == user && a.group == gid && now >= a.taken && now - a.taken < KeptSeconds &&
                same(a.passwd, passwd) && same(a.groups, groups))
                return a.is_private;
    }
    const bool is_private = look_up_private_group(gid);
    const std::lock_guard<std::mutex> hold(mutex);
    std::erase_if(known, [&](const Answer &a) { return a.user == user && a.group == gid; });
    if (known.size() < 64)
        known.push_back({user, gid, is_private, now, passwd, groups});
    return is_private;
}

// Whether the permission bits let users other than the owner write.
bool others_may_write_mode(const struct stat &st)
{
    return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !private_group(st.st_gid));
}

// Whether users other than the user (and root) may make names in the folder: its group or all
// may write it, or it belongs to another user, who may give themselves that right.
bool others_may_write(const fs::path &dir)
{
    struct stat st;
    return ::stat(dir.empty() ? "." : dir.c_str(), &st) == 0 &&
           (others_may_write_mode(st) || foreign_owner(st.st_uid));
}

// The file a path finally names, following symbolic links in every part of it as the system
// would (up to a sane depth). A link in a folder that others may write is followed only when
// the user or root made it, the rule of the kernel's fs.protected_symlinks made general:
// otherwise another user could point the write at any file of the user's. `refusal` then says
// which link, and the path returned is the link's own.
fs::path resolve_links(const fs::path &given, std::string &refusal)
{
    std::error_code ec;
    fs::path path = given;
    if (path.is_relative()) {
        const fs::path here = fs::current_path(ec);
        if (!ec)
            path = here / path;
    }
    std::vector<fs::path> todo; // parts still to walk, the next one last
    auto push = [&todo](const fs::path &p) {
        const fs::path relative = p.relative_path();
        std::vector<fs::path> parts(relative.begin(), relative.end());
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    push(path);
    fs::path done = path.root_path();
    for (int links = 0; !todo.empty();) {
        const fs::path part = todo.back();
        todo.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // What is walked so far holds no link, so its parent is the folder above.
            if (!done.empty() && done != done.root_path() && done.filename() != "..")
                done = done.parent_path();
            else if (done != done.root_path())
                done /= part;
            continue;
        }
        fs::path next = done / part;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ++links > 40) {
            done = std::move(next);
            continue;
        }
        if (foreign_owner(st.st_uid) && others_may_write(done)) {
            refusal = "the link " + next.string() +
                      " was made by another user in a folder others may write, and is not followed";
            return next;
        }
        const fs::path target = fs::read_symlink(next, ec);
        if (ec) {
            done = std::move(next);
            continue;
        }
        if (target.is_absolute())
            done = target.root_path();
        push(target);
    }
    return done.empty() ? fs::path(".") : done;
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


// The process id in a name made by temp_pattern with `tag`, or 0 for any other name.
pid_t writer_of(std::string_view name, std::string_view tag = TempTag)
{
    constexpr std::size_t Random = 7; // "." and six characters
    if (name.size() < 2 + tag.size() + 1 + Random || name.front() != '.')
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
    if (digits == name.size() || name.size() - digits > 9 || digits < 2 + tag.size() ||
        name.substr(digits - tag.size(), tag.size()) != tag)
        return 0;
    pid_t pid = 0;
    for (const char c : name.substr(digits))
        pid = pid * 10 + (c - '0');
    return pid;
}

// Whether `entry` is a file made by temp_pattern with `tag` for the file named `name`.
bool made_for(std::string_view entry, std::string_view name, std::string_view tag)
{
    return writer_of(entry, tag) > 0 && entry.size() > 1 + name.size() + tag.size() &&
           entry.substr(1, name.size()) == name && entry.substr(1 + name.size(), tag.size()) == tag;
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

InPlaceFaults faults;
std::function<void(const std::string &)> repair_report;

void report(const std::string &line)
{
    if (repair_report)
        repair_report(line);
    else
        std::fprintf(stderr, "corvane: %s\n", line.c_str());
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

// Copies the whole of `from` over the start of `to`, counting the writes for the planted faults
// when `planted` is set, and touching the file `touched` before each write when given.
bool copy_all(int from, int to, bool planted = false, int touched = -1)
{
    char buffer[1 << 16];
    int writes = 0;
    for (off_t at = 0;;) {
        std::size_t want = sizeof buffer;
        if (planted && faults.kill_after >= 0) {
            if (at >= faults.kill_after)
                ::raise(SIGKILL);
            want = static_cast<std::size_t>(std::min<long long>(faults.kill_after - at, want));
        }
        const ssize_t n = ::pread(from, buffer, want, at);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (planted && faults.fail_write > 0 && ++writes == faults.fail_write) {
            errno = EIO;
            return false;
        }
        if (touched >= 0)
            ::futimens(touched, nullptr);
        if (!write_all(to, buffer, static_cast<std::size_t>(n), at))
            return false;
        at += n;
    }
}

// Writes the whole of `from` over `to` and cuts `to` at its end, on disk when it returns true.
bool overwrite(int to, int from)
{
    struct stat st;
    return ::fstat(from, &st) == 0 && copy_all(from, to) && ::ftruncate(to, st.st_size) == 0 &&
           ::fsync(to) == 0;
}

void sync_folder(const fs::path &dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path folder_of(const fs::path &file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Opens the regular file `path` (its links already followed) without waiting on a FIFO; -1 with
// errno set when there is no such file or it is something else.
int open_regular(const fs::path &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A folder made by the user for the user alone, or nothing.
bool private_folder(const fs::path &dir)
{
    ::mkdir(dir.c_str(), 0700);
    struct stat st;
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// FNV-1a: the same name for the same file in every run and every build.
std::string name_hash(const std::string &text)
{
    unsigned long long h = 14695981039346656037ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", h);
    return out;
}

enum class Lock { Held, Taken, None };

// Takes the lock of `target` (its links already followed), waiting up to LockWaitMilliseconds
// for another run of the user's. `fd` is the lock file's, open, when Held; Taken when it stayed
// taken; None without a folder of lock files or a lock file of the user's own.
Lock take_lock(const fs::path &target, int &fd)
{
    fd = -1;
    const std::string folder = lock_folder();
    if (folder.empty())
        return Lock::None;
    const fs::path file = fs::path(folder) / (name_hash(target.lexically_normal().string()) + ".lock");
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        return Lock::None;
    for (int waited = 0;; waited += 10) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Lock::Held;
        if (errno != EWOULDBLOCK && errno != EINTR) // a file system without locks
            return Lock::Held;
        if (waited >= LockWaitMilliseconds)
            break;
        ::usleep(10000);
    }
    ::close(fd);
    fd = -1;
    return Lock::Taken;
}

const char *const LockTaken = "another run of Corvane keeps the file locked";

// Why a backup is not the text an interrupted save of the file replaced, or nothing. The save
// keeps touching its backup while it writes the file, so the file's last change comes at most
// a moment after the backup's; a file changed later was changed by someone else since.
std::string stale_backup(const struct stat &backup, const struct stat *file)
{
    if (static_cast<unsigned long long>(backup.st_size) > BackupSizeLimit)
        return "it is larger than " + std::to_string(BackupSizeLimit >> 20) + " MB";
    if (!file)
        return {};
    if (backup.st_size == 0 && file->st_size > 0)
        return "it is empty and the file is not";
    if (file->st_mtim.tv_sec > backup.st_mtim.tv_sec + BackupAgeSlackSeconds)
        return "it is older than the file's last change";
    return {};
}

constexpr std::string_view AsideTag = "~corvane-set-aside.";

// Puts back the old text that a write in place of `target` left in its backup when it was
// stopped part-way, and removes the backup. With the file's lock held (`locked`), no writer of
// it is at work, so the temporary files of its name are a killed writer's too and go at once.
// The backups are the user's own: one that someone else made is never copied into the file,
// nor one that is not the interrupted save's (see stale_backup), which is set aside instead.
void repair(const fs::path &target, bool locked)
{
    const fs::path dir = folder_of(target);
    const std::string name = target.filename().string();
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    const uid_t me = ::geteuid();
    std::vector<std::string> backups;
    std::string newest;
    struct stat newest_st = {};
    while (const dirent *e = ::readdir(d)) {
        const bool backup = made_for(e->d_name, name, BackupTag);
        if (!backup && !(locked && made_for(e->d_name, name, TempTag)))
            continue;
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != me || st.st_nlink != 1)
            continue;
        if (!backup) {
            ::unlinkat(dfd, e->d_name, 0);
            continue;
        }
        backups.emplace_back(e->d_name);
        if (newest.empty() || st.st_mtim.tv_sec > newest_st.st_mtim.tv_sec ||
            (st.st_mtim.tv_sec == newest_st.st_mtim.tv_sec &&
             st.st_mtim.tv_nsec > newest_st.st_mtim.tv_nsec)) {
            newest = e->d_name;
            newest_st = st;
        }
    }
    ::closedir(d);
    if (backups.empty())
        return;

    const fs::path kept = dir / newest;
    struct stat file_st;
    const bool file_there = ::lstat(target.c_str(), &file_st) == 0;
    if (const std::string stale = stale_backup(newest_st, file_there ? &file_st : nullptr); !stale.empty()) {
        // Older backups are older still: none of them is the interrupted save's either.
        for (const std::string &b : backups) {
            std::string aside = b;
            aside.replace(aside.find(BackupTag), BackupTag.size(), AsideTag);
            if (::rename((dir / b).c_str(), (dir / aside).c_str()) != 0)
                continue;
            if (b == newest)
                report("a backup of " + target.string() + " was not put back (" + stale +
                       "); it is kept in " + (dir / aside).string());
        }
        sync_folder(dir);
        return;
    }

    std::string why;
    const int to = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (to < 0 && errno == ENOENT) {
        // The file itself is gone: the backup takes its name.
        if (::rename(kept.c_str(), target.c_str()) != 0)
            why = errno_text(errno);
        else
            backups.erase(std::find(backups.begin(), backups.end(), newest));
    } else if (to < 0) {
        why = errno_text(errno);
    } else {
        const int from = ::open(kept.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (from < 0 || !overwrite(to, from))
            why = errno_text(errno);
        if (from >= 0)
            ::close(from);
        ::close(to);
    }
    if (!why.empty()) {
        report("a save of " + target.string() + " was interrupted, and its old text could not be put back (" +
               why + "); it is kept in " + kept.string());
        return;
    }
    for (const std::string &b : backups)
        ::unlinkat(AT_FDCWD, (dir / b).c_str(), 0);
    sync_folder(dir);
    report(target.string() + " was put back as it was before a save that was interrupted");
}

} // namespace

void set_repair_report(std::function<void(const std::string &)> report)
{
    repair_report = std::move(report);
}

void set_in_place_faults(const InPlaceFaults &planted)
{
    faults = planted;
}

namespace {

// A folder that is the user's alone as it stands (nothing is made).
bool user_only_folder(const char *dir)
{
    struct stat st;
    return ::lstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string find_lock_folder(uid_t user)
{
    const std::string uid = std::to_string(user);
    const fs::path runtime = "/run/user/" + uid;
    if (user_only_folder(runtime.c_str()) && private_folder(runtime / "corvane-locks"))
        return (runtime / "corvane-locks").string();
    const fs::path temp = "/tmp/corvane-locks-" + uid;
    return private_folder(temp) ? temp.string() : std::string();
}

} // namespace

std::string lock_folder()
{
    // Found once for the run; each later call only looks again at what may have changed since:
    // the folder itself, and for the one in /tmp, whether the runtime folder came meanwhile.
    static std::mutex mutex;
    static std::string known;
    static uid_t known_user = 0;
    const uid_t user = ::geteuid();
    const std::lock_guard<std::mutex> hold(mutex);
    if (!known.empty() && known_user == user && user_only_folder(known.c_str()) &&
        (known.starts_with("/run/user/") || !user_only_folder(("/run/user/" + std::to_string(user)).c_str())))
        return known;
    known = find_lock_folder(user);
    known_user = user;
    return known;
}

namespace {

// The owner and permission half of the rule of check_own_file, for what `path` names.
std::string owner_refusal(const fs::path &path, const struct stat &st)
{
    if (foreign_owner(st.st_uid))
        return "it belongs to another user";
    if (others_may_write_mode(st) && others_may_write(folder_of(path)))
        return "others may change it, in a folder others may write";
    return {};
}

} // namespace

OwnFileCheck check_own_file(const std::string &path)
{
    std::string refusal;
    const fs::path target = resolve_links(fs::path(path), refusal);
    if (!refusal.empty()) {
        OwnFileCheck out;
        out.refusal = std::move(refusal);
        return out;
    }
    return check_own_target(target.string());
}

OwnFileCheck check_own_target(const std::string &target)
{
    OwnFileCheck out;
    struct stat st;
    if (::stat(target.c_str(), &st) != 0)
        return out;
    out.exists = true;
    out.device = static_cast<unsigned long long>(st.st_dev);
    out.inode = static_cast<unsigned long long>(st.st_ino);
    out.refusal = owner_refusal(fs::path(target), st);
    return out;
}

std::string own_folder_refusal(const std::string &path)
{
    std::string refusal;
    const fs::path target = resolve_links(fs::path(path), refusal);
    if (!refusal.empty())
        return refusal;
    fs::path walked = target.root_path();
    for (const fs::path &part : target.relative_path()) {
        walked /= part;
        struct stat st;
        if (::stat(walked.c_str(), &st) != 0)
            break; // what is missing is made by the user
        if (const std::string why = owner_refusal(walked, st); !why.empty()) {
            // A shared folder such as /tmp lets others make names, not take the user's.
            // The folder itself must be the user's alone.
            if (walked == target ||
                !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && !foreign_owner(st.st_uid)))
                return walked.string() + ": " + why;
        }
    }
    return {};
}

FileLock::FileLock(const std::string &path)
{
    const fs::path target = resolve_links(fs::path(path), refusal_);
    if (!refusal_.empty())
        return;
    target_ = target.string();
    const Lock lock = take_lock(target, fd_);
    struct stat st;
    if (lock == Lock::Held)
        repair(target, true);
    else if (lock == Lock::None && ::lstat(target.c_str(), &st) != 0 && errno == ENOENT)
        repair(target, false); // a backup whose file is gone takes its name
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void repair_interrupted_write(const std::string &path)
{
    const FileLock repaired(path);
}

std::string replace_file(const std::string &path, std::string_view content)
{
    FileReplacement file(path);
    file.write(content);
    return file.commit();
}

FileReplacement::FileReplacement(const std::string &path)
{
    const fs::path target = resolve_links(fs::path(path), error_);
    if (!error_.empty())
        return;
    const fs::path dir = folder_of(target);
    target_ = target.string();

    const Lock lock = take_lock(target, lock_);
    if (lock == Lock::Taken) {
        error_ = LockTaken;
        return;
    }
    struct stat st;
    int found = ::stat(target.c_str(), &st);
    // What an interrupted write left is put back first: under the lock, or when the file is
    // gone, its backup takes its name again before anything is written.
    if (lock == Lock::Held || (found != 0 && errno == ENOENT)) {
        repair(target, lock == Lock::Held);
        found = ::stat(target.c_str(), &st);
    }
    if (found == 0) {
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
        old_ = open_regular(target, O_RDWR);
        if (old_ < 0 || ::fstat(old_, &st) != 0) {
            error_ = errno_text(errno);
            return;
        }
        exists_ = true;
        mode_ = st.st_mode & 07777;
        owner_ = st.st_uid;
        group_ = st.st_gid;
        // A rename would give the new text to this name alone and leave the others the old one.
        in_place_ = st.st_nlink > 1;
    } else if (errno == ENOENT) {
        // A new file is the user's alone.
        mode_ = 0600;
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
    if (old_ >= 0)
        ::close(old_);
    // Last, so that no other writer of the file sees this one's temporary file under the lock.
    if (lock_ >= 0)
        ::close(lock_);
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
    if (!temp_.empty())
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
    if (in_place_)
        return commit_in_place();
    // Owner and group were set first: changing them may clear the set-id bits that this sets.
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
        fail(errno_text(errno));
        return error_;
    }
    if (faults.kill_after >= 0 || faults.kill_after_cut)
        ::raise(SIGKILL);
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
// on disk under the backup's name before the target changes, so that whatever stops the write
// part-way, a complete old text remains, which the next reader or writer of the file puts back
// (see repair). The new text then goes over the old from the start and the file is cut at its
// end: the other names and the owner stay, and no tail of a longer old text remains.
std::string FileReplacement::commit_in_place()
{
    const fs::path target_path(target_);
    const fs::path dir = folder_of(target_path);
    // The copy becomes the backup only once it is complete; until then it is an ordinary
    // temporary file, which a later run may remove.
    std::string copy = temp_pattern(dir, target_path.filename().string(), TempTag);
    const int backup = ::mkostemp(copy.data(), O_CLOEXEC);
    if (backup < 0) {
        fail(errno_text(errno));
        return error_;
    }
    std::string backup_name = copy;
    backup_name.replace(copy.rfind(TempTag), TempTag.size(), BackupTag);
    if (!copy_all(old_, backup) || ::fsync(backup) != 0 || ::rename(copy.c_str(), backup_name.c_str()) != 0) {
        const int err = errno;
        ::close(backup);
        ::unlink(copy.c_str());
        fail(errno_text(err));
        return error_;
    }
    sync_folder(dir);

    // The backup is touched before each piece, so that its time tells it is this save's.
    bool done = copy_all(fd_, old_, true, backup) && ::futimens(backup, nullptr) == 0 &&
                ::ftruncate(old_, static_cast<off_t>(written_)) == 0;
    if (done && faults.kill_after_cut)
        ::raise(SIGKILL);
    done = done && ::fsync(old_) == 0;
    if (done) {
        ::unlink(backup_name.c_str());
    } else {
        const int err = errno;
        if (overwrite(old_, backup))
            ::unlink(backup_name.c_str());
        else
            error_ = errno_text(err) + "; the old file is kept in " + backup_name;
        if (error_.empty())
            error_ = errno_text(err);
    }
    ::close(backup);
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    temp_.clear();
    return error_;
}

} // namespace corvane
