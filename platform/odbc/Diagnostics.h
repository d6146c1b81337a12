// Diagnostic records of an ODBC handle (SQLSTATE, native error, text) and the
// error type the driver throws internally until an entry point turns it into
// a record and an error return.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zq::odbc {

struct DiagRecord {
    std::string state;   // five characters
    SQLINTEGER native = 0;
    std::string text;    // without the driver prefix
};

class OdbcError : public std::runtime_error {
public:
    OdbcError(std::string state, std::string text, SQLINTEGER native = 0)
        : std::runtime_error(text), m_record{std::move(state), native, std::move(text)}
    {
    }
    const DiagRecord& record() const { return m_record; }

private:
    DiagRecord m_record;
};

class Diagnostics {
public:
    void clear();
    void add(DiagRecord record);
    void add(const std::string& state, const std::string& text, SQLINTEGER native = 0);
    bool empty() const { return m_records.empty(); }
    size_t count() const { return m_records.size(); }
    const DiagRecord* record(size_t i) const { return i < m_records.size() ? &m_records[i] : nullptr; }

    void setReturnCode(SQLRETURN rc) { m_returnCode = rc; }
    void setRowCount(SQLLEN n) { m_rowCount = n; }

    SQLRETURN getRec(SQLSMALLINT recNumber, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text,
                     SQLSMALLINT bufferLength, SQLSMALLINT* textLength) const;
    SQLRETURN getField(SQLSMALLINT recNumber, SQLSMALLINT diagId, SQLPOINTER info,
                       SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) const;

    // The text as the application sees it: "[ZqFirebird]" and the record's text.
    static std::string fullText(const DiagRecord& r);

private:
    std::vector<DiagRecord> m_records;
    SQLRETURN m_returnCode = SQL_SUCCESS;
    SQLLEN m_rowCount = 0;
};

// Copies text into an ODBC output buffer: truncates with a terminating zero
// and reports the full length. Returns false when the text was truncated.
bool copyOut(const std::string& text, SQLCHAR* buffer, SQLLEN bufferLength, SQLSMALLINT* length);
bool copyOut(const std::string& text, SQLCHAR* buffer, SQLLEN bufferLength, SQLINTEGER* length);

} // namespace zq::odbc
