// CRecordLinkCtrl: a one-line list on a record form that shows one linked
// record (its type's icon and title) under one relation index. The user sets
// it through the host's picker (Insert, or the form's button calling
// SelectRecord(0)) or by dropping a record on it, and clears it with Delete
// when the link is clearable. Records of a table or type that the relation
// does not allow beside the owner are refused with "Record cannot be moved
// here". The control writes nothing: the form reads m_rID when it saves, and
// hears of every change through WM_COMMAND with EN_CHANGE (0x300) and the
// control's ID. The form hands it the change notices of other records
// (WM_RECORD_CHANGED): a linked record that no longer exists leaves the
// control.
#pragma once

#include "catalogue/CDAOTabObjectRelation2.h"
#include "catalogue/CDAOTabRegistration.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CRelDropTarget.h"
#include "ui/frames/TypeFilter.h"

#include <QListWidget>
#include <QString>

#include <cstdint>
#include <vector>

struct s_RecordChange;

class CRecordLinkCtrl : public QListWidget, public zq::win::MsgTarget {
    Q_OBJECT
public:
    static constexpr unsigned NotifyChange = 0x300;

    explicit CRecordLinkCtrl(QWidget* parent = nullptr);

    // Binds the control to the owner record and shows the linked record.
    // direction 0: the owner is the first side of the allowed relation.
    void Init(const s_Registration* owner, std::int64_t rID, std::int64_t relIndex, int direction, int clearable,
              int enabled);
    // Sets the link to the record; 0 lets the user pick one. Nothing happens
    // on a disabled control.
    void SelectRecord(std::int64_t rID);

    // The linked record; 0 when none. Read by the form when it saves.
    std::int64_t m_rID = 0;

    bool IsClearable() const { return m_clearable != 0; }
    bool IsLinkEnabled() const { return m_enabled != 0; }
    std::int64_t TargetTable() const { return m_targetTable; }
    const std::vector<std::int32_t>& AllowedTypes() const { return m_allowedTypes; }
    const QString& Title() const { return m_title; }
    const CRelDropTarget& DropTarget() const { return m_dropTarget; }
    // The record of the control item; -1 when none.
    std::int64_t GetItemKey(int index) const;

    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refresh();
    // A notice of the linked record: deleted, it leaves the control.
    void RecordChanged(const s_RecordChange& change);
    bool Allowed(const s_Registration& record) const;
    void SendChange();

    s_Registration m_owner;
    s_Registration m_linked;
    s_ObjectType m_linkedType;
    QString m_title;
    int m_direction = 0;
    int m_clearable = 0;
    int m_enabled = 0;
    std::int64_t m_targetTable = 0;
    std::vector<std::int32_t> m_allowedTypes;
    CRelDropTarget m_dropTarget;
};
