// The record drag and its two data blocks.
#include "ui/grid/DragRecords.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "platform/qtlayer/ClipFormats.h"
#include "ui/grid/GridSelection.h"
#include "core/ExtArrays.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>

#include <cstring>

namespace zq::grid {

namespace {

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

int g_ddrid = 0;
int g_ddridinfo = 0;

void putText(char16_t* slot, const QString& text)
{
    const qsizetype n = std::min<qsizetype>(text.size(), RidSlotChars);
    for (qsizetype i = 0; i < n; ++i)
        slot[i] = text.at(i).unicode();
}

QString readSlot(const char16_t* slot)
{
    int n = 0;
    while (n < RidSlotChars && slot[n])
        ++n;
    return QString::fromUtf16(slot, n);
}

// More records than the block holds: asks whether to go on with the first
// RidSlots; false when the user cancels.
bool ConfirmTruncation(std::size_t count)
{
    if (count <= std::size_t(RidSlots))
        return true;
    return AppMessageBox(
               QStringLiteral("Too many records selected. Maximum is %1. Truncate selection and continue ?").arg(RidSlots),
               MB_OKCANCEL)
           == IDOK;
}

int toEffect(Qt::DropAction action)
{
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
    if (dragRunner()) {
        const int effect = dragRunner()(data, allowed);
        delete data;
        return effect;
    }
    // The drag owns the data from here on and frees it when it ends.
    auto* drag = new QDrag(qApp);
    drag->setMimeData(data);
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

QByteArray BuildRidBlock(const std::vector<QString>& rids, int* written)
{
    std::vector<char16_t> slotChars(static_cast<std::size_t>(RidSlots) * RidSlotChars, u'\0');
    int used = 0;
    for (const QString& rid : rids) {
        if (used == RidSlots)
            break;
        if (!IsRIDText(rid))
            continue;
        putText(&slotChars[std::size_t(used) * RidSlotChars], rid);
        ++used;
    }
    if (written)
        *written = used;
    return QByteArray(reinterpret_cast<const char*>(slotChars.data()), RidBlockBytes);
}

QByteArray BuildRidInfo(const QString& sourceRid, const QString& singleRid, std::int64_t table, std::int64_t relation,
                        std::int32_t option, std::int32_t flags, std::int32_t count)
{
    s_DDRidInfo info;
    std::memset(&info, 0, sizeof info);
    putText(info.sourceRID, sourceRid);
    putText(info.singleRID, singleRid);
    info.table = table;
    info.relation = relation;
    info.option = option;
    info.flags = flags;
    info.count = count;
    return QByteArray(reinterpret_cast<const char*>(&info), sizeof info);
}

bool IsRidBlock(const QByteArray& block)
{
    return !block.isEmpty() && block.size() <= RidBlockBytes && block.size() % RidSlotBytes == 0;
}

std::vector<QString> ParseRidBlock(const QByteArray& block)
{
    std::vector<QString> rids;
    if (!IsRidBlock(block)) {
        zq::RootLog().LogSource(QStringLiteral("ParseRidBlock"), 2, u"Drag data of %i bytes refused", int(block.size()));
        return rids;
    }
    const int slotCount = int(block.size()) / RidSlotBytes;
    std::vector<char16_t> chars(static_cast<std::size_t>(slotCount) * RidSlotChars);
    std::memcpy(chars.data(), block.constData(), std::size_t(block.size()));
    for (int i = 0; i < slotCount; ++i) {
        const char16_t* slot = &chars[std::size_t(i) * RidSlotChars];
        if (slot[0] == 0)
            break;
        const QString rid = readSlot(slot);
        if (IsRIDText(rid))
            rids.push_back(rid);
        else
            zq::RootLog().LogSource(QStringLiteral("ParseRidBlock"), 2, u"Slot %i holds no RID", i);
    }
    return rids;
}

bool ParseRidInfo(const QByteArray& block, s_DDRidInfo& out)
{
    if (block.size() != qsizetype(sizeof(s_DDRidInfo))) {
        zq::RootLog().LogSource(QStringLiteral("ParseRidInfo"), 2, u"Drag data of %i bytes refused", int(block.size()));
        return false;
    }
    std::memcpy(&out, block.constData(), sizeof out);
    return true;
}

QString FixedFieldText(const char16_t (&field)[32])
{
    return readSlot(field);
}

int DragRecords(std::int64_t sourceRID, std::vector<std::int64_t>& rIDs, std::int64_t table, std::int64_t relation,
                std::int32_t option, std::int32_t flags)
{
    if (rIDs.empty())
        return 0;
    if (!ConfirmTruncation(rIDs.size()))
        return 0;
    if (rIDs.size() > std::size_t(RidSlots))
        rIDs.resize(std::size_t(RidSlots));
    auto ridOf = [](std::int64_t rID) { return ridConverter() ? ridConverter()(rID) : QString(); };

    std::vector<QString> rids;
    rids.reserve(rIDs.size());
    for (std::int64_t rID : rIDs) {
        QString rid = ridOf(rID);
        if (rid.isEmpty())
            zq::RootLog().LogSource(QStringLiteral("DragRecords"), 2, u"Record %s has no RID; left out", QString::number(rID));
        rids.push_back(rid);
    }
    int count = 0;
    const QByteArray ridBlock = BuildRidBlock(rids, &count);
    if (count == 0)
        return 0;
    const QString single = rIDs.size() == 1 ? rids.front() : QString();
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
