#include "core/maps/bsp.h"

#include "core/archives/archive.h"
#include "core/common/file_read.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr std::uint32_t BspVersion = 38;
// The engines' own limit on the entity text; a lump larger than this is no map they load.
constexpr std::uint32_t EntityLimit = 0x40000 * 4;

std::uint32_t little32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The engines' entity tokeniser: white space and "//" comments between tokens, a quoted string
// up to its closing quote, a brace alone, or a bare word.
class Tokens
{
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    std::optional<std::string_view> next()
    {
        for (;;) {
            while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) <= ' ')
                ++at_;
            if (at_ + 1 < text_.size() && text_[at_] == '/' && text_[at_ + 1] == '/') {
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
                continue;
            }
            break;
        }
        if (at_ >= text_.size() || text_[at_] == '\0')
            return std::nullopt;
        const std::size_t start = at_;
        if (text_[at_] == '"') {
            const std::size_t end = text_.find('"', start + 1);
            at_ = end == std::string_view::npos ? text_.size() : end + 1;
            return text_.substr(start + 1, (end == std::string_view::npos ? text_.size() : end) - start - 1);
        }
        if (text_[at_] == '{' || text_[at_] == '}')
            return text_.substr(at_++, 1);
        while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ')
            ++at_;
        return text_.substr(start, at_ - start);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::string tidy(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f)
            c = ' ';
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace

std::optional<BspLump> bsp_entity_lump(std::string_view header)
{
    if (header.size() < BspHeaderSize)
        return std::nullopt;
    const std::string_view magic = header.substr(0, 4);
    if ((magic != "IBSP" && magic != "QBSP") || little32(header, 4) != BspVersion)
        return std::nullopt;
    const std::uint32_t offset = little32(header, 8), length = little32(header, 12);
    if (offset > INT32_MAX || length > EntityLimit)
        return std::nullopt;
    return BspLump{offset, length};
}

std::string worldspawn_message(std::string_view entities)
{
    Tokens tokens(entities);
    const auto open = tokens.next();
    if (!open || *open != "{")
        return {};
    for (;;) {
        const auto key = tokens.next();
        if (!key || *key == "}" || *key == "{")
            return {};
        const auto value = tokens.next();
        if (!value || *value == "}")
            return {};
        if (*key == "message")
            return tidy(*value);
    }
}

std::optional<std::uint64_t> bsp_title_extent(std::string_view header)
{
    const auto lump = bsp_entity_lump(header);
    if (!lump)
        return std::nullopt;
    return std::max<std::uint64_t>(BspHeaderSize, std::uint64_t(lump->offset) + lump->length);
}

std::optional<std::string> bsp_title(std::string_view bytes)
{
    const auto lump = bsp_entity_lump(bytes);
    if (!lump || std::uint64_t(lump->offset) + lump->length > bytes.size())
        return std::nullopt;
    return worldspawn_message(bytes.substr(lump->offset, lump->length));
}

std::vector<std::pair<std::string, std::string>> parse_maps_list(std::string_view text)
{
    // As the engines' start-server menu reads it: the file's words taken two at a time,
    // whatever lines they stand on; an empty word ends the list, as it ends their reading.
    constexpr std::size_t ShortestTooLong = 64, LongestTitle = 63; // Yamagi's buffers
    std::vector<std::pair<std::string, std::string>> maps;
    Tokens words(text);
    for (;;) {
        const auto file = words.next();
        if (!file || file->empty())
            break;
        // A name too long for the engine is dropped alone: the word after it starts the next pair.
        if (file->size() >= ShortestTooLong)
            continue;
        const auto title = words.next();
        if (!title || title->empty())
            break;
        maps.emplace_back(std::string(*file), tidy(title->substr(0, LongestTitle)));
    }
    return maps;
}

std::optional<std::string> read_map_title(const std::string &path)
{
    RegularFileReader file(path);
    std::string header;
    if (!file.read_at(0, BspHeaderSize, header))
        return std::nullopt;
    const auto lump = bsp_entity_lump(header);
    if (!lump || std::uint64_t(lump->offset) + lump->length > file.size())
        return std::nullopt;
    std::string entities;
    if (!file.read_at(lump->offset, lump->length, entities) || entities.size() != lump->length)
        return std::nullopt;
    return worldspawn_message(entities);
}

std::optional<std::string> read_archived_map_title(const std::string &archive, const std::string &file)
{
    // Only the header and the entity lump are read, through the archive's index; what lies
    // between is passed over and never kept.
    const auto header = read_archived_map_range(archive, file, 0, BspHeaderSize);
    if (!header)
        return std::nullopt;
    const auto lump = bsp_entity_lump(*header);
    if (!lump)
        return std::nullopt;
    const auto entities = read_archived_map_range(archive, file, lump->offset, lump->length);
    if (!entities)
        return std::nullopt;
    return worldspawn_message(*entities);
}

} // namespace corvane
