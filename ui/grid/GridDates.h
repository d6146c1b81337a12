// DATE values of grid cells: days since 30 December 1899 with the time of day
// as the fraction; 0 stands for the empty date.
#pragma once

class CTimestamp;

namespace zq::grid {

double TimestampToDate(const CTimestamp& ts);
CTimestamp DateToTimestamp(double date);

} // namespace zq::grid
