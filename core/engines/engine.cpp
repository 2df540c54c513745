#include "core/engines/engine.h"

#include "core/common/file_read.h"
#include "core/listings/listing.h"
#include "core/settings/file_replace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// Texts an engine's executable carries. Yamagi prints its build options at start-up (the
// client only): the XDG lines came with 8.70, each build holding one of the pair; the
// system-wide line tells a build that also reads its compiled-in SYSTEMDIR. A system-wide
// Q2PRO build carries its per-user folder's default; a portable one has none.
constexpr std::string_view YamagiMark = "Yamagi Quake II";
constexpr std::string_view Q2proMark = "Q2PRO";
constexpr std::string_view YamagiXdgMark = "+ XDG directory support";
constexpr std::string_view YamagiSystemWideMark = " + Systemwide installation";
constexpr std::string_view Q2proHomeMark = "~/.q2pro";

// Debian's game-data-packager runs the engine through this launcher, linked from /usr/games.
constexpr std::string_view DebianLauncher = "gdp-launcher";

// The engines are well under 1 MB and print their names near the start of their read-only
// data; a few MB hold every mark, whatever size the chosen file is.
constexpr std::uint64_t ScanLimit = 4 << 20;

// A wrapper script is followed this many times at most, so two scripts running each other
// end.
constexpr int WrapperDepth = 4;

// What the first bytes of the chosen file are.
struct Executable
{
    enum class Kind { None, Binary, Script, Text } kind = Kind::None;
    std::string head; // the first ScanLimit bytes
    bool holds(std::string_view mark) const { return head.find(mark) != std::string::npos; }
};

// Reads without blocking and only from a regular file, so a FIFO or a device chosen as the
// game never hangs the window. An ELF or PE file is a program; "#!" starts a script; anything
// else is text that names nothing it runs.
Executable read_executable(const std::string &path)
{
    Executable exe;
    RegularFileReader file(path);
    if (!file.read_head(ScanLimit, exe.head))
        return exe;
    const std::string_view head(exe.head);
    if (head.substr(0, 4) == "\177ELF" || head.substr(0, 2) == "MZ")
        exe.kind = Executable::Kind::Binary;
    else if (head.substr(0, 2) == "#!")
        exe.kind = Executable::Kind::Script;
    else
        exe.kind = Executable::Kind::Text;
    return exe;
}

// The absolute paths a program holds as strings of their own (compiled-in folders), in order.
std::vector<std::string> absolute_strings(const std::string &head)
{
    std::vector<std::string> found;
    size_t i = 0;
    while (i < head.size()) {
        const size_t end = std::min(head.find('\0', i), head.size());
        const std::string_view text(head.data() + i, end - i);
        if (text.size() > 1 && text.size() < 4096 && text.front() == '/' &&
            std::all_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 32 && c != '%' && c != 127; }))
            found.emplace_back(text);
        i = end + 1;
    }
    return found;
}

bool is_folder(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool is_file(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string parent_of(const std::string &path)
{
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string();
}

// Just enough JSON for the launcher's file: the arrays of strings under the top-level keys.
// By hand, as the logic links nothing but the standard library.
class JsonStrings
{
public:
    explicit JsonStrings(std::string_view text) : t_(text) {}

    // The strings of the array under `key` in the top-level object; empty when absent or when
    // the text is no JSON object.
    std::vector<std::string> array(std::string_view key)
    {
        i_ = 0;
        std::vector<std::string> result;
        if (!take('{'))
            return {};
        if (take('}'))
            return {};
        do {
            std::string name;
            if (!string(name) || !take(':'))
                return {};
            if (name == key && peek() == '[') {
                result.clear();
                take('[');
                if (!take(']')) {
                    do {
                        std::string item;
                        if (peek() != '"') {
                            if (!skip_value())
                                return {};
                        } else if (string(item)) {
                            result.push_back(std::move(item));
                        } else {
                            return {};
                        }
                    } while (take(','));
                    if (!take(']'))
                        return {};
                }
            } else if (!skip_value()) {
                return {};
            }
        } while (take(','));
        return take('}') ? result : std::vector<std::string>{};
    }

private:
    char peek()
    {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
        return i_ < t_.size() ? t_[i_] : '\0';
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++i_;
        return true;
    }
    static void append_utf8(std::string &out, unsigned long cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(unsigned long &value)
    {
        if (t_.size() - i_ < 4)
            return false;
        value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = t_[i_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned long>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned long>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned long>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    bool string(std::string &out)
    {
        if (!take('"'))
            return false;
        while (i_ < t_.size()) {
            const char c = t_[i_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ == t_.size())
                return false;
            switch (const char e = t_[i_++]) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned long cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && t_.substr(i_, 2) == "\\u") {
                    i_ += 2;
                    unsigned long low = 0;
                    if (!hex4(low))
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:
                out += e;
                break; // \" \\ \/
            }
        }
        return false;
    }
    bool skip_value(int depth = 0)
    {
        if (depth > 64)
            return false;
        const char c = peek();
        std::string ignored;
        if (c == '"')
            return string(ignored);
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            if (take(close))
                return true;
            do {
                if (c == '{' && (!string(ignored) || !take(':')))
                    return false;
                if (!skip_value(depth + 1))
                    return false;
            } while (take(','));
            return take(close);
        }
        const size_t start = i_;
        while (i_ < t_.size() && std::strchr(",}] \t\r\n", t_[i_]) == nullptr)
            ++i_;
        return i_ > start;
    }

    std::string_view t_;
    size_t i_ = 0;
};

// A launch file names the program the main button runs: one that may not be the player's or
// the system's own (see check_own_file) counts as missing.
std::optional<std::string> read_small_file(const std::string &path)
{
    constexpr std::uint64_t Limit = 1 << 20; // a launch file is a few hundred bytes
    const OwnFileCheck own = check_own_file(path);
    if (!own.exists || !own.refusal.empty())
        return std::nullopt;
    RegularFileReader reader(path, Limit);
    if (reader.status() != FileRead::Read || reader.device() != own.device || reader.inode() != own.inode)
        return std::nullopt;
    std::string content;
    if (!reader.read([&content](std::string_view piece) { content.append(piece); }))
        return std::nullopt;
    return content;
}

// What Debian's launcher will run: the base folder it passes and the first engine it finds.
// The launcher is shared by several games and picks its launch file by the name it was
// started as.
void read_debian_launch(const std::string &launcher, const std::string &invoked_as, GameInstall &install)
{
    const std::string folder = parent_of(launcher);
    std::optional<std::string> text =
        read_small_file(join_path(folder, "launch-" + fs::path(invoked_as).filename().string() + ".json"));
    if (!text)
        text = read_small_file(join_path(folder, "launch-quake2.json"));
    if (!text)
        return;
    JsonStrings json(*text);
    // Only a full path below the root names a base folder: a relative one would be taken from
    // wherever the program stands, and the root holds no game.
    std::vector<std::string> bases = json.array("base_directories");
    std::erase_if(bases, [](const std::string &b) {
        return b.empty() || b.front() != '/' || b.find_first_not_of('/') == std::string::npos;
    });
    const auto base = std::find_if(bases.begin(), bases.end(), is_folder);
    if (base != bases.end())
        install.data_root = *base;
    else if (!bases.empty())
        install.data_root = bases.front();
    // A bare name is looked up on PATH by the launcher; only a full path can be read here.
    for (const std::string &engine : json.array("engines")) {
        if (!engine.empty() && engine.front() == '/' && is_file(engine)) {
            install.executable = engine;
            break;
        }
    }
}

// The first of a program's compiled-in folders that holds the game: a system-wide build's data.
std::string compiled_data_folder(const Executable &exe)
{
    // A program holds a few dozen such strings; a file stuffed with them costs no more.
    constexpr size_t MostLooked = 256;
    const std::vector<std::string> folders = absolute_strings(exe.head);
    for (size_t i = 0; i < folders.size() && i < MostLooked; ++i)
        if (is_folder(join_path(folders[i], "baseq2")))
            return folders[i];
    return {};
}

// The first folder that holds baseq2, or the first folder when none does.
std::string holding_game(const std::vector<std::string> &folders)
{
    for (const std::string &folder : folders)
        if (!folder.empty() && is_folder(join_path(folder, "baseq2")))
            return folder;
    return folders.front();
}

// The engine and build a program's strings name; false when it names none.
bool read_build(const Executable &exe, GameInstall &install)
{
    if (exe.kind != Executable::Kind::Binary)
        return false;
    if (exe.holds(YamagiMark)) {
        install.detected = Engine::Yamagi;
        install.yamagi_home = exe.holds(YamagiXdgMark) ? YamagiHome::Xdg : YamagiHome::Classic;
        if (exe.holds(YamagiSystemWideMark))
            install.system_data = compiled_data_folder(exe);
    } else if (exe.holds(Q2proMark)) {
        install.detected = Engine::Q2pro;
        install.q2pro_system_wide = exe.holds(Q2proHomeMark);
        if (install.q2pro_system_wide)
            install.system_data = compiled_data_folder(exe);
    } else {
        return false;
    }
    install.recognised = true;
    return true;
}

// The words of a script's lines after its first, quotes taken off: where it names the engine.
std::vector<std::string> script_words(std::string_view text)
{
    std::vector<std::string> words;
    const size_t first = text.find('\n');
    if (first == std::string_view::npos)
        return words;
    std::string word;
    for (const char c : text.substr(first + 1)) {
        if (c == '"' || c == '\'')
            continue;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '=') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The value of "key=" in a Flatpak metadata file's [Application] group.
std::string flatpak_command(const std::string &metadata)
{
    const std::optional<std::string> text = read_small_file(metadata);
    if (!text)
        return {};
    bool application = false;
    size_t start = 0;
    while (start <= text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        const std::string_view line(text->data() + start, end - start);
        if (!line.empty() && line.front() == '[')
            application = line.substr(0, 13) == "[Application]";
        else if (application && line.substr(0, 8) == "command=")
            return std::string(line.substr(8));
        start = end + 1;
    }
    return {};
}

// The program a Snap's command runs: the first word of its "command:" line in the snap's
// meta/snap.yaml that is a file inside the snap.
std::string snap_command(const std::string &snap_root, const std::string &app)
{
    const std::optional<std::string> text = read_small_file(join_path(snap_root, "meta/snap.yaml"));
    if (!text)
        return {};
    // The app's block: its name alone on a line indented under "apps:", then its command.
    const std::string key = app + ":";
    size_t at = text->find("\napps:");
    while (at != std::string::npos) {
        at = text->find('\n', at + 1);
        if (at == std::string::npos)
            break;
        const size_t line_end = std::min(text->find('\n', at + 1), text->size());
        std::string_view line(text->data() + at + 1, line_end - at - 1);
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos)
            continue;
        if (indent == 0)
            break; // the next top-level key: the apps are behind

        line.remove_prefix(indent);
        if (line == key) {
            const size_t command = text->find("command:", line_end);
            if (command == std::string::npos)
                return {};
            const size_t end = std::min(text->find('\n', command), text->size());
            for (std::string word : script_words("\n" + text->substr(command + 8, end - command - 8))) {
                for (std::string_view prefix : {"$SNAP/", "${SNAP}/"})
                    if (word.rfind(prefix, 0) == 0)
                        word = word.substr(prefix.size());
                if (word.empty())
                    continue;
                const std::string file = word.front() == '/' ? word : join_path(snap_root, word);
                if (is_file(file))
                    return file;
            }
            return {};
        }
    }
    return {};
}

// The files one inspection may read: a wrapper naming many programs costs no more.
constexpr int MostInspected = 16;

void inspect_within(const std::string &file, GameInstall &install, int depth, int &budget);

// A script that runs an engine: the first absolute path it names that is a program of an
// engine, or a script that leads to one.
// Distributions ship wrappers that enter the engine's folder and run it there
// ("cd /opt/yamagi && exec ./quake2"): a "cd" to a full path makes the paths after it relative
// to that folder, and the engine then starts there.
void follow_script(const Executable &exe, GameInstall &install, int depth, int &budget)
{
    if (depth >= WrapperDepth)
        return;
    const std::vector<std::string> words = script_words(exe.head);
    std::string entered;
    for (size_t i = 0; i < words.size(); ++i) {
        if (budget <= 0)
            return;
        const std::string &word = words[i];
        if (word == "cd" && i + 1 < words.size()) {
            const std::string &to = words[++i];
            entered = to.front() == '/' && is_folder(to) ? to : std::string();
            continue;
        }
        std::string file = word;
        if (word.front() != '/') {
            // Only a path (./quake2, bin/quake2) is taken from the folder entered; a bare name
            // would be looked up on PATH.
            if (entered.empty() || word.find('/') == std::string::npos)
                continue;
            file = join_path(entered, word);
        }
        if (!is_file(file))
            continue;
        GameInstall inner = install;
        if (!entered.empty())
            inner.working_folder = fs::path(entered).lexically_normal().string();
        inspect_within(file, inner, depth + 1, budget);
        if (inner.recognised) {
            install = std::move(inner);
            return;
        }
    }
}

// The engine behind `file` (links followed), into `install`, reading at most `budget` files.
void inspect_within(const std::string &file, GameInstall &install, int depth, int &budget)
{
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(file), ec);
    if (ec)
        resolved = fs::path(file);
    if (!is_file(resolved.string()) || budget-- <= 0)
        return;
    const Executable exe = read_executable(resolved.string());
    if (exe.kind == Executable::Kind::Script) {
        follow_script(exe, install, depth, budget);
        return;
    }
    if (read_build(exe, install) || (depth == 0 && exe.kind == Executable::Kind::Binary))
        install.executable = resolved.string();
}

void inspect_file(const std::string &file, GameInstall &install, int depth)
{
    int budget = MostInspected;
    inspect_within(file, install, depth, budget);
}

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A Snap's command, /snap/bin/<snap>[.<app>], is a link to the snap program; the engine lies in
// /snap/<snap>/current and sees ~/snap/<snap>/current as its home.
bool inspect_snap(const std::string &chosen, const fs::path &resolved, GameInstall &install)
{
    const std::string folder = parent_of(chosen);
    if (resolved.filename() != "snap" || !ends_with(folder, "/bin"))
        return false;
    const std::string name = fs::path(chosen).filename().string();
    const size_t dot = name.find('.');
    const std::string snap = name.substr(0, dot);
    const std::string app = dot == std::string::npos ? name : name.substr(dot + 1);
    install.executable.clear();
    install.sandbox = Sandbox::Snap;
    install.sandbox_name = snap;
    if (const std::string command = snap_command(join_path(parent_of(folder), snap + "/current"), app);
        !command.empty())
        inspect_file(command, install, 1);
    return true;
}

} // namespace

// A Flatpak's exported launcher, <installation>/exports/bin/<id>, runs the application's
// command from <installation>/app/<id>/current/active/files, with ~/.var/app/<id>/data as its
// XDG_DATA_HOME.
bool inspect_flatpak(const std::string &chosen, GameInstall &install)
{
    const std::string folder = parent_of(chosen);
    if (!ends_with(folder, "/exports/bin"))
        return false;
    const std::string id = fs::path(chosen).filename().string();
    const std::string active = join_path(parent_of(parent_of(folder)), "app/" + id + "/current/active");
    install.executable.clear();
    install.sandbox = Sandbox::Flatpak;
    install.sandbox_name = id;
    std::string command = flatpak_command(join_path(active, "metadata"));
    if (command.empty())
        return true;
    // Inside the sandbox the application's files are /app.
    if (command.rfind("/app/", 0) == 0)
        command = join_path(join_path(active, "files"), command.substr(5));
    else if (command.front() != '/')
        command = join_path(join_path(active, "files/bin"), command);
    inspect_file(command, install, 1);
    return true;
}

EngineChoice engine_choice_from_number(int number)
{
    switch (number) {
    case 1:
        return EngineChoice::Original;
    case 2:
        return EngineChoice::Yamagi;
    case 3:
        return EngineChoice::Q2pro;
    default:
        return EngineChoice::Automatic;
    }
}

std::string_view engine_name(Engine engine)
{
    switch (engine) {
    case Engine::Yamagi:
        return "Yamagi Quake II";
    case Engine::Q2pro:
        return "Q2PRO";
    case Engine::Original:
        break;
    }
    return "Quake II";
}

GameInstall inspect_game_path(const std::string &path)
{
    GameInstall install;
    const std::string chosen = fs::path(path).lexically_normal().string();
    // The game starts in the folder of the path as chosen; the original engine finds its data
    // there.
    install.working_folder = parent_of(chosen);
    install.data_root = install.working_folder;
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        resolved = fs::path(path);
    if (!is_file(resolved.string()))
        return install;
    install.executable = resolved.string();

    if (resolved.filename() == DebianLauncher) {
        // Debian packages one engine for it: Yamagi Quake II, started in the base folder.
        install.detected = Engine::Yamagi;
        install.recognised = true;
        install.executable.clear();
        read_debian_launch(resolved.string(), path, install);
        install.working_folder = install.data_root;
        // Before 8.70 every Yamagi build used ~/.yq2; only a readable engine can say otherwise.
        if (!install.executable.empty())
            read_build(read_executable(install.executable), install);
        return install;
    }

    if (!inspect_snap(chosen, resolved, install) && !inspect_flatpak(chosen, install))
        inspect_file(resolved.string(), install, 0);
    if (!install.recognised) {
        install.detected = Engine::Original;
        return install;
    }
    const std::string engine_folder = parent_of(install.executable);
    if (!install.system_data.empty())
        install.data_root = install.system_data;
    else if (install.detected == Engine::Yamagi)
        // Yamagi reads its executable's folder before the working folder.
        install.data_root = holding_game({engine_folder, install.working_folder});
    else if (install.q2pro_system_wide)
        install.data_root = engine_folder;
    // A portable Q2PRO's base folder is "." : its working folder.
    return install;
}

Engine choose_engine(const GameInstall &install, EngineChoice choice)
{
    switch (choice) {
    case EngineChoice::Original:
        return Engine::Original;
    case EngineChoice::Yamagi:
        return Engine::Yamagi;
    case EngineChoice::Q2pro:
        return Engine::Q2pro;
    case EngineChoice::Automatic:
        break;
    }
    return install.detected;
}

UserEnvironment process_environment()
{
    UserEnvironment env;
    // A home or data folder that is no full path would put the engine's folders wherever the
    // program stands: it counts as unset, as the XDG rules say of a relative one.
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        env.home = home;
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        env.xdg_data_home = data;
    return env;
}

bool package_folder(const std::string &path)
{
    const std::string p = fs::path(path).lexically_normal().string();
    return (p == "/usr" || p.rfind("/usr/", 0) == 0) && p != "/usr/local" && p.rfind("/usr/local/", 0) != 0;
}

std::vector<std::string> config_roots(const GameInstall &install, Engine engine, const UserEnvironment &env)
{
    std::vector<std::string> roots;
    // The sandbox's own home and data folders stand in for the user's.
    const std::string home = install.sandbox == Sandbox::Snap && !env.home.empty()
                                 ? join_path(env.home, "snap/" + install.sandbox_name + "/current")
                                 : env.home;
    std::string data_home = env.xdg_data_home;
    if (install.sandbox == Sandbox::Flatpak && !env.home.empty())
        data_home = join_path(env.home, ".var/app/" + install.sandbox_name + "/data");
    // Without a home folder both engines fall back to their data folder.
    if (engine == Engine::Yamagi && !home.empty()) {
        const std::string classic = join_path(home, ".yq2");
        // An empty XDG_DATA_HOME counts as unset, as the XDG rules say.
        const std::string xdg =
            join_path(data_home.empty() ? join_path(home, ".local/share") : data_home, "YamagiQ2");
        if (is_folder(classic) || install.yamagi_home == YamagiHome::Classic)
            roots.push_back(classic);
        else if (install.yamagi_home == YamagiHome::Xdg || is_folder(xdg))
            roots.push_back(xdg);
        else
            // Every build reads ~/.yq2 once it exists, the newer ones too.
            roots.push_back(classic);
    } else if (engine == Engine::Q2pro && !home.empty()) {
        // A Q2PRO program says which build it is; chosen for another program, either may read.
        const bool known = install.detected == Engine::Q2pro;
        if (!known || install.q2pro_system_wide)
            roots.push_back(join_path(home, ".q2pro"));
        if (!known || !install.q2pro_system_wide)
            roots.push_back(install.data_root);
    } else {
        roots.push_back(install.data_root);
    }
    // Chosen against what the program is, the data root may be a package's folder that this
    // engine does not even read: nothing goes there.
    if (install.recognised && engine != install.detected)
        roots.erase(std::remove_if(roots.begin(), roots.end(), package_folder), roots.end());
    return roots;
}

std::vector<std::string> config_folders(const GameInstall &install, Engine engine, const UserEnvironment &env,
                                        const std::string &game)
{
    std::vector<std::string> folders;
    for (const std::string &root : config_roots(install, engine, env))
        folders.push_back(join_path(root, game));
    return folders;
}

std::vector<std::string> search_roots(const GameInstall &install, Engine engine, const UserEnvironment &env)
{
    std::vector<std::string> all;
    auto add = [&all](const std::string &more) {
        if (!more.empty() && std::none_of(all.begin(), all.end(), [&](const std::string &root) {
                return root == more || same_directory(root, more);
            }))
            all.push_back(more);
    };
    if (engine == Engine::Yamagi) {
        for (const std::string &root : config_roots(install, engine, env))
            add(root);
        const std::string engine_folder = parent_of(install.executable);
        add(engine_folder);
        // Its data folder is "." (where it starts) unless -datadir names another: a data root
        // that is neither of its own folders is one it is told to read.
        const bool own = install.data_root.empty() || same_directory(install.data_root, engine_folder) ||
                         same_directory(install.data_root, install.working_folder) ||
                         same_directory(install.data_root, install.system_data);
        add(own ? install.working_folder : install.data_root);
        add(install.system_data);
    } else if (engine == Engine::Q2pro) {
        // The per-user folder overrides the data folder (basedir).
        for (const std::string &root : config_roots(install, engine, env))
            add(root);
        add(install.data_root);
    } else {
        add(install.data_root);
    }
    return all;
}

std::vector<std::vector<std::string>> autoexec_searches(const GameInstall &install, Engine engine,
                                                        const UserEnvironment &env, const std::string &game)
{
    const std::vector<std::string> roots = config_roots(install, engine, env);
    if (engine != Engine::Yamagi) {
        // Each root a build of its own when there are two: the one each build reads first.
        std::vector<std::vector<std::string>> searches;
        for (size_t i = 0; i < roots.size(); ++i) {
            std::vector<std::string> search;
            for (size_t j = i; j < roots.size(); ++j)
                search.push_back(join_path(roots[j], game));
            // A system-wide Q2PRO reads its data folder's file after its per-user one.
            if (engine == Engine::Q2pro && install.detected == Engine::Q2pro && install.q2pro_system_wide)
                search.push_back(join_path(install.data_root, game));
            searches.push_back(std::move(search));
        }
        return searches;
    }
    const std::vector<std::string> all = search_roots(install, engine, env);
    std::vector<std::string> search;
    for (const std::string &root : all)
        search.push_back(join_path(root, game));
    // With a mod, Yamagi takes the base game's file when the mod has none.
    if (game != "baseq2")
        for (const std::string &root : all)
            search.push_back(join_path(root, "baseq2"));
    return {search};
}

namespace {

// Why a file cannot be made in `folder`, made with its missing parents: the nearest folder
// that exists decides.
std::string why_unwritable(const std::string &folder)
{
    std::error_code ec;
    fs::path at(folder);
    while (!fs::exists(fs::symlink_status(at, ec)) && at.has_relative_path())
        at = at.parent_path();
    if (!fs::is_directory(at, ec))
        return std::strerror(ENOTDIR);
    if (::access(at.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return {};
}

} // namespace

std::vector<UnwritableFolder> unwritable_config_folders(const GameInstall &install, Engine engine,
                                                        const UserEnvironment &env, const std::string &game)
{
    std::vector<UnwritableFolder> out;
    const std::vector<std::string> roots = config_roots(install, engine, env);
    if (roots.empty()) {
        const std::vector<std::string> read = search_roots(install, engine, env);
        out.push_back({join_path(read.empty() ? install.data_root : read.front(), game),
                       "it is a folder of the system's packages", true});
        return out;
    }
    for (const std::string &root : roots) {
        const std::string folder = join_path(root, game);
        // make_config_folder() never makes the data root itself.
        std::string why =
            root == install.data_root && !is_folder(root) ? std::strerror(ENOENT) : why_unwritable(folder);
        if (!why.empty())
            out.push_back({folder, std::move(why), false});
    }
    return out;
}

std::string make_folder(const std::string &dir)
{
    std::error_code ec;
    fs::create_directories(fs::path(dir), ec);
    if (ec && !is_folder(dir))
        return ec.message();
    if (!ec && !is_folder(dir))
        return std::strerror(ENOTDIR);
    return {};
}

std::string make_config_folder(const GameInstall &install, const std::string &root, const std::string &game)
{
    if (root == install.data_root && !is_folder(root))
        return std::strerror(ENOENT);
    return make_folder(join_path(root, game));
}

} // namespace corvane
