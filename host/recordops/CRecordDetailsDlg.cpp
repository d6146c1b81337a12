// "Record details" for developers.
#include "host/recordops/CRecordDetailsDlg.h"

#include "host/HostContext.h"
#include "host/recordops/RecordInfo.h"
#include "host/recordops/RecordOwner.h"
#include "host/recordops/RecordShares.h"
#include "host/views/DialogButton.h"
#include "host/views/DialogRunner.h"

#include "ui/CSelectRow2Dlg.h"
#include "core/SelectRow.h"

#include "core/AppMessageBox.h"
#include "facade/CDBObject.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zq::host::recordops;

namespace {

// Shows one record's registration row and lets a developer move to another by typing its RID or
// its numeric ID. `rid` is the shared state: both lookups set it to the RID of the row they found
// and call Fill, which reads that row again and spreads it over the fields. The graph and share
// buttons work from `rid` too, not from text typed but not yet looked up. Fields are reached by
// control ID through a map that the constructor fills, so they must all be added before Fill runs.
constexpr int IdRid = 1177;
constexpr int IdRowID = 1189;

// Flag word of the graph listing: follow the record's own rows and its links.
constexpr int GraphFlags = 10;

// Stands in for a check box in a plain text field: "X" or empty.
QString Mark(bool on) { return on ? QStringLiteral("X") : QString(); }

} // namespace

CRecordDetailsDlg::CRecordDetailsDlg(QWidget* parentWidget) : QDialog(parentWidget)
{
    setWindowTitle(QStringLiteral("Record details"));
    info::SetDialogFont(this);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    // The left field of a pair uses `r` and the right one moves it on afterwards, so both share a
    // row. The record name takes a row alone and moves it on itself.
    int r = 0;
    AddField(r, 0, QStringLiteral("RID"), IdRid);
    AddField(r++, 2, QStringLiteral("(RID) primary"), IdRowID);
    AddField(r, 0, QStringLiteral("(Table) primary key"), 1187);
    AddField(r++, 2, QStringLiteral("Link RID"), 1191);
    AddField(r, 0, QStringLiteral("Table"), 1098);
    AddField(r++, 2, QStringLiteral("Data change"), 1232);
    AddField(r, 0, QStringLiteral("Deleted"), 1185);
    AddField(r++, 2, QStringLiteral("Owner deleted"), 1186);
    AddField(r, 0, QStringLiteral("Default language"), 1099);
    AddField(r++, 2, QStringLiteral("Owner pending"), 1193);
    AddField(r, 0, QStringLiteral("OID"), 1194);
    AddField(r++, 2, QString(), 1773);
    AddField(r, 0, QStringLiteral("OTYPE"), 1195);
    AddField(r++, 2, QString(), 1774);
    AddField(r, 0, QStringLiteral("Creator"), 1197);
    AddField(r++, 2, QStringLiteral("Owner"), 1196);
    AddField(r, 0, QStringLiteral("Umask"), 1772);
    AddField(r++, 2, QStringLiteral("User"), 1770);
    AddField(r, 0, QStringLiteral("Group"), 1771);
    AddField(r++, 2, QStringLiteral("DB"), 1190);
    AddField(r++, 0, QStringLiteral("Record name"), 1192);
    AddField(r, 0, QStringLiteral("Create time"), 1238);
    AddField(r++, 2, QStringLiteral("Update time"), 1239);
    // AddField makes each field read-only; these two are opened again because the lookups read
    // what is typed there. The event filter lets Enter start the matching lookup.
    Field(IdRid)->setReadOnly(false);
    Field(IdRowID)->setReadOnly(false);
    Field(IdRid)->installEventFilter(this);
    Field(IdRowID)->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    // Buttons are laid out in the order of these calls. A null action makes no connection here;
    // Cancel gets its own below.
    auto button = [&](const QString& text, int id, void (CRecordDetailsDlg::*action)()) {
        QPushButton* b = zq::host::views::MakeButton(this, text, id);
        if (action)
            connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("&1. RID"), 1584, &CRecordDetailsDlg::OnLookupRid);
    button(QStringLiteral("&2. (RID) primary"), 1585, &CRecordDetailsDlg::OnLookupPrimary);
    button(QStringLiteral("RID &all"), 1516, &CRecordDetailsDlg::OnListGraph);
    button(QStringLiteral("&Shares"), 1371, &CRecordDetailsDlg::OnShares);
    button(QStringLiteral("Ref &Up"), 1603, nullptr);
    button(QStringLiteral("Ref. &Down"), 1183, nullptr);
    QPushButton* cancel = button(QStringLiteral("&Cancel"), 2, nullptr);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CRecordDetailsDlg::AddField(int row, int column, const QString& label, int id)
{
    // Finds the grid as the first item of the outer layout, so the constructor must add the grid
    // before the button row and before any field.
    auto* grid = static_cast<QGridLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    if (!label.isEmpty())
        grid->addWidget(new QLabel(label, this), row, column);
    QLineEdit* field = info::WithId(new QLineEdit(this), id);
    field->setReadOnly(true);
    field->setMinimumWidth(160);
    // The label sits in `column` and the field right of it, so 0 and 2 put fields in columns 1 and
    // 3. The record name (1192) spans columns 1 to 3.
    grid->addWidget(field, row, column + 1, 1, id == 1192 ? 3 : 1);
    m_fields[id] = field;
    return field;
}

// Fill uses the result without a null test, so each ID it sets needs an AddField call in the
// constructor.
QLineEdit* CRecordDetailsDlg::Field(int id) const
{
    const auto it = m_fields.find(id);
    return it == m_fields.end() ? nullptr : it->second;
}

int CRecordDetailsDlg::DoModal(const QString& heldRid)
{
    rid = heldRid;
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

// The window may already be open behind others, where show alone would not bring it forward.
void CRecordDetailsDlg::ShowModeless(const QString& heldRid)
{
    rid = heldRid;
    OnInitDialog();
    show();
    raise();
    activateWindow();
}

void CRecordDetailsDlg::OnInitDialog()
{
    Fill();
    // With the RID selected, typing or pasting replaces it at once.
    QLineEdit* field = Field(IdRid);
    field->setFocus();
    field->selectAll();
}

bool CRecordDetailsDlg::Fill()
{
    CDynDatabase* db = info::Database();
    s_Registration reg;
    // RID2RElem answers 1 for a row found. Every other result leaves before the first field is
    // written, so a failed read never mixes two records.
    if (!db || rid.isEmpty() || db->RID2RElem(rid, reg, false) != 1)
        return false;
    const std::int64_t language = info::ActualLanguage();
    // Below, bit 0 of TYPE marks "Deleted" and bit 1 "Owner deleted"; a TYPE of 3 marks both.
    auto set = [this](int id, const QString& text) { Field(id)->setText(text); };
    set(IdRid, reg.REG_ID);
    set(IdRowID, QString::number(reg.ID));
    set(1187, QString::number(db->rID2ID(reg.ID, false)));
    set(1191, reg.LINK_REG_ID);
    set(1232, info::TimeText(reg.DATA_CHANGE));
    set(1098, reg.TABLE);
    set(1185, Mark(reg.TYPE & 1));
    set(1186, Mark(reg.TYPE & 2));
    set(1099, info::LanguageText(*db, reg.DEFAULT_LANGUAGE));
    set(1194, QString::number(reg.OID));
    set(1773, QStringLiteral("(%1)").arg(db->m_tabObject.Get(db->m_database, reg.OID).NAME));
    set(1195, QString::number(reg.OTYPE));
    set(1774, QStringLiteral("(%1)").arg(info::ObjectTypeName(*db, reg.ID)));
    set(1193, info::TimeText(reg.OWNER_PENDING));
    set(1197, QStringLiteral("%1 (%2)").arg(info::UserText(*db, reg.CREATOR)).arg(reg.CREATOR));
    set(1196, OwnerText(*db, reg, true, language));
    set(1772, QString::number(reg.UMASK));
    set(1770, QString::number(reg.OWNERU));
    set(1771, QString::number(reg.OWNERG));
    set(1190, QString::number(reg.OWNER));
    set(1192, db->rID2Text(reg.ID, language, 0).GetText());
    set(1238, info::TimeText(reg.CREATE_TIME));
    set(1239, info::TimeText(reg.UPDATE_TIME));
    return true;
}

void CRecordDetailsDlg::OnLookupRid()
{
    CDynDatabase* db = info::Database();
    const QString typed = Field(IdRid)->text().trimmed();
    s_Registration reg;
    // Without a database the result is 0, which is reported like a RID that does not exist.
    const int found = db ? db->RID2RElem(typed, reg, false) : 0;
    // A read that failed has been said by the facade: the RID may well exist.
    if (found < 0)
        return;
    if (found == 0) {
        AppMessageBox(QStringLiteral("RID not found"));
        return;
    }
    // Changed only after a hit, so after a miss the other buttons still work on the record shown
    // before.
    rid = reg.REG_ID;
    Fill();
}

void CRecordDetailsDlg::OnLookupPrimary()
{
    CDynDatabase* db = info::Database();
    bool ok = false;
    // Text that is not wholly a number, such as "12a", clears `ok`; such input, like 0 or a
    // negative number, is never looked up in the database.
    const std::int64_t rID = Field(IdRowID)->text().trimmed().toLongLong(&ok);
    s_Registration reg;
    const RecordRead read = db && ok && rID > 0 ? ReadRegistrationOf(*db, rID, reg, false) : RecordRead {};
    if (read.state != RecordNow::There) {
        // A read that failed shows its own reason, so that it is not taken for a missing record.
        AppMessageBox(read.state == RecordNow::Unread ? read.failure : QStringLiteral("RID not found"));
        return;
    }
    // The row was found by number, but Fill looks up by RID, so the RID is taken from the row.
    rid = reg.REG_ID;
    Fill();
}

void CRecordDetailsDlg::OnListGraph()
{
    CDynDatabase* db = info::Database();
    if (!db)
        return;
    CDBObject graph(db);
    graph.LoadObjectByRID(rid, GraphFlags);
    QList<s_SelectRow> rows;
    // Flattens the rows of all tables in the graph into one list, each keyed by its row ID and
    // naming its table in the text.
    for (const s_DBTable2& table : graph.tables)
        for (const s_DBRow& row : table.rows)
            rows.push_back(s_SelectRow(row.ID,
                                       QStringLiteral("TABLE: %1, ID:%2, REG_ID: %3").arg(table.table).arg(row.ID).arg(row.regID),
                                       0, 0, 0));
    zq::host::Services()->SelectRows(&rows, 0, CSelectRow2Dlg::NoLimit, 0);
}

void CRecordDetailsDlg::OnShares()
{
    CDynDatabase* db = info::Database();
    s_Registration reg;
    // The shares are asked for by numeric ID, so the RID is resolved first; if that fails nothing
    // opens.
    if (!db || db->RID2RElem(rid, reg, false) != 1)
        return;
    ZqIDList records;
    records.Add(reg.ID);
    ZqIDList databases;
    ShowShares(&records, &databases, 1);
}

// Return and the keypad's Enter are separate key codes, so both are tested. Answering true
// consumes the key, which otherwise would go on to the dialog's own Enter handling; everything
// else goes to the base class.
bool CRecordDetailsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Field(IdRid)) {
                OnLookupRid();
                return true;
            }
            if (watched == Field(IdRowID)) {
                OnLookupPrimary();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
