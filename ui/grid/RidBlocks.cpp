// The "ZQRID" and "RIDINFO" blocks, built and read.
#include "ui/grid/RidBlocks.h"

#include "core/CAppLog.h"
#include "core/ExtArrays.h"

#include <cstring>

namespace zq::grid {

namespace {

// Writes no closing zero and leaves the rest of the slot alone, so callers must pass zeroed
// memory. A text of 32 or more characters fills the slot completely.
void putText(char16_t* slot, const QString& text)
{
    const qsizetype n = std::min<qsizetype>(text.size(), RidSlotChars);
    for (qsizetype i = 0; i < n; ++i)
        slot[i] = text.at(i).unicode();
}

// The count is tested before the character, so a full slot without a zero ends at 32 and the next
// slot is not read.
QString readSlot(const char16_t* slot)
{
    int n = 0;
    while (n < RidSlotChars && slot[n])
        ++n;
    return QString::fromUtf16(slot, n);
}

} // namespace

QByteArray BuildRidBlock(const std::vector<QString>& rids, int* written)
{
    // Zeroed slots do two jobs: they end each shorter text, and the first unused one ends the list
    // for ParseRidBlock.
    std::vector<char16_t> slotChars(static_cast<std::size_t>(RidSlots) * RidSlotChars, u'\0');
    int used = 0;
    for (const QString& rid : rids) {
        if (used == RidSlots)
            break;
        // Skipped without advancing `used`: of three texts whose second is no RID, the first and
        // third land in slots 0 and 1, and `written` becomes 2.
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
    // Clears the unused ends of both texts and the reserved field, since all 160 bytes are handed
    // out.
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

// Shorter blocks of whole slots count too: 128 bytes are two slots, while 100 bytes (a broken
// slot) and 64064 (1001 slots) are refused.
bool IsRidBlock(const QByteArray& block)
{
    return !block.isEmpty() && block.size() <= RidBlockBytes && block.size() % RidSlotBytes == 0;
}

std::vector<QString> ParseRidBlock(const QByteArray& block)
{
    std::vector<QString> rids;
    if (!IsRidBlock(block)) {
        zq::RootLog().LogSource(QStringLiteral("ParseRidBlock"), LogLevel::Error, u"Drag data of %i bytes refused", int(block.size()));
        return rids;
    }
    const int slotCount = int(block.size()) / RidSlotBytes;
    std::vector<char16_t> chars(static_cast<std::size_t>(slotCount) * RidSlotChars);
    // Copied into char16_t storage because the byte array's data need not be aligned for 16-bit
    // reads.
    std::memcpy(chars.data(), block.constData(), std::size_t(block.size()));
    for (int i = 0; i < slotCount; ++i) {
        const char16_t* slot = &chars[std::size_t(i) * RidSlotChars];
        // An empty slot ends the list, whatever follows it; a filled slot that is no RID is only
        // logged and passed over, so later RIDs still count.
        if (slot[0] == 0)
            break;
        const QString rid = readSlot(slot);
        if (IsRIDText(rid))
            rids.push_back(rid);
        else
            zq::RootLog().LogSource(QStringLiteral("ParseRidBlock"), LogLevel::Error, u"Slot %i holds no RID", i);
    }
    return rids;
}

// On a wrong length `out` is left as it was, so ReadRecordDrop keeps its zeroed info.
bool ParseRidInfo(const QByteArray& block, s_DDRidInfo& out)
{
    if (block.size() != qsizetype(sizeof(s_DDRidInfo))) {
        zq::RootLog().LogSource(QStringLiteral("ParseRidInfo"), LogLevel::Error, u"Drag data of %i bytes refused", int(block.size()));
        return false;
    }
    std::memcpy(&out, block.constData(), sizeof out);
    return true;
}

QString FixedFieldText(const char16_t (&field)[32])
{
    return readSlot(field);
}

} // namespace zq::grid
