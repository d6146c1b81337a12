// "Share information".
#include "host/recordops/CShareInfoDlg.h"

#include "host/HostContext.h"
#include "host/recordops/RecordInfo.h"
#include "host/views/DialogButton.h"
#include "host/views/DialogRunner.h"

#include "ui/CExtCombo.h"

#include "core/AppMessageBox.h"
#include "core/EnumTables.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


using namespace zq::host::recordops;

namespace {

// Shows one record's TRANSFER row towards one remote database and lets the user switch the
// database or open the record behind either RID. DoModal stores the IDs, OnInitDialog turns the
// starting row into a preselected database, and Fill looks up the row for the selected database
// and writes it out. A later change of the combo, or OK, runs Fill again. Fill leaves the row and
// its share RID in the members, and OnShareRid works from that copy. The fields are reached by
// control ID through one map, so the constructor must register an ID before Fill writes to it.
QString NumberOrEmpty(std::int64_t value) { return value ? QString::number(value) : QString(); }

} // namespace

CShareInfoDlg::CShareInfoDlg(QWidget* parentWidget) : QDialog(parentWidget)
{
    setWindowTitle(QStringLiteral("Share information"));
    info::SetDialogFont(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Remote database"), this), 0, 0);
    m_databases = info::WithId(new CExtCombo(this), 1332);
    grid->addWidget(m_databases, 0, 1, 1, 3);
    auto* ridButton = zq::host::views::MakeButton(this, QStringLiteral("&RID"), 1333);
    grid->addWidget(ridButton, 1, 0);
    QLineEdit* rid = info::WithId(new QLineEdit(this), 1177);
    rid->setReadOnly(true);
    // Entered in the map by hand: this field stands beside a button instead of a label, so it does
    // not go through AddField.
    m_fields[1177] = rid;
    grid->addWidget(rid, 1, 1);
    // The counter moves on in the second call of a pair, so two fields share a row: ID and Type
    // both land in row 2, Operation and Remote operation in row 3.
    int r = 2;
    AddField(r, 0, QStringLiteral("ID"), 1305);
    AddField(r++, 2, QStringLiteral("Type"), 1303);
    AddField(r, 0, QStringLiteral("Operation"), 1296);
    AddField(r++, 2, QStringLiteral("Remote operation"), 1304);
    AddField(r, 0, QStringLiteral("Timestamp"), 1306);
    AddField(r++, 2, QStringLiteral("Remote timestamp"), 1299);
    AddField(r, 0, QStringLiteral("Timestamp mirror"), 1307);
    AddField(r++, 2, QStringLiteral("Data change"), 1297);
    AddField(r, 0, QStringLiteral("Remote data change"), 1300);
    AddField(r++, 2, QStringLiteral("Exp. trans ID"), 1235);
    AddField(r, 0, QStringLiteral("Imp. trans ID"), 1237);
    AddField(r++, 2, QStringLiteral("Create time"), 1301);
    AddField(r, 0, QStringLiteral("Update time"), 1302);
    AddField(r++, 2, QStringLiteral("Owner"), 1190);
    AddField(r, 0, QStringLiteral("Remote owner"), 1150);
    AddField(r++, 2, QStringLiteral("Owner pending"), 1193);
    // No label: the field continues Owner pending in the row above and takes the remote side's
    // time.
    AddField(r++, 2, QString(), 1194);
    m_shareRidButton = zq::host::views::MakeButton(this, QStringLiteral("&Share RID"), 1334);
    grid->addWidget(m_shareRidButton, r, 0);
    QLineEdit* shareField = info::WithId(new QLineEdit(this), 1022);
    shareField->setReadOnly(true);
    m_fields[1022] = shareField;
    grid->addWidget(shareField, r++, 1);

    QDialogButtonBox* buttons = MakeOkCancel(this);
    // Ends in the overridden accept, which refills the fields and does not close the dialog;
    // Cancel is the button that ends it.
    connect(buttons, &QDialogButtonBox::accepted, this, &CShareInfoDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, r, 0, 1, 4);

    connect(ridButton, &QPushButton::clicked, this, &CShareInfoDlg::OnRid);
    connect(m_shareRidButton, &QPushButton::clicked, this, &CShareInfoDlg::OnShareRid);
    connect(m_databases, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
}

// Puts the label in the given column and the field in the next one. The cast relies on the
// constructor having installed the grid layout first.
QLineEdit* CShareInfoDlg::AddField(int row, int column, const QString& label, int id)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    if (!label.isEmpty())
        grid->addWidget(new QLabel(label, this), row, column);
    QLineEdit* field = info::WithId(new QLineEdit(this), id);
    field->setReadOnly(true);
    grid->addWidget(field, row, column + 1);
    m_fields[id] = field;
    return field;
}

QLineEdit* CShareInfoDlg::Field(int id) const
{
    const auto it = m_fields.find(id);
    return it == m_fields.end() ? nullptr : it->second;
}

int CShareInfoDlg::DoModal(std::int64_t recordID, std::int64_t startTransferID)
{
    rID = recordID;
    transferID = startTransferID;
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

void CShareInfoDlg::OnInitDialog()
{
    CDynDatabase* db = info::Database();
    std::int64_t preselect = 0;
    // A start ID of 0 or a row that cannot be read leaves the preselection at 0, and FillDatabases
    // then takes the first database.
    if (db && transferID) {
        s_Transfer start;
        if (db->m_tabTransfer.GetElement(db->m_database, transferID, start))
            preselect = start.REMOTE_DB;
    }
    FillDatabases(preselect);
    // Needed explicitly, because FillDatabases keeps the combo's signals blocked and its selection
    // therefore triggers no fill.
    Fill();
}

// The databases routed through this one (active ones), then this database's
// own routing parent.
void CShareInfoDlg::FillDatabases(std::int64_t preselect)
{
    // Without the blocker, emptying and refilling the combo could run Fill on a half-built list.
    const QSignalBlocker quiet(m_databases);
    m_databases->ResetContent();
    CDynDatabase* db = info::Database();
    if (!db)
        return;
    CExtDatabase& con = db->m_database;
    const CExtIDArray bases = info::RoutedDatabases(*db);
    for (const std::int64_t base : bases)
        m_databases->AddItem(db->m_tabABase.Get(con, base).NAME, base);
    // Falls back to the first entry when nothing is preselected or the wanted database is not in
    // the list; an empty list stays without a selection.
    if (!(preselect && m_databases->SelectItem(preselect)) && m_databases->count() > 0)
        m_databases->setCurrentIndex(0);
}

void CShareInfoDlg::Fill()
{
    CDynDatabase* db = info::Database();
    // Starting from an empty row keeps the previous database's values from staying on screen when
    // there is no selection or no row.
    transfer = s_Transfer();
    const std::int64_t remote = m_databases->GetSelKey();
    if (db && remote > 0 && db->m_tabTransfer.Find(db->m_database, rID, remote, &transfer) != 1)
        transfer = s_Transfer();
    shareRID = transfer.SHARE_RID;
    // The result of Field is used unchecked, so an ID added below also needs its field in the
    // constructor.
    auto set = [this](int id, const QString& text) { Field(id)->setText(text); };
    auto time = [](const CTimestamp& t) { return info::TimeText(t); };
    set(1177, db && rID ? db->rID2RID(rID, true) : QString());
    set(1305, QString::number(transfer.ID));
    set(1303, Enum2String(EnumShareFlags, transfer.TYPE, true, QStringLiteral(", ")));
    set(1296, Enum2String(EnumTransferOperation, transfer.OPERATION, false, QString()));
    set(1304, Enum2String(EnumTransferOperation, transfer.REMOTE_OPERATION, false, QString()));
    set(1306, time(transfer.TIMESTAMP));
    set(1299, time(transfer.REMOTE_TIMESTAMP));
    set(1307, time(transfer.TIMESTAMP_MIRROR));
    set(1297, time(transfer.DATA_CHANGE));
    set(1300, time(transfer.REMOTE_DATA_CHANGE));
    set(1235, QString::number(transfer.EXPORT_TRANS_ID));
    set(1237, QString::number(transfer.IMPORT_TRANS_ID));
    set(1301, time(transfer.CREATE_TIME));
    set(1302, time(transfer.UPDATE_TIME));
    set(1190, NumberOrEmpty(transfer.OWNER));
    set(1150, NumberOrEmpty(transfer.REMOTE_OWNER));
    set(1193, time(transfer.OWNER_PENDING));
    set(1194, time(transfer.REMOTE_OWNER_PENDING));
    set(1022, shareRID);
    m_shareRidButton->setEnabled(!shareRID.isEmpty());
}

void CShareInfoDlg::OnShareRid()
{
    CDynDatabase* db = info::Database();
    if (!db || shareRID.isEmpty())
        return;
    // A result of 0 or less counts as not found, and the dialog stays as it is.
    const std::int64_t shared = db->RID2rID(shareRID, true);
    if (shared <= 0) {
        AppMessageBox(QStringLiteral("RID not found"));
        return;
    }
    zq::host::Services()->OpenRecord(shared);
}

void CShareInfoDlg::OnRid() { ShowRecordInfo(rID, 1); }
