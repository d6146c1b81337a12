// The blocks of a record drag, as they travel between processes: "ZQRID"
// (1000 slots of 32 UTF-16 characters, one RID text each) and "RIDINFO"
// (s_DDRidInfo, 160 bytes), built for a drag and read back defensively from
// foreign drag data.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::grid {

constexpr int RidSlotChars = 32;
constexpr int RidSlots = 1000;
constexpr int RidSlotBytes = RidSlotChars * 2;
constexpr int RidBlockBytes = RidSlots * RidSlotBytes;  // 64000

struct s_DDRidInfo {
    char16_t sourceRID[32];
    char16_t singleRID[32];
    std::int64_t table;
    std::int64_t relation;
    std::int32_t option;
    std::int32_t flags;
    std::int32_t count;
    std::int32_t reserved;
};
static_assert(sizeof(s_DDRidInfo) == 160);
static_assert(offsetof(s_DDRidInfo, singleRID) == 64);
static_assert(offsetof(s_DDRidInfo, table) == 128);
static_assert(offsetof(s_DDRidInfo, relation) == 136);
static_assert(offsetof(s_DDRidInfo, option) == 144);
static_assert(offsetof(s_DDRidInfo, flags) == 148);
static_assert(offsetof(s_DDRidInfo, count) == 152);
static_assert(offsetof(s_DDRidInfo, reserved) == 156);

// The 64000-byte block. Texts that are no RID are left out (the next RID
// takes the slot), so the list has no gap; `written` gets the number of slots used.
QByteArray BuildRidBlock(const std::vector<QString>& rids, int* written = nullptr);
QByteArray BuildRidInfo(const QString& sourceRid, const QString& singleRid, std::int64_t table,
                        std::int64_t relation, std::int32_t option, std::int32_t flags, std::int32_t count);

// Readers of drag data from any process: a block of the wrong length gives
// nothing, each slot is read within its 32 characters and only 1-19 digit
// RIDs are taken.
std::vector<QString> ParseRidBlock(const QByteArray& block);
// True when the block has a length ParseRidBlock reads (whole slots, at most 1000).
bool IsRidBlock(const QByteArray& block);
bool ParseRidInfo(const QByteArray& block, s_DDRidInfo& out);
// The text of a fixed field, up to its first zero (digits only for RID fields).
QString FixedFieldText(const char16_t (&field)[32]);

} // namespace zq::grid
