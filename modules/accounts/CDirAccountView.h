// CDirAccountView: the account manager's tree of accounts and their members
// (links of index 10405 from a group to its member). Each node carries the
// account's row; its items show the account's NAME and the kind's icon. The
// picture is read as a 0/1 flag, never its bytes.
#pragma once

#include "moduletables/CDAOTabAccount.h"

#include "ui/frames/CTabDir4View.h"

// A tree node with the ACCOUNT row of its record.
struct s_AccountDirNode : s_Dir4Node {
    s_Account account;
};

class CDirAccountView : public CTabDir4View
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CDirAccountView(QWidget* parent = nullptr);

    // The column list of a child query for the alias (the picture as a flag).
    QString GetColumns(const QString& alias) override;

protected:
    std::unique_ptr<s_Dir4Node> CreateNode() override;
    void FillNode(s_Dir4Node& node) override;
    void GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info) override;
    void ReadColumns(s_Dir4Node& node, CRecordsetU& rs, int& column) override;
};
