// "Record details" for users.
#include "host/recordops/CRecordInfoDlg.h"

#include "host/recordops/RecordInfo.h"
#include "host/recordops/RecordOwner.h"
#include "host/views/DialogRunner.h"

#include "facade/CDynDatabase.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zq::host::recordops;

// Shows a user the main facts of one record, read-only. The caller puts the row into
// `registration` before DoModal; OnInitDialog then turns its codes, times and IDs into readable
// text with the shared info helpers and the database. The row itself is not read again, so the
// dialog shows it as the caller had it.
CRecordInfoDlg::CRecordInfoDlg(QWidget* parentWidget) : QDialog(parentWidget)
{
    setWindowTitle(QStringLiteral("Record details"));
    info::SetDialogFont(this);
    auto* grid = new QGridLayout(this);
    // AddRow fetches the grid from the dialog's layout, so the grid must have been created with
    // the dialog as parent before this call.
    m_creator = AddRow(0, QStringLiteral("Creator"), 1787);
    m_created = AddRow(1, QStringLiteral("Create time"), 1788);
    m_changed = AddRow(2, QStringLiteral("Last changed"), 1789);
    m_language = AddRow(3, QStringLiteral("Default language"), 1645);
    m_objectType = AddRow(4, QStringLiteral("Object type"), 1790);
    m_rights = AddRow(5, QStringLiteral("Access rights"), 1791);
    m_name = AddRow(6, QStringLiteral("Record name"), 1792);
    grid->addWidget(new QLabel(QStringLiteral("Record ID"), this), 7, 0);
    // A read-only line edit rather than a label: the RID can be selected and copied, and a long
    // one scrolls.
    m_rid = info::WithId(new QLineEdit(this), 1294);
    m_rid->setReadOnly(true);
    grid->addWidget(m_rid, 7, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = info::WithId(buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), 1);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 8, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 260);
}

QLabel* CRecordInfoDlg::AddRow(int row, const QString& label, int id)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(new QLabel(label, this), row, 0);
    QLabel* value = info::WithId(new QLabel(this), id);
    // Lets the user mark and copy a value, which a plain label does not allow.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, 1);
    return value;
}

int CRecordInfoDlg::DoModal()
{
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

void CRecordInfoDlg::OnInitDialog()
{
    CDynDatabase* db = info::Database();
    // An ID of 0 means no record was given. Everything is then blanked, so values from an earlier
    // run do not remain.
    if (!db || registration.ID == 0) {
        for (QLabel* field : {m_creator, m_created, m_changed, m_language, m_objectType, m_rights, m_name})
            field->clear();
        m_rid->clear();
        return;
    }
    const s_Registration& reg = registration;
    // The language of the program, used for the access rights and the record name; the record's
    // own default language is only displayed.
    const std::int64_t language = info::ActualLanguage();
    m_creator->setText(info::UserText(*db, reg.CREATOR));
    m_created->setText(info::TimeText(reg.CREATE_TIME));
    // "Last changed" is the time of the data change, not UPDATE_TIME, which is a separate column
    // of the row.
    m_changed->setText(info::TimeText(reg.DATA_CHANGE));
    m_language->setText(info::LanguageText(*db, reg.DEFAULT_LANGUAGE));
    m_objectType->setText(info::ObjectTypeName(*db, reg.ID));
    m_rights->setText(OwnerText(*db, reg, true, language));
    m_name->setText(db->rID2Title(reg.ID, language, 0, 32));
    m_rid->setText(reg.REG_ID);
}
