// Game content made by the tests, no game data needed: the smallest map the engines load (one
// model, a solid and an empty leaf, an entity lump with a title), PAK and zip archives holding
// files, and demo files built block by block.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing {

// A version 38 map whose worldspawn carries `title` as its "message" (none when empty).
std::string minimalBsp(const std::string &title);

using Members = std::vector<std::pair<std::string, std::string>>; // name in the archive, bytes

// An id PAK holding the members in their order.
std::string pakArchive(const Members &members);

// Writes a zip file (.pk3) holding the members, deflated; false when it cannot.
bool writeZipArchive(const std::string &path, const Members &members);

// Writes bytes to a file, making its folders; false when it cannot.
bool writeBytes(const std::string &path, const std::string &bytes);

// Demo pieces: one block of a demo (its length, then the message), a message's fields, and
// the end mark of a client's demo.
std::string demoBlock(const std::string &message);
std::string demoEnd();
std::string le32(int value);
std::string le16(int value);
// svc_serverdata: protocol, spawn count, attract loop, game folder, player number, level title.
std::string serverData(int protocol, const std::string &game, int player, const std::string &title);
// svc_configstring: index and text.
std::string configString(int index, const std::string &text);
// svc_frame with its number (then nothing that a summary reads).
std::string frame(int number);

} // namespace testing
