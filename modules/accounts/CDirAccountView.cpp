// The account tree's nodes.
#include "modules/accounts/CDirAccountView.h"

#include "modules/accounts/AccountsModule.h"

#include "facade/CDynDatabase.h"

using namespace zq::accounts;

// Gives each node of the tree its ACCOUNT row. CreateNode makes every node an s_AccountDirNode,
// and the casts in the other methods rely on that. A row is filled singly by FillNode, or from a
// query whose column list comes from GetColumns and is read by ReadColumns.
CDirAccountView::CDirAccountView(QWidget* parent)
    : CTabDir4View(parent)
{
}

std::unique_ptr<s_Dir4Node> CDirAccountView::CreateNode()
{
    return std::make_unique<s_AccountDirNode>();
}

void CDirAccountView::FillNode(s_Dir4Node& node)
{
    CDynDatabase* facade = State().facade;
    CDAOTabAccount* accounts = State().accounts;
    auto& account = static_cast<s_AccountDirNode&>(node).account;
    // Cleared first, so a node whose lookup cannot be made shows no stale data.
    account = s_Account {};
    if (!facade || !accounts)
        return;
    const std::int64_t id = facade->rID2ID(node.record.ID, true);
    if (id > 0)
        accounts->GetElement(facade->m_database, id, account);
}

void CDirAccountView::GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info)
{
    // The base fills the item first; its text is then replaced by the account's name.
    CTabDir4View::GetItemInfo(node, info);
    info.text = static_cast<const s_AccountDirNode&>(node).account.NAME;
}

QString CDirAccountView::GetColumns(const QString& alias)
{
    CDAOTabAccount* accounts = State().accounts;
    return accounts ? accounts->PrefixedColumns(alias + QStringLiteral(".")) : QString();
}

void CDirAccountView::ReadColumns(s_Dir4Node& node, CRecordsetU& rs, int& column)
{
    // Without the table object the column index stays put, matching the empty list from
    // GetColumns.
    if (CDAOTabAccount* accounts = State().accounts)
        accounts->DB2Row(static_cast<s_AccountDirNode&>(node).account, rs, column);
}
