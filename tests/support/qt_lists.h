// The logic library's lists of names as Qt's lists, for QCOMPARE and the tests' data tables.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace testing {

inline QStringList qlist(const std::vector<std::string> &v)
{
    QStringList out;
    for (const std::string &s : v)
        out << QString::fromStdString(s);
    return out;
}

} // namespace testing
