// The database lists: rows of ABASE, cell edits, "New database" and delete.
#include "modules/access/CTabABaseView.h"

#include "modules/access/CNewDatabaseDlg.h"
#include "modules/access/GridSetup.h"
#include "modules/access/GuardModule.h"
#include "modules/access/SelectBitFlags.h"

#include "core/AppMessageBox.h"
#include "core/EnumTables.h"
#include "facade/CDynDatabase.h"
#include "ui/grid/CExtGrid.h"

using namespace zq::grid;
using zq::guard::GridColumn;

namespace {

// Draws rows of ABASE in a grid and writes each accepted edit back to the table. The constructor
// picks the columns in m_fields, and set-up, FillRow and CellChanged all go from column number to
// field through it, so the full and the short list share one code. An edit runs through
// CellChanged, which reads the row, lets Apply change that copy, and writes it with Add. New
// repeats its dialog until Add succeeds or the user cancels, then appends the row.
QString TypeText(int type) { return Enum2String(EnumBaseType, type, true, QStringLiteral(", ")); }

// The whole-number cells: an emptied cell means 0.
int Number(const GridValue& value) { return value.Int() == IntNoValue ? 0 : value.Int(); }

} // namespace

CTabABaseView::CTabABaseView(QWidget* parent, bool full)
    : CAdminTableView(parent)
    , m_full(full)
{
    // The order here is the order of the grid's columns. Column 1, for example, is Name in the
    // full list but DatabaseID in the short one, so a column number means nothing without
    // m_fields.
    if (full)
        m_fields = {RowID, Name, DatabaseID, Type, RoutingDB, PublicKey, Note};
    else
        m_fields = {Name, DatabaseID, Note, RowID};
}

void CTabABaseView::OnInitialUpdate()
{
    std::vector<s_GridColumn> columns;
    for (const Field field : m_fields) {
        switch (field) {
        case RowID:
            // Editable in the full list only to be refused: the ID is the row's.
            columns.push_back(GridColumn(u"Row ID", GD_EDITTEXT, 1500, m_full));
            break;
        case Name:
            columns.push_back(GridColumn(u"Name", GD_EDITTEXT, 5000, true));
            break;
        case DatabaseID:
            columns.push_back(GridColumn(u"Database ID", GD_INT, 2000, true));
            break;
        case Type:
            columns.push_back(GridColumn(u"Type", GD_ACTION, 2000, true, EditByDblClick));
            break;
        case RoutingDB:
            columns.push_back(GridColumn(u"Routing DB", GD_INT, 2000, true));
            break;
        case PublicKey:
            columns.push_back(GridColumn(u"Public key", GD_EDITTEXT, 2000, true));
            break;
        case Note:
            columns.push_back(GridColumn(u"Note", GD_EDITTEXT, 5000, true));
            break;
        }
    }
    columns.push_back(s_GridColumn {});
    SetUp(columns);
    // The key list has to be filled before Refresh, which draws the rows from it.
    if (CDynDatabase* facade = zq::guard::Facade())
        LoadKeys(*facade);
    Refresh();
}

CDataAccessObjectBase& CTabABaseView::Table(CDynDatabase& facade) { return facade.m_tabABase; }

bool CTabABaseView::FillRow(CDynDatabase& facade, int row)
{
    s_ABase base;
    // The grid row carries only the key; everything shown is looked up by it. A missing row
    // returns before a cell is touched.
    if (!facade.m_tabABase.GetElement(facade.m_database, m_grid->Data().GetRow(row).key, base))
        return false;
    for (int column = 0; column < static_cast<int>(m_fields.size()); ++column) {
        switch (m_fields[static_cast<std::size_t>(column)]) {
        case RowID:
            m_grid->SetCell(row, column, QString::number(base.ID));
            break;
        case Name:
            m_grid->SetCell(row, column, base.NAME);
            break;
        case DatabaseID:
            m_grid->SetCell(row, column, &base.DB_ID);
            break;
        case Type:
            m_grid->SetCell(row, column, TypeText(base.TYPE));
            break;
        case RoutingDB: {
            // No routing database: an empty cell.
            const int routing = base.ROUTING_DB == 0 ? IntNoValue : base.ROUTING_DB;
            m_grid->SetCell(row, column, &routing);
            break;
        }
        case PublicKey:
            m_grid->SetCell(row, column, base.PUBLIC_KEY);
            break;
        case Note:
            m_grid->SetCell(row, column, base.NOTE);
            break;
        }
    }
    return true;
}

// Changes only the caller's copy of the row; nothing is stored until CellChanged calls Add. That
// is why RoutingDB and PublicKey can set their value first and return m_full after it: in the
// short list the FALSE makes the caller drop the copy.
bool CTabABaseView::Apply(Field field, s_GridCellChange& change, s_ABase& base)
{
    switch (field) {
    case Name:
        base.NAME = change.newText;
        return true;
    case DatabaseID:
        base.DB_ID = Number(change.newValue);
        return true;
    case Note:
        base.NOTE = change.newText;
        return true;
    case RoutingDB:
        base.ROUTING_DB = Number(change.newValue);
        return m_full;
    case PublicKey:
        base.PUBLIC_KEY = change.newText;
        return m_full;
    case Type:
        // m_full is tested first, so the short list does not get as far as the flag selection.
        if (!m_full || !zq::guard::SelectBitFlags(EnumBaseType, &base.TYPE, 0, 0xFFFFFFFFu, true))
            return false;
        // The cell shows the names of the flags, so the text for the grid is made anew from the
        // chosen value.
        change.newText = TypeText(base.TYPE);
        return true;
    case RowID:
        return false;
    }
    return false;
}

int CTabABaseView::CellChanged(CDynDatabase& facade, s_GridCellChange& change)
{
    // Keeps the index into m_fields in range: the short list has four fields, so column 4 is
    // refused there.
    if (change.column < 0 || change.column >= static_cast<int>(m_fields.size()))
        return 0;
    const std::int64_t id = m_grid->Data().GetRow(change.row).key;
    s_ABase base;
    // The edit starts from the whole stored row, so Add writes the fields this list does not show,
    // such as the type in the short list, back as they were.
    if (!facade.m_tabABase.GetElement(facade.m_database, id, base))
        return 0;
    const Field field = m_fields[static_cast<std::size_t>(change.column)];
    // A refused write was reported by the writer: the cell keeps its value.
    if (!Apply(field, change, base) || facade.m_tabABase.Add(facade.m_database, &base) != 0)
        return 0;
    facade.m_tabABase.DBLoad(facade.m_database, id);
    if (field == RoutingDB && base.ROUTING_DB == 0) {
        // The grid writes the typed 0 after this answer; the row then shows it empty.
        QMetaObject::invokeMethod(this, [this, id] {
            if (CDynDatabase* f = zq::guard::Facade(); f && m_grid->Data().FindRow(id) >= 0)
                FillRow(*f, m_grid->Data().FindRow(id));
        }, Qt::QueuedConnection);
    }
    return 1;
}

void CTabABaseView::New(CDynDatabase& facade)
{
    CNewDatabaseDlg dialog(this);
    // A refused row (a number in use: its message was shown) brings the
    // dialog back with what was entered.
    while (dialog.Run()) {
        // Each attempt starts with a fresh row, so nothing of a refused one is carried over except
        // what the dialog holds.
        s_ABase base;
        base.DB_ID = dialog.m_dbID;
        base.NAME = dialog.m_name;
        if (facade.m_tabABase.Add(facade.m_database, &base) == 0) {
            // The refresh comes before AppendRow, because the new grid row is filled through
            // FillRow, which looks the ID up in m_tabABase.
            facade.m_updater.RefreshBlocking(facade.m_database);
            AppendRow(base.ID);
            return;
        }
    }
}
