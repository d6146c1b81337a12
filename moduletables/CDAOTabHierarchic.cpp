// Level arithmetic of classification codes.
#include "moduletables/CDAOTabHierarchic.h"

#include <algorithm>

int CDAOTabHierarchic::GetLevelCount() const
{
    const int* lengths = GetLevelLengths();
    int n = 0;
    // The closing 0 is the only stop, so a length array without it would be read past its end.
    while (lengths[n] != 0)
        ++n;
    return n;
}

int CDAOTabHierarchic::GetLevel(const QString& code) const
{
    const int* lengths = GetLevelLengths();
    qsizetype n = code.size();
    int level = 0;
    for (; lengths[level] != 0; ++level) {
        // An exactly filled level still counts as that level: with lengths 2, 2, 2, 4, six
        // characters leave 4, then 2, and give level 2, while seven leave 1 and give level 3.
        if (n <= lengths[level])
            return level;
        n -= lengths[level];
    }
    return level;
}

QString CDAOTabHierarchic::GetParentCode(const QString& code) const
{
    const int level = GetLevel(code);
    if (level == 0 || level >= GetLevelCount())
        return QString();
    return code.left(code.size() - GetLevelLengths()[level]);
}

int CDAOTabHierarchic::CopyProperties(s_Hierarchic& row, CExtIDArray& values, int direction) const
{
    // Capped at the size of the PROPERTY array.
    const int count = std::min(GetPropertyCount(), 7);
    if (direction == 1) {
        for (int i = 0; i < count; ++i)
            if (row.PROPERTY[i] != 0)
                values.push_back(row.PROPERTY[i]);
    } else {
        // Gaps close on the way back: 5, 0, 7 goes out as 5, 7 and returns as 5, 7, 0.
        for (int i = 0; i < count; ++i)
            row.PROPERTY[i] = static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : 0;
    }
    return 1;
}

QString CDAOTabHierarchic::GetCodingLabel() const
{
    QString label = QStringLiteral("Coding: ");
    const int* lengths = GetLevelLengths();
    for (int level = 0; lengths[level] != 0; ++level)
        label += QString(lengths[level], QChar(u'1' + level % 9));
    return label;
}
