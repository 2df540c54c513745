/*
 * Works out, per engine, what a game's maps are called and whether they load. A maps.lst found
 * along the game folders gives titles keyed by lower-case file name, and an entity file named by
 * the CRC of the map's entity text can supply the level's title in place of the map's own
 * worldspawn. The start-up values decide whether entity files are read at all. Map headers and
 * entity lumps come from a loose file or through an archive member; the lump is located by
 * bsp_entity_lump on the first BspHeaderSize bytes, so nothing between header and lump is read.
 */
#include "core/maps/engine_maps.h"

#include "core/archives/archive.h"
#include "core/common/file_read.h"
#include "core/common/text.h"
#include "core/engine_values/engine_script.h"
#include "core/engine_values/start_up.h"
#include "core/engine_values/take_settings.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "core/maps/bsp.h"

#include <cstdio>
#include <filesystem>

namespace corvane {

namespace {

bool is_base(const std::string &folder)
{
    // Only the last path component is compared, and case-sensitively, so ".../baseq2" counts as
    // the base game while "BaseQ2" does not.
    return std::filesystem::path(folder).filename() == "baseq2";
}

// The engines' CRC-16 (CRC_Block in src/common/crc.c: polynomial 0x1021, starting at 0xffff).
unsigned crc_block(std::string_view bytes)
{
    // Bytes are fed most significant bit first: each byte is XORed into the top eight bits, then
    // the register shifts left eight times, masked back to 16 bits at each step because unsigned
    // is wider. An empty input returns 0xffff unchanged.
    unsigned crc = 0xffff;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff;
    }
    return crc;
}

} // namespace

std::map<std::string, std::string, std::less<>> engine_maps_list(Engine engine,
                                                                 const std::vector<std::string> &folders)
{
    std::map<std::string, std::string, std::less<>> titles;
    // Engine::Q2pro gets an empty map, and with no folders there is nowhere to look.
    if (engine == Engine::Q2pro || folders.empty())
        return titles;
    std::optional<std::string> text;
    // The original engine looks in its game folder first; Yamagi with no mod passes over its
    // archives when any folder has a loose maps.lst (FS_FileInGamedir).
    const size_t loose_folders = engine == Engine::Original ? 1
                                 : is_base(folders.front()) ? folders.size()
                                                            : 0;
    // loose_folders is how many leading folders are checked for a loose maps.lst before the
    // general search: 1 for Engine::Original, every folder when the first is baseq2 (no mod),
    // otherwise 0 so that find_game_file alone decides. The first loose file found wins.
    for (size_t i = 0; i < loose_folders && !text; ++i)
        if (const std::string loose = join_path(folders[i], "maps.lst"); file_exists(loose))
            text = read_script(loose);
    if (!text)
        if (auto found = find_game_file(engine, folders, "maps.lst"))
            text = std::move(found->first);
    if (!text)
        return titles;
    // Keys are lowered so lookups ignore case; emplace keeps the first title for a name, so a
    // later duplicate line in the list is ignored.
    for (auto &[file, title] : parse_maps_list(*text))
        titles.emplace(ascii_lower(file), std::move(title));
    return titles;
}

std::optional<std::string> entity_file_title(Engine engine, const std::vector<std::string> &folders,
                                             std::string_view name, std::string_view entities)
{
    // Only Engine::Yamagi reads entity files, and a map with no name has no file to look up.
    if (engine != Engine::Yamagi || name.empty())
        return std::nullopt;
    // The map's own text without its closing byte; none gives 0.
    const unsigned crc = entities.empty() ? 0 : crc_block(entities.substr(0, entities.size() - 1));
    // tag holds "@" and four hex digits plus the terminator, six of its eight bytes; crc_block
    // never exceeds 0xffff, so it always fits. Example: a CRC of 0x1a2b makes the first name tried
    // maps/<name>@1a2b.ent.
    char tag[8];
    std::snprintf(tag, sizeof tag, "@%04x", crc);
    const std::string stem = "maps/" + std::string(name);
    // The CRC-tagged name is tried first; the plain maps/<name>.ent is tried only when no tagged
    // file is found.
    auto found = find_game_file(engine, folders, stem + tag + ".ent");
    if (!found)
        found = find_game_file(engine, folders, stem + ".ent");
    // The engine passes over a file of one byte or none.
    if (!found || found->first.size() <= 1)
        return std::nullopt;
    // The entity file is tokenised exactly as a map's own lump; one with no message gives an empty
    // title rather than nothing.
    return worldspawn_message(found->first);
}

bool reads_entity_files(Engine engine, const std::vector<std::string> &folders)
{
    if (engine != Engine::Yamagi)
        return false;
    // sv_entfile is taken from the values the start-up scripts leave: absent means on, and only a
    // value the engine treats as equal to "0" turns it off.
    const EngineValues values = start_up_values(engine, find_start_up(engine, folders).scripts);
    const auto it = values.find("sv_entfile");
    return it == values.end() || !same_engine_value(it->second, "0");
}

bool engine_loads_map(Engine engine, std::string_view header)
{
    // substr tolerates a header shorter than four bytes, giving a shorter magic that matches
    // neither. Unlike bsp_entity_lump, no version is checked here.
    const std::string_view magic = header.substr(0, 4);
    return magic == "IBSP" || (magic == "QBSP" && engine == Engine::Q2pro);
}

std::string read_map_header(const std::string &folder, const std::string &archive, const std::string &file)
{
    // Any failure to read the archive member becomes an empty string, which bsp_entity_lump
    // rejects as too short.
    if (!archive.empty())
        return read_archived_map_range(archive, file, 0, BspHeaderSize).value_or(std::string());
    RegularFileReader reader(join_path(folder, file));
    std::string header;
    if (!reader.read_at(0, BspHeaderSize, header))
        return {};
    return header;
}

std::optional<std::string> read_map_entities(const std::string &folder, const std::string &archive,
                                             const std::string &file)
{
    // Only the header and the entity lump are read; what lies between is passed over.
    if (!archive.empty()) {
        // An empty header from a failed read makes bsp_entity_lump return nothing, so no second
        // read is made.
        const auto lump = bsp_entity_lump(read_map_header(folder, archive, file));
        return lump ? read_archived_map_range(archive, file, lump->offset, lump->length) : std::nullopt;
    }
    RegularFileReader reader(join_path(folder, file));
    std::string header, entities;
    if (!reader.read_at(0, BspHeaderSize, header))
        return std::nullopt;
    const auto lump = bsp_entity_lump(header);
    // The lump must end within the file, summed in 64 bits so that offset plus length cannot wrap,
    // and the read must return exactly length bytes.
    if (!lump || std::uint64_t(lump->offset) + lump->length > reader.size() ||
        !reader.read_at(lump->offset, lump->length, entities) || entities.size() != lump->length)
        return std::nullopt;
    return entities;
}

} // namespace corvane
