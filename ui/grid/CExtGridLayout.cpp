// CExtGrid: the column layout in the layout file, section "GRID-<name>".
#include "ui/grid/CExtGrid.h"

#include "ui/grid/ColumnRoom.h"

#include "core/CIniFile.h"
#include "core/ExtArrays.h"

#include <map>

using namespace zq::grid;

namespace {

QString sectionOf(const QString& gridName)
{
    return QStringLiteral("GRID-") + gridName;
}

// The stored number: a missing key reads as "ERROR" and a value that is no
// number as 0 (leading digits count, as a C reader takes them).
int readInt(const CIniFile& ini, const QString& key, const QString& section)
{
    QString text;
    ini.GetString(key, text, section);
    return static_cast<int>(TextToInt64(text));
}

} // namespace

bool CExtGrid::SaveKnownLayout() const
{
    if (m_layoutFile.isEmpty() || m_layoutName.isEmpty())
        return false;
    CIniFile ini(m_layoutFile);
    SaveLayout(ini, m_layoutName);
    return true;
}

void CExtGrid::SaveLayout(CIniFile& ini, const QString& gridName) const
{
    m_layoutFile = ini.GetFileName();
    m_layoutName = gridName;
    const QString section = sectionOf(gridName);
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const s_GridColumn& c = m_columns[std::size_t(i)];
        const QString prefix = QString::number(i);
        ini.WriteString(prefix + QStringLiteral("-DOMAIN"), QString::number(c.domain), section);
        ini.WriteString(prefix + QStringLiteral("-COLINDEX"), QString::number(c.position + 1), section);
        ini.WriteString(prefix + QStringLiteral("-WIDTH"),
                        c.position >= 0 ? QString::number(ColWidth(c.position + 1)) : QStringLiteral(""), section);
    }
    ini.WriteString(QStringLiteral("COL0-WIDTH"), QString::number(ColWidth(0)), section);
    ini.WriteString(QStringLiteral("ROW0-HEIGHT"), QString::number(CMSHFlexGrid::RowHeight(0)), section);
    ini.WriteString(QStringLiteral("ROWDATA-HEIGHT"), QString::number(CMSHFlexGrid::RowHeight(1)), section);
    ini.WriteString(QStringLiteral("SORTCOL"), QString::number(m_sortColumn), section);
    ini.WriteString(QStringLiteral("SORTUP"), m_sortAscending ? QStringLiteral("1") : QStringLiteral("0"), section);
}

void CExtGrid::LoadLayout(const CIniFile& ini, const QString& gridName)
{
    m_layoutFile = ini.GetFileName();
    m_layoutName = gridName;
    const QString section = sectionOf(gridName);
    // The saved display position + 1 per column (0 hidden), -1 when not taken over.
    std::vector<int> saved(m_columns.size(), -1);
    for (int i = 0; i < int(m_columns.size()); ++i) {
        s_GridColumn& c = m_columns[std::size_t(i)];
        const QString prefix = QString::number(i);
        // Values of another column (the definitions changed) are not taken over.
        if (readInt(ini, prefix + QStringLiteral("-DOMAIN"), section) != c.domain)
            continue;
        saved[std::size_t(i)] = readInt(ini, prefix + QStringLiteral("-COLINDEX"), section);
        if (const int width = readInt(ini, prefix + QStringLiteral("-WIDTH"), section); width > 0) {
            c.width = width;
            m_widthChosen[std::size_t(i)] = 1;
        }
    }
    // A column the program shows takes its saved place (0 hides it); one the
    // program hides stays hidden.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].position >= 0 && saved[i] >= 0)
            m_columns[i].position = saved[i] - 1;
    // Two definitions must never share a position (mixed matches, edited
    // files): the first keeps it, later ones go behind the others.
    std::map<int, int> taken;
    int last = -1;
    for (const auto& c : m_columns)
        last = std::max(last, c.position);
    for (auto& c : m_columns) {
        if (c.position < 0)
            continue;
        if (taken.count(c.position))
            c.position = ++last;
        taken[c.position] = c.index;
    }

    if (const int w = readInt(ini, QStringLiteral("COL0-WIDTH"), section); w > 0)
        m_col0Width = w;
    const int headerHeight = readInt(ini, QStringLiteral("ROW0-HEIGHT"), section);
    if (const int h = readInt(ini, QStringLiteral("ROWDATA-HEIGHT"), section); h > 0)
        m_dataRowHeight = h;
    // No sort column saved: none; no order saved: descending.
    const int sortCol = readInt(ini, QStringLiteral("SORTCOL"), section);
    const bool sortUp = readInt(ini, QStringLiteral("SORTUP"), section) > 0;

    ApplyColumns();
    if (headerHeight > 0)
        CMSHFlexGrid::SetRowHeight(0, headerHeight);
    if (sortCol > 0 && sortCol < Cols())
        SortByColumn(sortCol, sortUp);
    else
        m_sortAscending = sortUp;
}

void CExtGrid::OnColumnResizedByUser(int col)
{
    if (const zq::grid::s_GridColumn* c = GetColumnAt(col - 1))
        m_widthChosen[std::size_t(c - m_columns.data())] = 1;
}

void CExtGrid::KeepWhole(int column, const QString& text)
{
    const std::size_t i = std::size_t(column);
    // Lists repeat the same text row after row: measured once.
    if (i >= m_widthChosen.size() || m_widthChosen[i] || text == m_lastWhole[i])
        return;
    m_lastWhole[i] = text;
    const int twips = WholeTextTwips(*this, text);
    s_GridColumn& c = m_columns[i];
    if (twips <= c.width)
        return;
    c.width = twips;
    if (const int p = PositionOf(column); p >= 0)
        SetColWidth(p + 1, twips);
}
