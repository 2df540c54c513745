/*
 * Builds benchmark inputs on disk with POSIX calls and Qt paths: game trees, folders padded to a
 * file count, PAK archives and loose copies of one shared small map, a settings file the window
 * writes itself, and autoexec.cfg texts of an exact size. Random names come from mt19937
 * generators with fixed seeds, so a rerun draws the same names. script_seams must be installed
 * before write_settings, which builds two windows and then uses take_boxes to check that neither
 * opened a box. The file-level list boxes carries texts from the box handler to take_boxes.
 */
#include "bench/fixtures.h"

#include "support/game_content.h"
#include "window/TForm_Zov.h"
#include "window/seams.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {

// Texts of every box the scripted seam met, in order, until take_boxes empties it.
QStringList boxes;

// Turns a path into the local 8-bit file-name encoding, so the POSIX calls below open the same
// file Qt would.
std::string local(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

} // namespace

void script_seams()
{
    using namespace corvane::seams;
    // Records every box and answers at once: Cancel for a confirmation, Ok for any other kind, so
    // nothing waits for a click.
    setBoxScript([](const Box &box) {
        boxes << box.text;
        return box.kind == BoxKind::Confirmation ? Answer::Cancel : Answer::Ok;
    });
    // File dialogs return no choice, process requests return the text "no game here", samples
    // return nothing, and an exit request runs an empty handler.
    setFileDialogScript([](const FileDialogRequest &) { return std::optional<QString>(); });
    setProcessScript(
        [](const ProcessRequest &) { return std::optional<QString>(QStringLiteral("no game here")); });
    setSampleScript([](const QString &) { return std::optional<QString>(); });
    setExitScript([](int) {});
}

QStringList take_boxes()
{
    // Swapping leaves boxes empty, so the next take_boxes sees only boxes opened after this call.
    QStringList out;
    out.swap(boxes);
    return out;
}

QString make_game_tree(const QString &root)
{
    // mkpath creates any missing parents and succeeds on folders that already exist, so a tree can
    // be rebuilt over an old one.
    QDir().mkpath(root + QStringLiteral("/baseq2/maps"));
    QDir().mkpath(root + QStringLiteral("/baseq2/demos"));
    const QString exe = root + QStringLiteral("/quake2");
    write_bytes(local(exe), {});
    // Adds owner-execute on top of the permissions the new empty file already has.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    return exe;
}

void fill_folder(const QString &dir, const QString &ext, int count)
{
    const std::string folder = local(dir), suffix = local(ext);
    // The seed comes from the folder name's hash, so the same folder draws the same sequence of
    // names on every call.
    std::mt19937 random(static_cast<unsigned>(qHash(dir)));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    // Counts files of any extension already present, so only the shortfall is made: with 40 files
    // and count 100, 60 are created; with 100 or more, none.
    int have = static_cast<int>(QDir(dir).entryList(QDir::Files).size());
    while (have < count) {
        std::string name;
        for (int i = 0; i < 12; ++i)
            name += letters[random() % (sizeof letters - 1)];
        std::string path = folder;
        path.append("/").append(name).append(suffix);
        // O_EXCL fails with EEXIST when a drawn name is taken, so the loop draws again instead of
        // counting one file twice; any other error throws.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            ++have;
        } else if (errno != EEXIST) {
            throw std::runtime_error("cannot create " + path);
        }
    }
}

namespace {

// Every map of a benchmark is the same small valid map: the lists read archives' directories
// and folders' names, not the maps.
const std::string &small_map()
{
    // Built once on the first call and shared by every archive and loose folder.
    static const std::string bytes = testing::minimalBsp("A Level");
    return bytes;
}

} // namespace

QStringList fill_paks(const QString &dir, int paks, int count)
{
    QDir().mkpath(dir);
    // Seeded with count, so the same count gives the same names.
    std::mt19937 random(static_cast<unsigned>(count));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    QStringList names;
    for (int p = 0; p < paks; ++p) {
        testing::Members members;
        // Integer division splits the maps over the archives: count 10 and paks 3 give index
        // ranges 0–2, 3–5 and 6–9, that is 3, 3 and 4 maps, always summing to count.
        for (int i = p * count / paks; i < (p + 1) * count / paks; ++i) {
            // A counter in the name keeps every name apart.
            std::string name = "m" + std::to_string(i) + "_";
            // After the counter come 4 to 15 random letters.
            const int length = 4 + static_cast<int>(random() % 12);
            for (int k = 0; k < length; ++k)
                name += letters[random() % (sizeof letters - 1)];
            names << QString::fromStdString(name);
            members.emplace_back("maps/" + name + ".bsp", small_map());
        }
        write_bytes(local(dir + QStringLiteral("/pak%1.pak").arg(p)), testing::pakArchive(members));
    }
    return names;
}

void write_loose_maps(const QString &dir, const QStringList &names)
{
    QDir().mkpath(dir);
    for (const QString &name : names)
        write_bytes(local(dir + QLatin1Char('/') + name + QStringLiteral(".bsp")), small_map());
}

void write_settings(const QString &start, const QString &exe)
{
    // For both windows, start is the current folder and its parent is XDG_CONFIG_HOME; both are
    // restored when the scope ends, also on a throw.
    const InFolder in(start);
    {
        // The bare window saves its values at creation with the game's path and autosave on...
        TForm_Zov form(false);
        form.path->setTextFromCode(exe);
        form.save_set->setChecked(true);
        form.savesettings(start + QStringLiteral("/crvx.ini"));
    }
    {
        // ...and a full start from that file saves what a located game adds.
        TForm_Zov form;
        form.savesettings(form.SettingsPath);
    }
    // Collects the boxes of both windows, so a box from either one makes the fixture fail.
    const QStringList seen = take_boxes();
    if (!seen.isEmpty())
        throw std::runtime_error("making the settings file opened boxes: " + local(seen.join(" | ")));
}

void add_foreign_lines(const QString &settings, int count)
{
    std::string text = read_bytes(local(settings));
    // Half as foreign keys inside sections the program reads, half in a section of their own.
    std::string inside, outside = "\r\n[Another tool]\r\n";
    for (int i = 0; i < count; ++i) {
        std::string line =
            "foreign_key_" + std::to_string(i) + "=some value number " + std::to_string(i) + "\r\n";
        (i % 2 ? outside : inside) += line;
    }
    const size_t main = text.find("[Main]\r\n");
    if (main == std::string::npos)
        throw std::runtime_error("settings file without [Main]");
    // 8 is the length of "[Main]\r\n", so the foreign lines come right after the header, before
    // the section's first key.
    text.insert(main + 8, inside);
    text += outside;
    write_bytes(local(settings), text);
}

std::string ordinary_script(std::size_t bytes)
{
    static const char *const lines[] = {
        "bind w +forward",
        "bind s +back",
        "bind a +moveleft",
        "bind d +moveright",
        "set cl_run 1",
        "set sensitivity 5.5",
        "alias +zoom \"fov 30\"",
        "  exec q2config.cfg ",
        "echo ready",
        "name Player",
        "set hand 0",
        "// a comment line of the player's own",
    };
    std::string out;
    out.reserve(bytes + 64);
    for (size_t i = 0; out.size() < bytes; ++i) {
        out += lines[i % std::size(lines)];
        if (i % 7 == 0)
            out.append(" ").append(std::to_string(i));
        out += "\r\n";
    }
    // Cuts to the exact size, possibly through a line or before its CRLF; bytes 0 gives an empty
    // text.
    out.resize(bytes);
    return out;
}

std::string pathological_script(std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + 4096);
    // The fixed seed gives the same text on every call.
    std::mt19937 random(26);
    while (out.size() < bytes) {
        // Between 1 and 4000 blanks, then the command with one or two blanks before its argument;
        // there is never a line break.
        out.append(1 + random() % 4000, ' ');
        out += (random() % 2) ? "exec q2config.cfg" : "exec  q2config.cfg";
    }
    out.resize(bytes);
    return out;
}

void write_bytes(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where the last call
        // stopped.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

std::string read_bytes(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read " + path);
    std::string out;
    char buf[1 << 16];
    // Reads in 64 KiB chunks until read returns zero or less.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

} // namespace bench
