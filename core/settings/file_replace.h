// Replacing a file as a whole, so that a reader never sees half of it and a failure never
// loses the old one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace corvane {

// Writes `content` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. A symbolic link is written through (its target is replaced, the link stays), and the
// old file's permission bits, owner and group are kept; a link that another user (not root)
// made in a folder others may write is not followed, whatever path leads through it. A file
// the user may not write is refused, also where the folder would allow a replacement; for
// root, so is a file with no write permission bit at all. A file with several names (hard
// links), or whose owner or group the new file could not take, is written in place instead,
// after a complete backup copy beside it that the next reader or writer puts back should the
// write stop part-way. Anything but a regular file is refused before anything is created
// beside it. Returns an empty text on success, otherwise what went wrong; then the old file is
// unchanged and no temporary file is left behind.
//
// Every writer holds an advisory lock (flock) from before it reads the file to after the new
// text is in place, so two writers follow each other instead of mixing. The lock is not the
// file itself, which anyone who may read it could hold, but a lock file of its own (mode 0600)
// in a folder only the user may write (see lock_folder): nobody but the user's own runs can
// keep a save waiting, and those for a moment at most (LockWait). Without such a folder the
// save goes on unlocked.
std::string replace_file(const std::string &path, std::string_view content);

// How long a save or a read waits for another run of the user's that holds the lock.
constexpr int LockWaitMilliseconds = 2000;

// The folder of the lock files: <runtime folder>/corvane-locks when /run/user/<uid> is the
// user's alone, else /tmp/corvane-locks-<uid>; made 0700 when missing. Empty when the folder
// is anyone else's or others may write it.
std::string lock_folder();

// Holds the lock of the file `path` names, after putting back what an interrupted write in
// place left (see replace_file); for a reader that must see a whole text. Without a file, or
// with a lock that stays taken for long, it holds nothing and the read goes on.
class FileLock
{
public:
    explicit FileLock(const std::string &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // The file the path finally names, its links followed by the rule of check_own_file; or
    // why a link on the way is not followed, and then the target is empty.
    const std::string &target() const { return target_; }
    const std::string &refusal() const { return refusal_; }

private:
    int fd_ = -1;
    std::string target_;
    std::string refusal_;
};

// Whether the file `path` names may be taken as the user's own: its settings, a named copy of
// them, a launch file. Refused, with the reason: a link on the way that another user (not
// root) made in a folder others may write (the rule of every write); a file that belongs to
// another user (not root); a file others may write in a folder others may write. A folder
// others may write is one with write permission for its group or for all, or one that belongs
// to another user. Nothing at `path` is no refusal. The device and inode tell a reader whether
// the file it opened is the one looked at.
struct OwnFileCheck
{
    std::string refusal; // empty when the file may be taken
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
OwnFileCheck check_own_file(const std::string &path);
// The same for a path whose links are already followed (a FileLock's or FileReplacement's
// target), so that a save or a read walks its path once.
OwnFileCheck check_own_target(const std::string &target);

// The same rule for a folder the program keeps its own files in, applied to each folder on the
// way from the root: empty when all pass, else which one fails and why.
std::string own_folder_refusal(const std::string &path);

// Puts back what an interrupted write in place of the file left, for a file that others read
// (the game its scripts) before this program next writes it. A backup is put back only when it
// is the interrupted save's: one older than the file's last change (by more than
// BackupAgeSlackSeconds), an empty one where the file is not empty, or one larger than
// BackupSizeLimit is set aside under the name ".<name>~corvane-set-aside.<...>" with a note.
void repair_interrupted_write(const std::string &path);

// A backup is touched before each piece of a write in place, so the file it stands for changes
// at most this long after it.
constexpr int BackupAgeSlackSeconds = 5;
// The largest text a backup puts back: that of the settings file's reader.
constexpr unsigned long long BackupSizeLimit = 64ull << 20;

// Where the lines go that tell of a file put back after an interrupted write: the error
// output unless set.
void set_repair_report(std::function<void(const std::string &)> report);

// Faults a test plants in the write in place, so that it stops at a chosen moment as a kill
// would: the process kills itself once `kill_after` bytes of the new text are in the file
// (the whole text: before the file is cut to its length), or right after the cut when
// `kill_after_cut` is set; or the `fail_write`-th write into the file fails as on a full
// disk. The rename path kills itself before the rename when any kill is asked for.
struct InPlaceFaults
{
    long long kill_after = -1;
    bool kill_after_cut = false;
    int fail_write = 0;
};
void set_in_place_faults(const InPlaceFaults &faults);

// replace_file for content that comes in pieces, so that a file of any size passes through a
// small buffer: the pieces go to the temporary file as they come, and commit() puts it in
// place. Dropped without commit, it removes the temporary file and leaves the old one.
//
// Temporary files are named "." + name + "~corvane." + process id + "." + six characters,
// backups of a write in place "." + name + "~corvane-backup." and the same. Each replacement
// first removes the temporary files in its folder whose process is gone (or which are a day
// old) and that nothing has written for a minute: what a killed run left behind. Under the
// file's lock, those of the same name and its backup are dealt with at once: no writer of
// that file can be at work.
class FileReplacement
{
public:
    explicit FileReplacement(const std::string &path);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Empty while all went well; after the first failure, writing does nothing.
    const std::string &error() const { return error_; }
    // The file replaced, its links followed (see FileLock::target); empty when a link on the
    // way is refused.
    const std::string &target() const { return target_; }
    void write(std::string_view bytes);
    // Returns an empty text when the new file is in place, otherwise what went wrong.
    std::string commit();

private:
    void fail(std::string why);
    bool keep_owner_and_group();
    std::string commit_in_place();
    std::string target_;
    int lock_ = -1; // the lock file, locked
    int old_ = -1;  // the old file, open for a write in place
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
