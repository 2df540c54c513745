// Hooks q2config.cfg into the game's start-up script: autoexec.cfg keeps every other command as
// it was written and ends with exactly one "exec q2config.cfg".
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The rewrite as a stream of bytes in, one new script out, in time linear in the input
// whatever its lines hold. Leading bytes up to 32 of every line are skipped (so empty lines
// vanish); a line ends at CR LF, LF or CR; a line that reads "exec q2config.cfg" once its
// blanks are tidied and its letters lowered is dropped, every other line is written exactly as
// read with the script's own line end (LF when its first line end is a lone LF, else CR LF, the
// same for a new script); the exec line ends the script. A byte 26 ends the script only where nothing
// but bytes up to 32 follow it; anywhere else it is an ordinary byte.
class AutoexecFilter
{
public:
    void feed(std::string_view bytes);
    // The part of the new script that is already settled. A caller that writes it out and
    // clears it passes a script of any size through a small buffer.
    std::string &ready() { return out_; }
    // Ends the input and returns the rest of the new script; the filter is then ready for a
    // new one.
    std::string finish();

private:
    void take(unsigned char c);
    void end_line();

    std::string out_;
    // The line so far while it may still be the exec line once tidied; a line that cannot be
    // goes straight to out_, so no line is held whole unless it is blanks and that command.
    std::string line_;
    bool may_be_exec_ = false;
    std::size_t matched_ = 0; // characters of the tidied exec line matched so far
    bool blank_pending_ = false;
    std::string held_; // a byte 26 and the low bytes after it, until we know what follows
    bool in_line_ = false;
    // The script's line end, settled by its first CR or LF; CR LF until then.
    std::string_view eol_ = "\r\n";
    bool eol_known_ = false;
};

// The whole rewrite of one script's text.
std::string rewrite_autoexec_text(std::string_view script);

struct AutoexecResult
{
    enum class Outcome {
        Written,    // the new autoexec.cfg is in place
        Skipped,    // the game was never located: nothing read or written
        Unreadable, // autoexec.cfg exists but is no regular file, or could not be read whole:
                    // left as it was, with nothing made beside it
        NotWritten, // the new file could not be written: the old one is as it was
    };
    Outcome outcome = Outcome::Skipped;
    std::string path;  // the autoexec.cfg concerned
    std::string error; // why, for Unreadable and NotWritten
};

// Rewrites `game_root`/`game_name`/autoexec.cfg in place (a missing one is read as empty). The
// new file replaces the old one whole, so a failure never leaves it lost or half-written.
AutoexecResult rewrite_autoexec(const std::string &game_root, const std::string &game_name);

} // namespace corvane
