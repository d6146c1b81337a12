// CDiaryFilterList: the diary's named filters, kept in section DIARY_FILTER
// of the layout file as "<key>=<filter text>" lines and "DEFAULT=<key>".
#pragma once

#include "modules/diary/DiaryFilter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

class CDynDatabase;

namespace zq::diary {

inline constexpr const char16_t* DiaryFilterSection = u"DIARY_FILTER";

class CDiaryFilterList
{
public:
    std::map<std::int64_t, s_DiaryFilter> entries;
    std::int64_t defaultKey = 0;

    void SetFile(const QString& path) { m_file = path; }
    const QString& File() const { return m_file; }

    // Empties the entries and reads the section. A line without "=" after
    // its key, with key 0, a refused filter text or a key already read is
    // skipped; the good lines are kept. The number of entries read.
    int Read(CDynDatabase& facade);
    // FALSE when the last Read found no section at all (a new profile).
    bool Stored() const { return m_stored; }
    // Writes the whole section. 0 when it could not be written (the section
    // too long for the layout file, or the file refused): a message says so,
    // the file stays as it was and the entries stay in memory.
    int Save(CDynDatabase& facade);

    // The filter's name as the combo shows it.
    static QString GetName(const s_DiaryFilter& filter) { return filter.name; }
    // "new filter", or "new filter" followed by 1, 2, ... when taken.
    static QString NewName(const QStringList& taken);

private:
    QString m_file;
    bool m_stored = false;
};

} // namespace zq::diary
