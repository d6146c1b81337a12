// RefreshListedRows: a manager list's Refresh, each listed record read again.
#pragma once

#include "ui/frames/ListedRows.h"

#include "core/AppMessageBox.h"
#include "facade/RecordChangeNow.h"

#include <QString>

#include <cstdint>

namespace zq::frames {

// Reads every listed record again with `update(rID)`, which answers its
// RecordRead. The first read that fails ends the refresh, said once: the
// next would fail the same way (held by the same transaction, the
// connection lost). The rows not read keep what they show.
template <class Row, class Update>
void RefreshListedRows(CListedRows<Row>& listed, CExtGrid& grid, Update&& update)
{
    QString failure;
    listed.Refresh(grid, [&](std::int64_t rID) {
        const RecordRead read = update(rID);
        failure = read.failure;
        return read.state != RecordNow::Unread;
    });
    if (!failure.isEmpty())
        AppMessageBox(failure, MB_ICONERROR);
}

} // namespace zq::frames
