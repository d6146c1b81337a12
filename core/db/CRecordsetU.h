// CRecordsetU: the system's recordset. Logs its statements, gives database
// errors their server text without trailing line ends, binds every result
// column itself in rowset mode, reads columns by number with the stored text
// encoding decoded, and opens one row for change (row lock and named cursor
// on Firebird). Also the field exchange of encoded texts and IDs.
#pragma once

#include "core/db/CRecordset.h"

#include "core/CTimestamp.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class CExtDatabase;

struct s_BulkField {
    void* data = nullptr;      // the rowset buffer of one column
    SQLLEN* lengths = nullptr; // one length indicator per row (SQL_NULL_DATA = NULL)
};

// A numeric column value carried as its decimal text; 0 is the empty text,
// which the field exchange writes as NULL.
class CIDString : public QString {
public:
    CIDString() = default;
    CIDString& operator=(const QString& text)
    {
        QString::operator=(text);
        return *this;
    }
    CIDString& SetInt64(const std::int64_t& value);
    CIDString& SetInt(const int& value);
};

class CRecordsetU : public CRecordset {
public:
    explicit CRecordsetU(CDatabase* db);
    ~CRecordsetU() override;

    bool Open(int openType = useDefaultType, const QString& sql = QString(), unsigned options = none) override;
    void Close() override;
    void AddNew() override { CRecordset::AddNew(); }
    void Edit() override { CRecordset::Edit(); }
    bool Update() override;
    QString GetDefaultSQL() override { return GetTableName(); }
    void OnSetOptions(SQLHSTMT hstmt) override;
    void DoBulkFieldExchange(CFieldExchange* fx) override;
    [[noreturn]] void ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt = SQL_NULL_HSTMT) override;

    // Opens the table's row with that ID (0: no ID condition) plus the extra
    // text; on Firebird locked FOR UPDATE under a cursor name of its own.
    virtual int Init(std::int64_t id, const QString& extra = QString());
    virtual QString GetTableName() { return QString(); }
    virtual void FreeBulkBuffers();
    bool IsEOF() const override;
    void MoveNext() override;
    virtual short GetFieldCount() const { return GetODBCFieldCount(); }
    QString& GetSourceTable() { return m_strTableName; }
    virtual SQLHSTMT GetHstmt() const { return m_hstmt; }

    using CRecordset::GetFieldValue;
    void GetFieldValue(short column, CDBVariant& value, short cType = 0) override;
    void GetFieldValue(short column, QString& value) override;

    CExtDatabase* ExtDatabase() const;
    // The number the next named cursor gets (cursor1, cursor2, ...).
    static unsigned PeekCursorCounter();

    std::vector<s_BulkField> bulkFields;
    int rowInRowset = 0;
    bool nameCursor = false;

protected:
    QString BytesToText(short index, const QByteArray& bytes) override;

private:
    [[noreturn]] void UnsupportedType();
    // The current row's text of a character or numeric column read in rowsets.
    QString BulkText(const CODBCFieldInfo& info, const s_BulkField& f) const;
    // Bytes per row of such a column's rowset buffer.
    static SQLULEN BulkSlot(const CODBCFieldInfo& info);
    static std::atomic<unsigned> s_cursorCounter;
};

// Encoded text of a column sized 250, 2050 or 20050; plain otherwise.
void RFX_TextU(CFieldExchange* fx, const char* name, QString& value, int maxLength = 255, int sqlType = SQL_VARCHAR,
               short scale = 0);
// A 64-bit ID as decimal text (empty = NULL).
void RFX_IDString(CFieldExchange* fx, const char* name, CIDString& value);
