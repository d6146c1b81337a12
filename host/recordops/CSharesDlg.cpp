// "Shares".
#include "host/recordops/CSharesDlg.h"

#include "host/HostContext.h"
#include "host/recordops/CShareInfoDlg.h"
#include "host/recordops/RecordInfo.h"
#include "host/views/DialogButton.h"
#include "host/views/DialogRunner.h"

#include "ui/WindowHelpers.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "facade/CDBObject.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ImageList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::host::recordops;
using zq::grid::s_GridColumn;

namespace {

// Lists records against remote databases and shows the TRANSFER row of each pair as a short text.
// DoModal and ShowModeless store both ID lists and run OnInitDialog, which builds the columns,
// initialises the grid with them and has Refresh fill it through FillRow. The order of the
// database list is also the order of the share columns, so when the list changes the columns must
// be rebuilt and the grid initialised again before it is refilled. Rows carry their record's ID
// and share cells their TRANSFER ID; the commands read these back to know what to open.
constexpr zq::win::COLORREF DeletedColor = zq::win::rgb(255, 128, 128);
// Write permission and Name come first, so the database at index 0 has column 2 and the one at
// index 3 has column 5.
constexpr int FixedColumns = 2;
constexpr int TitleLength = 64;

s_GridColumn TextColumn(const QString& title, int width)
{
    s_GridColumn c;
    // Cuts a longer title to 63 characters.
    c.SetTitle(title.left(TitleLength - 1));
    c.domain = zq::grid::GD_TEXT;
    c.width = width;
    c.alignment = 1;
    c.headerAlignment = 1;
    return c;
}

// "S:%s,C:%s,O:%c,R:%c": share RID, can share, operation, remote operation.
QString ShareCellText(const s_Transfer& t)
{
    // An operation is stored as a character code, with 0 shown as a blank. A row with share RID X,
    // TYPE 3, OPERATION 65 and REMOTE_OPERATION 0 reads "S:X,C:Y,O:A,R: ", the Y coming from the
    // lowest bit of TYPE.
    auto code = [](std::int32_t c) { return c == 0 ? QChar(u' ') : QChar(char16_t(c)); };
    return QStringLiteral("S:%1,C:%2,O:%3,R:%4")
        .arg(t.SHARE_RID, (t.TYPE & 1) ? QStringLiteral("Y") : QStringLiteral("N"))
        .arg(code(t.OPERATION))
        .arg(code(t.REMOTE_OPERATION));
}

} // namespace

CSharesDlg::CSharesDlg(QWidget* parentWidget) : QDialog(parentWidget)
{
    setWindowTitle(QStringLiteral("Shares"));
    info::SetDialogFont(this);
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    auto button = [this](QBoxLayout* row, const QString& text, int id) {
        QPushButton* b = zq::host::views::MakeButton(this, text, id);
        row->addWidget(b);
        return b;
    };
    connect(button(top, QStringLiteral("Ref. &Up"), 1516), &QPushButton::clicked, this, &CSharesDlg::OnRefUp);
    connect(button(top, QStringLiteral("Ref. &Down"), 1517), &QPushButton::clicked, this, &CSharesDlg::OnRefDown);
    connect(button(top, QStringLiteral("&Info"), 33882), &QPushButton::clicked, this, &CSharesDlg::OnInfo);
    connect(button(top, QStringLiteral("&Refresh"), 33051), &QPushButton::clicked, this, &CSharesDlg::Refresh);
    m_all = info::WithId(new QCheckBox(QStringLiteral("All databases"), this), 33052);
    connect(m_all, &QCheckBox::clicked, this, &CSharesDlg::OnAllDatabases);
    top->addWidget(m_all);
    // Operations of the template that this dialog does not offer.
    const std::pair<const char*, int> hidden[] = {{"&Share", 1247}, {"&Unshare", 1233}, {"&Retry", 1248},
                                                  {"&Drop", 1231},  {"&Set owner", 33922}, {"&Find", 1229}};
    for (const auto& [text, id] : hidden)
        button(top, QString::fromLatin1(text), id)->hide();
    top->addStretch();

    m_grid = info::WithId(new CExtGrid(this), 1001);
    m_grid->setMinimumSize(600, 240);
    outer->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    bottom->addStretch();
    QPushButton* ok = button(bottom, QStringLiteral("&OK"), 1);
    ok->setDefault(true);
    QPushButton* cancel = button(bottom, QStringLiteral("&Cancel"), 2);
    connect(ok, &QPushButton::clicked, this, [this] { Close(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { Close(false); });
}

// Saves the layout whichever way the dialog was closed. A grid without columns is skipped, so a
// dialog that was never initialised does not write an empty layout.
CSharesDlg::~CSharesDlg()
{
    const QString path = zq::host::Context().guiIniPath;
    if (!path.isEmpty() && m_grid->ColumnCount() > 0) {
        CIniFile ini(path);
        m_grid->SaveLayout(ini, QString::fromUtf16(LayoutName));
    }
}

int CSharesDlg::DoModal(const ZqIDList& shownRecords, const ZqIDList& shownDatabases)
{
    records = shownRecords;
    databases = shownDatabases;
    // Close depends on this flag: a modal run has to end with a result, a modeless window is just
    // closed.
    modeless = false;
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

void CSharesDlg::ShowModeless(const ZqIDList& shownRecords, const ZqIDList& shownDatabases)
{
    records = shownRecords;
    databases = shownDatabases;
    modeless = true;
    OnInitDialog();
    show();
    raise();
    activateWindow();
}

void CSharesDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Offset from where it would open, so that a dialog opened from another
    // does not cover it exactly.
    if (!m_moved && !event->spontaneous()) {
        // The offset is applied once; showing the dialog again later leaves it where the user put
        // it.
        m_moved = true;
        move(pos() + QPoint(15, 15));
    }
}

void CSharesDlg::OnInitDialog()
{
    CExtWaitCursor wait;
    BuildColumns();
    m_grid->SetToolTips(true, 5000);
    if (const std::intptr_t small = zq::host::Context().imageSmall)
        m_grid->SetImageList(reinterpret_cast<const zq::win::ImageList*>(small));
    // Init gets a bare pointer without a count, so the columns must have been built, with their
    // closing empty entry, before this call.
    m_grid->Init(columns.data(), true, 700, false);
    Refresh();
}

void CSharesDlg::BuildColumns()
{
    CDynDatabase* db = info::Database();
    // A list handed in by the caller is kept. An empty one is filled with every database, sorted
    // by ID, when the box is checked, or else with the routed ones.
    if (databases.IsEmpty() && db) {
        CExtDatabase& con = db->m_database;
        CExtIDArray bases;
        if (m_all->isChecked()) {
            db->m_tabABase.GetIDs(con, bases);
            std::sort(bases.begin(), bases.end());
        } else {
            bases = info::RoutedDatabases(*db);
        }
        for (const std::int64_t base : bases)
            databases.Add(base);
    }
    columns.clear();
    columns.push_back(TextColumn(QStringLiteral("Write permission"), 400));
    columns.push_back(TextColumn(QStringLiteral("Name"), 5000));
    for (const std::int64_t base : databases)
        columns.push_back(TextColumn(db ? db->m_tabABase.Get(db->m_database, base).NAME : QString::number(base), 2000));
    // The empty column marks the end of the array for Init and must stay last.
    columns.push_back(s_GridColumn{});
}

void CSharesDlg::Refresh()
{
    CExtWaitCursor wait;
    // Taken before the rows are set anew and restored once they are filled, so that a refresh
    // keeps the user's place in the grid.
    m_grid->SaveViewState();
    {
        // Holds back redrawing until the block ends, when the rows and the current row are in
        // place.
        CExtGridRedrawLock lock(*m_grid);
        m_grid->SetRowCount(records.GetSize());
        for (int row = 0; row < records.GetSize(); ++row) {
            // Must come before FillRow, which takes the record from the row itself.
            m_grid->Data().GetRow(row).rID = records.GetAt(row);
            FillRow(row);
        }
        m_grid->RestoreViewState();
        // Info and the reference buttons work on the current row, so the first row is chosen when
        // there is none.
        if (m_grid->GetCurRow() < 0 && records.GetSize() > 0)
            m_grid->SetCurRow(0);
    }
}

void CSharesDlg::FillRow(int row)
{
    CDynDatabase* db = info::Database();
    if (!db || !m_grid->Data().IsValidRow(row))
        return;
    const std::int64_t rID = m_grid->Data().GetRow(row).rID;
    s_Registration reg;
    const bool registered = db->rID2RElem(rID, reg, true) == 1;
    // The row's key: the record's ID in its own data table.
    m_grid->Data().GetRow(row).key = registered ? db->RElem2ID(reg, true) : 0;
    m_grid->SetRowBackColor(row, reg.IsDeleted() ? DeletedColor : zq::grid::ColorWhite);
    m_grid->SetCell(row, 0, registered ? GetRecordStateChar(reg) : QString());
    m_grid->SetCell(row, 1, registered ? db->rID2Text(rID, info::ActualLanguage(), 0).GetText() : QString());
    // Clears text and key of each share cell first. The loop below writes just the cells that have
    // a TRANSFER row, so a share that is gone would otherwise remain visible after a refresh.
    for (int i = 0; i < databases.GetSize(); ++i)
        SetShareCell(row, FixedColumns + i, QString(), 0);
    // A record that is not registered (any more) has no shares to show.
    if (!registered)
        return;
    CTransferArray transfers;
    db->m_tabTransfer.Find(db->m_database, rID, transfers);
    for (const s_Transfer& t : transfers) {
        // A transfer to a database without a column is passed over.
        const auto it = std::find(databases.begin(), databases.end(), t.REMOTE_DB);
        if (it != databases.end())
            SetShareCell(row, FixedColumns + int(it - databases.begin()), ShareCellText(t), t.ID);
    }
}

// The cell's text, and the TRANSFER row's ID as its key (a text cell keeps
// no key of its own).
void CSharesDlg::SetShareCell(int row, int column, const QString& text, std::int64_t transferID)
{
    if (m_grid->SetCell(row, column, text) != 0)
        return;
    // SetCell is given the column's number, while the data is addressed by the column's position,
    // so the number is translated before the key is stored.
    const int position = m_grid->Column(column).position;
    if (m_grid->Data().IsValidCell(row, position))
        m_grid->Data().GetCell(row, position).key = transferID;
}

void CSharesDlg::OnAllDatabases()
{
    // Emptied so that BuildColumns chooses the databases again by the check box; this also drops a
    // list the caller passed in.
    databases.RemoveAll();
    BuildColumns();
    m_grid->Init(columns.data(), true, 700, false);
    Refresh();
}

// Collects the records that refer to the current one (up) or those it refers to (down) and shows
// them in a further modal dialog on top of this one.
void CSharesDlg::OpenReferences(bool up)
{
    const int row = m_grid->GetCurRow();
    CDynDatabase* db = info::Database();
    if (row < 0 || !db) {
        AppMessageBox(QStringLiteral("Select a row first !"));
        return;
    }
    const std::int64_t rID = m_grid->Data().GetRow(row).rID;
    CExtIDArray found;
    if (up)
        FindReferencing(*db, rID, found);
    else
        GetObjectRIDs(*db, rID, found);
    // With 1500 found, OK keeps the first 1000; Cancel does not stop the command but shows all
    // 1500.
    if (found.GetSize() > MaxReferences
        && AppMessageBox(QStringLiteral("More than 1000 referencing RIDs found. Truncate to first 1000 ?"), MB_OKCANCEL) == IDOK)
        found.SetSize(MaxReferences);
    ZqIDList shown;
    for (const std::int64_t id : found)
        shown.Add(id);
    CSharesDlg dlg(this);
    // The empty database list lets the new dialog choose its own columns in BuildColumns.
    dlg.DoModal(shown, ZqIDList());
}

void CSharesDlg::OnInfo()
{
    const int row = m_grid->GetCurRow();
    if (row < 0)
        return;
    // The cell under the current column keeps its TRANSFER row's ID.
    const int position = m_grid->Col() - 1;
    const bool validCell = m_grid->Data().IsValidCell(row, position);
    // With 0 the share information starts from the first database in its list instead of the one
    // under the cursor.
    const std::int64_t transferID = validCell ? m_grid->Data().GetCell(row, position).key : 0;
    CShareInfoDlg dlg(this);
    dlg.DoModal(m_grid->Data().GetRow(row).rID, transferID);
}

void CSharesDlg::Close(bool ok)
{
    if (modeless) {
        close();
        return;
    }
    if (ok)
        accept();
    else
        reject();
}
