#include "core/maps/engine_maps.h"

#include "core/archives/archive.h"
#include "core/common/file_read.h"
#include "core/common/text.h"
#include "core/engine_values/engine_script.h"
#include "core/engine_values/start_up.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "core/maps/bsp.h"

#include <filesystem>

namespace corvane {

namespace {

bool is_base(const std::string &folder)
{
    return std::filesystem::path(folder).filename() == "baseq2";
}

} // namespace

std::map<std::string, std::string, std::less<>> engine_maps_list(Engine engine,
                                                                 const std::vector<std::string> &folders)
{
    std::map<std::string, std::string, std::less<>> titles;
    if (engine == Engine::Q2pro || folders.empty())
        return titles;
    std::optional<std::string> text;
    // The original engine looks in its game folder first; Yamagi with no mod passes over its
    // archives when any folder has a loose maps.lst (FS_FileInGamedir).
    const size_t loose_folders = engine == Engine::Original ? 1
                                 : is_base(folders.front()) ? folders.size()
                                                            : 0;
    for (size_t i = 0; i < loose_folders && !text; ++i)
        if (const std::string loose = join_path(folders[i], "maps.lst"); file_exists(loose))
            text = read_script(loose);
    if (!text)
        if (auto found = find_game_file(engine, folders, "maps.lst"))
            text = std::move(found->first);
    if (!text)
        return titles;
    for (auto &[file, title] : parse_maps_list(*text))
        titles.emplace(ascii_lower(file), std::move(title));
    return titles;
}

std::optional<std::string> entity_file_title(Engine engine, const std::vector<std::string> &folders,
                                             std::string_view name)
{
    if (engine != Engine::Yamagi || name.empty())
        return std::nullopt;
    const auto found = find_game_file(engine, folders, "maps/" + std::string(name) + ".ent");
    // The engine passes over a file of one byte or none.
    if (!found || found->first.size() <= 1)
        return std::nullopt;
    return worldspawn_message(found->first);
}

bool engine_loads_map(Engine engine, std::string_view header)
{
    const std::string_view magic = header.substr(0, 4);
    return magic == "IBSP" || (magic == "QBSP" && engine == Engine::Q2pro);
}

std::string read_map_header(const std::string &folder, const std::string &archive, const std::string &file)
{
    if (!archive.empty())
        return read_archived_map_range(archive, file, 0, BspHeaderSize).value_or(std::string());
    RegularFileReader reader(join_path(folder, file));
    std::string header;
    if (!reader.read_at(0, BspHeaderSize, header))
        return {};
    return header;
}

} // namespace corvane
