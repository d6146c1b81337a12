// The supported languages.
#include "modules/codelists/CTabLanguageDomainView.h"

#include "modules/codelists/CodelistsModule.h"

#include "facade/CDynDatabase.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/EditFirstTextCell.h"

using namespace zq::codelists;
using namespace zq::grid;

// Lists languages with their domain and active flag, and lets the user add and edit them in the
// grid. ReadRecord puts a record into m_row, from which SetRecordCells writes the cells and
// EditCell starts a change. New and EditCell both write through Save, which updates the cache
// after a successful Add.
CTabLanguageDomainView::CTabLanguageDomainView(QWidget* parent)
    : CCodeListView(parent, 39000, daoLANGUAGE_DOMAIN, "languageList")
{
}

// The link argument stays unnamed because this list has no link column.
std::vector<s_GridColumn> CTabLanguageDomainView::Columns(int check, int) const
{
    return {
        CheckColumn(u"Check", check, 400, true),
        Column(u"Security", GD_EDITTEXT, 400, false, EditTextWhole),
        Column(u"Write permission", GD_EDITTEXT, 400, false),
        Column(u"Name", GD_EDITTEXT, 2000, true),
        Column(u"Domain", GD_EDITTEXT, 2000, true),
        CheckColumn(u"Active", check, 1000, true),
        s_GridColumn {},
    };
}

bool CTabLanguageDomainView::ReadIDs(CExtIDArray& ids)
{
    Facade().m_tabLanguageDomain.GetIDs(Db(), ids, false);
    return true;
}

std::int64_t CTabLanguageDomainView::ReadRecord(std::int64_t id)
{
    m_row = Facade().m_tabLanguageDomain.Get(Db(), id);
    return m_row.ID == 0 ? 0 : m_row.REG_ID;
}

void CTabLanguageDomainView::SetRecordCells(int row, const s_Registration& reg)
{
    // The -1 stands in for the language column, which this list lacks.
    SetRegistrationCells(row, reg, ColSecurity, ColWritePermission, -1);
    m_grid->SetCell(row, ColName, m_row.NAME);
    m_grid->SetCell(row, ColDomain, m_row.DOMAIN);
    const int active = m_row.ACTIVE != 0 ? 1 : 0;
    m_grid->SetCell(row, ColActive, &active);
}

// The row is taken by reference because New reads its ID after Add has worked on it.
bool CTabLanguageDomainView::Save(s_LanguageDomain& row)
{
    if (Facade().m_tabLanguageDomain.Add(Db(), &row) != 0)
        return false;
    UpdateCacheNow(Facade());
    return true;
}

void CTabLanguageDomainView::New()
{
    s_LanguageDomain row;
    // A new record starts active, with domain UK and an empty name for the user to fill in.
    row.DOMAIN = QStringLiteral("UK");
    row.ACTIVE = 1;
    if (!Save(row))
        return;
    InsertRow(row.ID);
    // The row must be inserted first, since FindRow looks up its grid position by ID.
    zq::grid::EditFirstTextCell(*m_grid, m_grid->Data().FindRow(row.ID));
}

zq::win::LRESULT CTabLanguageDomainView::EditCell(s_GridCellChange& change, std::int64_t id)
{
    // Other columns are turned away before the permission check.
    if (change.column != ColName && change.column != ColDomain && change.column != ColActive)
        return 0;
    if (!MayEdit(id))
        return 0;
    // Changing a copy keeps m_row intact if Save fails. The active flag is reduced to 0 or 1, so a
    // cell value of 5 is stored as 1.
    s_LanguageDomain row = m_row;
    if (change.column == ColName)
        row.NAME = change.newText;
    else if (change.column == ColDomain)
        row.DOMAIN = change.newText;
    else
        row.ACTIVE = change.newValue.Int() != 0 ? 1 : 0;
    return Save(row) ? 1 : 0;
}
