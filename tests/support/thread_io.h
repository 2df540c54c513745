// What the calling thread has read, as the kernel counts it: tests that bound a reader's work
// count bytes, never seconds.
#pragma once

#include <QFile>

#include <cstdint>

namespace testing {

// Bytes this thread has read from files so far (the kernel's own count, cache or not).
inline std::uint64_t bytesRead()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toULongLong();
    return 0;
}

} // namespace testing
