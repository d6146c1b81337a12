// The column reading rules every table's row reader uses: each reads the
// column at `column` of the recordset's current row and moves `column` on.
#pragma once

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"
#include "core/db/CDBVariant.h"

#include <QString>

#include <cstdint>

class CRecordsetU;

namespace zq::catalogue {

// A value as a 64-bit ID: short/long sign-extended, text as decimal, else 0.
using zq::db::VariantToInt64;

// 64-bit: short/long sign-extended, text parsed, anything else (NULL) 0.
std::int64_t ReadNumber(CRecordsetU& rs, int& column);
// 64-bit from the column's text form; NULL gives 0.
std::int64_t ReadNumberText(CRecordsetU& rs, int& column);
// 32-bit: long, or short sign-extended; anything else 0.
std::int32_t ReadInt(CRecordsetU& rs, int& column);
// 32-bit from a value that arrives as text; a value that is not text gives 0.
std::int32_t ReadIntFromText(CRecordsetU& rs, int& column);
// A timestamp value, or the null time.
CTimestamp ReadTime(CRecordsetU& rs, int& column);
// A text value, or the empty text.
QString ReadText(CRecordsetU& rs, int& column);
// The column in its text form as the recordset delivers it (empty for NULL).
QString ReadTextDelivered(CRecordsetU& rs, int& column);
// NULL FALSE; otherwise TRUE when the value as a signed 16-bit number is > 0.
bool ReadFlag(CRecordsetU& rs, int& column);
// A boolean unchanged, short/long TRUE when > 0, text parsed as a number.
int ReadBoolValue(CRecordsetU& rs, int& column);
// The text split at ";" (duplicates kept, empty items refused and dropped).
void ReadTextList(CRecordsetU& rs, int& column, CExtStringArray& out);

using ::IsRIDText;
// True for a plain table name: letters, digits and "_", 1 to 63 characters.
bool IsPlainTableName(const QString& name);

} // namespace zq::catalogue
