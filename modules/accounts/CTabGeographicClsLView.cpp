// The geographic classification's search list.
#include "modules/accounts/CTabGeographicClsLView.h"

#include "modules/accounts/AccountList.h"
#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/GeographySearch.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/CMultiString.h"
#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynMessageTables.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/HideListedSelection.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/PutListedRow.h"
#include "ui/frames/RefreshListedRows.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordTexts.h"
#include "ui/frames/RowMark.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/EditFirstTextCell.h"
#include "ui/grid/GridColumn.h"
#include "protocol/OptionDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <array>

using namespace zq::accounts;

namespace {

// Searches the geographic classifications by one chosen column and shows the hits as editable grid
// rows. A search reads each classification together with its registration, name and description
// into m_listed, and the grid rows are painted from there. List and grid are tied by the
// registration ID: a cell edit finds its record through the row's rID, writes the database and
// then announces the change. Refreshes, change notices and new records go through ReloadRecord,
// which reads one record afresh and updates or removes its row. OnInitialUpdate has to run before
// a search, because it supplies the search columns and the row limit.
enum GeoColumn : int {
    GeoColCheck = 0,
    GeoColSecurity,
    GeoColWritePermission,
    GeoColLanguage,
    GeoColName,
    GeoColDescription,
    GeoColLastChanged,
    GeoColDialPrefix,
    GeoColumnCount,
};

} // namespace

// The Find button and Enter in the text field both lead to OnBtnSearch, so the two ways of
// searching cannot drift apart. The controls are added to the row m_top that the base class
// provides.
CTabGeographicClsLView::CTabGeographicClsLView(QWidget* parent)
    : CGeographicListView(parent, GeographySearchViewID, zq::frames::CmdHideSelection)
{
    m_text = new QLineEdit(this);
    zq::win::setCtrlId(m_text, 10706);
    m_column = new CExtCombo(this);
    zq::win::setCtrlId(m_column, 11017);
    m_top->addWidget(m_text, 1);
    m_top->addWidget(new QLabel(QStringLiteral("in"), this));
    m_top->addWidget(m_column);
    connect(m_find, &QPushButton::clicked, this, [this] { OnBtnSearch(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { OnBtnSearch(); });
}

CTabGeographicClsLView::~CTabGeographicClsLView() = default;

void CTabGeographicClsLView::OnInitialUpdate()
{
    using namespace zq::grid;
    s_DynServices* s = State().services;
    // The entries stand in the order of GeoColumn, since FillRow and SaveCell address cells by
    // those numbers. InitList gets a bare pointer without a length, so the extra empty entry marks
    // the end: 8 columns make an array of 9.
    std::array<s_GridColumn, GeoColumnCount + 1> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Name", -1, GD_EDITTEXT, 5000, true),
        // The description is long text (STRING2): it keeps its line breaks.
        MakeGridColumn(u"Description", -1, GD_EDITTEXT, 5000, true, EditTextLong),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Dial prefix", -1, GD_EDITTEXT, 3000, true),
        s_GridColumn {},
    };
    InitList(columns.data());
    if (CDAOTabGeographicClassification* geo = State().geography) {
        // The table of search columns ends with an entry whose id is 0. Each id becomes the key of
        // its combo item, and OnBtnSearch uses that key to find the column again.
        for (const s_SearchColumn* c = geo->GetSearchColumns(); c && c->id != 0; ++c)
            m_column->AddItem(QString::fromUtf16(c->label), c->id);
        m_column->DeleteItem(2);  // the code list searches by code
    }
    // With no search columns the combo has no selection, and a search then finds no matching
    // column and returns without touching the list.
    m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
    m_rowLimit = zq::dyn::GridMax(s);
}

void CTabGeographicClsLView::OnBtnSearch()
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    // An edit still open in a cell is finished first, because the search replaces the rows that
    // edit belongs to. If it cannot be finished, the search does not start.
    if (!facade || !geo || !zq::frames::FinishCellEdits(this))
        return;
    CExtWaitCursor wait;
    const s_SearchColumn* column = nullptr;
    for (const s_SearchColumn* c = geo->GetSearchColumns(); c && c->id != 0; ++c)
        if (c->id == m_column->GetSelKey())
            column = c;
    if (!column)
        return;
    const QString comma = QStringLiteral(",");
    // The order of the four column groups is a contract with the reading loop below:
    // classification, registration, name, description. The prefixes t., r., s. and s2. have to
    // match the table aliases in the statement that GeographySearchStatement builds.
    const QString select = CExtDatabase::PrefixColumns(geo->GetColumns(), QStringLiteral("t."), comma) + comma
        + CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."), comma) + comma
        + CExtDatabase::PrefixColumns(facade->m_tabString.GetColumns(), QStringLiteral("s."), comma) + comma
        + CExtDatabase::PrefixColumns(facade->m_tabString2.GetColumns(), QStringLiteral("s2."), comma);
    const GeographyQuery query =
        GeographySearchStatement(select, geo->GetTableName(), *column, m_text->text(), ListLanguage(), true);
    // Hits are gathered in a local vector, so m_listed and the grid keep the previous result if
    // the query fails or finds nothing.
    std::vector<s_GeoListItem> found;
    try {
        CRecordsetU rs(&facade->m_database);
        rs.SetQueryParams(query.params);
        rs.SetRowsetSize(25);
        rs.Open(CRecordset::forwardOnly, query.sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            s_GeoListItem item;
            // One running index is handed through the four DB2Row calls, and each continues at the
            // column where the one before it stopped. Reordering the calls, or adding a column to
            // only one side, would shift the values read after it.
            int index = 0;
            geo->DB2Row(item.row, rs, index);
            facade->m_tabRegistration.DB2Row(item.registration, rs, index);
            facade->m_tabString.DB2Row(item.name, rs, index);
            facade->m_tabString2.DB2Row(item.description, rs, index);
            // A record that was already listed keeps its check mark across searches. The mark
            // lives only in the list and not in the database, so it has to be copied before Assign
            // replaces the old items.
            if (const s_GeoListItem* listed = m_listed.Find(item.registration.ID))
                item.checkState = listed->checkState;
            found.push_back(std::move(item));
            // The test runs after the row is stored, so the message appears only when there really
            // is a further record. With a limit of 100, exactly 100 hits pass silently, and the
            // 101st brings the message and ends the reading.
            if (static_cast<int>(found.size()) > m_rowLimit) {
                AppMessageBox(QStringLiteral("More than %1 records found. Result is truncated").arg(m_rowLimit));
                break;
            }
            rs.MoveNext();
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CTabGeographicClsLView::OnBtnSearch"), LogLevel::Error, u"%s\r\n%s", e.m_strError, query.sql);
        e.ReportError();
        return;
    }
    if (found.empty()) {
        AppMessageBox(QStringLiteral("No records found"));
        return;
    }
    // The limit is raised to at least 0 before the cast, because a negative int would turn into a
    // huge unsigned number: a limit of -1 gives 0 + 3 = 3. The function passed last tells the list
    // which ID identifies an item.
    m_listed.Assign(std::move(found), static_cast<std::size_t>(std::max(m_rowLimit, 0)) + 3,
                    [](const s_GeoListItem& item) { return item.registration.ID; });
    const auto& rows = m_listed.Rows();
    CExtGridRedrawLock lock(*m_grid);
    m_grid->SaveViewState();
    m_grid->SetRowCount(static_cast<int>(rows.size()));
    // Grid row i shows list item i at this point. Later code looks rows up by registration ID
    // instead, as single rows may be removed or added in between.
    for (std::size_t i = 0; i < rows.size(); ++i)
        FillRow(static_cast<int>(i), rows[i]);
    m_grid->RestoreViewState();
}

// Paints one grid row from an item already in memory, without reading the database. It also sets
// both IDs of the row: key is the classification's own ID, rID that of its registration, and
// OnCellChanged depends on the latter.
void CTabGeographicClsLView::FillRow(int gridRow, const s_GeoListItem& item)
{
    if (!m_grid->Data().IsValidRow(gridRow))
        return;
    zq::grid::s_GridRow& data = m_grid->Data().GetRow(gridRow);
    data.key = item.row.ID;
    data.rID = item.registration.ID;
    const s_Registration& reg = item.registration;
    // The check mark wins over the deleted state: a deleted record that is checked gets the
    // checked colour and shows the deleted colour again once it is unchecked.
    m_grid->SetRowBackColor(gridRow, item.checkState ? AccountRowChecked : reg.IsDeleted() ? AccountRowDeleted : AccountRowPlain);
    const int checked = item.checkState;
    m_grid->SetCell(gridRow, GeoColCheck, &checked);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    m_grid->SetCell(gridRow, GeoColSecurity, texts.rights);
    m_grid->SetCell(gridRow, GeoColWritePermission, texts.state);
    m_grid->SetCell(gridRow, GeoColLanguage, texts.language);
    m_grid->SetCell(gridRow, GeoColName, item.name.NAME);
    m_grid->SetCell(gridRow, GeoColDescription, item.description.NAME);
    m_grid->SetCell(gridRow, GeoColLastChanged, reg.DATA_CHANGE);
    m_grid->SetCell(gridRow, GeoColDialPrefix, item.row.INTERNATIONAL_TEL_PREFIX);
}

// Reads the registration first and goes on to the classification and its texts only if that
// succeeds. A failed read returns early with the row unchanged, while a record that is gone or of
// another type is taken out of list and grid.
RecordRead CTabGeographicClsLView::ReloadRecord(std::int64_t rID, bool add, bool select)
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    if (!facade || !geo || rID <= 0)
        return {};
    s_GeoListItem fresh;
    CExtDatabase& db = facade->m_database;
    RecordRead read = ReadRegistrationOf(*facade, rID, fresh.registration, true);
    // Not read: the record may well be there, and its row stays as it shows.
    if (read.state == RecordNow::Unread)
        return read;
    // The order of the conditions matters: the registration must be there and be of this type
    // before its element ID is used to read the classification. A row ID of 0 after the read
    // counts as not found.
    const bool exists = read.state == RecordNow::There && fresh.registration.ID != 0
        && fresh.registration.OID == daoGEOGRAPHIC_CLASSIFICATION
        && geo->GetElement(db, facade->RElem2ID(fresh.registration, true), fresh.row) && fresh.row.ID != 0;
    if (!exists) {
        m_listed.Remove(*m_grid, rID);
        return {};
    }
    // An ID of 0 means the classification has no such text. The lookup is skipped then, and the
    // field of the new item stays empty.
    if (fresh.row.NAME != 0)
        facade->m_tabString.GetElement(db, fresh.row.NAME, fresh.name);
    if (fresh.row.DESCRIPTION != 0)
        facade->m_tabString2.GetElement(db, fresh.row.DESCRIPTION, fresh.description);
    // The item read from the database has checkState 0, so the first function copies the mark over
    // from the item already listed. The second repaints the grid row from the new data.
    zq::frames::PutListedRow(
        m_listed, *m_grid, rID, std::move(fresh), add, select,
        [](const s_GeoListItem& listed, s_GeoListItem& row) { row.checkState = listed.checkState; },
        [this](int gridRow, const s_GeoListItem& row) { FillRow(gridRow, row); });
    return read;
}

void CTabGeographicClsLView::Refresh()
{
    zq::frames::RefreshListedRows(m_listed, *m_grid, [this](std::int64_t rID) { return ReloadRecord(rID, false, false); });
}

void CTabGeographicClsLView::HideSelection()
{
    zq::frames::HideListedSelection(*this, m_listed, *m_grid);
}

// Writes a record whose name is a single blank, lists it and opens its first text cell, so that
// the user types the real name in the grid. The steps depend on each other: Add fills in REG_ID,
// and the row must be listed before it can be found for editing.
void CTabGeographicClsLView::NewClassification()
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    if (!facade || !geo)
        return;
    CExtWaitCursor wait;
    const std::int64_t language = ListLanguage();
    CMultiString name(language, 1025);
    name.Set(language, QStringLiteral(" "));
    s_GeographicClassification row;
    if (geo->Add(facade->m_database, row, language, &name, nullptr) != 0)
        return;  // reported by the writer
    UpdateCacheNow(*facade);
    ReloadRecord(row.REG_ID, true, true);
    zq::grid::EditFirstTextCell(*m_grid, m_grid->Data().FindRowByRegID(row.REG_ID));
}

// Writes one edited cell and answers whether it was saved. Each case works on a copy and takes it
// over into the item only after the write succeeded, so a failed write leaves the listed item as
// it was.
bool CTabGeographicClsLView::SaveCell(s_GeoListItem& item, int column, const QString& text)
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    if (!facade || !geo)
        return false;
    // The right to change is checked at the moment of saving, as the record may have changed since
    // it was listed.
    if (!MayChangeRecordNow(*facade, item.registration.ID, QStringLiteral("The change is not saved.")))
        return false;
    CExtDatabase& db = facade->m_database;
    switch (column) {
    case GeoColName: {
        s_String name = item.name;
        name.NAME = text;
        try {
            // The name is written straight to its string record, so the classification row itself
            // is not written. This call can throw, which is why only this case catches the
            // exception and reports it.
            if (facade->m_tabString.Add(db, &name) != 0)
                return false;
        } catch (const CDBException& e) {
            e.ReportError();
            return false;
        }
        item.name = name;
        break;
    }
    case GeoColDescription: {
        // The only version, in the record's default language; records of this
        // table have none (the database owns them), so the actual language.
        const std::int64_t language =
            item.registration.DEFAULT_LANGUAGE > 0 ? item.registration.DEFAULT_LANGUAGE : ListLanguage();
        CMultiString versions(language, 10025);
        versions.Set(language, text);
        s_GeographicClassification row = item.row;
        if (geo->Add(db, row, language, nullptr, &versions) != 0)
            return false;
        item.row = row;
        break;
    }
    case GeoColDialPrefix: {
        s_GeographicClassification row = item.row;
        row.INTERNATIONAL_TEL_PREFIX = text;
        if (geo->Add(db, row, ListLanguage(), nullptr, nullptr) != 0)
            return false;
        item.row = row;
        break;
    }
    default:
        return false;
    }
    UpdateCacheNow(*facade);
    if (s_DynServices* s = State().services; s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(item.registration.ID, this);
    // Only the item's row was updated above, not its description text, so the record is read
    // again. The reload may replace or remove the item, so the reference must not be used after
    // this call.
    if (column == GeoColDescription)
        ReloadRecord(item.registration.ID, false, false);
    return true;
}

// Finds the item behind the grid row by registration ID and ignores the change if it is no longer
// listed. Check marks are handled in memory alone, while other columns go to SaveCell, and 1 is
// returned only if it saved.
zq::win::LRESULT CTabGeographicClsLView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    s_GeoListItem* item = m_listed.Find(m_grid->Data().GetRow(change.row).rID);
    if (!item)
        return 0;
    if (change.column == GeoColCheck)
        return TakeRowMark(*m_grid, change, item, &s_GeoListItem::checkState,
                           [this](int row, const s_GeoListItem& listed) { FillRow(row, listed); });
    return SaveCell(*item, change.column, change.newText) ? 1 : 0;
}

void CTabGeographicClsLView::OnRecordChanged(const s_RecordChange& change)
{
    // Either type field may name the classification, so one match is enough. The reload is asked
    // not to add, because a changed record need not fit the search that filled the list.
    if (change.objectType.OID == daoGEOGRAPHIC_CLASSIFICATION || change.registration.OID == daoGEOGRAPHIC_CLASSIFICATION)
        ReloadRecord(change.registration.ID, false, false);
}
