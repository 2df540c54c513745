#include "core/launch/autoexec.h"

#include "core/common/file_read.h"
#include "core/common/text.h"
#include "core/listings/listing.h"
#include "core/settings/file_replace.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {

namespace {

constexpr std::string_view ExecLine = "exec q2config.cfg";
constexpr unsigned char EndOfFile = 26;
constexpr std::size_t WriteSize = 512u << 10;

bool ends_run(char c)
{
    return c == '\r' || c == '\n' || c == static_cast<char>(EndOfFile);
}

#if defined(__SSE2__)
// Where in the 32 bytes from `p` the bytes below 27 are, one bit each.
std::uint32_t low_bytes(const char *p)
{
    const __m128i limit = _mm_set1_epi8(26);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    const auto low = [&limit](__m128i v) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)));
    };
    return low(a) | (low(b) << 16);
}
#endif

// The first byte from `p` on that ends a run of line text: a line end or a byte 26. Every such
// byte is below 27, so whole blocks are looked at for any byte below 27: 32 bytes at a time
// where the processor allows it (most lines end within one look), else eight.
const char *run_end(const char *p, const char *end)
{
#if defined(__SSE2__)
    for (; end - p >= 32; p += 32)
        for (std::uint32_t low = low_bytes(p); low != 0; low &= low - 1)
            if (const char *at = p + std::countr_zero(low); ends_run(*at))
                return at;
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t low = (word - ones * 27) & ~word & highs;
            if (low == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(low) / 8;
            if (ends_run(*p))
                return p;
            ++p;
        }
    }
    while (p != end && !ends_run(*p))
        ++p;
    return p;
}

#if defined(__SSE2__)
// Passes ordinary lines 16 bytes at a time, from `p`, the first byte of one: a block stays as
// it stands when it holds no byte 26, its line ends are the script's own (CR LF or LF, no other
// CR or LF), and every line begun after one of them starts with a byte above 32 that is not
// where the exec line could begin. Returns the start of the last line passed whole into (or
// `p`), from which the caller goes on a line at a time: many short lines cost a few vector
// steps per block rather than a look for each line end.
const char *skip_ordinary_blocks(const char *p, const char *end, bool lf)
{
    const __m128i cr = _mm_set1_epi8('\r'), nl = _mm_set1_epi8('\n'), eof = _mm_set1_epi8(26),
                  blank = _mm_set1_epi8(32), lower = _mm_set1_epi8(0x20), e = _mm_set1_epi8('e');
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const char *line = p;
    // Each block is looked at with the byte before it and the byte after it, all inside the text.
    for (const char *q = p + 1; end - q >= 17; q += 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 1));
        const unsigned ends = mask(_mm_cmpeq_epi8(here, nl));
        const unsigned returns = mask(_mm_cmpeq_epi8(here, cr));
        const unsigned next_special = mask(_mm_cmpeq_epi8(_mm_min_epu8(after, blank), after)) |
                                      mask(_mm_cmpeq_epi8(_mm_or_si128(after, lower), e));
        bool same = mask(_mm_cmpeq_epi8(here, eof)) == 0 && (ends & next_special) == 0;
        if (lf)
            same = same && returns == 0;
        else
            same = same && returns == mask(_mm_cmpeq_epi8(after, nl)) &&
                   ends == mask(_mm_cmpeq_epi8(before, cr));
        if (!same)
            break;
        if (ends != 0)
            line = q + (31 - std::countl_zero(ends)) + 1;
    }
    return line;
}
#else
const char *skip_ordinary_blocks(const char *p, const char *, bool)
{
    return p;
}
#endif

// Skips ordinary lines that stay as they stand, from `p`, the first byte of one (above 32, no
// byte 26, not where the exec line could begin): while each is ended by the script's own line end
// and followed by another such line. Returns the first byte not passed over, which the caller
// takes as it would any: the start of another kind of line, or a line not so ended.
const char *skip_ordinary_lines(const char *p, const char *end, bool lf)
{
    p = skip_ordinary_blocks(p, end, lf);
    for (;;) {
        const char *const stop = run_end(p + 1, end);
        const char *next;
        if (!lf && end - stop >= 2 && stop[0] == '\r' && stop[1] == '\n')
            next = stop + 2;
        else if (lf && stop != end && stop[0] == '\n')
            next = stop + 1;
        else
            return p;
        if (next == end || static_cast<unsigned char>(*next) <= 32 || ascii_lower(*next) == ExecLine.front())
            return next;
        p = next;
    }
}

// Takes the next byte of a line (never its first blank: a line starts with a byte above 32)
// into the match against the exec line as space_delete would tidy the line: a run of blanks
// counts as one blank, and only where more follows. False once the line cannot be it.
bool match_step(char c, std::size_t &matched, bool &blank_pending)
{
    if (c == ' ') {
        blank_pending = true;
        return true;
    }
    if (blank_pending) {
        blank_pending = false;
        if (matched >= ExecLine.size() || ExecLine[matched] != ' ')
            return false;
        ++matched;
    }
    if (matched >= ExecLine.size() || ascii_lower(c) != ExecLine[matched])
        return false;
    ++matched;
    return true;
}

} // namespace

void AutoexecFilter::feed(std::string_view bytes)
{
    if (!eol_known_) {
        // Two plain searches: find_first_of would look up its set once for every byte, which a
        // long script without line ends makes it do for every piece.
        const size_t lf = bytes.find('\n');
        const size_t cr = bytes.substr(0, lf).find('\r');
        if (lf != std::string_view::npos || cr != std::string_view::npos) {
            eol_known_ = true;
            eol_ = cr == std::string_view::npos ? std::string_view("\n") : std::string_view("\r\n");
        }
    }
    const bool lf = eol_.size() == 1;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // Input from `same` up to `p` comes out exactly as it went in. It is copied in one go when
    // anything else is to be written, rather than line by line.
    const char *same = p;
    while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (held_.empty() && !in_line_ && c > 32 && c != EndOfFile) {
            if (ascii_lower(*p) != ExecLine.front()) {
                // Lines that cannot be the exec line: ended by the script's line end, they come
                // out as they went in.
                if (const char *next = skip_ordinary_lines(p, end, lf); next != p) {
                    p = next;
                } else {
                    in_line_ = true;
                    may_be_exec_ = false;
                    p = run_end(p + 1, end);
                }
                continue;
            }
            // A line that may be the exec line: matched where it stands, copied only if it
            // runs on into the next piece or meets a byte 26.
            out_.append(same, static_cast<std::size_t>(p - same));
            same = p;
            in_line_ = true;
            may_be_exec_ = true;
            matched_ = 0;
            blank_pending_ = false;
            line_.clear();
            while (p != end && !ends_run(*p) && (may_be_exec_ = match_step(*p, matched_, blank_pending_)))
                ++p;
            if (!may_be_exec_)
                continue; // it stays, and so far it is as it came
            if (p == end || *p == static_cast<char>(EndOfFile)) {
                line_.assign(same, static_cast<std::size_t>(p - same));
            } else if (matched_ == ExecLine.size()) {
                in_line_ = false; // the exec line itself: dropped
            } else {
                may_be_exec_ = false; // ended before it was whole: it stays
                continue;
            }
            same = p;
            continue;
        }
        out_.append(same, static_cast<std::size_t>(p - same));
        if (!held_.empty()) {
            if (c <= 32) {
                held_ += *p++;
                same = p;
                continue;
            }
            // Something follows, so every byte 26 held was a stray one: an ordinary byte. Each
            // held byte is taken once, which keeps the whole linear.
            for (const char h : held_)
                take(static_cast<unsigned char>(h));
            held_.clear();
        }
        if (c == EndOfFile) {
            held_ += *p++;
        } else if (in_line_ && !may_be_exec_) {
            if (c == '\r' || c == '\n') {
                end_line();
                ++p;
            } else {
                // The rest of a line that stays, up to its end or a byte 26.
                const char *stop = run_end(p + 1, end);
                out_.append(p, static_cast<std::size_t>(stop - p));
                p = stop;
            }
        } else if (!in_line_ && c <= 32) {
            // Blanks between lines, a run at a time: a script of nothing else is read as fast
            // as its bytes come.
            do
                ++p;
            while (p != end && static_cast<unsigned char>(*p) <= 32 && *p != static_cast<char>(EndOfFile));
        } else {
            take(c);
            ++p;
        }
        same = p;
    }
    out_.append(same, static_cast<std::size_t>(p - same));
}

std::string AutoexecFilter::finish()
{
    held_.clear(); // the script ended at the byte 26 that began it
    if (in_line_)
        end_line();
    out_ += ExecLine;
    out_ += eol_;
    std::string result = std::move(out_);
    eol_ = "\r\n";
    eol_known_ = false;
    out_.clear();
    line_.clear();
    return result;
}

void AutoexecFilter::take(unsigned char c)
{
    if (!in_line_) {
        if (c <= 32)
            return;
        in_line_ = true;
        may_be_exec_ = true;
        matched_ = 0;
        blank_pending_ = false;
        line_.clear();
    } else if (c == '\r' || c == '\n') {
        end_line();
        return;
    }
    if (!may_be_exec_) {
        out_ += static_cast<char>(c);
        return;
    }
    line_ += static_cast<char>(c);
    may_be_exec_ = match_step(static_cast<char>(c), matched_, blank_pending_);
    if (!may_be_exec_) {
        out_ += line_;
        line_.clear();
    }
}

void AutoexecFilter::end_line()
{
    in_line_ = false;
    if (may_be_exec_ && matched_ == ExecLine.size()) {
        line_.clear();
        return;
    }
    out_ += line_;
    out_ += eol_;
    line_.clear();
}

std::string rewrite_autoexec_text(std::string_view script)
{
    AutoexecFilter filter;
    filter.feed(script);
    return filter.finish();
}

AutoexecResult rewrite_autoexec(const std::string &game_root, const std::string &game_name)
{
    AutoexecResult result;
    if (game_root.empty())
        return result;
    result.path = join_path(join_path(game_root, game_name), "autoexec.cfg");

    // The old script is looked at before anything is made beside it, so that a FIFO or a device
    // in its place is left alone with nothing created next to it.
    if (const RegularFileReader probe(result.path); probe.status() == FileRead::Unreadable) {
        result.outcome = AutoexecResult::Outcome::Unreadable;
        result.error = probe.error();
        return result;
    }
    // Read only once the replacement holds the file's lock and has mended what an interrupted
    // write left. The old script streams through the filter into its replacement, so a script
    // of any size takes one pass and a small buffer.
    FileReplacement replacement(result.path);
    AutoexecFilter filter;
    // Room for what gathers before a write, taken once rather than grown piece by piece.
    filter.ready().reserve(2 * WriteSize);
    if (replacement.error().empty()) {
        RegularFileReader old(result.path);
        if (old.status() == FileRead::Unreadable ||
            (old.status() == FileRead::Read && !old.read([&](std::string_view piece) {
                filter.feed(piece);
                // Written a few pieces at a time: fewer calls, still a small buffer.
                if (filter.ready().size() >= WriteSize) {
                    replacement.write(filter.ready());
                    filter.ready().clear();
                }
            }))) {
            result.outcome = AutoexecResult::Outcome::Unreadable;
            result.error = old.error();
            return result;
        }
    }
    replacement.write(filter.finish());
    result.error = replacement.commit();
    result.outcome =
        result.error.empty() ? AutoexecResult::Outcome::Written : AutoexecResult::Outcome::NotWritten;
    return result;
}

} // namespace corvane
