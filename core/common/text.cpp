/*
 * Normalises blanks, lowers ASCII letters, and resolves path text against a start folder.
 */
#include "core/common/text.h"

namespace corvane {

std::string space_delete(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pending = false;
    for (const char c : text) {
        if (c == ' ') {
            // A blank only marks a pending separator once some text has been kept, so leading
            // blanks vanish; a trailing blank is never written.
            pending = !out.empty();
            continue;
        }
        if (pending)
            out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = ascii_lower(c);
    return out;
}

std::string absolute_from(const std::string &start_dir, const std::string &text)
{
    if (text.empty() || text.front() == '/')
        return text;
#ifdef _WIN32
    // On Windows, text with a drive letter or starting with a backslash is kept as it stands.
    if (text.size() > 1 && (text[1] == ':' || text.front() == '\\'))
        return text;
#endif
    if (start_dir.empty() || start_dir.back() == '/')
        return start_dir + text;
    return start_dir + '/' + text;
}

} // namespace corvane
