// Diagnostic records and their ODBC read-out.
#include "platform/odbc/Diagnostics.h"

#include <algorithm>
#include <cstring>

namespace zq::odbc {

// Keeps the diagnostic records of an ODBC handle and copies them into the application's buffers.
// Adding only appends, so records stay in the order they arrived until this reset, which also
// returns the return code and row count to their starting values. getRec and getField find a
// record by its number, counted from 1, and leave it in place, so it can be read again. The text
// they return goes through copyOut, whose false result they report as SQL_SUCCESS_WITH_INFO.
void Diagnostics::clear()
{
    m_records.clear();
    m_returnCode = SQL_SUCCESS;
    m_rowCount = 0;
}

void Diagnostics::add(DiagRecord record) { m_records.push_back(std::move(record)); }

void Diagnostics::add(const std::string& state, const std::string& text, SQLINTEGER native)
{
    // The braces follow the field order of DiagRecord (state, native, text), which differs from
    // the parameter order.
    m_records.push_back({state, native, text});
}

// The prefix is added on reading and not stored, so reported lengths and truncation count its 12
// characters too.
std::string Diagnostics::fullText(const DiagRecord& r) { return "[ZqFirebird]" + r.text; }

// One body for both length types; the copyOut overloads differ only in the width of the integer
// that length points to.
template <class Len>
static bool copyOutImpl(const std::string& text, SQLCHAR* buffer, SQLLEN bufferLength, Len* length)
{
    // Set before any truncation and without the terminating zero, so a caller can allocate this
    // length plus one and ask again.
    if (length)
        *length = static_cast<Len>(text.size());
    if (!buffer)
        return true; // only the length was asked for
    // With no room even for the zero nothing is written. Leaving here also keeps bufferLength - 1
    // below from going negative and turning into a huge size_t.
    if (bufferLength <= 0)
        return text.empty();
    // One byte is kept for the zero: with bufferLength 6 and a text of 12 characters, n is 5,
    // buffer[5] becomes 0 and the result is false. A text of 5 characters just fits.
    const size_t n = std::min(text.size(), static_cast<size_t>(bufferLength - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n == text.size();
}

bool copyOut(const std::string& text, SQLCHAR* buffer, SQLLEN bufferLength, SQLSMALLINT* length)
{
    return copyOutImpl(text, buffer, bufferLength, length);
}

bool copyOut(const std::string& text, SQLCHAR* buffer, SQLLEN bufferLength, SQLINTEGER* length)
{
    return copyOutImpl(text, buffer, bufferLength, length);
}

SQLRETURN Diagnostics::getRec(SQLSMALLINT recNumber, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text,
                              SQLSMALLINT bufferLength, SQLSMALLINT* textLength) const
{
    // Tested before the subtraction, since record 0 would otherwise wrap to a huge index and come
    // back as SQL_NO_DATA instead of an error.
    if (recNumber < 1)
        return SQL_ERROR;
    const DiagRecord* r = record(static_cast<size_t>(recNumber - 1));
    if (!r)
        return SQL_NO_DATA;
    // The caller's state buffer needs six bytes: up to five characters and the zero at index 5.
    if (state) {
        std::memcpy(state, r->state.c_str(), std::min<size_t>(r->state.size(), 5));
        state[5] = 0;
    }
    if (native)
        *native = r->native;
    // Without this test copyOut would report a negative length as mere truncation, or as success
    // when text is null.
    if (bufferLength < 0)
        return SQL_ERROR;
    return copyOut(fullText(*r), text, bufferLength, textLength) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

// Header fields are answered first and ignore recNumber; the other fields need an existing record.
// Numeric fields are written in their own type and leave stringLength untouched.
SQLRETURN Diagnostics::getField(SQLSMALLINT recNumber, SQLSMALLINT diagId, SQLPOINTER info,
                                SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) const
{
    auto putString = [&](const std::string& s) {
        return copyOut(s, static_cast<SQLCHAR*>(info), bufferLength, stringLength) ? SQL_SUCCESS
                                                                                    : SQL_SUCCESS_WITH_INFO;
    };
    // Header fields.
    switch (diagId) {
    case SQL_DIAG_NUMBER:
        if (info)
            *static_cast<SQLINTEGER*>(info) = static_cast<SQLINTEGER>(m_records.size());
        return SQL_SUCCESS;
    case SQL_DIAG_RETURNCODE:
        if (info)
            *static_cast<SQLRETURN*>(info) = m_returnCode;
        return SQL_SUCCESS;
    case SQL_DIAG_ROW_COUNT:
        if (info)
            *static_cast<SQLLEN*>(info) = m_rowCount;
        return SQL_SUCCESS;
    case SQL_DIAG_CURSOR_ROW_COUNT:
        if (info)
            *static_cast<SQLLEN*>(info) = 0;
        return SQL_SUCCESS;
    case SQL_DIAG_DYNAMIC_FUNCTION:
        return putString("");
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        if (info)
            *static_cast<SQLINTEGER*>(info) = SQL_DIAG_UNKNOWN_STATEMENT;
        return SQL_SUCCESS;
    default:
        break;
    }
    if (recNumber < 1)
        return SQL_ERROR;
    const DiagRecord* r = record(static_cast<size_t>(recNumber - 1));
    if (!r)
        return SQL_NO_DATA;
    switch (diagId) {
    case SQL_DIAG_SQLSTATE:
        return putString(r->state);
    case SQL_DIAG_NATIVE:
        if (info)
            *static_cast<SQLINTEGER*>(info) = r->native;
        return SQL_SUCCESS;
    case SQL_DIAG_MESSAGE_TEXT:
        return putString(fullText(*r));
    case SQL_DIAG_CLASS_ORIGIN:
    // rfind with position 0 is a prefix test: "HY096" and "IM002" give "ODBC 3.0", while "22003"
    // gives "ISO 9075".
    case SQL_DIAG_SUBCLASS_ORIGIN:
        // States of class IM and the ODBC-specific ones come from ODBC, the
        // rest from the SQL standard.
        return putString(r->state.rfind("IM", 0) == 0 || r->state.rfind("HY", 0) == 0 || r->state == "01S02"
                                 || r->state == "08S01"
                             ? "ODBC 3.0"
                             : "ISO 9075");
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
        return putString("");
    case SQL_DIAG_COLUMN_NUMBER:
        if (info)
            *static_cast<SQLINTEGER*>(info) = SQL_COLUMN_NUMBER_UNKNOWN;
        return SQL_SUCCESS;
    case SQL_DIAG_ROW_NUMBER:
        if (info)
            *static_cast<SQLLEN*>(info) = SQL_ROW_NUMBER_UNKNOWN;
        return SQL_SUCCESS;
    default:
        return SQL_ERROR;
    }
}

} // namespace zq::odbc
