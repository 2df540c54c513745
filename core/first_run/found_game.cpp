/*
 * Builds the first run's report on a game path. inspect_game_path supplies the engine, whether it
 * was recognised and its executable. The path's own first two bytes tell whether it is a script,
 * and the engine file's first HeadLimit bytes are scanned for a version. engine_version picks the
 * scan by engine: a mark followed by version text, or for Engine::Yamagi, failing that, the string
 * stored just before its format. game_data_state forwards to check_game_data, so the first run
 * reports what a launch would find.
 */
#include "core/first_run/found_game.h"

#include "core/common/file_read.h"
#include "core/gamedata/gamedata.h"
#include "core/listings/listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// An engine's marks lie in its read-only data, within the first MBs of even a static build.
constexpr std::uint64_t HeadLimit = 8u << 20;

std::string file_head(const std::string &path, std::uint64_t bytes)
{
    std::string head;
    RegularFileReader file(path);
    // Any failure to open or read gives an empty string. Both callers treat that as no match: not
    // a script, or no version.
    if (file.status() != FileRead::Read || !file.read_head(bytes, head))
        return {};
    return head;
}

// The version digits right after `mark`: "8.20" from "Yamagi Quake II v8.20".
std::string after_mark(const std::string &head, std::string_view mark, bool letter_first)
{
    // Each occurrence of the mark is tried in turn, so an earlier one followed by no digits does
    // not hide a later one that has them.
    for (size_t at = head.find(mark); at != std::string::npos; at = head.find(mark, at + 1)) {
        size_t i = at + mark.size();
        const size_t start = i;
        // With letter_first a leading 'r' joins the token, and start stays before it, so "Q2PRO
        // r3000" yields "r3000" with the r kept.
        if (letter_first && i < head.size() && head[i] == 'r')
            ++i;
        // The token runs over digits, letters, '.', '~' and '-' and is cut at 24 bytes from start.
        // "v8.20 " after the mark yields "8.20", stopping at the blank.
        while (i < head.size() && i - start < 24 &&
               (std::isdigit(static_cast<unsigned char>(head[i])) || head[i] == '.' || head[i] == '~' ||
                std::isalpha(static_cast<unsigned char>(head[i])) || head[i] == '-'))
            ++i;
        const std::string version = head.substr(start, i - start);
        // The token is accepted only if its first digit position holds a digit: index 1 for
        // "r3000", index 0 for "8.20". With letter_first a one-byte token such as "r" fails the
        // size test.
        if (version.size() > (letter_first ? 1u : 0u) &&
            std::isdigit(static_cast<unsigned char>(version[letter_first && version[0] == 'r' ? 1 : 0])))
            return version;
    }
    return {};
}

bool looks_like_version(std::string_view text)
{
    // A version must start with a digit, hold at least one dot and be at most 24 bytes: "8.20"
    // passes, "820" and "v8.20" do not.
    if (text.empty() || text.size() > 24 || !std::isdigit(static_cast<unsigned char>(text.front())) ||
        text.find('.') == std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '~';
    });
}

// A build prints its version through a format ("Yamagi Quake II v%s"); the compiler keeps the
// version's own string right before it: "8.20\0Yamagi Quake II v%s".
std::string before_format(const std::string &head, std::string_view format)
{
    for (size_t at = head.find(format); at != std::string::npos; at = head.find(format, at + 1)) {
        size_t end = at;
        // NUL padding between the stored string and the format is skipped first. Then start walks
        // back to the previous NUL, at most 32 bytes, so the token is the whole string before the
        // format.
        while (end > 0 && head[end - 1] == '\0')
            --end;
        size_t start = end;
        while (start > 0 && head[start - 1] != '\0' && end - start < 32)
            --start;
        const std::string_view token(head.data() + start, end - start);
        // A token that does not look like a version sends the search on to the format's next
        // occurrence.
        if (looks_like_version(token))
            return std::string(token);
    }
    return {};
}

} // namespace

std::string engine_version(Engine engine, const std::string &head)
{
    switch (engine) {
    case Engine::Yamagi: {
        std::string v = after_mark(head, "Yamagi Quake II v", false);
        // When no version text follows the mark, the string stored before the format is tried
        // instead.
        return v.empty() ? before_format(head, "Yamagi Quake II v%s") : v;
    }
    case Engine::Q2pro:
        return after_mark(head, "Q2PRO ", true);
    case Engine::Original:
        break;
    }
    // Engine::Original and any value the switch does not name try both spellings, "Quake 2 v"
    // first.
    std::string v = after_mark(head, "Quake 2 v", false);
    return v.empty() ? after_mark(head, "Quake II v", false) : v;
}

FoundGame describe_found_game(const std::string &path)
{
    FoundGame found;
    found.path = path;
    const GameInstall install = inspect_game_path(path);
    found.engine = install.detected;
    found.recognised = install.recognised;
    found.executable = install.executable;
    std::error_code ec;
    // Links are resolved so the '#!' test and the version scan read the file the path leads to. If
    // resolution fails, the path is read as given.
    fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        resolved = fs::path(path);
    // Only two bytes are read. A file shorter than that, or one that cannot be read, gives an
    // empty head and counts as not a script.
    found.launcher_script = file_head(resolved.string(), 2) == "#!";
    // The version comes from the executable inspect_game_path found, which for a script differs
    // from the path; without one it comes from the resolved path itself.
    const std::string engine_file = found.executable.empty() ? resolved.string() : found.executable;
    found.version = engine_version(found.engine, file_head(engine_file, HeadLimit));
    return found;
}

GameDataState game_data_state(const GameInstall &install, Engine engine, const UserEnvironment &env)
{
    // The launch's own check, so that the first run and every start agree.
    GameDataCheck check = check_game_data(install, engine, env);
    // found_in and searched are moved out of the local check rather than copied.
    return {check.found, std::move(check.found_in), std::move(check.searched)};
}

} // namespace corvane
