// The login dialog.
#include "host/app/CLoginDlg.h"

#include "platform/qtlayer/ControlIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CLoginDlg::CLoginDlg(QWidget* parent)
    : QDialog(parent)
    , m_list(new QComboBox(this))
    , m_password(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Login"));
    setObjectName(QStringLiteral("login"));
    zq::win::setCtrlId(m_list, 1090);
    m_list->setMinimumWidth(260);
    zq::win::setCtrlId(m_password, 1089);
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Profile"), m_list);
    form->addRow(QStringLiteral("Password"), m_password);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // OK runs TryLogin instead of accept, so a failed load leaves the dialog open for another try.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryLogin(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Choose a profile and type its password."), this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Reads the profile file again at each call, so SetProfileFile has to come first. m_names keeps
// the order of the file, while the list shows a sorted copy.
void CLoginDlg::Prepare()
{
    m_names = zq::profile::ListNames(m_profileFile);
    const QString last = zq::profile::LastUsed(m_profileFile);
    QStringList sorted = m_names;
    sorted.sort(Qt::CaseInsensitive);
    m_list->clear();
    for (const QString& name : sorted)
        m_list->addItem(name, qint64(m_names.indexOf(name)));
    const int at = int(sorted.indexOf(last));  // exact, case counts
    // Rows were added in the order of sorted, so its index is the row. An unknown last name
    // selects the first row, and an empty list selects none.
    m_list->setCurrentIndex(at >= 0 ? at : (sorted.isEmpty() ? -1 : 0));
    m_password->setFocus();
}

bool CLoginDlg::TryLogin()
{
    const QString password = m_password->text();
    if (m_list->currentIndex() < 0)
        return false;
    const QString name = m_list->currentText();
    // Loaded into a local first, so a failed attempt leaves m_profile as it was.
    s_Profile loaded;
    if (!LoadProfile(m_profileFile, name, password, loaded)) {
        m_password->setFocus();
        // The rejected password is selected, so typing replaces it.
        m_password->selectAll();
        return false;
    }
    m_profile = loaded;
    zq::profile::SetLastUsed(m_profileFile, name);
    accept();
    return true;
}

int CLoginDlg::exec()
{
    Prepare();
    return QDialog::exec();
}
