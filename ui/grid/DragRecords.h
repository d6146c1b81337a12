// The record drag: the "ZQRID" and "RIDINFO" blocks (RidBlocks.h) offered
// for a drag of records, the drag itself, and the block of a grid's
// selected rows.
#pragma once

#include "ui/grid/RidBlocks.h"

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
