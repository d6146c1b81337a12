// The record drag, offering the two data blocks (RidBlocks.cpp).
#include "ui/grid/DragRecords.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/AtRest.h"
#include "core/CAppLog.h"
#include "platform/qtlayer/ClipFormats.h"
#include "ui/grid/GridSelection.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>

namespace zq::grid {

namespace {

// Turns record keys into mime data under registered clipboard formats and runs a drag with it.
// Each key goes through the converter to RID text, BuildRidBlock packs the texts, and DragRecords
// adds a second block that describes the source; runDrag then gives the data to the installed
// runner or to Qt. The converter, the runner and the format numbers are held once per process, so
// their setters have to run before the first drag: without a converter each RID text is empty.
RIdToRidFn& ridConverter()
{
    static RIdToRidFn fn;
    return fn;
}

DragRunFn& dragRunner()
{
    static DragRunFn fn;
    return fn;
}

// 0 means not set: DragFormatRid and DragFormatRidInfo then ask for the number registered under
// the format's name, on every call.
int g_ddrid = 0;
int g_ddridinfo = 0;

// More records than the block holds: asks whether to go on with the first
// RidSlots; false when the user cancels.
bool ConfirmTruncation(std::size_t count)
{
    // Exactly RidSlots records still fit, so the question comes only from one more than that.
    if (count <= std::size_t(RidSlots))
        return true;
    return AppMessageBox(
               QStringLiteral("Too many records selected. Maximum is %1. Truncate selection and continue ?").arg(RidSlots),
               MB_OKCANCEL)
           == IDOK;
}

int toEffect(Qt::DropAction action)
{
    // Qt::TargetMoveAction counts as a plain move for the callers; an ignored drop falls to the
    // default and becomes 0.
    switch (action) {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        return DROPEFFECT_MOVE;
    case Qt::LinkAction:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE;
    }
}

int runDrag(QMimeData* data)
{
    const int allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    // An installed runner only borrows the data: it is deleted right after the call, so a runner
    // must copy what it wants to keep.
    if (dragRunner()) {
        const int effect = dragRunner()(data, allowed);
        delete data;
        return effect;
    }
    // The drag owns the data from here on and frees it when it ends.
    auto* drag = new QDrag(qApp);
    drag->setMimeData(data);
    const zq::win::BusyLoop busy;  // the drag's loop runs under the view's command
    const int effect = toEffect(drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction));
    drag->deleteLater();
    return effect;
}

} // namespace

void SetRIdToRidConverter(RIdToRidFn fn)
{
    ridConverter() = std::move(fn);
}

void SetDragRunner(DragRunFn fn)
{
    dragRunner() = std::move(fn);
}

void SetDragFormats(int ddrid, int ddridinfo)
{
    g_ddrid = ddrid;
    g_ddridinfo = ddridinfo;
}

int DragFormatRid()
{
    return g_ddrid ? g_ddrid : zq::win::ClipFormats::registerFormat(QStringLiteral("ZQRID"));
}

int DragFormatRidInfo()
{
    return g_ddridinfo ? g_ddridinfo : zq::win::ClipFormats::registerFormat(QStringLiteral("RIDINFO"));
}

int DragRecords(std::int64_t sourceRID, std::vector<std::int64_t>& rIDs, std::int64_t table, std::int64_t relation,
                std::int32_t option, std::int32_t flags)
{
    if (rIDs.empty())
        return 0;
    if (!ConfirmTruncation(rIDs.size()))
        return 0;
    // Reached with too many keys only after the user agreed. The caller's own vector is cut, so
    // afterwards it holds just the keys that were offered.
    if (rIDs.size() > std::size_t(RidSlots))
        rIDs.resize(std::size_t(RidSlots));
    auto ridOf = [](std::int64_t rID) { return ridConverter() ? ridConverter()(rID) : QString(); };

    std::vector<QString> rids;
    rids.reserve(rIDs.size());
    for (std::int64_t rID : rIDs) {
        QString rid = ridOf(rID);
        if (rid.isEmpty())
            zq::RootLog().LogSource(QStringLiteral("DragRecords"), LogLevel::Error, u"Record %s has no RID; left out", QString::number(rID));
        // A missing RID is pushed as an empty text, which keeps rids parallel to rIDs;
        // rids.front() below therefore belongs to the one record of a single drag.
        rids.push_back(rid);
    }
    int count = 0;
    const QByteArray ridBlock = BuildRidBlock(rids, &count);
    // Leaving here, before the mime data is allocated, means there is nothing to free when the
    // block holds no record.
    if (count == 0)
        return 0;
    const QString single = rIDs.size() == 1 ? rids.front() : QString();
    // Without a source record the relation and the option are sent as 0, while table and flags
    // stay: source 0, table 3, relation 9, option 1 gives table 3, relation 0, option 0.
    const QByteArray info = sourceRID ? BuildRidInfo(ridOf(sourceRID), single, table, relation, option, flags, count)
                                      : BuildRidInfo(QString(), single, table, 0, 0, flags, count);

    auto* data = new QMimeData;
    data->setData(zq::win::ClipFormats::mimeType(DragFormatRid()), ridBlock);
    data->setData(zq::win::ClipFormats::mimeType(DragFormatRidInfo()), info);
    return runDrag(data);
}

int DoDragDropData(int format, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setData(zq::win::ClipFormats::mimeType(format), data);
    return runDrag(mime);
}

int DragListRecords(const std::vector<std::int64_t>& rIDs)
{
    std::vector<QString> rids;
    for (std::int64_t rID : rIDs) {
        // The check comes before the conversion, so a very long list costs at most RidSlots
        // lookups.
        if (rids.size() == std::size_t(RidSlots))
            break;
        rids.push_back(ridConverter() ? ridConverter()(rID) : QString());
    }
    int count = 0;
    const QByteArray block = BuildRidBlock(rids, &count);
    return count ? DoDragDropData(DragFormatRid(), block) : 0;
}

bool ExtGridSelectionToRIDs(CExtGrid& grid, QByteArray& block, int column)
{
    std::vector<s_GridSelItem> items;
    int current = -1;
    GetGridSelection(grid, items, current, 0, column);
    // Both early returns come before `block` is assigned, so a caller's earlier content survives
    // them.
    if (items.empty())
        return false;
    if (!ConfirmTruncation(items.size()))
        return false;
    std::vector<QString> rids;
    for (const s_GridSelItem& item : items) {
        if (rids.size() == std::size_t(RidSlots))
            break;
        rids.push_back(ridConverter() ? ridConverter()(item.rowRID) : QString());
    }
    block = BuildRidBlock(rids);
    return true;
}

} // namespace zq::grid
