// Blank tidying of any text: space_delete leaves no leading, trailing or doubled blank, keeps
// every other character in order, agrees with the rule taken literally, and a second pass
// changes nothing; space_replace is the same with "_" for the blanks that stay.
//
// Linear time: inputs are also run repeated up to LongInput bytes. A linear pass takes a few
// milliseconds there; a pass that is quadratic in the blanks takes many seconds and is
// reported by libFuzzer's -timeout, so no clock is read here.
#include "core/listings/content.h"
#include "core/common/text.h"

#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t ReferenceLimit = 4096;
constexpr std::size_t LongInput = 1 << 18;

// The rule word for word: trim the front one blank at a time, then the end, then delete one
// blank of the first pair until no pair is left. Quadratic, hence only on short texts.
std::string literal_rule(std::string s)
{
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    for (std::size_t pair = s.find("  "); pair != std::string::npos; pair = s.find("  "))
        s.erase(pair, 1);
    return s;
}

// The same result seen another way: the words between blanks, joined by one blank.
std::string words_joined(std::string_view s)
{
    std::string out;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t blank = s.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? s.size() : blank;
        if (end > start) {
            if (!out.empty())
                out += ' ';
            out.append(s.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

void check_tidy(std::string_view in, const std::string &out)
{
    FUZZ_CHECK(out.empty() || (out.front() != ' ' && out.back() != ' '));
    FUZZ_CHECK(out.find("  ") == std::string::npos);
    FUZZ_CHECK(out == words_joined(in));
    FUZZ_CHECK(corvane::space_delete(out) == out);

    const std::string replaced = corvane::space_replace(in);
    FUZZ_CHECK(replaced.size() == out.size());
    FUZZ_CHECK(replaced.find(' ') == std::string::npos);
    for (std::size_t i = 0; i < out.size(); ++i)
        FUZZ_CHECK(replaced[i] == (out[i] == ' ' ? '_' : out[i]));
    FUZZ_CHECK(corvane::space_replace(replaced) == replaced);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    const std::string out = corvane::space_delete(in);
    check_tidy(in, out);
    if (size <= ReferenceLimit)
        FUZZ_CHECK(out == literal_rule(std::string(in)));

    // One input in four, so that the long runs do not starve the search.
    if (size > 0 && size % 4 == 0 && size < LongInput) {
        std::string long_in(in);
        while (long_in.size() < LongInput)
            long_in += long_in;
        const std::string long_out = corvane::space_delete(long_in);
        FUZZ_CHECK(long_out.empty() || (long_out.front() != ' ' && long_out.back() != ' '));
        FUZZ_CHECK(long_out.find("  ") == std::string::npos);
        FUZZ_CHECK(corvane::space_replace(long_in).size() == long_out.size());
    }
    return 0;
}
