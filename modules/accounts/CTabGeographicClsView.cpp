// The geographic classification's code list.
#include "modules/accounts/CTabGeographicClsView.h"

#include "modules/accounts/AccountList.h"
#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/CMultiString.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynMessageTables.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/EditMultiStringColumn.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>

using namespace zq::accounts;
using zq::win::UINT;

namespace {

// Finds classifications by the beginning of their code and shows them in a grid that reads its
// rows from the database each time they are filled. The search yields bare IDs, which become the
// keys of the grid rows, and FillRow turns a key into cell contents. The grid, m_ids and m_checks
// describe the same set of records, so adding or removing a row has to change all three. Edits of
// names, descriptions and codes are written first and then announced, and the notice leads back to
// FillRow to show the new state.
enum CodeListColumn : int {
    CodeColCheck = 0,
    CodeColSecurity,
    CodeColLink,
    CodeColWritePermission,
    CodeColLanguage,
    CodeColName,
    CodeColDescription,
    CodeColLastChanged,
    CodeColProperties,
    CodeColCode,
    CodeColDialPrefix,
    CodeColumnCount,
};

// "&Hide" of the code list's menu.
constexpr UINT CmdCodeListHide = 38699;

} // namespace

// Enter in the code field is the way to start a search here, so the Find button of the base class
// is disabled and stays unconnected in this constructor.
CTabGeographicClsView::CTabGeographicClsView(QWidget* parent)
    : CGeographicListView(parent, GeographyListViewID, CmdCodeListHide)
{
    m_find->setEnabled(false);  // Enter in the code field searches
    m_code = new QLineEdit(this);
    zq::win::setCtrlId(m_code, 10415);
    m_coding = new QLabel(this);
    zq::win::setCtrlId(m_coding, 10728);
    m_top->addWidget(m_code, 1);
    m_top->addWidget(m_coding);
    connect(m_code, &QLineEdit::returnPressed, this, [this] { SearchByCode(); });
}

CTabGeographicClsView::~CTabGeographicClsView() = default;

void CTabGeographicClsView::OnInitialUpdate()
{
    using namespace zq::grid;
    s_DynServices* s = State().services;
    // Without services or without the option function the link setting falls back to 0.
    const int link = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_link") : 0;
    // The order follows CodeListColumn, whose numbers FillRow and OnCellChanged use, and an empty
    // entry ends the list: 11 columns make an array of 12. The Link column carries the option in
    // the upper half of its last argument: a value of 3 becomes 3 << 16 = 196608, and bits above
    // the lower 16 are masked off first.
    std::array<s_GridColumn, CodeColumnCount + 1> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Link", 21, GD_CHECK, 400, false, (link & 0xFFFF) << 16),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Name", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Description", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Properties", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Code", -1, GD_EDITTEXT, 2000, true),
        MakeGridColumn(u"Dial prefix", -1, GD_EDITTEXT, 3000, false),
        s_GridColumn {},
    };
    InitList(columns.data());
    if (CDAOTabGeographicClassification* geo = State().geography)
        m_coding->setText(geo->GetCodingLabel());
}

// Replaces the whole list with the records whose code begins with the text. It only lays out the
// keys itself and leaves the reading of the records to FillRows.
void CTabGeographicClsView::SearchByCode()
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    if (!facade || !geo || !zq::frames::FinishCellEdits(this))
        return;
    CExtIDArray found;
    // The prefix is bound by the table object's find; its errors are its own to report.
    geo->FindByPrefix(facade->m_database, m_code->text(), found);
    m_ids.assign(found.begin(), found.end());
    // The marks start anew with every search: each ID found gets 0, even if the record was checked
    // in the list before.
    m_checks.clear();
    m_checks.reserve(m_ids.size() + 111);
    for (const std::int64_t id : m_ids)
        m_checks[id] = 0;
    CExtWaitCursor wait;
    CExtGridRedrawLock lock(*m_grid);
    m_grid->SaveViewState();
    m_grid->SetRowCount(static_cast<int>(m_ids.size()));
    // The keys have to be in place before FillRows runs, since FillRow learns from the key alone
    // which record a row stands for.
    for (int row = 0; row < static_cast<int>(m_ids.size()); ++row)
        m_grid->Data().GetRow(row).key = m_ids[static_cast<std::size_t>(row)];
    FillRows();
}

// Reads the listed records again without repeating the search. Records that are gone drop out, but
// new ones with a matching code do not appear.
void CTabGeographicClsView::Refresh()
{
    CExtWaitCursor wait;
    CExtGridRedrawLock lock(*m_grid);
    m_grid->SaveViewState();
    FillRows();
}

void CTabGeographicClsView::FillRows()
{
    if (!State().facade || !State().geography)
        return;
    // The first read that fails ends the filling, said once: the next would
    // fail the same way. The rows not read keep what they show.
    QString failure;
    // The row number advances only past a record that is there, because a removed row lets the
    // next one move up into its place. With three rows and the second gone, row 1 is filled twice:
    // first the missing record is removed, then the former third is read. The row count is asked
    // anew each time, so the loop ends at 2.
    for (int row = 0; row < m_grid->Data().RowCount();) {
        const RecordRead read = FillRow(row);
        if (read.state == RecordNow::Unread) {
            failure = read.failure;
            break;
        }
        // A record gone took its row with it.
        if (read.state == RecordNow::There)
            ++row;
    }
    m_grid->RestoreViewState();
    // The removals may have left the grid without a current row, so the first one is chosen if
    // there is one.
    if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
        m_grid->SetCurRow(0);
    // The message waits until the view state is restored, so the grid is complete when the box
    // opens.
    if (!failure.isEmpty())
        AppMessageBox(failure, MB_ICONERROR);
}

// Reads one record by the row's key and paints it. The outcome tells the caller what became of the
// row: filled if the record is there, unchanged if it could not be read, removed otherwise. After
// a removal the row number belongs to another record or to none.
RecordRead CTabGeographicClsView::FillRow(int gridRow)
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    if (!facade || !geo || !m_grid->Data().IsValidRow(gridRow))
        return {};
    CExtDatabase& db = facade->m_database;
    zq::grid::s_GridRow& data = m_grid->Data().GetRow(gridRow);
    // The ID is copied because data refers to the grid row, which no longer exists after
    // RemoveRow.
    const std::int64_t id = data.key;
    s_GeographicClassification row;
    s_Registration reg;
    // The registration can be read only through REG_ID of the classification, so this read comes
    // first. New rows with an ID of 0 or less are not looked up at all.
    const bool found = id > 0 && geo->GetElement(db, id, row) && row.ID != 0;
    const RecordRead read = found ? ReadRegistrationOf(*facade, row.REG_ID, reg, true) : RecordRead {};
    // A record that could not be read may well be there: its row stays as it shows.
    if (read.state == RecordNow::Unread)
        return read;
    if (read.state != RecordNow::There) {
        // The ID leaves m_ids and m_checks together with the grid row, which keeps the three in
        // step.
        m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
        m_checks.erase(id);
        m_grid->RemoveRow(gridRow);
        return read;
    }
    // The registration ID becomes known only here. Until a row has been filled once, it cannot be
    // found by FindRowByRegID, on which change notices and hiding rely.
    data.rID = row.REG_ID;
    const std::int64_t language = ListLanguage();
    m_grid->SetRowBackColor(gridRow, reg.IsDeleted() ? AccountRowDeleted : AccountRowPlain);
    // The count is tested first because the index operator of a map would insert an entry for an
    // unknown ID.
    const int checked = m_checks.count(id) ? m_checks[id] : 0;
    m_grid->SetCell(gridRow, CodeColCheck, &checked);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    m_grid->SetCell(gridRow, CodeColSecurity, texts.rights);
    const int linked = reg.LINK_REG_ID.isEmpty() ? 0 : 1;
    m_grid->SetCell(gridRow, CodeColLink, &linked);
    m_grid->SetCell(gridRow, CodeColWritePermission, texts.state);
    m_grid->SetCell(gridRow, CodeColLanguage, texts.language);
    // A text ID of 0 means no name, and the cell is then emptied without a lookup. Otherwise the
    // text is fetched for the list's language, and the description below follows the same rule.
    m_grid->SetCell(gridRow, CodeColName,
                    row.NAME ? facade->m_tabString.GetDisplayValue(db, row.NAME, language, 0).GetText() : QString());
    m_grid->SetCell(gridRow, CodeColDescription,
                    row.DESCRIPTION ? facade->m_tabString2.GetDisplayValue(db, row.DESCRIPTION, language, 0).GetText()
                                    : QString());
    m_grid->SetCell(gridRow, CodeColLastChanged, reg.DATA_CHANGE);
    m_grid->SetCell(gridRow, CodeColProperties, geo->GetPropertiesText(db, row, language, QStringLiteral(", ")).GetText());
    m_grid->SetCell(gridRow, CodeColCode, row.CODE);
    m_grid->SetCell(gridRow, CodeColDialPrefix, row.INTERNATIONAL_TEL_PREFIX);
    return read;
}

// Asks for a name, writes the record with the code now in the search field, and appends it to the
// list without a new search. If the dialog is cancelled or the write fails, the list stays
// unchanged.
void CTabGeographicClsView::NewClassification()
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    s_DynServices* s = State().services;
    if (!facade || !geo || !s || !s->NewRecordDlg)
        return;
    QString text;
    std::int64_t language = 0;
    if (!s->NewRecordDlg(&text, &language, 1, u"Enter name of new record", 0))
        return;
    // The language the dialog filled in is replaced by the list's own, so that the name is stored
    // in the language in which the list shows it.
    language = ListLanguage();
    CMultiString name(language, 1025);
    name.Set(language, text);
    s_GeographicClassification row;
    row.CODE = m_code->text();
    if (geo->Add(facade->m_database, row, language, &name, nullptr) != 0)
        return;  // reported by the writer
    UpdateCacheNow(*facade);
    const int gridRow = m_grid->AddRow();
    // FillRow reads the key, so it is set before the call. The ID also goes into m_ids and
    // m_checks beforehand, so that FillRow can take it out of all three again if the record turns
    // out not to be there.
    m_grid->Data().GetRow(gridRow).key = row.ID;
    m_ids.push_back(row.ID);
    m_checks[row.ID] = 0;
    if (FillRow(gridRow).state == RecordNow::There) {
        m_grid->SetCurRow(gridRow);
        m_grid->setFocus();
    }
}

// Takes the selected records out of the list and leaves the database alone. Each row is looked up
// again by its registration ID just before removal, since earlier removals shift the row numbers,
// and one no longer found is skipped.
void CTabGeographicClsView::HideSelection()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const int row = m_grid->Data().FindRowByRegID(it->rowRID);
        if (row < 0)
            continue;
        const std::int64_t id = m_grid->Data().GetRow(row).key;
        m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
        m_checks.erase(id);
        m_grid->RemoveRow(row);
    }
}

// Handles an edit according to its column: a check mark stays in memory, names and descriptions
// are edited in a separate editor, and a code is written directly. It returns 1 when the new cell
// value was taken over and 0 otherwise, also for columns that are not handled here.
zq::win::LRESULT CTabGeographicClsView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    CDynDatabase* facade = State().facade;
    CDAOTabGeographicClassification* geo = State().geography;
    s_DynServices* s = State().services;
    if (!facade || !geo || !s || !m_grid->Data().IsValidRow(change.row))
        return 0;
    const zq::grid::s_GridRow& data = m_grid->Data().GetRow(change.row);
    // Both IDs are copied at once, because the editor and the notices below can lead to the row
    // being refilled or removed, and data refers into the grid.
    const std::int64_t id = data.key, rID = data.rID;
    switch (change.column) {
    case CodeColCheck:
        m_checks[id] = change.newValue.Int();
        return 1;
    case CodeColName:
    case CodeColDescription: {
        if (!MayChangeRecordNow(*facade, rID, QStringLiteral("The change is not saved.")))
            return 0;
        const bool name = change.column == CodeColName;
        // A negative result means there is nothing to announce. Even after a successful edit the
        // method returns 0, as the new text reaches the cell through the refill and not through
        // this change.
        if (EditMultiStringColumn(geo->GetTableName(), name ? QStringLiteral("NAME") : QStringLiteral("DESCRIPTION"), id,
                                  name ? daoSTRING : daoSTRING2, !name, true)
            >= 0)
            s->NotifyRecordChanged(rID, nullptr);  // the row is refilled through the notice
        return 0;
    }
    case CodeColCode: {
        if (!MayChangeRecordNow(*facade, rID, QStringLiteral("The change is not saved.")))
            return 0;
        // The classification is read afresh and only its code is replaced, so the write carries
        // the current values of the other fields. A record that cannot be found ends the edit
        // without a write.
        s_GeographicClassification row;
        if (!geo->GetElement(facade->m_database, id, row) || row.ID == 0)
            return 0;
        row.CODE = change.newText;
        if (geo->Add(facade->m_database, row, ListLanguage(), nullptr, nullptr) != 0)
            return 0;
        UpdateCacheNow(*facade);
        s->NotifyRecordChanged(rID, nullptr);
        return 1;
    }
    default:
        return 0;
    }
}

void CTabGeographicClsView::OnRecordChanged(const s_RecordChange& change)
{
    // The notice is ignored only if neither field names this type.
    if (change.objectType.OID != daoGEOGRAPHIC_CLASSIFICATION && change.registration.OID != daoGEOGRAPHIC_CLASSIFICATION)
        return;
    const int row = m_grid->Data().FindRowByRegID(change.registration.ID);
    // A changed record that is not listed is passed over, even if its code would now match the
    // prefix. For a listed one FillRow reads the new state, and it removes the row if the record
    // is gone.
    if (row >= 0) {
        CExtGridRedrawLock lock(*m_grid);
        FillRow(row);
    }
}
