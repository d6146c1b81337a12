// "Set permissions" for a list of records, and the lists it shares with the
// one-record permissions dialog.
#include "host/recordops/CChownDlg.h"

#include "host/HostContext.h"
#include "host/views/DialogRunner.h"

#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace zq::host::recordops {

namespace {

constexpr int CurrentUserIcon = 79;

} // namespace

// Adds an entry for each user with the user's ID as its key, which GetSelKey later returns. The
// list is not emptied here; the caller does that first.
void FillOwnerList(CDynDatabase& db, CExtCombo& list, std::int64_t language)
{
    CExtIDArray ids;
    db.m_tabAUser.GetIDs(db.m_database, ids);
    for (const std::int64_t id : ids) {
        // A deleted user still names his records but is handed no new ones.
        s_AUser user;
        s_Registration reg;
        // A user is left out only when his record is read, it has a registration, and that
        // registration is found and marked deleted. If one of these look-ups fails, he stays in
        // the list.
        if (db.m_tabAUser.GetElement(db.m_database, id, user) && user.REG_ID > 0
            && db.rID2RElem(user.REG_ID, reg, true) == 1 && reg.IsDeleted())
            continue;
        list.AddItem(db.m_tabAUser.GetDisplayValue(db.m_database, id, language, 0).GetText(), id);
    }
}

void FillGroupList(CDynDatabase& db, CExtCombo& list, std::int64_t language)
{
    CExtIDArray ids;
    db.m_tabAGroup.GetIDs(db.m_database, ids);
    for (const std::int64_t id : ids)
        list.AddItem(db.m_tabAGroup.GetDisplayValue(db.m_database, id, language, 0).GetText(), id);
}

// Goes from the user's ABASE number to the database's record and its display name. A number
// without a record is shown itself, so 7 gives " 7 (unknown)".
QString OwnerDatabaseText(CDynDatabase& db, std::int64_t user)
{
    const std::int32_t home = db.m_tabAUser.Get(db.m_database, user).ABASE;
    const std::int64_t base = db.m_tabABase.FindDB(db.m_database, home);
    if (base > 0)
        return QLatin1Char(' ') + db.m_tabABase.GetDisplayValue(db.m_database, base, ActualLanguage(), 0).GetText();
    return QStringLiteral(" %1 (unknown)").arg(home);
}

// Sets both the text and the button from the selected key, so the button mirrors the list and
// holds no state of its own. The test for a positive key keeps it up when nothing valid is chosen,
// even if the current user's ID is 0.
void ShowOwnerLine(CDynDatabase& db, const CExtCombo& owners, QLabel& databaseText, QPushButton& currentUser)
{
    const std::int64_t chosen = owners.GetSelKey();
    databaseText.setText(OwnerDatabaseText(db, chosen));
    currentUser.setChecked(chosen > 0 && chosen == db.m_currentUserID);
}

QPushButton* MakeCurrentUserButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCheckable(true);
    button->setToolTip(QStringLiteral("Current user"));
    zq::win::setCtrlId(button, 10139);
    // Without an image list the button stays usable and merely has no icon.
    if (const auto* icons = reinterpret_cast<const zq::win::ImageList*>(Context().imageSmall))
        button->setIcon(icons->icon(CurrentUserIcon));
    return button;
}

} // namespace zq::host::recordops

using namespace zq::host::recordops;

// Builds and connects the controls only. The lists and the preset values are filled in by
// OnInitDialog when DoModal runs, so a caller can still set the fields after construction.
CChownDlg::CChownDlg(CDynDatabase& database, QWidget* parentWidget) : QDialog(parentWidget), m_database(database)
{
    setWindowTitle(QStringLiteral("Set permissions"));
    setFont(zq::win::dialogFont(8));
    auto* grid = new QGridLayout(this);

    changeOwner = new QCheckBox(QStringLiteral("Change owner"), this);
    zq::win::setCtrlId(changeOwner, 1766);
    owners = new CExtCombo(this);
    zq::win::setCtrlId(owners, 1759);
    owners->setMinimumWidth(220);
    currentUser = MakeCurrentUserButton(this);
    databaseLabel = new QLabel(QStringLiteral("database"), this);
    zq::win::setCtrlId(databaseLabel, 1803);
    databaseText = new QLabel(this);
    zq::win::setCtrlId(databaseText, 1800);

    changeGroup = new QCheckBox(QStringLiteral("Change group"), this);
    zq::win::setCtrlId(changeGroup, 1767);
    groups = new CExtCombo(this);
    zq::win::setCtrlId(groups, 1760);

    changeLock = new QCheckBox(QStringLiteral("Change lock status"), this);
    zq::win::setCtrlId(changeLock, 1768);
    lock = new QRadioButton(QStringLiteral("Lock"), this);
    zq::win::setCtrlId(lock, 1801);
    unlock = new QRadioButton(QStringLiteral("Unlock"), this);
    zq::win::setCtrlId(unlock, 1802);
    auto* lockGroup = new QButtonGroup(this);
    lockGroup->addButton(lock);
    lockGroup->addButton(unlock);

    grid->addWidget(changeOwner, 0, 0, 1, 3);
    grid->addWidget(owners, 1, 0, 1, 2);
    grid->addWidget(currentUser, 1, 2);
    grid->addWidget(databaseLabel, 2, 0);
    grid->addWidget(databaseText, 2, 1, 1, 2);
    grid->addWidget(changeGroup, 3, 0, 1, 3);
    grid->addWidget(groups, 4, 0, 1, 3);
    grid->addWidget(changeLock, 5, 0, 1, 3);
    grid->addWidget(lock, 6, 0);
    grid->addWidget(unlock, 6, 1);

    QDialogButtonBox* buttons = MakeOkCancel(this);
    grid->addWidget(buttons, 7, 0, 1, 3);

    connect(buttons, &QDialogButtonBox::accepted, this, &CChownDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // `clicked` comes from the user and not from setChecked, which is why OnInitDialog calls
    // ShowChosenParts itself.
    for (QCheckBox* box : {changeOwner, changeGroup, changeLock})
        connect(box, &QCheckBox::clicked, this, &CChownDlg::ShowChosenParts);
    // This signal also fires when code changes the selection, so OnInitDialog has to block it
    // while it fills the list.
    connect(owners, &QComboBox::currentIndexChanged, this, &CChownDlg::ShowChosenParts);
    connect(currentUser, &QPushButton::clicked, this, &CChownDlg::SelectCurrentUser);
}

// The caller presets owner, group, operations and lockValue before the call and reads the results
// from the same fields once the dialog was accepted.
int CChownDlg::DoModal()
{
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

void CChownDlg::OnInitDialog()
{
    // Holds until the end of the method. Otherwise emptying and filling the list would run
    // ShowChosenParts, with its database look-ups, on a half-filled list.
    const QSignalBlocker quiet(owners);
    owners->ResetContent();
    FillOwnerList(m_database, *owners, ActualLanguage());
    // A preset owner may be missing from the list, for instance a deleted user whom FillOwnerList
    // leaves out; the first entry is taken then.
    if (!owners->SelectItem(owner) && owners->count() > 0)
        owners->setCurrentIndex(0);
    groups->ResetContent();
    FillGroupList(m_database, *groups, 0);
    if (!groups->SelectItem(group) && groups->count() > 0)
        groups->setCurrentIndex(0);
    changeOwner->setChecked(operations & OperationOwner);
    changeGroup->setChecked(operations & OperationGroup);
    changeLock->setChecked(operations & OperationLock);
    // Only the lowest bit counts: 0 selects "Lock" and 1 selects "Unlock", so a value of 3 also
    // shows "Unlock".
    lock->setChecked(!(lockValue & 1));
    unlock->setChecked(lockValue & 1);
    ShowChosenParts();
}

// Shows the controls of a part only while its box is ticked; a hidden part keeps its selection.
void CChownDlg::ShowChosenParts()
{
    const bool ownerShown = changeOwner->isChecked();
    owners->setVisible(ownerShown);
    databaseLabel->setVisible(ownerShown);
    databaseText->setVisible(ownerShown);
    currentUser->setVisible(ownerShown);
    groups->setVisible(changeGroup->isChecked());
    lock->setVisible(changeLock->isChecked());
    unlock->setVisible(changeLock->isChecked());
    UpdateOwnerLine();
}

void CChownDlg::UpdateOwnerLine()
{
    ShowOwnerLine(m_database, *owners, *databaseText, *currentUser);
}

void CChownDlg::SelectCurrentUser()
{
    owners->SelectItem(m_database.m_currentUserID);
    // Needed even if the selection did not change. A click on the checkable button toggles it, and
    // with the current user already selected no index signal follows, so this call presses it
    // again.
    UpdateOwnerLine();
}

// Checks the ticked parts in turn. A failed check shows its message and returns without accept(),
// which leaves the dialog open for a correction.
void CChownDlg::OnOK()
{
    int chosen = 0;
    if (changeOwner->isChecked()) {
        chosen |= OperationOwner;
        const std::int64_t key = owners->GetSelKey();
        // Covers an empty list as well as an entry without a valid key; the focus goes to the list
        // at fault.
        if (key <= 0) {
            owners->setFocus();
            AppMessageBox(QStringLiteral("You must select a valid owner"));
            return;
        }
        owner = key;
        // Derived from the same key as the owner, so that the two always belong together.
        ownerDatabase = m_database.GetUserABase(key);
    }
    if (changeGroup->isChecked()) {
        chosen |= OperationGroup;
        const std::int64_t key = groups->GetSelKey();
        if (key <= 0) {
            groups->setFocus();
            AppMessageBox(QStringLiteral("You must select a valid group"));
            return;
        }
        group = key;
    }
    if (changeLock->isChecked()) {
        chosen |= OperationLock;
        lockValue = unlock->isChecked() ? 1 : 0;
    }
    // Written only after the ticked parts passed their checks: with owner and lock ticked it
    // becomes OperationOwner | OperationLock, and the caller can tell from it which of the other
    // fields apply.
    operations = chosen;
    if (operations == 0) {
        AppMessageBox(QStringLiteral("Select at least one operation or press 'Cancel'"));
        return;
    }
    accept();
}
