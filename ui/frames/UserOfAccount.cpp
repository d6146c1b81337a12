// The user of a person account.
#include "ui/frames/UserOfAccount.h"

#include "core/AppMessageBox.h"
#include "core/FormatString.h"
#include "core/db/CDBException.h"
#include "core/db/QueryParam.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/FrameServices.h"

namespace zq::frames {

std::int64_t GetUserOfAccount(CDynDatabase& facade, std::int64_t accountID)
{
    s_Registration account;
    std::int64_t user = 0;
    if (accountID > 0 && facade.ID2RElem(QStringLiteral("ACCOUNT"), accountID, &account) == 1
        && !account.REG_ID.isEmpty()) {
        try {
            // The RID text is bound, never written into the statement.
            user = facade.m_database.SQL(QStringLiteral("SELECT ID FROM AUSER WHERE ACCOUNT_RID = ?"), true,
                                         {zq::db::QueryParam::Text(account.REG_ID)});
        } catch (const CDBException&) {
            user = 0;  // logged by the query
        }
    }
    if (user == 0) {
        const QString title = account.ID != 0 ? facade.rID2Title(account.ID, ActualLanguage(), 0, 32) : QString();
        AppMessageBox(FormatString(u"Account '%s' has no user assigned to", title), MB_OK);
    }
    return user;
}

} // namespace zq::frames
