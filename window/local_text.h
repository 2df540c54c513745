// File names between the window's texts and the plain logic, which works in the file system's
// own bytes.
#pragma once

#include <QString>
#include <string>

namespace corvane::ui {

// A name as the file system's bytes. On Unix the bytes are UTF-8, except that each character
// U+DC80..U+DCFF that stands alone (no high surrogate before it) is the byte 0x80..0xFF it was
// decoded from; so local(fromLocal(b)) == b for every byte string b. On Windows: the ANSI code page.
std::string local(const QString &text);

// The bytes as a text: valid UTF-8 decodes as usual, and each byte of a sequence that is not
// valid UTF-8 (a stray continuation byte, a truncated sequence, an overlong form, a surrogate or
// a value above U+10FFFF) becomes U+DC00 + byte on its own; decoding goes on with the next byte.
QString fromLocal(const std::string &text);

// A text fit to show: every escaped byte of fromLocal as the replacement character U+FFFD. The
// text itself stays exact wherever it is used as a name.
QString shownText(const QString &text);

// A tooltip that shows `text` as the characters it holds: a tooltip is read as markup whenever
// it looks like markup, and names from files and servers may.
QString plainToolTip(const QString &text);

} // namespace corvane::ui
