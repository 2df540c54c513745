// The autoexec.cfg rewrite on any bytes: the new script ends with exactly one
// "exec q2config.cfg" line, keeps every other line once, in order and as written, gives the
// same bytes however the input is cut into pieces, and a second rewrite changes nothing.
#include "core/launch/autoexec.h"

#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view ExecLine = "exec q2config.cfg";

bool low(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The line's words between blanks, joined by one blank and lowered, read "exec q2config.cfg".
bool is_exec_line(std::string_view line)
{
    std::string words;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start) {
            if (!words.empty())
                words += ' ';
            words.append(line.substr(start, end - start));
        }
        start = end + 1;
    }
    for (char &c : words)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return words == ExecLine;
}

// The lines a rewrite keeps, found by cutting the whole script at once rather than byte by
// byte: the script ends at a byte 26 that only low bytes follow; a line ends at CR or LF and
// loses its leading low bytes; lines left empty and exec lines go.
std::vector<std::string_view> kept_lines(std::string_view script)
{
    std::size_t printable_end = script.size();
    while (printable_end > 0 && low(script[printable_end - 1]))
        --printable_end;
    const std::size_t eof = script.find('\x1a', printable_end);
    if (eof != std::string_view::npos)
        script = script.substr(0, eof);

    std::vector<std::string_view> kept;
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t end = script.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = script.size();
        std::string_view line = script.substr(start, end - start);
        while (!line.empty() && low(line.front()))
            line.remove_prefix(1);
        if (!line.empty() && !is_exec_line(line))
            kept.push_back(line);
        start = end + 1;
    }
    return kept;
}

// Every line ends with the script's own line end: LF when its first line end is a lone LF,
// else CR LF.
std::vector<std::string_view> lines_of(std::string_view text, std::string_view script)
{
    const std::size_t first = script.find_first_of("\r\n");
    const std::string_view eol = first != std::string_view::npos && script[first] == '\n' ? "\n" : "\r\n";
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(eol, start);
        FUZZ_CHECK(end != std::string_view::npos);
        lines.push_back(text.substr(start, end - start));
        start = end + eol.size();
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view script(reinterpret_cast<const char *>(data), size);
    const std::string out = corvane::rewrite_autoexec_text(script);

    const std::vector<std::string_view> lines = lines_of(out, script);
    FUZZ_CHECK(!lines.empty() && lines.back() == ExecLine);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        FUZZ_CHECK(!is_exec_line(lines[i]));
    const std::vector<std::string_view> kept = kept_lines(script);
    FUZZ_CHECK(lines.size() == kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i)
        FUZZ_CHECK(lines[i] == kept[i]);

    FUZZ_CHECK(corvane::rewrite_autoexec_text(out) == out);

    // The same bytes fed in pieces of changing sizes, the settled part taken after each piece
    // as the file rewrite streams it; the first piece is set by the input's size.
    corvane::AutoexecFilter filter;
    std::string streamed;
    std::size_t piece = size % 7 + 1;
    for (std::size_t at = 0; at < size; at += piece, piece = piece % 13 + 1) {
        filter.feed(script.substr(at, piece));
        streamed += filter.ready();
        filter.ready().clear();
    }
    streamed += filter.finish();
    FUZZ_CHECK(streamed == out);
    // A filter is ready for the next script once it has finished one.
    filter.feed(out);
    FUZZ_CHECK(filter.finish() == out);
    return 0;
}
