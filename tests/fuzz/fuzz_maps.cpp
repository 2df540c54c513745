// Map titles from any bytes: a header and entity text of any shape give a title or nothing,
// never a fault, and a title holds no control character and no blank at either end; maps.lst
// lines of any shape give names without white space.
#include "core/maps/bsp.h"

#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check_title(const std::string &title)
{
    for (char c : title)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= ' ' && c != 0x7f);
    FUZZ_CHECK(title.empty() || (title.front() != ' ' && title.back() != ' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    if (const auto title = corvane::bsp_title(in))
        check_title(*title);
    if (const auto extent = corvane::bsp_title_extent(in))
        FUZZ_CHECK(*extent >= corvane::BspHeaderSize);
    check_title(corvane::worldspawn_message(in));
    for (const auto &[file, title] : corvane::parse_maps_list(in)) {
        FUZZ_CHECK(!file.empty());
        check_title(title);
    }
    return 0;
}
