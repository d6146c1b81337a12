// CAccountChildView: the "Accounts" page of a record window (view 41507):
// the accounts linked from the window's record under index 10405 (the
// members of a group). Besides what it shares with the manager's list
// (CAccountListView), it takes records dragged onto it: a plain drop copies
// the memberships to this record, a drop with Shift from another group's
// member list moves them; the record itself cannot be dropped onto its own list.
#pragma once

#include "modules/accounts/CAccountListView.h"

class QDropEvent;

class CAccountChildView : public CAccountListView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CAccountChildView(QWidget* parent = nullptr);
    ~CAccountChildView() override;

    // The window's record.
    std::int64_t GetParentRecord() override { return m_parent.ID; }
    bool onCommand(zq::win::UINT id) override;
    // Reads the members again.
    void Search();

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ListAgain() override { Search(); }
    bool LinkOf(std::int64_t rID, const zq::accounts::s_AccountListItem* listed, s_ObjectRelation2& link) override;
    bool NewAccountEnabled(int otype) override;
    bool AddExistingEnabled() override { return m_parent.ID != 0; }
    QWidget* NewAccountSender() override { return this; }

private:
    // The drop effect of dragged data (0 none, else the grid's DROPEFFECT_ value).
    int DropEffect(const QMimeData* data, Qt::KeyboardModifiers modifiers) const;
    void Drop(const QMimeData* data, int effect);

    s_Registration m_parent;
};
