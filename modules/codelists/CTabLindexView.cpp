// The index lists.
#include "modules/codelists/CTabLindexView.h"

#include "modules/codelists/CodelistsModule.h"

#include "facade/CDynDatabase.h"
#include "ui/grid/CExtGrid.h"
#include "ui/frames/NewRecords.h"

using namespace zq::codelists;
using namespace zq::grid;

// Fills a grid with one row per index list and turns its two user actions, adding a list and
// activating a name, into opening the record. ReadRecord loads a list into m_row and returns its
// registration ID, or 0 when the list is gone; SetRecordCells then writes from m_row, so it relies
// on that load having run for the same list. Column order must match the Col enum, since cells are
// addressed by it.
CTabLindexView::CTabLindexView(QWidget* parent)
    : CCodeListView(parent, 39014, daoLINDEX, "indexLists")
{
}

std::vector<s_GridColumn> CTabLindexView::Columns(int check, int link) const
{
    return {
        CheckColumn(u"Check", check, 400, true),
        Column(u"Security", GD_EDITTEXT, 400, false, EditTextWhole),
        CheckColumn(u"Link", link, 400, false),
        Column(u"Write permission", GD_EDITTEXT, 400, false),
        Column(u"Language", GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        Column(u"Name", GD_ACTION, 5000, true),
        Column(u"LINDEX", GD_INT, 1000, false),
        Column(u"Coding", GD_ACTION, 1000, false),
        s_GridColumn {},
    };
}

bool CTabLindexView::ReadIDs(CExtIDArray& ids)
{
    Facade().m_tabLindex.GetIDs(Db(), ids);
    return true;
}

std::int64_t CTabLindexView::ReadRecord(std::int64_t id)
{
    m_row = Facade().m_tabLindex.Get(Db(), id);
    return m_row.ID == 0 ? 0 : m_row.REG_ID;
}

void CTabLindexView::SetRecordCells(int row, const s_Registration& reg)
{
    SetRegistrationCells(row, reg, ColSecurity, ColWritePermission, ColLanguage);
    const int linked = reg.LINK_REG_ID.isEmpty() ? 0 : 1;
    m_grid->SetCell(row, ColLink, &linked);
    m_grid->SetCell(row, ColName, m_row.NAME);
    const int number = m_row.LINDEX;
    m_grid->SetCell(row, ColNumber, &number);
    m_grid->SetCell(row, ColCoding, QString::number(m_row.CODING));
}

void CTabLindexView::New()
{
    s_Lindex row;
    if (Facade().m_tabLindex.Add(Db(), &row, ActualLanguage()) != 0)
        return;
    // Add has filled row with the new keys; the cache update comes before the row is inserted and
    // the record opened.
    UpdateCacheNow(Facade());
    InsertRow(row.ID);
    zq::frames::MarkNewRecord(row.REG_ID);
    State().services->OpenRecord(row.REG_ID);
}

zq::win::LRESULT CTabLindexView::EditCell(s_GridCellChange& change, std::int64_t id)
{
    // Reloading puts the activated list into m_row, which otherwise still holds whichever row was
    // read last.
    if (change.column == ColName && ReadRecord(id) != 0)
        State().services->OpenRecord(m_row.REG_ID);
    return 0;
}
