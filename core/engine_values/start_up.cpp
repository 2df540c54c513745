/*
 * Gathers the scripts an engine runs at start-up from its folders. find_game_file looks for a data
 * script in each folder's loaded archives, then as a loose file. find_start_up collects
 * default.cfg (and yq2.cfg for Yamagi), then reads the player's scripts, noting every variable
 * name they assign and which list each script joins.
 */
#include "core/engine_values/start_up.h"

#include "core/archives/archive.h"
#include "core/engine_values/engine_script.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace corvane {

namespace {

// A game folder holds a few archives; one of thousands of files is not looked through further.
constexpr int FolderEntryLimit = 4096;

// Keeps only names that archive_format accepts. Reading stops at the first directory error or
// after FolderEntryLimit entries, so a missing folder yields an empty list.
std::vector<std::string> archive_names(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (int n = 0; !ec && it != end && n < FolderEntryLimit; it.increment(ec), ++n) {
        const std::string name = it->path().filename().string();
        if (archive_format(name))
            names.push_back(name);
    }
    return names;
}

} // namespace

std::optional<std::pair<std::string, std::string>>
find_game_file(Engine engine, const std::vector<std::string> &folders, std::string_view name)
{
    for (const std::string &folder : folders) {
        const std::vector<std::string> archives = loaded_archives(archive_names(folder), engine);
        // Archives are tried from the last loaded backward, so a later archive wins over an
        // earlier one holding the same file. Within a folder an archive wins over a loose file,
        // and an earlier folder wins over a later one.
        for (auto it = archives.rbegin(); it != archives.rend(); ++it) {
            const std::string path = join_path(folder, *it);
            if (std::optional<std::string> text = read_archive_member(path, name, ScriptSizeLimit))
                return std::pair{std::move(*text), join_path(path, std::string(name))};
        }
        const std::string path = join_path(folder, std::string(name));
        if (file_exists(path))
            if (std::optional<std::string> text = read_script(path))
                return std::pair{std::move(*text), path};
    }
    return std::nullopt;
}

FoundStartUp find_start_up(Engine engine, const std::vector<std::string> &folders)
{
    FoundStartUp found;
    std::vector<const char *> data = {"default.cfg"};
    if (engine == Engine::Yamagi)
        data.push_back("yq2.cfg");
    for (const char *name : data)
        if (auto file = find_game_file(engine, folders, name)) {
            found.scripts.before_client.push_back(std::move(file->first));
            found.data_files.push_back(std::move(file->second));
        }
    for (const std::string &path : player_script_paths(folders)) {
        std::optional<std::string> text = read_script(path);
        // An unreadable or oversize script is skipped whole, leaving no names and no file entry.
        if (!text)
            continue;
        for (const ScriptAssignment &a : script_assignments(*text, engine))
            found.player_names.insert(a.name);
        // Only in the original engine does autoexec.cfg run after the client's scripts; every
        // other script joins the earlier list, in the order player_script_paths gives.
        const bool autoexec = std::filesystem::path(path).filename() == "autoexec.cfg";
        (autoexec && engine == Engine::Original ? found.scripts.after_client : found.scripts.before_client)
            .push_back(std::move(*text));
        found.player_files.push_back(path);
    }
    return found;
}

} // namespace corvane
