// Demo summaries from any bytes: a demo of any shape is read or refused with a reason, never
// a fault; what is read holds only printable characters and a length that is not negative.
#include "core/demos/demo.h"

#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check_text(const std::string &text)
{
    for (char c : text)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) < 0x7f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    std::string why;
    const auto demo = corvane::parse_demo(in, why);
    if (!demo) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(demo->seconds >= 0);
    for (const std::string *text : {&demo->game, &demo->title, &demo->map, &demo->player})
        check_text(*text);
    return 0;
}
