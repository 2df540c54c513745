/*
 * Rewrites a game's autoexec.cfg so that it runs the game's configuration file exactly once, as
 * its last line: AutoexecFilter takes the script in pieces through feed, splits it into lines and
 * writes each with a CRLF end unless it matches the exec line, and finish appends that line.
 * rewrite_autoexec runs the filter over the file's old text and replaces the file whole.
 */
#include "game/autoexec.h"

#include "browser/listing.h"
#include "game/text.h"
#include "settings/file_replace.h"

#include <filesystem>

namespace corvane {

namespace {

constexpr std::string_view ExecLine = "exec q2config.cfg";
constexpr unsigned char EndOfFile = 26;

// A line matches whatever the case of its letters, once it has passed through space_delete.
bool is_exec_line(std::string_view line)
{
    const std::string tidy = space_delete(line);
    if (tidy.size() != ExecLine.size())
        return false;
    for (size_t i = 0; i < tidy.size(); ++i) {
        char c = tidy[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ExecLine[i])
            return false;
    }
    return true;
}

} // namespace

void AutoexecFilter::feed(std::string_view bytes)
{
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // A byte 26 opens a hold that goes on taking bytes up to 32; if the script ends there,
        // finish drops them all, so "echo hi\r\n" followed by byte 26 gives "echo hi\r\nexec
        // q2config.cfg\r\n".
        if (!held_.empty()) {
            if (c <= 32) {
                held_ += ch;
                continue;
            }
            // Something follows, so every byte 26 held was a stray one: an ordinary byte. Each
            // held byte is taken once, which keeps the whole linear.
            for (const char h : held_)
                take(static_cast<unsigned char>(h));
            held_.clear();
        }
        if (c == EndOfFile)
            held_ += ch;
        else
            take(c);
    }
}

std::string AutoexecFilter::finish()
{
    held_.clear(); // the script ended at the byte 26 that began it
    if (in_line_)
        end_line();
    out_ += ExecLine;
    out_ += "\r\n";
    // out_ and line_ are left empty, so the filter can take another script.
    std::string result = std::move(out_);
    out_.clear();
    line_.clear();
    return result;
}

void AutoexecFilter::take(unsigned char c)
{
    // Bytes up to 32 before a line's first other byte are skipped, so indents and empty lines
    // vanish; inside a line only CR and LF end it.
    if (!in_line_) {
        if (c <= 32)
            return;
        in_line_ = true;
        line_.clear();
    } else if (c == '\r' || c == '\n') {
        end_line();
        return;
    }
    line_ += static_cast<char>(c);
}

void AutoexecFilter::end_line()
{
    in_line_ = false;
    if (!is_exec_line(line_)) {
        out_ += line_;
        out_ += "\r\n";
    }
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

    std::string old;
    // Only a file known not to exist counts as empty, which writes a new file holding just the
    // exec line; any other read failure gives Unreadable and writes nothing.
    if (!read_whole_file(result.path, old, result.error)) {
        std::error_code ec;
        const bool missing = !std::filesystem::exists(result.path, ec) && !ec;
        if (!missing) {
            result.outcome = AutoexecResult::Outcome::Unreadable;
            return result;
        }
        old.clear();
        result.error.clear();
    }
    result.error = replace_file(result.path, rewrite_autoexec_text(old));
    result.outcome =
        result.error.empty() ? AutoexecResult::Outcome::Written : AutoexecResult::Outcome::NotWritten;
    return result;
}

} // namespace corvane
