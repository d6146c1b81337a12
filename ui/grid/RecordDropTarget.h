// The receiving side of a record drag: reading the "ZQRID" and "RIDINFO"
// blocks from drag data, and CRecordDropTarget, which makes any widget a drop
// target of records. Drag data from another program, or blocks of the wrong
// size, give no records: such a drop is refused without a message.
#pragma once

#include "ui/grid/DragRecords.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QMimeData;
class QWidget;

namespace zq::win {
class MsgTarget;
}

namespace zq::grid {

// What WM_RECORDS_DROPPED (2051) hands to the owner of a drop target
// (wParam: a pointer to it, lParam: the target widget). The owner answers
// non-zero when it took the records; `effect` is then the drop effect.
struct s_RecordDrop {
    std::vector<QString> rids;  // the RID texts of "ZQRID", in order
    s_DDRidInfo info {};        // "RIDINFO", zero when not offered
    bool hasInfo = false;
    bool blockRead = false;     // "ZQRID" had a readable length (its slots may still hold no RID)
    int effect = DROPEFFECT_COPY;
    QPoint position;            // where it was dropped, in the target's coordinates
};

// True when the data offers the "ZQRID" block.
bool HasRecordData(const QMimeData* data);
// The records of drag data; false when it offers none that can be read.
bool ReadRecordDrop(const QMimeData* data, s_RecordDrop& out);

class CRecordDropTarget : public QObject {
    Q_OBJECT
public:
    // The target takes drags of records over `widget` (for views with a
    // viewport, give the viewport) and reports drops to `owner`.
    CRecordDropTarget(QWidget* widget, zq::win::MsgTarget* owner);

    int Drops() const { return m_drops; }
    // Also hands on a readable "ZQRID" block whose slots hold no RID (the
    // owner then decides, e.g. offers a picker); off by default.
    void SetTakeEmptyBlocks(bool take) { m_takeEmpty = take; }
    // Decides, while records are dragged over the widget, whether they may
    // be dropped (the no-drop cursor otherwise); drops it refuses are not
    // handed on. Without one every readable block is offered.
    using AcceptFn = std::function<bool(const s_RecordDrop& records)>;
    void SetAcceptFilter(AcceptFn accept) { m_accept = std::move(accept); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    zq::win::MsgTarget* m_owner;
    int m_drops = 0;
    bool m_takeEmpty = false;
    AcceptFn m_accept;
};

} // namespace zq::grid
