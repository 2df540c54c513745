/*
 * Finds where the game's data may lie for a user and whether an engine will see it.
 * game_data_candidates takes three Steam roots and the libraryfolders.vdf lists under each, parsed
 * by a small KeyValues tokenizer. It then adds two GOG folders and drops duplicates by resolved
 * path. find_game_data keeps the candidates that inspect_game_data finds holding data.
 * check_game_data walks search_roots in order, testing each baseq2 with holds_game_data. The
 * remaining functions turn a found folder or an engine into a data root, launch arguments or a
 * link to Q2PRO's menu.
 */
#include "core/gamedata/gamedata.h"

#include "core/common/file_read.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace corvane {

namespace {

// Steam's KeyValues text: quoted strings with backslash escapes, bare words, braces, "//"
// comments. Returns the tokens with a flag telling braces from strings.
struct Token
{
    std::string text;
    // True only for '{' and '}' outside quotes, so a quoted "{" stays a string.
    bool brace;
};

std::vector<Token> vdf_tokens(std::string_view s)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({std::string(1, c), true});
            ++i;
        } else if (c == '"') {
            std::string text;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                // A backslash takes the next byte as itself, except n and t. A backslash that is
                // the input's last byte is kept literally.
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char e = s[++i];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    text += s[i];
                }
            }
            // Steps past the closing quote. An unterminated string takes the rest of the input and
            // leaves i past the end, which ends the outer loop.
            ++i;
            tokens.push_back({std::move(text), false});
        } else {
            std::string text;
            // A bare word ends at whitespace, a brace or a quote, so a"b" gives two tokens: a and
            // b.
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '{' &&
                   s[i] != '}' && s[i] != '"')
                text += s[i++];
            tokens.push_back({std::move(text), false});
        }
    }
    return tokens;
}

bool all_digits(const std::string &s)
{
    // An empty key is not a number, so a "" key never counts as an older-form library index.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string identity(const std::string &path)
{
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    // If resolution fails, the raw path serves as the identity, so two spellings of one folder may
    // both be kept.
    return ec ? path : canonical.string();
}

void add_steam_library(std::vector<std::string> &libraries, const std::string &library)
{
    // Only absolute paths are kept: an empty or relative value is dropped.
    if (library.empty() || library.front() != '/')
        return;
    libraries.push_back(library);
}

} // namespace

std::vector<std::string> parse_steam_libraries(std::string_view vdf)
{
    const std::vector<Token> t = vdf_tokens(vdf);
    std::vector<std::string> libraries;
    // depth counts open braces. Inside "libraryfolders" { "0" { "path" "/lib" } }, the "0" key is
    // at depth 1 and "path" at depth 2.
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].brace) {
            depth += t[i].text == "{" ? 1 : -1;
            continue;
        }
        // Only a string followed by another string forms a key and value. A key followed by a
        // brace opens a block and is skipped.
        if (i + 1 >= t.size() || t[i + 1].brace)
            continue;
        // The current form: "<n>" { "path" "<dir>" ... }; the older one: "<n>" "<dir>" at the
        // top level of "libraryfolders".
        if ((depth == 2 && t[i].text == "path") || (depth == 1 && all_digits(t[i].text))) {
            libraries.push_back(t[i + 1].text);
            // Stops at SteamLibraryLimit entries, which bounds the filesystem lookups made later
            // for each library.
            if (libraries.size() == SteamLibraryLimit)
                break;
        }
        // The value is consumed with its key, so it is never read as a key itself.
        ++i;
    }
    return libraries;
}

GameDataFolder inspect_game_data(const std::string &root, GameDataStore store)
{
    GameDataFolder f;
    f.root = root;
    f.store = store;
    // original requires exactly baseq2/pak0.pak; the other names holds_game_data accepts do not
    // set it.
    f.original = file_exists(join_path(join_path(root, "baseq2"), "pak0.pak"));
    f.rerelease = can_enter_directory(join_path(root, "rerelease"));
    return f;
}

std::vector<GameDataFolder> game_data_candidates(const UserEnvironment &env)
{
    std::vector<GameDataFolder> out;
    // Without a home directory no candidate can be named, so the list is empty.
    if (env.home.empty())
        return out;
    const std::string data_home =
        env.xdg_data_home.empty() ? join_path(env.home, ".local/share") : env.xdg_data_home;
    std::vector<std::string> libraries;
    for (const std::string &steam :
         {join_path(env.home, ".steam/steam"), join_path(data_home, "Steam"),
          join_path(env.home, ".var/app/com.valvesoftware.Steam/.local/share/Steam")}) {
        // Each Steam root is a library itself, added before the libraries its lists name.
        add_steam_library(libraries, steam);
        for (const char *list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
            std::string text, error;
            // Any list that read_whole_file does not report as Read is skipped, and its error is
            // ignored.
            if (read_whole_file(join_path(steam, list), text, error, SteamListLimit) == FileRead::Read)
                for (const std::string &library : parse_steam_libraries(text))
                    add_steam_library(libraries, library);
        }
    }
    std::vector<std::string> seen;
    auto add = [&](const std::string &root, GameDataStore store) {
        // Folders are compared by resolved path, so one library reached through two Steam roots is
        // added once, with the store of its first appearance.
        const std::string id = identity(root);
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
            return;
        seen.push_back(id);
        // original and rerelease stay false here; only inspect_game_data looks at the disk for
        // them.
        out.push_back({root, store, false, false});
    };
    for (const std::string &library : libraries)
        add(join_path(library, "steamapps/common/Quake 2"), GameDataStore::Steam);
    add(join_path(env.home, "GOG Games/Quake II"), GameDataStore::Gog);
    add(join_path(env.home, "Games/Heroic/Quake II"), GameDataStore::Gog);
    return out;
}

std::vector<GameDataFolder> find_game_data(const UserEnvironment &env)
{
    std::vector<GameDataFolder> found;
    for (const GameDataFolder &candidate : game_data_candidates(env)) {
        // Each candidate is inspected afresh. Missing folders, and those with neither pak0.pak nor
        // rerelease/, are dropped.
        GameDataFolder f = inspect_game_data(candidate.root, candidate.store);
        if (f.original || f.rerelease)
            found.push_back(std::move(f));
    }
    return found;
}

std::string readable_data_root(const GameDataFolder &folder, Engine engine)
{
    if (folder.original)
        return folder.root;
    const std::string rerelease = join_path(folder.root, "rerelease");
    // Only Q2PRO is given the rerelease folder, and only when its baseq2 holds data. Otherwise the
    // empty result means this engine can read nothing here.
    if (engine == Engine::Q2pro && folder.rerelease && holds_game_data(join_path(rerelease, "baseq2")))
        return rerelease;
    return {};
}

bool holds_game_data(const std::string &game_folder)
{
    // Yamagi opens pak0 under its suffixes and Q2PRO its .pkz; all on Linux with this case.
    for (const char *name : {"pak0.pak", "pak0.pk2", "pak0.pk3", "pak0.pkz", "pics/colormap.pcx"})
        if (file_exists(join_path(game_folder, name)))
            return true;
    return false;
}

GameDataCheck check_game_data(const GameInstall &install, Engine engine, const UserEnvironment &env)
{
    GameDataCheck check;
    // Every root goes into searched, even after a find, while found_in keeps the first baseq2
    // holding data, in search_roots' order.
    for (const std::string &root : search_roots(install, engine, env)) {
        const std::string base = join_path(root, "baseq2");
        check.searched.push_back(base);
        if (!check.found && holds_game_data(base)) {
            check.found = true;
            check.found_in = base;
        }
    }
    return check;
}

std::string keep_q2pro_menu(const std::string &own_root, const std::vector<std::string> &roots)
{
    constexpr const char *Menu = "baseq2/q2pro.menu";
    const std::string own = join_path(own_root, Menu);
    // Nothing is needed when there are no roots or the engine's own folder has no menu.
    if (roots.empty() || !file_exists(own))
        return {};
    std::error_code ec;
    for (const std::string &root : roots)
        if (std::filesystem::exists(std::filesystem::symlink_status(join_path(root, Menu), ec)))
            return {};
    // The link goes into the first root's baseq2. A non-empty string from make_folder is returned
    // as the failure.
    const std::string folder = join_path(roots.front(), "baseq2");
    if (std::string failure = make_folder(folder); !failure.empty())
        return failure;
    // A link, so that the engine's updates reach it.
    std::filesystem::create_symlink(own, join_path(roots.front(), Menu), ec);
    // Returns the link error's message, or an empty string once the link is made.
    return ec ? ec.message() : std::string();
}

bool debian_system(const std::string &root)
{
    // Only the presence of etc/debian_version under root is checked, not its contents.
    return file_exists(join_path(join_path(root, "etc"), "debian_version"));
}

std::vector<std::string> data_root_arguments(Engine engine, const std::string &data_root)
{
    // An empty root yields no arguments for any engine.
    if (data_root.empty())
        return {};
    switch (engine) {
    case Engine::Yamagi:
        return {"-datadir", data_root};
    case Engine::Q2pro:
        return {"+set", "basedir", data_root};
    case Engine::Original:
        break;
    }
    // Engine::Original, and any value the switch does not name, gets no option.
    return {};
}

} // namespace corvane
