// CTabAccountView: the account manager's list (view 41500), the right pane
// of the account manager frame. It lists either the accounts found by a
// text search on one account column (within the members of the tree's node,
// or in the whole table) or the members of the node selected in the tree
// (links of index 10405). What it does with the rows it shares with the
// accounts page of a record (CAccountListView).
#pragma once

#include "modules/accounts/CAccountListView.h"

#include <QPointer>

class CExtCombo;
class CTabDir4View;
class QCheckBox;
class QLabel;
class QLineEdit;

class CTabAccountView : public CAccountListView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabAccountView(QWidget* parent = nullptr);
    ~CTabAccountView() override;

    // The grid's own find; then, for a RID (mode 1) of an account, the
    // account is listed and selected.
    int Find(int mode, const QString& text) override;
    // The tree's selected record, 0 when none is selected.
    std::int64_t GetParentRecord() override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;

    // "&Find" and Enter in the search text.
    void SearchFilterName();
    // The label beside Find: the tree node that limits the search, if any.
    void ShowScope();
    // Lists the members of the tree's selected node (nothing without one).
    void OnDirChange();
    // A new account of the kind and its links in one transaction (see
    // AddAccountWithLinks); 1 when written, 0 otherwise.
    static int Add(s_Account& row, int otype, std::vector<s_ObjectRelation2>& links, QWidget* view);

protected:
    void OnInitialUpdate() override;
    void ListAgain() override { OnDirChange(); }
    bool LinkOf(std::int64_t rID, const zq::accounts::s_AccountListItem* listed, s_ObjectRelation2& link) override;
    bool NewAccountEnabled(int otype) override;
    bool AddExistingEnabled() override { return GetParentRecord() != 0; }
    QWidget* NewAccountSender() override { return nullptr; }

private:
    void BuildControls();
    void Refresh();
    void HideSelection();

    QLineEdit* m_text = nullptr;
    CExtCombo* m_column = nullptr;
    QCheckBox* m_ignoreTree = nullptr;
    QLabel* m_scope = nullptr;
    QPointer<CTabDir4View> m_tree;
};
