// JoinStrings.
#include "core/JoinStrings.h"

// Joins with trailing separators, then scans back over separator characters, so empty last texts
// leave no gap.
QString JoinStrings(const std::vector<QString>& texts, const QString& separator)
{
    QString out;
    for (const QString& text : texts)
        out += text + separator;
    qsizetype end = out.size();
    while (end > 0 && separator.contains(out.at(end - 1)))
        --end;
    out.truncate(end);
    return out;
}
