#include "core/engines/engine.h"

#include "core/common/file_read.h"
#include "core/listings/listing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// Texts an engine's executable carries. Yamagi prints its build options at start-up; the XDG
// line is built in only with XDG support (8.70 on), its "-" twin without it. A system-wide
// Q2PRO build carries its per-user folder's default.
constexpr std::string_view YamagiMark = "Yamagi Quake II";
constexpr std::string_view Q2proMark = "Q2PRO";
constexpr std::string_view YamagiXdgMark = "+ XDG directory support";
constexpr std::string_view YamagiNoXdgMark = "- XDG directory support";
constexpr std::string_view Q2proHomeMark = "~/.q2pro";
constexpr std::array<std::string_view, 5> Marks = {YamagiMark, Q2proMark, YamagiXdgMark, YamagiNoXdgMark,
                                                   Q2proHomeMark};

// Debian's game-data-packager runs the engine through this launcher, linked from /usr/games.
constexpr std::string_view DebianLauncher = "gdp-launcher";

using Found = std::array<bool, Marks.size()>;

// Which marks the file's bytes hold. Read without blocking and only from a regular file, so a
// FIFO or a device chosen as the game never hangs the window.
Found scan_executable(const std::string &path)
{
    Found found{};
    constexpr size_t Overlap = 32; // longer than every mark, so none is missed across pieces
    std::string buffer;
    std::string error;
    read_file_in_pieces(
        path,
        [&](std::string_view piece) {
            buffer.append(piece);
            for (size_t i = 0; i < Marks.size(); ++i)
                found[i] = found[i] || buffer.find(Marks[i]) != std::string::npos;
            if (buffer.size() > Overlap)
                buffer.erase(0, buffer.size() - Overlap);
        },
        error);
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

std::optional<std::string> read_small_file(const std::string &path)
{
    constexpr std::uint64_t Limit = 1 << 20; // a launch file is a few hundred bytes
    std::string content, error;
    if (read_whole_file(path, content, error, Limit) != FileRead::Read)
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
    const std::vector<std::string> bases = json.array("base_directories");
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

void read_build(const Found &found, GameInstall &install)
{
    if (found[2])
        install.yamagi_home = YamagiHome::Xdg;
    else if (found[3])
        install.yamagi_home = YamagiHome::Classic;
    install.q2pro_system_wide = found[4];
}

} // namespace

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
    // The original engine finds its data in the folder it is started in, the one that holds
    // the path as chosen; the others find theirs beside their own executable.
    install.data_root = parent_of(fs::path(path).lexically_normal().string());
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        resolved = fs::path(path);
    if (!is_file(resolved.string()))
        return install;
    install.executable = resolved.string();

    if (resolved.filename() == DebianLauncher) {
        // Debian packages one engine for it: Yamagi Quake II.
        install.detected = Engine::Yamagi;
        install.executable.clear();
        read_debian_launch(resolved.string(), path, install);
        // Before 8.70 every Yamagi build used ~/.yq2; only a readable engine can say otherwise.
        if (!install.executable.empty())
            read_build(scan_executable(install.executable), install);
        return install;
    }

    const Found found = scan_executable(install.executable);
    if (found[0])
        install.detected = Engine::Yamagi;
    else if (found[1])
        install.detected = Engine::Q2pro;
    if (install.detected != Engine::Original)
        install.data_root = parent_of(install.executable);
    read_build(found, install);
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
    if (const char *home = std::getenv("HOME"))
        env.home = home;
    if (const char *data = std::getenv("XDG_DATA_HOME"))
        env.xdg_data_home = data;
    return env;
}

std::vector<std::string> config_roots(const GameInstall &install, Engine engine, const UserEnvironment &env)
{
    std::vector<std::string> roots;
    // Without a home folder both engines fall back to their data folder.
    if (engine == Engine::Yamagi && !env.home.empty()) {
        const std::string classic = join_path(env.home, ".yq2");
        // An empty XDG_DATA_HOME counts as unset, as the XDG rules say.
        const std::string xdg = join_path(
            env.xdg_data_home.empty() ? join_path(env.home, ".local/share") : env.xdg_data_home, "YamagiQ2");
        if (is_folder(classic) || install.yamagi_home == YamagiHome::Classic)
            roots.push_back(classic);
        else if (install.yamagi_home == YamagiHome::Xdg || is_folder(xdg))
            roots.push_back(xdg);
        else
            // Every build reads ~/.yq2 once it exists, the newer ones too.
            roots.push_back(classic);
    } else if (engine == Engine::Q2pro && !env.home.empty()) {
        roots.push_back(join_path(env.home, ".q2pro"));
        if (!install.q2pro_system_wide)
            roots.push_back(install.data_root);
    } else {
        roots.push_back(install.data_root);
    }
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
