// Conversions between Firebird values and ODBC C types: one fetched value
// (a cell of the row buffer) into an application buffer, and dates between
// Firebird's day numbers and ODBC's date structures.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include "platform/odbc/FbApi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zq::odbc {

// One non-NULL value of a fetched row (not a BLOB: those are read first and
// handed on as text or bytes).
struct Cell {
    short type = 0;  // Firebird type without the nullable bit
    short scale = 0;
    const char* data = nullptr;
    // For SQL_TEXT/SQL_VARYING/BLOB contents: the bytes.
    std::string_view bytes;
    bool binary = false; // bytes of a binary BLOB (hex when read as text)
};

Cell cellOf(const XSQLVAR& var);
Cell bytesCell(std::string_view bytes, bool binary);

// The C type an application gets for SQL_C_DEFAULT.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType);
// Size of a fixed-length C type, 0 for character and binary types.
SQLLEN fixedCTypeSize(SQLSMALLINT cType);
bool isVariableCType(SQLSMALLINT cType);

// The character form of a value (numbers, dates, text; binary as hex).
void appendText(const Cell& cell, std::string& out);
// The bytes that SQL_C_BINARY delivers.
std::string_view binaryOf(const Cell& cell);
// Writes a fixed-size C type; returns its size. Throws OdbcError (22003,
// 22018, 07006) when the value does not fit or cannot be converted.
SQLLEN putFixed(SQLSMALLINT cType, const Cell& cell, void* dest);

// Day numbers and times as Firebird keeps them. encodeDate and encodeTime
// take valid fields; decodeDate takes any day number.
ISC_DATE encodeDate(int year, int month, int day);
void decodeDate(ISC_DATE date, int& year, int& month, int& day);
ISC_TIME encodeTime(int hour, int minute, int second, unsigned fraction10k);

// ODBC date and time structures as Firebird values. Impossible fields
// (month 13, 30 February, minute 75) throw 22007; a year outside 1..9999 or
// a fraction of 10^9 ns or more throws 22008. The fraction is rounded to
// Firebird's 1/10,000 s, carrying into the next second or day.
ISC_TIMESTAMP encodeTimestamp(const SQL_TIMESTAMP_STRUCT& ts);
ISC_DATE encodeDateStruct(const SQL_DATE_STRUCT& d);
ISC_TIME encodeTimeStruct(const SQL_TIME_STRUCT& t);

} // namespace zq::odbc
