// CRelListCtrl: the strip of linked records inside a record form. Each item
// is one record linked to the form's record (the owner) through
// OBJECT_RELATION2 under one of a fixed set of relation indexes: its type's
// icon and its title followed by ";", flowing in lines beside the form's
// button. The user adds records through the host's picker (Insert, the
// form's button) or by dropping them, removes them with Delete, and opens
// one with Enter or a double click. Records of a type that no allowed
// relation joins with the owner's type are refused.
//
// Direction 1 (the owner is the LINK_REG_ID side) writes every change at
// once; the owner must then be writable by the current user. Direction 0
// (the owner is the REG_ID side) keeps the changes pending until the form's
// Save, and tells the form of each change with EN_CHANGE. The form hands
// it the change notices of other records (WM_RECORD_CHANGED): a linked
// record that no longer exists leaves the list.
#pragma once

#include "catalogue/CDAOTabObjectRelation2.h"
#include "catalogue/CDAOTabRegistration.h"
#include "platform/qtlayer/WindowMessages.h"
#include "protocol/DynProtocol.h"
#include "ui/frames/CRelDropTarget.h"
#include "ui/frames/TypeFilter.h"

#include <QListWidget>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class CDynDatabase;
struct s_RecordChange;

// One linked record as the list keeps it; the record's rID is its identity.
struct s_RelListItem {
    s_ObjectRelation2 link;  // ID 0 for a link not yet written
    s_Registration record;
    s_ObjectType type;       // empty when the type is not in the OBJECT_TYPE cache
    QString text;            // the title as shown, without the ";"
    std::int64_t relIndex = 0;
};

class CRelListCtrl : public QListWidget, public zq::win::MsgTarget {
    Q_OBJECT
public:
    // The notification code of the WM_COMMAND sent to the form after each
    // pending change (wParam: code << 16 | control ID, lParam: the list).
    static constexpr unsigned NotifyChange = 0x300;

    explicit CRelListCtrl(QWidget* parent = nullptr);

    // Reads the owner's links anew under the indexes (a 0 ends the list) and
    // fills the control; pending changes are dropped. Database errors are
    // thrown on to the caller.
    void Load(const s_Registration& owner, const std::vector<std::int64_t>& relIndexes, int reverse);
    // Writes the pending changes: removals first, then additions (direction
    // 0 only). The form calls it inside its save transaction; errors are
    // thrown on there. False when a write failed outside a transaction.
    bool Save();
    // Adds the records as links; an empty array lets the user choose them.
    // Refused records (and failed writes) lead to the picker again. The
    // array is work space.
    void AddLinks(ZqIDList& rIDs);
    void RemoveSelected();
    // The linked records in the effective order (presets the picker).
    ZqIDList GetLinkedRIDs() const;

    // The rectangle the list needs at `width`: at most four lines high.
    QRect CalcRect(int width) const;
    // Places the items in flowing lines.
    void ArrangeItems();
    // Moves the siblings after `after` (default: the list) by the change of
    // the list's height since the last call.
    void MoveFollowingWindows(QWidget* after = nullptr);
    // The largest bottom edge among the parent's child windows; 0 without any.
    static int GetChildWindowsBottom(QWidget* parent);

    // The record of the control item; -1 when none.
    std::int64_t GetItemKey(int index) const;
    int FindItem(std::int64_t key) const;

    bool IsImmediate() const { return m_reverse == 1; }
    const s_Registration& Owner() const { return m_owner; }
    const std::vector<s_RelListItem>& LinkedItems() const { return m_items; }
    const std::vector<s_RelListItem>& AddedItems() const { return m_added; }
    const std::vector<s_RelListItem>& RemovedItems() const { return m_removed; }
    const CArrayEx<s_TypeFilter>& Types() const { return m_types; }
    QRect IconRect() const { return m_iconRect; }
    const CRelDropTarget& DropTarget() const { return m_dropTarget; }

    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void doItemsLayout() override;

private:
    void Attach();
    void ReadLinks(CDynDatabase& db);
    void FillItems();
    s_RelListItem MakeItem(CDynDatabase& db, std::int64_t rID, std::int64_t relIndex) const;
    std::int64_t GetAllowedRelIndex(const s_Registration& record) const;
    void AppendControlItem(const s_RelListItem& item);
    std::vector<const s_RelListItem*> EffectiveItems() const;
    // One record of AddLinks; true when it was taken (the rID leaves the array).
    bool AddOne(CDynDatabase& db, std::int64_t rID, bool& changed);
    bool AddImmediate(CDynDatabase& db, const s_Registration& record, std::int64_t rel, bool& changed);
    bool AddDeferred(CDynDatabase& db, const s_Registration& record, std::int64_t rel, bool& changed);
    // The picker preset with the current links; false when cancelled.
    bool PickRecords(ZqIDList& rIDs);
    // Immediate writes change the owner's links: the rights rule decides.
    bool OwnerWritable(CDynDatabase& db);
    // A notice of a linked record: deleted, it leaves the list.
    void RecordChanged(const s_RecordChange& change);
    void AfterChange();
    void SendChange();
    void PostRelayout();
    QWidget* Form() const;
    void OpenItem(int index);
    void MoveFocus(int step, Qt::KeyboardModifiers modifiers);
    int TextWidth(const QString& text) const;

    std::vector<s_RelListItem> m_items;
    std::vector<s_RelListItem> m_added;
    std::vector<s_RelListItem> m_removed;
    CObjectRelationAllowArray m_allowed;
    CArrayEx<s_TypeFilter> m_types;
    s_Registration m_owner;
    std::vector<std::int64_t> m_relIndexes;
    int m_reverse = 0;
    QRect m_attachRect;
    QRect m_iconRect;
    int m_lastHeight = 0;
    CRelDropTarget m_dropTarget;
};
