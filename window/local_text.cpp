// Names that are not valid UTF-8 (written on another system, in another encoding) must reach
// the file system and the game as the bytes they are: Qt's own conversion would put U+FFFD in
// their place, so invalid bytes travel as lone surrogates ("surrogate escape") instead.
#include "window/local_text.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <cstring>

namespace corvane::ui {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// A lone U+DC80..U+DCFF: a byte fromLocal could not decode.
bool escapedAt(const QString &text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF && !(i > 0 && text.at(i - 1).isHighSurrogate());
}

#ifndef _WIN32

// QString::fromUtf8 drops a byte-order mark at the start, and with it part of a name.
QString decodeUtf8(const unsigned char *p, const unsigned char *end)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(p, end));
}

// The length of the well-formed UTF-8 sequence that starts at p, or 0 when none does. The
// ranges of the second byte rule out overlong forms (E0, F0), surrogates (ED) and values above
// U+10FFFF (F4); C0, C1 and F5..FF never start one.
int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

bool validUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        // Names are mostly ASCII: eight bytes at a time while they are.
        for (std::uint64_t word; end - p >= 8; p += 8) {
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080u)
                break;
        }
        if (p == end)
            break;
        const int length = sequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

QString decodeEscaping(const unsigned char *p, const unsigned char *end)
{
    QString out;
    out.reserve(end - p);
    const unsigned char *run = p;
    const auto flush = [&] {
        if (p > run)
            out += decodeUtf8(run, p);
    };
    while (p < end) {
        if (const int length = sequenceLength(p, end)) {
            p += length;
            continue;
        }
        flush();
        out += QChar(char16_t(EscapeBase + *p));
        run = ++p;
    }
    flush();
    return out;
}

#endif

} // namespace

std::string local(const QString &text)
{
#ifdef _WIN32
    return QFile::encodeName(text).toStdString();
#else
    std::string out;
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run) {
            const QByteArray utf8 = QStringView(text).sliced(run, end - run).toUtf8();
            out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (escapedAt(text, i)) {
            flush(i);
            out += static_cast<char>(text.at(i).unicode() - EscapeBase);
            run = i + 1;
        }
    }
    flush(text.size());
    return out;
#endif
}

QString fromLocal(const std::string &text)
{
#ifdef _WIN32
    // What QFile::decodeName does, without a QByteArray copy for every name of a large folder.
    return QString::fromLocal8Bit(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
#else
    const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = begin + text.size();
    if (validUtf8(begin, end))
        return decodeUtf8(begin, end);
    return decodeEscaping(begin, end);
#endif
}

QString shownText(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (escapedAt(text, i))
            out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

} // namespace corvane::ui
