/*
 * Builds game files as byte strings for the tests. Little-endian writers at the bottom feed every
 * format: minimalBsp assembles a map from nineteen lumps placed after a header of offsets,
 * pakArchive puts the members' data before their directory, and the demo helpers join message
 * fields. Two writers put bytes on disk, each creating the parent folders first and reporting
 * failure as false. Nothing here keeps state between calls.
 */
#include "support/game_content.h"

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace testing {

namespace {

void put32(std::string &out, std::uint32_t v)
{
    // Least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void putf(std::string &out, float f)
{
    std::uint32_t v;
    // Copies the float's bit pattern rather than converting its value, so 1.0f goes out as its
    // four stored bytes, not as the integer 1.
    std::memcpy(&v, &f, 4);
    put32(out, v);
}
void put16(std::string &out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

} // namespace

std::string le32(int value)
{
    std::string s;
    // Negative values keep their two's-complement bits through the cast, so le32(-1) is four 0xff
    // bytes, which demoEnd relies on.
    put32(s, static_cast<std::uint32_t>(value));
    return s;
}

std::string le16(int value)
{
    std::string s;
    put16(s, static_cast<std::uint16_t>(value));
    return s;
}

std::string minimalBsp(const std::string &title)
{
    // The enum order is the order of the header's directory, which lists lumps by position; Count
    // (19) sizes both the array and the header.
    enum { Entities, Planes, Vertexes, Visibility, Nodes, Texinfo, Faces, Lighting, Leafs, LeafFaces,
           LeafBrushes, Edges, SurfEdges, Models, Brushes, BrushSides, Pop, Areas, AreaPortals, Count };
    std::string lumps[Count];
    std::string entities = "{\n\"classname\" \"worldspawn\"\n";
    if (!title.empty())
        entities += "\"message\" \"" + title + "\"\n";
    entities += "}\n{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 0 0\"\n}\n";
    // The entity text ends with a NUL that is counted in the lump's length.
    lumps[Entities] = entities + '\0';
    // One plane (z = 0), one node splitting the world into leaf 1 (empty, in front) and leaf 0
    // (solid, behind), the world model on that node.
    putf(lumps[Planes], 0), putf(lumps[Planes], 0), putf(lumps[Planes], 1), putf(lumps[Planes], 0);
    put32(lumps[Planes], 2);
    put32(lumps[Nodes], 0);
    // Children are stored as negative leaf numbers minus one: -2 is leaf 1 on the front side and
    // -1 is leaf 0 behind.
    put32(lumps[Nodes], static_cast<std::uint32_t>(-2)), put32(lumps[Nodes], static_cast<std::uint32_t>(-1));
    for (int i = 0; i < 3; ++i)
        put16(lumps[Nodes], static_cast<std::uint16_t>(-64));
    for (int i = 0; i < 3; ++i)
        put16(lumps[Nodes], 64);
    put16(lumps[Nodes], 0), put16(lumps[Nodes], 0);
    // One texinfo: eight floats, flags, value, a 32-byte texture name, next.
    for (int i = 0; i < 8; ++i)
        putf(lumps[Texinfo], 0);
    put32(lumps[Texinfo], 0), put32(lumps[Texinfo], 0);
    std::string texture = "e1u1/floor1_3";
    // Zero-padded, or cut, to the fixed 32-byte name field.
    texture.resize(32, '\0');
    lumps[Texinfo] += texture;
    put32(lumps[Texinfo], static_cast<std::uint32_t>(-1));
    // The leaf pair: contents, cluster, area, mins, maxs, leaf faces, leaf brushes.
    auto leaf = [&](std::uint32_t contents, int cluster, int area) {
        put32(lumps[Leafs], contents);
        // A cluster of -1 is stored as 0xffff through the 16-bit cast.
        put16(lumps[Leafs], static_cast<std::uint16_t>(cluster));
        put16(lumps[Leafs], static_cast<std::uint16_t>(area));
        for (int i = 0; i < 3; ++i)
            put16(lumps[Leafs], static_cast<std::uint16_t>(-64));
        for (int i = 0; i < 3; ++i)
            put16(lumps[Leafs], 64);
        for (int i = 0; i < 4; ++i)
            put16(lumps[Leafs], 0);
    };
    leaf(1, -1, 0); // CONTENTS_SOLID
    leaf(0, 0, 1);
    put16(lumps[LeafBrushes], 0);
    for (int i = 0; i < 3; ++i)
        putf(lumps[Models], -64);
    for (int i = 0; i < 3; ++i)
        putf(lumps[Models], 64);
    for (int i = 0; i < 3; ++i)
        putf(lumps[Models], 0);
    put32(lumps[Models], 0), put32(lumps[Models], 0), put32(lumps[Models], 0);
    // Area 0 is no area; the empty leaf lies in area 1.
    for (int i = 0; i < 4; ++i)
        put32(lumps[Areas], 0);
    // One cluster that sees and hears itself.
    put32(lumps[Visibility], 1), put32(lumps[Visibility], 12), put32(lumps[Visibility], 13);
    // The lump starts with the cluster count and one offset pair, 12 bytes in all, so the first
    // bitset byte sits at offset 12 and the second at 13; bit 0 of each marks cluster 0.
    lumps[Visibility] += '\x01';
    lumps[Visibility] += '\x01';

    std::string out = "IBSP";
    put32(out, 38);
    // The header is the 4-byte magic, the version and 19 offset/length pairs: 8 + 19 * 8 = 160,
    // where the first lump begins.
    std::uint32_t offset = 8 + Count * 8;
    for (const std::string &lump : lumps) {
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(lump.size()));
        // Offsets advance by each size rounded up to four bytes, matching the padding appended
        // below; a 5-byte lump takes 8.
        offset += static_cast<std::uint32_t>((lump.size() + 3) & ~std::size_t(3));
    }
    for (const std::string &lump : lumps) {
        out += lump;
        out.append(((lump.size() + 3) & ~std::size_t(3)) - lump.size(), '\0');
    }
    return out;
}

std::string pakArchive(const Members &members)
{
    std::string data, directory;
    for (const auto &[name, bytes] : members) {
        std::string entry = name;
        // Names are zero-padded, or cut, to 56 bytes, so each directory entry is 64 bytes with its
        // offset and size.
        entry.resize(56, '\0');
        // Offsets count from the start of the file, past the 12-byte header: with members of 5 and
        // 3 bytes they are 12 and 17, and the directory starts at 20 with 128 bytes.
        put32(entry, static_cast<std::uint32_t>(12 + data.size()));
        put32(entry, static_cast<std::uint32_t>(bytes.size()));
        directory += entry;
        data += bytes;
    }
    std::string out = "PACK";
    put32(out, static_cast<std::uint32_t>(12 + data.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    return out + data + directory;
}

bool writeZipArchive(const std::string &path, const Members &members)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    int error = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto &[name, bytes] : members) {
        // The final 0 tells libzip not to free the buffer; the bytes are read from the members'
        // strings when zip_close writes, so they must outlive that call, as they do here.
        zip_source_t *source = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(z, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            // The source is freed only on this path because zip_file_add owns it once it succeeds;
            // zip_discard drops the archive without writing it.
            zip_source_free(source);
            zip_discard(z);
            return false;
        }
    }
    // The archive is written in zip_close, so its result is the one that tells whether the file
    // exists.
    return zip_close(z) == 0;
}

bool writeBytes(const std::string &path, const std::string &bytes)
{
    std::error_code ec;
    // Folder errors are ignored; a failed open shows up in the stream state returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::string demoBlock(const std::string &message)
{
    return le32(static_cast<int>(message.size())) + message;
}

std::string demoEnd()
{
    return le32(-1);
}

std::string serverData(int protocol, const std::string &game, int player, const std::string &title)
{
    // After the opcode come the protocol, spawn count 1 and attract loop 0, then the
    // NUL-terminated game folder, a 16-bit player number and the NUL-terminated title.
    return std::string(1, '\x0c') + le32(protocol) + le32(1) + '\x00' + game + '\0' + le16(player) + title + '\0';
}

std::string configString(int index, const std::string &text)
{
    return std::string(1, '\x0d') + le16(index) + text + '\0';
}

std::string frame(int number)
{
    // Writes the frame number and number - 1, then a zero byte.
    return std::string(1, '\x14') + le32(number) + le32(number - 1) + '\x00';
}

} // namespace testing
