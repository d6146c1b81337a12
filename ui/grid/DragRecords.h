// The record drag: the "ZQRID" block (1000 slots of 32 UTF-16 characters, one
// RID text each) and the "RIDINFO" block (s_DDRidInfo, 160 bytes), built for
// a drag of records and read back defensively from foreign drag data.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CExtGrid;
class QMimeData;
class QObject;

namespace zq::grid {

constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;
constexpr int DROPEFFECT_LINK = 4;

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

// rID -> RID text (empty when there is no such record); filled by the database facade.
using RIdToRidFn = std::function<QString(std::int64_t rID)>;
void SetRIdToRidConverter(RIdToRidFn fn);

// Runs the drag of `data` with the allowed effects; returns the chosen effect.
// The default runs the desktop's drag; tests put their own in.
using DragRunFn = std::function<int(QMimeData* data, int allowedEffects)>;
void SetDragRunner(DragRunFn fn);

// The format numbers (the shared variables "ddrid" and "ddridinfo"); by
// default the numbers registered for "ZQRID" and "RIDINFO".
void SetDragFormats(int ddrid, int ddridinfo);
int DragFormatRid();
int DragFormatRidInfo();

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

// Drags the records (rIDs) with copy, move and link allowed; more than 1000
// asks whether to drag the first 1000 (the array is then cut). Returns the
// drop effect, 0 when nothing was dropped, the array is empty or the user cancelled.
int DragRecords(std::int64_t sourceRID, std::vector<std::int64_t>& rIDs, std::int64_t table, std::int64_t relation,
                std::int32_t option, std::int32_t flags);

// Offers `data` under `format` and runs the drag with copy, move and link allowed.
int DoDragDropData(int format, const QByteArray& data);

// Begin-drag of a record list control: the "ZQRID" block of the keys (rIDs)
// in list order; past the 1000th the rest is left out without a message.
int DragListRecords(const std::vector<std::int64_t>& rIDs);

// Fills `block` (RidBlockBytes) with the RIDs of the grid's selected rows
// (GetGridSelection with the check column `column`: its checked rows, else
// the current row), in grid order. More than RidSlots rows ask whether to go
// on with the first RidSlots. False when nothing is selected or the user
// cancels (the block is then left alone).
bool ExtGridSelectionToRIDs(CExtGrid& grid, QByteArray& block, int column = 0);

} // namespace zq::grid
