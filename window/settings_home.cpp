// Corvane's own folder: found from the environment, made when missing, filled with the
// built-in samples, and given the settings an earlier version left at its old places.
#include "window/settings_home.h"
#include "core/settings/file_replace.h"
#include "window/local_text.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The samples are resources of the window library, a static one: kept only when asked for by name.
static void keep_samples()
{
    static const bool kept = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    (void)kept;
}

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

const char *const Samples[] = {"sound8_11.wav", "sound8_22.wav", "sound16_11.wav", "sound16_22.wav"};

// A home is a place of its own: an absolute path that is not the root of everything.
bool usable_home(const std::string &home)
{
    return !home.empty() && home[0] == '/' && home.find_first_not_of('/') != std::string::npos;
}

std::string base_home(const HomeInputs &in)
{
    if (usable_home(in.home))
        return in.home;
    if (usable_home(in.account_home))
        return in.account_home;
    return {};
}

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool present(const fs::path &p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool same_folder(const fs::path &a, const fs::path &b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

QString shown(const fs::path &p)
{
    return shownText(QDir::toNativeSeparators(fromLocal(p.string())));
}

// A rename, or across file systems a copy and a removal. A file already at `to` is never
// replaced, and the original stays unless its copy is whole.
std::error_code move_file(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    if (present(to))
        return std::make_error_code(std::errc::file_exists);
    fs::rename(from, to, ec);
    if (ec != std::errc::cross_device_link)
        return ec;
    ec.clear();
    if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) {
        std::error_code ignored;
        if (ec != std::errc::file_exists)
            fs::remove(to, ignored);
        return ec ? ec : std::make_error_code(std::errc::io_error);
    }
    fs::remove(from, ec);
    return {};
}

// Only the player's own files are taken: read as settings, they could name any program to run.
std::string own_file_refusal(const fs::path &file)
{
    return corvane::check_own_file(file.string()).refusal;
}

// The moved file is Corvane's now: the player's alone.
void make_private(const fs::path &file)
{
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
}

struct OldPlace
{
    fs::path folder;
    bool own; // the earlier version's own folder: its named copies move too
};

// The settings file of the newest old place moves home with the files that belong to it; the
// note says from where, or why it stayed.
QStringList take_over(const fs::path &home, const std::vector<OldPlace> &places)
{
    if (present(home / "crvx.ini"))
        return {};
    const OldPlace *from = nullptr;
    fs::file_time_type newest;
    for (const OldPlace &place : places) {
        std::error_code ec;
        if (place.folder.empty() || same_folder(place.folder, home)
            || !fs::is_regular_file(place.folder / "crvx.ini", ec))
            continue;
        const fs::file_time_type time = fs::last_write_time(place.folder / "crvx.ini", ec);
        if (!ec && (!from || time > newest)) {
            from = &place;
            newest = time;
        }
    }
    if (!from)
        return {};
    if (const std::string refusal = own_file_refusal(from->folder / "crvx.ini"); !refusal.empty())
        return {QStringLiteral("Settings in %1 were not taken: %2.")
                    .arg(shown(from->folder / "crvx.ini"), shownText(fromLocal(refusal)))};
    if (const std::error_code ec = move_file(from->folder / "crvx.ini", home / "crvx.ini"))
        return {QStringLiteral("Settings of an earlier version in %1 could not be moved to %2 (%3); "
                               "they stay there.")
                    .arg(shown(from->folder), shown(home), QString::fromLocal8Bit(ec.message()))};
    std::vector<fs::path> others;
    for (const char *sample : Samples)
        others.push_back(from->folder / sample);
    if (from->own) {
        std::error_code ec;
        for (fs::directory_iterator it(from->folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".cvx")
                others.push_back(it->path());
    }
    make_private(home / "crvx.ini");
    QStringList moved{QStringLiteral("crvx.ini")}, stayed;
    for (const fs::path &file : others) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            continue;
        const QString name = shown(file.filename());
        if (!own_file_refusal(file).empty() || move_file(file, home / file.filename())) {
            stayed << name;
            continue;
        }
        make_private(home / file.filename());
        moved << name;
    }
    QString note = QStringLiteral("Settings moved here from %1 (%2).")
                       .arg(shown(from->folder), moved.join(QStringLiteral(", ")));
    if (!stayed.isEmpty())
        note += QStringLiteral(" Left there: %1.").arg(stayed.join(QStringLiteral(", ")));
    return {note};
}

// The program's own samples, put back where missing; the player's own copies stay.
void put_back_samples(const fs::path &home)
{
    keep_samples();
    for (const char *sample : Samples) {
        const fs::path target = home / sample;
        if (present(target))
            continue;
        QFile::copy(QStringLiteral(":/corvane/samples/") + QLatin1String(sample), fromLocal(target.string()));
        std::error_code ec;
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, ec);
    }
}

// Without a home: a folder in the temporary folder that only this user owns.
fs::path private_folder()
{
#ifdef _WIN32
    return fs::temp_directory_path() / "corvane";
#else
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    const fs::path own = (ec ? fs::path("/tmp") : temp) / ("corvane-" + std::to_string(getuid()));
    ::mkdir(own.c_str(), 0700);
    struct stat st;
    if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return own;
    std::string fresh = ((ec ? fs::path("/tmp") : temp) / "corvane-XXXXXX").string();
    if (::mkdtemp(fresh.data()))
        return fresh;
    return own;
#endif
}

} // namespace

HomeInputs home_inputs()
{
    HomeInputs in{env("XDG_CONFIG_HOME"), env("XDG_DATA_HOME"), env("XDG_STATE_HOME"), env("HOME"), {}};
#ifndef _WIN32
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        in.account_home = pw->pw_dir;
#endif
    return in;
}

std::string config_folder(const HomeInputs &in, std::string *why)
{
    if (!in.config_home.empty() && in.config_home[0] == '/')
        return (fs::path(in.config_home) / "corvane").string();
    const std::string home = base_home(in);
    if (!home.empty())
        return (fs::path(home) / ".config" / "corvane").string();
    if (why)
        *why = in.home.empty() ? "HOME is not set" : "HOME is \"" + in.home + "\", not a folder of its own";
    return {};
}

std::string state_folder(const HomeInputs &in)
{
    if (!in.state_home.empty() && in.state_home[0] == '/')
        return (fs::path(in.state_home) / "corvane").string();
    const std::string home = base_home(in);
    return home.empty() ? std::string() : (fs::path(home) / ".local" / "state" / "corvane").string();
}

std::string old_data_folder(const HomeInputs &in)
{
    if (!in.data_home.empty() && in.data_home[0] == '/')
        return (fs::path(in.data_home) / "corvane").string();
    const std::string home = base_home(in);
    return home.empty() ? std::string() : (fs::path(home) / ".local" / "share" / "corvane").string();
}

namespace {

// Portable: a settings file of the player's own beside the program keeps everything there.
bool portable(const fs::path &beside)
{
    std::error_code ec;
    return !beside.empty() && fs::is_regular_file(beside / "crvx.ini", ec) &&
           own_file_refusal(beside / "crvx.ini").empty();
}

// Makes the folder and those missing on the way to it, each for the player alone.
std::error_code make_folder(const fs::path &folder)
{
    std::error_code ec;
    fs::path walked = folder.root_path();
    for (const fs::path &part : folder.relative_path()) {
        walked /= part;
        if (::mkdir(walked.c_str(), 0700) != 0 && errno != EEXIST)
            return std::error_code(errno, std::generic_category());
    }
    if (!fs::is_directory(folder, ec))
        return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    return {};
}

fs::path own_folder(const HomeInputs &in, std::string *why)
{
#ifdef _WIN32
    (void)in;
    (void)why;
    return local(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) / "corvane";
#else
    return config_folder(in, why);
#endif
}

} // namespace

QString settings_folder(const HomeInputs &in, const QString &programFolder)
{
    const fs::path beside = local(programFolder);
    fs::path folder = portable(beside) ? beside : own_folder(in, nullptr);
    if (folder != beside && !folder.empty() && !corvane::own_folder_refusal(folder.string()).empty())
        folder.clear();
    return folder.empty() ? QString() : QDir::toNativeSeparators(fromLocal(folder.string()));
}

SettingsHome open_settings_home(const HomeInputs &in, const QString &programFolder)
{
    SettingsHome out;
    const fs::path beside = local(programFolder);
    std::error_code ec;
    if (portable(beside)) {
        put_back_samples(beside);
        out.folder = QDir::toNativeSeparators(fromLocal(beside.string()));
        return out;
    }

    std::string why;
    fs::path folder = own_folder(in, &why);
    if (!folder.empty()) {
        // A folder on the way that is not the player's alone could hand them another's settings.
        if (const std::string refusal = corvane::own_folder_refusal(folder.string()); !refusal.empty()) {
            why = QStringLiteral("%1 is not used: %2")
                      .arg(shown(folder), shownText(fromLocal(refusal)))
                      .toStdString();
            folder.clear();
        } else if (const std::error_code made = make_folder(folder)) {
            why = QStringLiteral("%1 cannot be made: %2")
                      .arg(shown(folder), QString::fromLocal8Bit(made.message()))
                      .toStdString();
            folder.clear();
        }
    }
    if (folder.empty()) {
        folder = private_folder();
        out.warning = QStringLiteral("Corvane has no folder of its own for its settings (%1). They are read "
                                     "and saved in %2 for now; set HOME or XDG_CONFIG_HOME to keep them.")
                          .arg(QString::fromStdString(why), shown(folder));
    } else {
        // The menu's old folder first: when it is also the working folder, its named copies move.
        std::vector<OldPlace> places{{old_data_folder(in), true}};
        if (const fs::path current = fs::current_path(ec); !ec && current.is_absolute())
            places.push_back({current, false});
        out.notes = take_over(folder, places);
    }
    put_back_samples(folder);
    out.folder = QDir::toNativeSeparators(fromLocal(folder.string()));
    return out;
}

} // namespace corvane::ui
