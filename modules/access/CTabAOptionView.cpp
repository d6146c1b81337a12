// The option list: rows of AOPTION, find by name, cell edits, new options.
#include "modules/access/CTabAOptionView.h"

#include "modules/access/GridSetup.h"
#include "modules/access/GuardModule.h"

#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/grid/CExtGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::grid;
using zq::guard::GridColumn;

// Lists options from AOPTION in a grid under a line for finding them by name. m_keys decides which
// rows are shown: OnInitialUpdate fills it through LoadKeys, FindByName with the matches, and
// Refresh then draws the grid from it. Cell edits and new options are written with Add, after
// which the row is filled from the table object again, so what the grid shows comes from there and
// not from the typed text.
CTabAOptionView::CTabAOptionView(QWidget* parent)
    : CAdminTableView(parent)
{
    auto* top = new QHBoxLayout;
    auto* find = new QPushButton(QStringLiteral("&Find"), this);
    zq::win::setCtrlId(find, IdFind);
    m_find = new QLineEdit(this);
    zq::win::setCtrlId(m_find, IdFindText);
    top->addWidget(find);
    top->addWidget(m_find, 1);
    top->addWidget(new QLabel(QStringLiteral("in 'Name'"), this));
    Layout()->addLayout(top);
    connect(find, &QPushButton::clicked, this, [this] { FindByName(); });
    m_find->installEventFilter(this);
}

void CTabAOptionView::OnInitialUpdate()
{
    // The columns follow the enum Column, whose numbers FillRow and CellChanged use. The row ID is
    // not editable.
    SetUp({
        GridColumn(u"Row ID", GD_EDITTEXT, 1500, false),
        GridColumn(u"Name", GD_EDITTEXT, 4000, true),
        GridColumn(u"Value", GD_EDITTEXT, 7500, true),
        GridColumn(u"Note", GD_EDITTEXT, 7500, true),
        s_GridColumn {},
    });
    if (CDynDatabase* facade = zq::guard::Facade())
        LoadKeys(*facade);
    Refresh();
}

bool CTabAOptionView::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the find edit finds.
    if (watched == m_find && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter are different keys in Qt, so both are tested. Returning
        // TRUE ends the key press here and keeps it from the edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FindByName();
            return true;
        }
    }
    return CAdminTableView::eventFilter(watched, event);
}

CDataAccessObjectBase& CTabAOptionView::Table(CDynDatabase& facade) { return facade.m_tabAOption; }

void CTabAOptionView::FindByName()
{
    CDynDatabase* facade = zq::guard::Facade();
    // A cell edit still open belongs to a row that the new key list may no longer hold, so it is
    // finished first. If that fails, the find stops with the keys untouched.
    if (!facade || !zq::frames::FinishCellEdits(this))
        return;
    m_keys.clear();
    CIDPairArray found;
    // The result is read as pairs, so the ID is selected twice and only the first of each pair is
    // used. The two arguments fill in the table name and the escape clause that follows the bound
    // pattern.
    const QString sql = QStringLiteral("SELECT ID, ID FROM %1 WHERE NAME LIKE ?%2")
                            .arg(facade->m_tabAOption.GetTableName(), QString::fromLatin1(zq::db::LikeEscape));
    // A failed query was shown by the connection; the grid keeps its rows
    // until the next refresh.
    if (!facade->m_database.SQL(found, sql, false, {zq::db::LikeContains(m_find->text(), zq::db::LikeColumn::Plain)}))
        return;
    // Keeps the order of the result and takes an ID once: 5, 9, 5 gives 5, 9.
    for (const auto& pair : found)
        if (std::find(m_keys.begin(), m_keys.end(), pair.first) == m_keys.end())
            m_keys.push_back(pair.first);
    Refresh();
}

bool CTabAOptionView::FillRow(CDynDatabase& facade, int row)
{
    s_AOption option;
    if (!facade.m_tabAOption.GetElement(facade.m_database, m_grid->Data().GetRow(row).key, option))
        return false;
    m_grid->SetCell(row, ColRowID, QString::number(option.ID));
    m_grid->SetCell(row, ColName, option.NAME);
    m_grid->SetCell(row, ColValue, option.VALUE);
    m_grid->SetCell(row, ColNote, option.NOTE);
    return true;
}

int CTabAOptionView::CellChanged(CDynDatabase& facade, s_GridCellChange& change)
{
    const std::int64_t id = m_grid->Data().GetRow(change.row).key;
    s_AOption option;
    // The whole option is read first, so the two texts that were not edited are written back as
    // they were.
    if (!facade.m_tabAOption.GetElement(facade.m_database, id, option))
        return 0;
    switch (change.column) {
    case ColName:
        option.NAME = change.newText;
        break;
    case ColValue:
        option.VALUE = change.newText;
        break;
    case ColNote:
        option.NOTE = change.newText;
        break;
    default:
        // Reached for the row ID column; it leaves before Add, so nothing is written.
        return 0;
    }
    if (facade.m_tabAOption.Add(facade.m_database, &option) < 0)
        return 0;
    // Loaded again before FillRow, which draws the row from this same table object.
    facade.m_tabAOption.DBLoad(facade.m_database, id);
    FillRow(facade, change.row);
    return 1;
}

void CTabAOptionView::New(CDynDatabase& facade)
{
    // The name is asked for through the host's dialog. Without the services or that function no
    // option can be made, and the command ends with nothing written.
    s_DynServices* s = zq::guard::State().services;
    if (!s || !s->NewRecordDlg)
        return;
    QString name;
    if (!s->NewRecordDlg(&name, nullptr, 0, u"Enter name of new record", 0))
        return;
    s_AOption option;
    // Only the name is set here; value and note are entered in the grid afterwards.
    option.NAME = name;
    if (facade.m_tabAOption.Add(facade.m_database, &option) != 0)
        return;
    // Comes before AppendRow, whose FillRow must find the new ID in m_tabAOption.
    facade.m_updater.RefreshBlocking(facade.m_database);
    AppendRow(option.ID);
}
