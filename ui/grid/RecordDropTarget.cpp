// Reading dropped records and the record drop target.
#include "ui/grid/RecordDropTarget.h"

#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace zq::grid {

bool HasRecordData(const QMimeData* data)
{
    return data && data->hasFormat(zq::win::ClipFormats::mimeType(DragFormatRid()));
}

// Starts from a fresh record, so a reused `out` keeps nothing from an earlier drag. False can
// still leave blockRead set: 64000 zero bytes have a readable length but give no RID, and the drop
// case needs to tell that from a block of the wrong length.
bool ReadRecordDrop(const QMimeData* data, s_RecordDrop& out)
{
    out = s_RecordDrop();
    if (!HasRecordData(data))
        return false;
    const QByteArray block = data->data(zq::win::ClipFormats::mimeType(DragFormatRid()));
    out.blockRead = IsRidBlock(block);
    out.rids = ParseRidBlock(block);
    const QString infoType = zq::win::ClipFormats::mimeType(DragFormatRidInfo());
    // The info is optional: when it is absent or has the wrong size, info stays zero and the
    // result still depends on the RIDs alone.
    if (data->hasFormat(infoType))
        out.hasInfo = ParseRidInfo(data->data(infoType), out.info);
    return !out.rids.empty();
}

// The widget is also the parent, so it deletes the target; the owner is held as a plain pointer
// and must still exist when a drop arrives.
CRecordDropTarget::CRecordDropTarget(QWidget* widget, zq::win::MsgTarget* owner)
    : QObject(widget)
    , m_widget(widget)
    , m_owner(owner)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool CRecordDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        s_RecordDrop offered;
        // Without a filter the format alone decides, so the blocks are parsed on a move only when
        // the filter needs the records.
        if (HasRecordData(drag->mimeData())
            && (!m_accept || (ReadRecordDrop(drag->mimeData(), offered) && m_accept(offered)))) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        s_RecordDrop records;
        const bool read = ReadRecordDrop(drop->mimeData(), records);
        // A readable block without RIDs passes only with m_takeEmpty, and the filter is asked
        // again here. It runs before position is filled in, so it sees the default point.
        if ((!read && !(m_takeEmpty && records.blockRead)) || (m_accept && !m_accept(records))) {
            drop->ignore();
            return true;
        }
        records.position = drop->position().toPoint();
        // The owner gets a pointer to a local record: it must copy what it wants to keep, and may
        // set effect, which is read below after a non-zero answer.
        const auto taken = zq::win::sendMsg(m_owner, zq::win::WM_RECORDS_DROPPED,
                                            reinterpret_cast<zq::win::WPARAM>(&records),
                                            reinterpret_cast<zq::win::LPARAM>(m_widget.data()));
        if (!taken) {
            drop->ignore();
            return true;
        }
        ++m_drops;
        drop->setDropAction(records.effect == DROPEFFECT_MOVE   ? Qt::MoveAction
                            : records.effect == DROPEFFECT_LINK ? Qt::LinkAction
                                                                : Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace zq::grid
