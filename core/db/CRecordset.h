// A recordset over one ODBC statement: opens a query (a table name becomes
// "SELECT <fields> FROM <table> ..."), fetches forwards row by row or in
// rowsets, reads columns by number, and writes rows through the field
// exchange (INSERT for AddNew, positioned UPDATE / DELETE through the
// statement's cursor name).
#pragma once

#include "core/db/CDBException.h"
#include "core/db/CDBVariant.h"
#include "core/db/CFieldExchange.h"
#include "core/db/QueryParam.h"

#include "core/CODBCFieldInfo.h"
#include "core/StoredText.h"

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <vector>

class CDatabase;

class CRecordset {
public:
    enum OpenType { useDefaultType = -1, dynaset = 0, snapshot = 1, dynamic = 2, forwardOnly = 3 };
    // keepPrepared: the statement is prepared once per connection and kept
    // (CDatabase::KeptStatement); each Open of the same text runs it again.
    // A kept statement serves one open recordset at a time: while it is busy
    // another Open prepares its own.
    enum OpenOptions : unsigned {
        none = 0,
        readOnly = 0x0004,
        appendOnly = 0x0008,
        useMultiRowFetch = 0x0200,
        keepPrepared = 0x1000
    };
    enum EditMode { noMode, edit, addnew };

    explicit CRecordset(CDatabase* db);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // A null statement opens GetDefaultSQL().
    virtual bool Open(int openType = useDefaultType, const QString& sql = QString(), unsigned options = none);
    // Prepares the statement and describes its result columns without running
    // it, so the server reads no row: GetODBCFieldCount and GetODBCFieldInfo
    // answer, there is no row (IsEOF). Parameters are not bound.
    bool Describe(const QString& sql);
    virtual void Close();
    bool IsOpen() const { return m_hstmt != SQL_NULL_HSTMT; }
    // Runs the statement again from its first row.
    virtual bool Requery();

    bool IsBOF() const { return m_bBOF; }
    virtual bool IsEOF() const { return m_bEOF; }
    // Forward moves only: the next row, or the next rowset in rowset mode.
    virtual void MoveNext();

    virtual void AddNew();
    virtual void Edit();
    virtual bool Update();
    virtual void Delete();
    void CancelUpdate();

    // Fields are found by the address of their member (nullptr = all).
    virtual void SetFieldDirty(const void* field, bool dirty = true);
    virtual void SetFieldNull(const void* field, bool null = true);

    short GetODBCFieldCount() const { return short(m_fieldInfo.size()); }
    virtual void GetODBCFieldInfo(short index, CODBCFieldInfo& info) const;
    const CODBCFieldInfo* FieldInfo(int index) const;

    // Reads a column of the current row (single-row mode, SQLGetData).
    virtual void GetFieldValue(short index, CDBVariant& value, short cType = 0);
    virtual void GetFieldValue(short index, QString& value);

    // Values for the statement's "?" markers, bound at the next Open.
    void SetQueryParams(zq::db::QueryParams params) { m_queryParams = std::move(params); }

    void SetRowsetSize(SQLULEN rows) { m_rowsetSize = rows ? rows : 1; }
    SQLULEN GetRowsetSize() const { return m_rowsetSize; }
    SQLULEN GetRowsFetched() const { return m_rowsFetched; }
    unsigned GetOptions() const { return m_dwOptions; }
    bool IsBulk() const { return (m_dwOptions & useMultiRowFetch) != 0; }
    const QString& GetSQL() const { return m_strSQL; }
    CDatabase* Database() const { return m_pDatabase; }

    virtual QString GetDefaultSQL() { return QString(); }
    virtual void DoFieldExchange(CFieldExchange*) {}
    virtual void DoBulkFieldExchange(CFieldExchange*) {}
    virtual void OnSetOptions(SQLHSTMT hstmt);
    [[noreturn]] virtual void ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt = SQL_NULL_HSTMT);

    SQLHSTMT m_hstmt = SQL_NULL_HSTMT;
    CDatabase* m_pDatabase;
    // The table the generated writes go to.
    QString m_strTableName;
    int m_nFields = 0;

protected:
    // Narrow bytes of a character or binary column, read completely.
    bool ReadLongData(short index, SQLSMALLINT cType, QByteArray& out);
    // Converts the narrow bytes of a character column to text (the ANSI code
    // page here; the system's recordset decodes the stored text encoding).
    virtual QString BytesToText(short index, const QByteArray& bytes);
    SQLULEN m_rowsFetched = 0;

private:
    friend class CFieldExchange;
    struct FieldState {
        QByteArray name;
        const void* address = nullptr;
        std::vector<char> buffer;
        SQLLEN ind = SQL_NULL_DATA;
        bool null = true;
        bool dirty = false;
        bool markedNull = false;    // SetFieldNull(true)
        bool markedNotNull = false; // SetFieldNull(false)
        bool markedDirty = false;   // SetFieldDirty(true)
        QByteArray stored;          // value at Edit
        bool storedNull = true;
        QByteArray param;           // bytes bound when writing
        SQLLEN paramInd = 0;
    };

    void BuildSQL(const QString& sql);
    void BindQueryParams();
    void AllocateStatement();
    // Takes the connection's kept statement of the text; false when it has
    // none or another open recordset runs it.
    bool TakeKeptStatement();
    // Gives the kept statement back: its cursor closed, nothing bound.
    void ReleaseKeptStatement();
    void Execute();
    void DescribeColumns();
    void Fetch();
    void RunExchange(CFieldExchange::Operation op);
    void RunBulkExchange(CFieldExchange::Operation op);
    QString QuoteName(const QByteArray& name) const;
    QString CursorName();
    void ExecuteWrite(const QString& sql);
    // SQLSetStmtAttr on the open statement; a refusal is thrown.
    void SetStatementAttr(SQLINTEGER attribute, SQLPOINTER value);
    void ResetMarks();

    unsigned m_dwOptions = 0;
    int m_nOpenType = forwardOnly;
    QString m_strSQL;
    SQLHSTMT m_writeStmt = SQL_NULL_HSTMT;
    bool m_kept = false;  // m_hstmt is the connection's kept statement
    bool m_bBOF = true;
    bool m_bEOF = true;
    EditMode m_nEditMode = noMode;
    SQLULEN m_rowsetSize = 1;
    std::vector<SQLUSMALLINT> m_rowStatus;
    std::vector<CODBCFieldInfo> m_fieldInfo;
    std::vector<FieldState> m_fields;
    std::vector<std::unique_ptr<char[]>> m_bulkBuffers;
    zq::db::QueryParams m_queryParams;
    std::vector<QByteArray> m_paramBytes;
    std::vector<SQLLEN> m_paramInd;
};
