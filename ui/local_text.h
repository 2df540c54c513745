// File names between the window's texts and the plain logic, which works in the file system's
// own bytes.
#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <string>

namespace corvane::ui {

inline std::string local(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

// What QFile::decodeName does, without a QByteArray copy for every name of a large folder.
inline QString fromLocal(const std::string &text)
{
    return QString::fromLocal8Bit(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace corvane::ui
