// Conversion between timestamps and the DATE values of grid cells.
#include "ui/grid/GridDates.h"

#include "core/CTimestamp.h"

#include <QDate>

namespace zq::grid {

// Turns timestamps into day counts and back; a null timestamp becomes 0.0, and 0.0 becomes a
// default-constructed timestamp.
double TimestampToDate(const CTimestamp& ts)
{
    if (ts.IsNull())
        return 0.0;
    const qint64 days = QDate(1899, 12, 30).daysTo(QDate(ts.year, ts.month, ts.day));
    const double seconds = ts.hour * 3600.0 + ts.minute * 60.0 + ts.second + ts.fraction / 1e9;
    // 1 January 1900, 18:00, gives 2 + 64800 / 86400 = 2.75.
    return double(days) + seconds / 86400.0;
}

CTimestamp DateToTimestamp(double date)
{
    CTimestamp ts;
    if (date == 0.0)
        return ts;
    QDateTime dt;
    Date2OleDateTime(dt, date);
    OleDateTime2Timestamp(ts, &dt);
    return ts;
}

} // namespace zq::grid
