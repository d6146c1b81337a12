// The currency list.
#include "modules/codelists/CTabCurrencyView.h"

#include "modules/codelists/CodelistsModule.h"
#include "modules/codelists/CodelistsTables.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/EditMultiStringColumn.h"
#include "ui/grid/CExtGrid.h"

using namespace zq::codelists;
using namespace zq::grid;

// Lists currencies and lets the user add and edit them, by filling in the hooks of CCodeListView.
// ReadRecord leaves the record in m_row, and SetRecordCells and EditCell rely on it holding the
// row at hand. Reads and writes go through the object returned by Table(), and each successful Add
// is followed by a cache update.
CTabCurrencyView::CTabCurrencyView(QWidget* parent)
    : CCodeListView(parent, 39004, daoCURRENCY, "currencyList")
{
}

std::vector<s_GridColumn> CTabCurrencyView::Columns(int check, int link) const
{
    // The order must match the Col enum, whose values index the cells in SetRecordCells; the empty
    // element ends the list.
    return {
        CheckColumn(u"Check", check, 400, true),
        Column(u"Security", GD_EDITTEXT, 400, false, EditTextWhole),
        CheckColumn(u"Link", link, 400, false),
        Column(u"Write permission", GD_EDITTEXT, 400, false),
        Column(u"Language", GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        Column(u"Name", GD_EDITTEXT, 5000, true),
        Column(u"Description", GD_ACTION, 5000, true),
        Column(u"Update", GD_DATE, 1500, false),
        s_GridColumn {},
    };
}

CDAOTabCurrency* CTabCurrencyView::Table()
{
    // The cast gives null both when no object is set and when it has another type, so callers need
    // just one null check.
    return dynamic_cast<CDAOTabCurrency*>(State().currency);
}

bool CTabCurrencyView::ReadIDs(CExtIDArray& ids)
{
    CDAOTabCurrency* table = Table();
    if (!table)
        return false;
    table->GetIDs(Db(), ids);
    return true;
}

std::int64_t CTabCurrencyView::ReadRecord(std::int64_t id)
{
    CDAOTabCurrency* table = Table();
    // Without a table object m_row becomes an empty record, so no values of the previous currency
    // linger.
    m_row = table ? table->Get(Db(), id) : s_Currency {};
    // An ID of 0 marks a record that was not found and is reported as registration 0.
    return m_row.ID == 0 ? 0 : m_row.REG_ID;
}

void CTabCurrencyView::SetRecordCells(int row, const s_Registration& reg)
{
    SetRegistrationCells(row, reg, ColSecurity, ColWritePermission, ColLanguage);
    const int linked = reg.LINK_REG_ID.isEmpty() ? 0 : 1;
    m_grid->SetCell(row, ColLink, &linked);
    m_grid->SetCell(row, ColName, m_row.NAME);
    // DESCRIPTION is the ID of a text, not the text itself; 0 means none and leaves the cell empty
    // without a lookup.
    const QString description = m_row.DESCRIPTION == 0
        ? QString()
        : Facade().m_tabString2.GetDisplayValue(Db(), m_row.DESCRIPTION, ActualLanguage(), 0).GetText();
    m_grid->SetCell(row, ColDescription, description);
    m_grid->SetCell(row, ColUpdate, reg.DATA_CHANGE);
}

void CTabCurrencyView::New()
{
    CDAOTabCurrency* table = Table();
    if (!table)
        return;
    QString name;
    std::int64_t language = ActualLanguage();
    if (State().services->NewRecordDlg(&name, &language, 1, u"Enter name of new record", 0) != 1)
        return;
    s_Currency row;
    row.NAME = name;
    // Add receives the row's address, and the new ID is read from that row afterwards. A nonzero
    // result is a failure and ends here, before the cache or the grid is touched.
    if (table->Add(Db(), &row, ActualLanguage()) != 0)
        return;
    UpdateCacheNow(Facade());
    InsertRow(row.ID);
}

zq::win::LRESULT CTabCurrencyView::EditCell(s_GridCellChange& change, std::int64_t id)
{
    CDAOTabCurrency* table = Table();
    if (!table || !MayEdit(id))
        return 0;
    switch (change.column) {
    case ColName: {
        // The edit is made on a copy, so a failed Add leaves m_row with the old name.
        s_Currency row = m_row;
        row.NAME = change.newText;
        if (table->Add(Db(), &row, ActualLanguage()) != 0)
            return 0;
        UpdateCacheNow(Facade());
        return 1;
    }
    case ColDescription:
        // A negative result skips the reload and leaves the row as it is.
        if (EditMultiStringColumn(QStringLiteral("CURRENCY"), QStringLiteral("DESCRIPTION"), id, daoSTRING2, true, true) >= 0) {
            // The column was written around the table object: its row is read anew.
            table->DBLoad(Db(), id);
            CExtGridRedrawLock lock(*m_grid);
            FillRow(change.row);
        }
        return 0;  // the row is refilled already
    default:
        return 0;
    }
}
