// CRecordFormView: the owner box of the forms that hand their record to the
// user of a linked person account.
#include "ui/frames/CRecordFormView.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/UserOfAccount.h"

bool CRecordFormView::OwnerIsUserOfAccount(CDynDatabase& facade, std::int64_t accountRID)
{
    if (accountRID == 0 || m_registration.OWNERU == 0)
        return false;
    const s_AUser owner = facade.m_tabAUser.Get(facade.m_database, m_registration.OWNERU);
    const QString rid = facade.rID2RID(accountRID, true);
    return owner.ID != 0 && !rid.isEmpty() && owner.ACCOUNT_RID == rid;
}

void CRecordFormView::OwnerBoxClicked(CDynDatabase& facade, bool ticked, std::int64_t accountRID)
{
    // Handing the record over (or back) is an owner change: its owner (or
    // owner group) and the administrator may make it, as in the host's
    // permissions dialog, on the record as it is stored now.
    if (!MayChangeOwnerNow(facade, m_registration.ID))
        return;
    if (ticked) {
        const std::int64_t user = zq::frames::GetUserOfAccount(facade, facade.rID2ID(accountRID, true));
        if (user == 0)
            return;
        m_ownerBeforeU = m_registration.OWNERU;
        m_ownerBefore = m_registration.OWNER;
        m_registration.OWNERU = user;
        m_registration.OWNER = facade.GetUserABase(user);
    } else {
        m_registration.OWNERU = m_ownerBeforeU;
        m_registration.OWNER = m_ownerBefore;
    }
    SetModified(1, false, true);
}
