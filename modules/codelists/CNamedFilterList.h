// CNamedFilterList: filters of one kind kept by a 64-bit ID as one section of
// the user's layout file ("ID=text form" lines and "DEFAULT=ID"), shown in a
// list box. The filter kind's list class says how a filter is edited, named
// and written.
//
// A line that does not parse is kept as it stands and written back by every
// save, so that a filter written by another version is never lost.
#pragma once

#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "core/CIniFile.h"
#include "core/ExtArrays.h"
#include "ui/CExtList.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>

template <class FILTER>
class CNamedFilterList {
public:
    virtual ~CNamedFilterList() = default;

    // Runs the filter's dialog on it; true after OK.
    virtual bool EditFilter(FILTER& filter) = 0;
    virtual QString GetFilterName(const FILTER& filter) const = 0;
    virtual QString FilterToString(const FILTER& filter) const = 0;
    virtual bool StringToFilter(const QString& text, FILTER& filter) const = 0;

    void SetFile(const QString& path, const QString& section)
    {
        m_path = path;
        m_section = section;
    }

    // Reads the section anew: the filters, the lines kept as they stand and
    // the default (none when no filter has its ID).
    void Load()
    {
        m_filters.clear();
        m_kept.clear();
        m_default = 0;
        CExtStringArray lines;
        CIniFile(m_path).ReadSection(m_section, lines);
        std::int64_t defaultID = 0;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("DEFAULT="))) {
                defaultID = line.mid(8).toLongLong();
                continue;
            }
            const qsizetype equal = line.indexOf(u'=');
            FILTER filter {};
            const std::int64_t id = equal > 0 ? line.left(equal).toLongLong() : 0;
            if (id == 0 || !StringToFilter(line.mid(equal + 1), filter)) {
                m_kept.push_back(line);
                continue;
            }
            m_filters[id] = std::move(filter);
        }
        SetDefault(defaultID);
    }

    // Writes the whole section. False when it could not be written (longer
    // than a section may be, or the file refused it): the file then stays as
    // it was.
    bool Save()
    {
        CExtStringArray lines;
        for (const auto& [id, filter] : m_filters)
            lines.push_back(QStringLiteral("%1=%2").arg(id).arg(FilterToString(filter)));
        for (const QString& line : m_kept)
            lines.push_back(line);
        lines.push_back(QStringLiteral("DEFAULT=%1").arg(m_default));
        try {
            return CIniFile(m_path).WriteSection(m_section, lines);
        } catch (const CMemoryException&) {
            return false;
        }
    }

    // Removes the filter and writes the section; a filter that could not be
    // written away stays. False (with a message) when there is no such filter.
    bool Delete(std::int64_t id)
    {
        const auto it = m_filters.find(id);
        if (it == m_filters.end()) {
            AppMessageBox(QStringLiteral("Record with ID %1 does not exist").arg(id));
            return false;
        }
        const FILTER removed = it->second;
        const std::int64_t oldDefault = m_default;
        m_filters.erase(it);
        if (m_default == id)
            m_default = 0;
        if (!Save()) {
            m_filters[id] = removed;
            m_default = oldDefault;
            AppMessageBox(QStringLiteral("Save failed"));
            return false;
        }
        return true;
    }

    bool SetDefault(std::int64_t id)
    {
        if (!m_filters.contains(id))
            return false;
        m_default = id;
        return true;
    }
    std::int64_t GetDefault() const { return m_default; }

    bool Lookup(std::int64_t id, FILTER& out) const
    {
        const auto it = m_filters.find(id);
        if (it == m_filters.end())
            return false;
        out = it->second;
        return true;
    }
    bool Contains(std::int64_t id) const { return m_filters.contains(id); }
    void SetAt(std::int64_t id, const FILTER& filter) { m_filters[id] = filter; }
    void RemoveKey(std::int64_t id) { m_filters.erase(id); }
    int GetCount() const { return static_cast<int>(m_filters.size()); }
    // The lines that did not parse, as they stand in the file.
    const CExtStringArray& KeptLines() const { return m_kept; }

    QString GetName(std::int64_t id) const
    {
        const auto it = m_filters.find(id);
        return it == m_filters.end() ? QString() : GetFilterName(it->second);
    }

    // The list box shows the filters sorted by their text.
    void FillList(CExtList& list, bool markDefault, bool selectDefault) const
    {
        list.ResetContent();
        for (const auto& [id, filter] : m_filters) {
            QString text = GetFilterName(filter);
            if (markDefault && id == m_default)
                text += QStringLiteral(" *");
            list.AddItem(text, id, SortedIndex(list, text));
        }
        if (selectDefault)
            list.SelectKey(m_default);
    }

    void UpdateListItem(std::int64_t id, CExtList& list, bool select) const
    {
        const int index = list.FindKey(id);
        const auto it = m_filters.find(id);
        if (it != m_filters.end()) {
            if (index >= 0)
                list.DeleteKey(id);
            const QString text = GetFilterName(it->second);
            list.AddItem(text, id, SortedIndex(list, text));
            if (select)
                list.SelectKey(id);
        } else if (index >= 0) {
            list.DeleteKey(id);
            if (index < list.count())
                list.setCurrentRow(index);
        }
        list.viewport()->update();
    }

protected:
    // Where the text goes in the list's order (case-insensitive, after equal texts).
    // The list keeps this order itself, so it needs no sorting of its own.
    static int SortedIndex(const CExtList& list, const QString& text)
    {
        int at = 0;
        while (at < list.count() && QString::compare(list.item(at)->text(), text, Qt::CaseInsensitive) <= 0)
            ++at;
        return at;
    }

    std::map<std::int64_t, FILTER> m_filters;
    CExtStringArray m_kept;
    std::int64_t m_default = 0;
    QString m_path;
    QString m_section;
};
