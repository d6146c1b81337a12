// "Set permissions" for the record of a record window.
#include "host/recordops/CNewPermissionsDlg.h"

#include "host/recordops/CChownDlg.h"
#include "host/views/DialogRunner.h"

#include "facade/CDynDatabase.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace zq::host::recordops;

namespace {

// TYPE bit of ATABLE: the users write the table's records themselves.
constexpr int UserSpace = 64;
// Label of the entry with key 0, which stands for no owner or no group.
const QString NoChoice = QStringLiteral("----------------");

} // namespace

// The caller puts the row into `registration` before DoModal, as its OID decides which choices are
// offered. The controls are filled from it once, and it changes again only in OnOK, so Cancel
// leaves it untouched. In between, a new owner in the list refreshes the database text and the
// current-user button through UpdateOwnerLine.
CNewPermissionsDlg::CNewPermissionsDlg(CDynDatabase& database, QWidget* parentWidget)
    : QDialog(parentWidget), m_database(database)
{
    setWindowTitle(QStringLiteral("Set permissions"));
    setFont(zq::win::dialogFont(8));
    auto* grid = new QGridLayout(this);
    owners = new CExtCombo(this);
    zq::win::setCtrlId(owners, 1759);
    owners->setMinimumWidth(220);
    currentUser = MakeCurrentUserButton(this);
    groups = new CExtCombo(this);
    zq::win::setCtrlId(groups, 1760);
    databaseText = new QLabel(this);
    zq::win::setCtrlId(databaseText, 1800);
    lockAfterSave = new QCheckBox(QStringLiteral("Lock after save"), this);
    zq::win::setCtrlId(lockAfterSave, 1745);

    grid->addWidget(new QLabel(QStringLiteral("Owner"), this), 0, 0);
    grid->addWidget(owners, 0, 1);
    grid->addWidget(currentUser, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Group"), this), 1, 0);
    grid->addWidget(groups, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Database"), this), 2, 0);
    grid->addWidget(databaseText, 2, 1, 1, 2);
    grid->addWidget(lockAfterSave, 3, 0, 1, 3);

    QDialogButtonBox* buttons = MakeOkCancel(this);
    grid->addWidget(buttons, 4, 0, 1, 3);

    connect(buttons, &QDialogButtonBox::accepted, this, &CNewPermissionsDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(owners, &QComboBox::currentIndexChanged, this, &CNewPermissionsDlg::UpdateOwnerLine);
    connect(currentUser, &QPushButton::clicked, this, &CNewPermissionsDlg::SelectCurrentUser);
}

int CNewPermissionsDlg::DoModal()
{
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

void CNewPermissionsDlg::OnInitDialog()
{
    // Clearing and filling the owner list would otherwise call UpdateOwnerLine for selections that
    // exist only for a moment. The blocker lasts to the end of the method, hence the one direct
    // call on the last line. The group list has no connected slot and needs no blocker.
    const QSignalBlocker quiet(owners);
    owners->ResetContent();
    groups->ResetContent();
    const s_ATable table = m_database.m_tabATable.Get(m_database.m_database, registration.OID);
    // Only tables with this bit offer real owners and groups. For others both lists hold just the
    // key 0 entry, so OK stores 0 as owner user and as group.
    if (table.TYPE & UserSpace) {
        FillOwnerList(m_database, *owners, ActualLanguage());
        FillGroupList(m_database, *groups, ActualLanguage());
        groups->AddItem(NoChoice, 0);
        // A stored value that is no longer listed stays unselected (and kept).
        if (!owners->SelectItem(registration.OWNERU))
            owners->setCurrentIndex(-1);
        if (!groups->SelectItem(registration.OWNERG))
            groups->setCurrentIndex(-1);
    } else {
        owners->AddItem(NoChoice, 0);
        groups->AddItem(NoChoice, 0);
        owners->setCurrentIndex(0);
        groups->setCurrentIndex(0);
    }
    // Bit 0 of UMASK set means unlocked, so the box shows its inverse: 6 checks it, 7 does not.
    lockAfterSave->setChecked(!(registration.UMASK & 1));
    UpdateOwnerLine();
}

void CNewPermissionsDlg::UpdateOwnerLine()
{
    ShowOwnerLine(m_database, *owners, *databaseText, *currentUser);
}

void CNewPermissionsDlg::SelectCurrentUser()
{
    // If the current user is already chosen the index does not change and no signal comes, yet the
    // click has toggled the checkable button. The direct update sets the button right again.
    owners->SelectItem(m_database.m_currentUserID);
    UpdateOwnerLine();
}

void CNewPermissionsDlg::OnOK()
{
    // A list without a selection (the stored owner or group is no longer
    // listed) keeps the stored value rather than writing -1.
    if (const std::int64_t owner = owners->GetSelKey(); owner >= 0)
        registration.OWNERU = owner;
    // Key 0 passes this test, so choosing the dashes does clear the group; only a missing
    // selection is skipped.
    if (const std::int64_t group = groups->GetSelKey(); group >= 0)
        registration.OWNERG = group;
    // No owner user has no home database: the record stays with its database.
    if (const std::int32_t home = m_database.GetUserABase(registration.OWNERU); home != 0)
        registration.OWNER = home;
    // Only bit 0 is touched and the other bits survive: 7 becomes 6 when checked, 6 becomes 7 when
    // unchecked.
    if (lockAfterSave->isChecked())
        registration.UMASK &= ~1;
    else
        registration.UMASK |= 1;
    accept();
}
