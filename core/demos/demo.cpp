#include "core/demos/demo.h"

#include "core/common/file_read.h"

#include <algorithm>
#include <cstdint>

namespace corvane {

namespace {

constexpr unsigned char SvcServerData = 12, SvcConfigString = 13, SvcFrame = 20;
constexpr int ConfigMapModel = 33;     // the world model: "maps/<name>.bsp"
constexpr int ConfigPlayerSkins = 1312; // "name\model/skin" of player n at 1312 + n
constexpr std::uint32_t BlockLimit = 1u << 20;

// A message read front to back; reading past its end fails every later read.
class Message
{
public:
    explicit Message(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool at_end() const { return at_ >= bytes_.size(); }
    int byte()
    {
        if (!need(1))
            return -1;
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    std::int32_t int16()
    {
        if (!need(2))
            return 0;
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes_[at_]) |
                                                 static_cast<unsigned char>(bytes_[at_ + 1]) << 8);
        at_ += 2;
        return v;
    }
    std::int32_t int32()
    {
        if (!need(4))
            return 0;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)]);
        at_ += 4;
        return static_cast<std::int32_t>(v);
    }
    // Up to its NUL; a string the message ends inside ends there, as the engines read it.
    std::string string()
    {
        const std::size_t end = bytes_.find('\0', at_);
        const std::size_t stop = end == std::string_view::npos ? bytes_.size() : end;
        std::string s(bytes_.substr(std::min(at_, bytes_.size()), stop - std::min(at_, bytes_.size())));
        at_ = stop + 1;
        return s;
    }
    int peek() const { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : -1; }

private:
    bool need(std::size_t n)
    {
        if (at_ + n > bytes_.size())
            ok_ = false;
        return ok_;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::string printable(std::string text)
{
    for (char &c : text) {
        c = static_cast<char>(c & 0x7f); // the game's coloured characters are the plain ones
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f)
            c = ' ';
    }
    return text;
}

} // namespace

namespace {

// The summary built block by block, so that a file's blocks can be fed without holding it.
class DemoBlocks
{
public:
    // False when the demo cannot be read further; `why` then says why.
    bool block(std::string_view message, std::string &why)
    {
        Message m(message);
        if (first_) {
            first_ = false;
            if (m.byte() != SvcServerData) {
                why = "it does not begin with the server's data";
                return false;
            }
            const std::int32_t protocol = m.int32();
            if (protocol < 26 || protocol > 34) {
                why = "it was recorded in protocol " + std::to_string(protocol) + ", which this list cannot read";
                return false;
            }
            m.int32(); // the server's spawn count
            m.byte();  // attract loop
            demo_.game = printable(m.string());
            player_ = m.int16();
            demo_.title = printable(m.string());
            if (!m.ok()) {
                why = "its first message is cut short";
                return false;
            }
        } else if (m.peek() == SvcFrame) {
            in_config_ = false;
            m.byte();
            const std::int32_t frame = m.int32();
            if (m.ok()) {
                if (first_frame_ < 0)
                    first_frame_ = frame;
                last_frame_ = frame;
            }
            return true;
        }
        // Config strings follow the server's data, in its block and those after it.
        while (in_config_ && m.peek() == SvcConfigString) {
            m.byte();
            const std::int32_t index = m.int16();
            std::string value = m.string();
            if (!m.ok())
                break;
            if (index == ConfigMapModel)
                map_model_ = std::move(value);
            else if (player_ >= 0 && index == ConfigPlayerSkins + player_)
                skins_ = std::move(value);
        }
        return true;
    }

    // Whether a block of this first byte needs its whole message; a frame needs only its first
    // five bytes, and any block once the config strings are over none at all.
    bool wants_whole(int first_byte) const { return first_ || (in_config_ && first_byte != SvcFrame); }
    static constexpr std::size_t FramePrefix = 5;

    std::optional<DemoSummary> end(std::string &why)
    {
        if (first_) {
            why = "it is empty";
            return std::nullopt;
        }
        // "maps/base1.bsp" names the map base1.
        if (map_model_.rfind("maps/", 0) == 0 && map_model_.size() > 9 &&
            map_model_.compare(map_model_.size() - 4, 4, ".bsp") == 0)
            demo_.map = printable(map_model_.substr(5, map_model_.size() - 9));
        demo_.player = printable(skins_.substr(0, skins_.find('\\')));
        if (first_frame_ >= 0 && last_frame_ > first_frame_)
            demo_.seconds = static_cast<int>((last_frame_ - first_frame_) / 10);
        return demo_;
    }

    DemoSummary &summary() { return demo_; }

private:
    DemoSummary demo_;
    bool first_ = true, in_config_ = true;
    int player_ = -1;
    std::string map_model_, skins_;
    std::int64_t first_frame_ = -1, last_frame_ = -1;
};

std::int32_t block_length(std::string_view four)
{
    Message header(four);
    return header.int32();
}

enum class BlockHead { End, Block, Bad };

// What a block's length says with `left` bytes after it: the demo's end, a block, or a fault
// (then `why` says which).
BlockHead check_block(std::int32_t length, std::uint64_t left, std::string &why)
{
    if (length == -1)
        return BlockHead::End;
    if (length < 0 || static_cast<std::uint32_t>(length) > BlockLimit) {
        why = "a block has an impossible length";
        return BlockHead::Bad;
    }
    if (left < static_cast<std::uint64_t>(length)) {
        why = "it is cut short";
        return BlockHead::Bad;
    }
    return BlockHead::Block;
}

} // namespace

std::optional<DemoSummary> parse_demo(std::string_view bytes, std::string &why)
{
    DemoBlocks blocks;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) {
            why = "it ends inside a block's length";
            return std::nullopt;
        }
        const std::int32_t length = block_length(bytes.substr(at, 4));
        at += 4;
        if (const BlockHead head = check_block(length, bytes.size() - at, why); head != BlockHead::Block) {
            if (head == BlockHead::End)
                break;
            return std::nullopt;
        }
        if (!blocks.block(bytes.substr(at, static_cast<std::size_t>(length)), why))
            return std::nullopt;
        at += static_cast<std::size_t>(length);
    }
    return blocks.end(why);
}

std::optional<DemoSummary> read_demo_summary(const std::string &path, std::string &why)
{
    RegularFileReader file(path);
    if (file.status() != FileRead::Read) {
        why = file.status() == FileRead::Missing ? "it is missing" : file.error();
        return std::nullopt;
    }
    // The blocks are walked by their lengths: a frame gives its number from its first bytes,
    // so only the server's data and the config strings are read whole.
    DemoBlocks blocks;
    const std::uint64_t size = file.size();
    std::uint64_t at = 0, whole_bytes = 0, count = 0;
    std::string head, message;
    bool stopped = false;
    while (at < size) {
        if (++count > DemoBlockLimit || whole_bytes > DemoWholeReadLimit) {
            stopped = true;
            break;
        }
        if (!file.read_at(at, 4 + DemoBlocks::FramePrefix, head)) {
            why = file.error();
            return std::nullopt;
        }
        if (head.size() < 4) {
            why = "it ends inside a block's length";
            return std::nullopt;
        }
        const std::int32_t length = block_length(std::string_view(head).substr(0, 4));
        at += 4;
        if (const BlockHead next = check_block(length, size - at, why); next != BlockHead::Block) {
            if (next == BlockHead::End)
                break;
            return std::nullopt;
        }
        const int first_byte = length > 0 && head.size() > 4 ? static_cast<unsigned char>(head[4]) : -1;
        std::string_view part =
            std::string_view(head).substr(4, std::min<std::size_t>(head.size() - 4, length));
        if (blocks.wants_whole(first_byte) && static_cast<std::size_t>(length) > part.size()) {
            if (!file.read_at(at, static_cast<std::size_t>(length), message)) {
                why = file.error();
                return std::nullopt;
            }
            whole_bytes += message.size();
            part = message;
        }
        if (!blocks.block(part, why))
            return std::nullopt;
        at += static_cast<std::uint64_t>(length);
    }
    auto demo = blocks.end(why);
    if (demo)
        demo->whole = !stopped;
    return demo;
}

} // namespace corvane
