// CNewDatabaseDlg: the dialog "New database".
#include "modules/access/CNewDatabaseDlg.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/ControlIds.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Shows a form for a number and a name and hands the entries back through two public members. The
// caller sets m_dbID and m_name, calls Run and reads them again when it returns TRUE. Both are
// written only once the number has parsed, so Cancel leaves them as they were, and a second Run on
// the same object starts from the last accepted entries.
CNewDatabaseDlg::CNewDatabaseDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New database"));
    auto* form = new QFormLayout(this);
    m_number = new QLineEdit(this);
    zq::win::setCtrlId(m_number, IdNumber);
    m_nameEdit = new QLineEdit(this);
    zq::win::setCtrlId(m_nameEdit, IdName);
    form->addRow(QStringLiteral("Database ID"), m_number);
    form->addRow(QString(), new QLabel(QStringLiteral("(must be unique)"), this));
    form->addRow(QStringLiteral("Name"), m_nameEdit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // accept is virtual, so this connection reaches the override below, which checks the number
    // before the dialog may close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CNewDatabaseDlg::Run()
{
    m_number->setText(QString::number(m_dbID));
    m_nameEdit->setText(m_name);
    return exec() == QDialog::Accepted;
}

void CNewDatabaseDlg::accept()
{
    bool ok = false;
    // Spaces around the number are dropped and -3 passes; an empty text, "12a" or a value beyond
    // int leaves ok false.
    const int number = m_number->text().trimmed().toInt(&ok);
    if (!ok) {
        // The dialog stays open with what was typed.
        AppMessageBox(QStringLiteral("Please enter an integer."), MB_OK | MB_ICONEXCLAMATION);
        m_number->setFocus();
        return;
    }
    m_dbID = number;
    m_name = m_nameEdit->text();
    QDialog::accept();
}
