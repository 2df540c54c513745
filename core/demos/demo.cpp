#include "core/demos/demo.h"

#include "core/common/file_read.h"

#include <cstdint>

namespace corvane {

namespace {

constexpr unsigned char SvcServerData = 12, SvcConfigString = 13, SvcFrame = 20;
constexpr int ConfigMapModel = 33;     // the world model: "maps/<name>.bsp"
constexpr int ConfigPlayerSkins = 1312; // "name\model/skin" of player n at 1312 + n
constexpr std::uint32_t BlockLimit = 1u << 20;
constexpr std::uint64_t FileLimit = 1ull << 30;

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

std::optional<DemoSummary> parse_demo(std::string_view bytes, std::string &why)
{
    DemoSummary demo;
    std::size_t at = 0;
    bool first = true, in_config = true;
    int player = -1;
    std::string map_model, skins;
    std::int64_t first_frame = -1, last_frame = -1;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) {
            why = "it ends inside a block's length";
            return std::nullopt;
        }
        Message header(bytes.substr(at, 4));
        const std::int32_t length = header.int32();
        at += 4;
        if (length == -1)
            break;
        if (length < 0 || static_cast<std::uint32_t>(length) > BlockLimit) {
            why = "a block has an impossible length";
            return std::nullopt;
        }
        if (bytes.size() - at < static_cast<std::size_t>(length)) {
            why = "it is cut short";
            return std::nullopt;
        }
        Message m(bytes.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
        if (first) {
            first = false;
            if (m.byte() != SvcServerData) {
                why = "it does not begin with the server's data";
                return std::nullopt;
            }
            const std::int32_t protocol = m.int32();
            if (protocol < 26 || protocol > 34) {
                why = "it was recorded in protocol " + std::to_string(protocol) + ", which this list cannot read";
                return std::nullopt;
            }
            m.int32(); // the server's spawn count
            m.byte();  // attract loop
            demo.game = printable(m.string());
            player = m.int16();
            demo.title = printable(m.string());
            if (!m.ok()) {
                why = "its first message is cut short";
                return std::nullopt;
            }
        } else if (m.peek() == SvcFrame) {
            in_config = false;
            m.byte();
            const std::int32_t frame = m.int32();
            if (m.ok()) {
                if (first_frame < 0)
                    first_frame = frame;
                last_frame = frame;
            }
            continue;
        }
        // Config strings follow the server's data, in its block and those after it.
        while (in_config && m.peek() == SvcConfigString) {
            m.byte();
            const std::int32_t index = m.int16();
            std::string value = m.string();
            if (!m.ok())
                break;
            if (index == ConfigMapModel)
                map_model = std::move(value);
            else if (player >= 0 && index == ConfigPlayerSkins + player)
                skins = std::move(value);
        }
    }
    if (first) {
        why = "it is empty";
        return std::nullopt;
    }
    // "maps/base1.bsp" names the map base1.
    if (map_model.rfind("maps/", 0) == 0 && map_model.size() > 9 &&
        map_model.compare(map_model.size() - 4, 4, ".bsp") == 0)
        demo.map = printable(map_model.substr(5, map_model.size() - 9));
    demo.player = printable(skins.substr(0, skins.find('\\')));
    if (first_frame >= 0 && last_frame > first_frame)
        demo.seconds = static_cast<int>((last_frame - first_frame) / 10);
    return demo;
}

std::optional<DemoSummary> read_demo_summary(const std::string &path, std::string &why)
{
    std::string bytes;
    if (read_whole_file(path, bytes, why, FileLimit) != FileRead::Read) {
        if (why.empty())
            why = "it is missing";
        return std::nullopt;
    }
    return parse_demo(bytes, why);
}

} // namespace corvane
