// The diary's named filters in the layout file.
#include "modules/diary/CDiaryFilterList.h"

#include "modules/diary/DiaryModule.h"

#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "core/CIniFile.h"

namespace zq::diary {

int CDiaryFilterList::Read(CDynDatabase& facade)
{
    entries.clear();
    defaultKey = 0;
    CExtStringArray lines;
    CIniFile(m_file).ReadSection(QString::fromUtf16(DiaryFilterSection), lines);
    // Set even if every line is refused below. Save writes a DEFAULT line even for an empty list,
    // so a list emptied by the user still differs from a new profile.
    m_stored = !lines.empty();
    for (const QString& line : lines) {
        // Taken out before the key is parsed as a number. A value that is no number gives 0.
        if (line.startsWith(QLatin1String("DEFAULT="))) {
            defaultKey = line.mid(8).toLongLong();
            continue;
        }
        // Splits at the first "=" only, so the filter text may contain more of them.
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at <= 0)
            continue;
        bool number = false;
        const std::int64_t key = line.left(at).trimmed().toLongLong(&number);
        // Of two lines with the same key the first one counts.
        if (!number || key == 0 || entries.count(key))
            continue;
        s_DiaryFilter filter;
        if (!filter.FromString(facade, line.mid(at + 1)))
            continue;
        entries.emplace(key, filter);
    }
    return static_cast<int>(entries.size());
}

int CDiaryFilterList::Save(CDynDatabase& facade)
{
    CExtStringArray lines;
    // The map yields the lines in ascending key order.
    for (const auto& [key, filter] : entries)
        lines.push_back(QStringLiteral("%1=%2").arg(key).arg(filter.ToString(facade)));
    lines.push_back(QStringLiteral("DEFAULT=%1").arg(defaultKey));
    bool written = false;
    try {
        // A memory exception counts as a failed write, so it ends in the same log entry and
        // message as a refused file.
        written = CIniFile(m_file).WriteSection(QString::fromUtf16(DiaryFilterSection), lines);
    } catch (const CMemoryException&) {
        written = false;
    }
    if (!written) {
        ModuleLog().LogSource(QStringLiteral("CDiaryFilterList::Save"), LogLevel::Error, u"Section DIARY_FILTER of %s not written",
                              m_file);
        AppMessageBox(QStringLiteral("The diary filters could not be saved to the layout file. "
                                     "They are kept until the diary is closed."),
                      MB_ICONERROR);
        return 0;
    }
    return 1;
}

QString CDiaryFilterList::NewName(const QStringList& taken)
{
    const QString base = QStringLiteral("new filter");
    if (!taken.contains(base))
        return base;
    // With "new filter" and "new filter1" taken, the result is "new filter2".
    for (int n = 1;; ++n)
        if (!taken.contains(base + QString::number(n)))
            return base + QString::number(n);
}

} // namespace zq::diary
