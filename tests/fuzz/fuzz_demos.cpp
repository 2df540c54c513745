// Demo summaries from any bytes: a demo of any shape is read or refused with a reason, never
// a fault; what is read holds only printable characters and a length that is not negative.
// Read from a file block by block, within the limits, a demo gives what its bytes give.
#include "core/demos/demo.h"

#include "check.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void check_text(const std::string &text)
{
    for (char c : text)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) < 0x7f);
}

std::string summary_text(const std::optional<corvane::DemoSummary> &d)
{
    return d ? d->game + "|" + d->title + "|" + d->map + "|" + d->player + "|" + std::to_string(d->seconds)
             : "-";
}

void check_file(std::string_view in, const std::optional<corvane::DemoSummary> &parsed)
{
    static const std::string file = [] {
        char name[] = "/tmp/fuzz_demos.XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(in.data(), static_cast<std::streamsize>(in.size()));
    std::string why;
    const auto read = corvane::read_demo_summary(file, why);
    // Inputs this short stay within the limits: the file says what the bytes say.
    if (in.size() / 4 < corvane::DemoBlockLimit) {
        FUZZ_CHECK(summary_text(read) == summary_text(parsed));
        FUZZ_CHECK(!read || read->whole);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    std::string why;
    const auto demo = corvane::parse_demo(in, why);
    check_file(in, demo);
    if (!demo) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(demo->seconds >= 0);
    for (const std::string *text : {&demo->game, &demo->title, &demo->map, &demo->player})
        check_text(*text);
    return 0;
}
