// The recordset over one ODBC statement (see CRecordset.h).
#include "core/db/CRecordset.h"

#include "core/db/CDatabase.h"
#include "core/db/CoreBridge.h"

#include <QStringList>

#include <cstring>

using zq::db::Succeeded;

namespace {

// Maps the ODBC 3 date and time numbers 91, 92 and 93 to 9, 10 and 11. defaultCType and other
// comparisons with column types depend on this having been done.
SQLSMALLINT normaliseType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TYPE_DATE: return SQL_DATE;
    case SQL_TYPE_TIME: return SQL_TIME;
    case SQL_TYPE_TIMESTAMP: return SQL_TIMESTAMP;
    default: return type;
    }
}

// Tells a complete statement from a bare table name. The brace covers ODBC escapes such as {call
// ...}.
bool isSelect(const QString& sql)
{
    const QString t = sql.trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || t.startsWith(u'{') ||
           t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("EXECUTE"), Qt::CaseInsensitive);
}

// The table a statement reads: the token after FROM.
QString tableOf(const QString& sql)
{
    // The word is searched with a space on both sides, six characters in all, which the offset
    // below skips. A statement without it yields an empty table name.
    const qsizetype at = sql.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const QString rest = sql.mid(at + 6).trimmed();
    qsizetype end = 0;
    // A quoted name may contain spaces and is kept with its quotes, so it can go into a write
    // statement as it stands. An unquoted one ends at white space or a semicolon.
    if (rest.startsWith(u'"')) {
        end = rest.indexOf(u'"', 1);
        end = end < 0 ? rest.size() : end + 1;
    } else {
        while (end < rest.size() && !rest[end].isSpace() && rest[end] != u';')
            ++end;
    }
    return rest.left(end);
}

} // namespace

CRecordset::CRecordset(CDatabase* db) : m_pDatabase(db) {}

CRecordset::~CRecordset()
{
    try {
        // The derived part of the object is already destroyed here, so virtual calls made inside
        // Close do not reach a subclass's overrides.
        CRecordset::Close();
    } catch (...) {
        // Handles are freed regardless; nothing to report from a destructor.
    }
}

// Brackets mark a plain column name, whose quotes depend on the database: with a double quote,
// [ID] becomes "ID". Names without brackets, such as expressions, pass unchanged.
QString CRecordset::QuoteName(const QByteArray& name) const
{
    QString n = QString::fromLatin1(name);
    if (n.startsWith(u'[') && n.endsWith(u']')) {
        const QChar q = m_pDatabase->IdentifierQuote();
        n = q + n.mid(1, n.size() - 2) + q;
    }
    return n;
}

void CRecordset::BuildSQL(const QString& sql)
{
    // Only a null string asks for the default; an empty but non-null one is taken as given.
    const QString s = sql.isNull() ? GetDefaultSQL() : sql;
    if (isSelect(s)) {
        m_strSQL = s;
        m_strTableName = tableOf(s);
        return;
    }
    // A table name, possibly followed by its conditions.
    QStringList names;
    for (const FieldState& f : m_fields)
        names << QuoteName(f.name);
    // With no named fields, as in bulk mode or after Describe, the column list becomes an
    // asterisk. The conditions stay in s: "Orders WHERE ID=1" gives a SELECT from Orders with that
    // condition, and Orders as the table name.
    m_strSQL = QStringLiteral("SELECT %1 FROM %2").arg(names.isEmpty() ? QStringLiteral("*") : names.join(u','), s);
    m_strTableName = s.trimmed().section(u' ', 0, 0);
}

// Failures are reported by exceptions, so the result is true whenever the call returns. On success
// the recordset stands on the first row, or has both m_bBOF and m_bEOF set when there are none.
bool CRecordset::Open(int openType, const QString& sql, unsigned options)
{
    if (IsOpen())
        Close();
    m_nOpenType = openType == useDefaultType ? snapshot : openType;
    m_dwOptions = options;
    // The old buffers may go only after Close has freed or unbound the statement that points at
    // them.
    m_fields.clear();
    // The names must be collected before BuildSQL, which makes the SELECT list from them. A bulk
    // recordset keeps no field list.
    if (!IsBulk()) {
        CFieldExchange fx(CFieldExchange::Name, this);
        DoFieldExchange(&fx);
    }
    m_nFields = int(m_fields.size());
    BuildSQL(sql);
    try {
        Execute();
        m_bBOF = m_bEOF = false;
        Fetch();
        // Fetch sets m_bEOF when the result is empty; copying it makes "both true" the sign of an
        // empty result.
        m_bBOF = m_bEOF;
    } catch (...) {
        Close();
        throw;
    }
    return true;
}

// Learns the columns of a statement without running it: the driver can describe a prepared
// statement. The statement handle stays allocated until Close, so the column information can be
// queried afterwards.
bool CRecordset::Describe(const QString& sql)
{
    if (IsOpen())
        Close();
    m_nOpenType = forwardOnly;
    m_dwOptions = readOnly;
    m_fields.clear();
    m_nFields = 0;
    BuildSQL(sql);
    try {
        AllocateStatement();
        QByteArray bytes = zq::db::StatementBytes(m_strSQL);
        SQLRETURN rc;
        {
            zq::db::ExecutingScope executing(*m_pDatabase, m_hstmt);
            rc = SQLPrepare(m_hstmt, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
        }
        if (!Succeeded(rc))
            ThrowDBException(rc);
        DescribeColumns();
    } catch (...) {
        Close();
        throw;
    }
    // There are no rows to read, and m_bEOF keeps MoveNext from fetching on a statement that was
    // never executed.
    m_bBOF = m_bEOF = true;
    return true;
}

void CRecordset::AllocateStatement()
{
    const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &m_hstmt);
    if (!Succeeded(rc)) {
        // Close frees any handle that is not null, so a failed allocation must leave a null one.
        // The error is read from the connection, as there is no statement to ask.
        m_hstmt = SQL_NULL_HSTMT;
        m_pDatabase->ThrowDBException(rc);
    }
    m_pDatabase->RegisterRecordset(this);
    // The hook runs before the statement is executed, while options such as the cursor type can
    // still be set.
    OnSetOptions(m_hstmt);
}

// Must run after the statement has been prepared or executed. The pointers FieldInfo gives out
// refer to this list and end with the next call or with Close.
void CRecordset::DescribeColumns()
{
    SQLSMALLINT cols = 0;
    // A statement that returns no rows has 0 columns. The list is then empty, which Fetch takes as
    // the end of the data.
    if (const SQLRETURN crc = SQLNumResultCols(m_hstmt, &cols); !Succeeded(crc))
        ThrowDBException(crc);
    // Date and time types are kept with their ODBC 2 numbers (9, 10, 11),
    // which the system compares with, whatever the driver reports.
    m_fieldInfo.assign(size_t(cols), CODBCFieldInfo{});
    for (SQLSMALLINT i = 0; i < cols; ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLen = 0;
        CODBCFieldInfo& info = m_fieldInfo[size_t(i)];
        const SQLRETURN drc = SQLDescribeCol(m_hstmt, SQLUSMALLINT(i + 1), name, sizeof name, &nameLen,
                                             &info.m_nSQLType, &info.m_nPrecision, &info.m_nScale,
                                             &info.m_nNullability);
        if (!Succeeded(drc))
            ThrowDBException(drc);
        info.m_strName = QString::fromLatin1(reinterpret_cast<const char*>(name));
        info.m_nSQLType = normaliseType(info.m_nSQLType);
    }
}

// Borrows the statement the database keeps prepared for this SQL text, which saves preparing it
// again. On false nothing has changed and Execute allocates a statement of its own.
bool CRecordset::TakeKeptStatement()
{
    const SQLHSTMT kept = m_pDatabase->KeptStatement(m_strSQL);
    if (kept == SQL_NULL_HSTMT)
        return false;
    // A statement has one cursor. If another open recordset is using it, running it again would
    // disturb that recordset's rows, so it is not shared.
    for (const CRecordset* other : m_pDatabase->OpenRecordsets())
        if (other->m_hstmt == kept)
            return false;
    m_hstmt = kept;
    // Tells Close to hand the statement back instead of freeing it.
    m_kept = true;
    m_pDatabase->RegisterRecordset(this);
    OnSetOptions(m_hstmt);
    return true;
}

// Closes the cursor and drops the addresses of column and parameter buffers owned by this
// recordset, but leaves the statement prepared for the next SQLExecute. Errors are ignored, as
// this is part of closing.
void CRecordset::ReleaseKeptStatement()
{
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    SQLFreeStmt(m_hstmt, SQL_UNBIND);
    SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
    // The rowset attributes point into this recordset, which the statement outlives.
    if (IsBulk()) {
        SQLSetStmtAttr(m_hstmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(m_hstmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        // A row array size of 1 is restored so that a later single-row user of the statement does
        // not fetch several rows into a buffer for one.
        SQLSetStmtAttr(m_hstmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    }
}

// Runs m_strSQL and leaves the columns bound, ready for the first Fetch. The steps depend on each
// other: attributes and parameters before the run, column descriptions after it, and binding last
// because the buffer sizes come from those descriptions.
void CRecordset::Execute()
{
    const bool kept = (m_dwOptions & keepPrepared) && TakeKeptStatement();
    if (!kept)
        AllocateStatement();
    if (IsBulk()) {
        // The driver writes one status per row into this array at each fetch, so it needs its full
        // size before its address is handed over.
        m_rowStatus.assign(m_rowsetSize, 0);
        // A refused attribute would leave the driver filling other buffers
        // (or rowsets of another size) than the ones bound here.
        SetStatementAttr(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)));
        SetStatementAttr(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(m_rowsetSize));
        SetStatementAttr(SQL_ATTR_ROWS_FETCHED_PTR, &m_rowsFetched);
        SetStatementAttr(SQL_ATTR_ROW_STATUS_PTR, m_rowStatus.data());
    }
    BindQueryParams();
    // A kept statement is already prepared and needs no SQL text, only its new parameters.
    QByteArray bytes = kept ? QByteArray() : zq::db::StatementBytes(m_strSQL);
    SQLRETURN erc;
    {
        zq::db::ExecutingScope executing(*m_pDatabase, m_hstmt);
        erc = kept ? SQLExecute(m_hstmt)
                   : SQLExecDirect(m_hstmt, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
    }
    // SQL_NO_DATA is the ODBC answer of an UPDATE or DELETE that matched no row, and is not an
    // error here.
    if (erc != SQL_NO_DATA && !Succeeded(erc))
        ThrowDBException(erc);
    DescribeColumns();
    if (IsBulk()) {
        // The first pass sets the subclass's pointers to new buffers and the second binds them;
        // swapping the passes would bind stale addresses.
        RunBulkExchange(CFieldExchange::AllocMultiRowBuffer);
        RunBulkExchange(CFieldExchange::BindBulkColumns);
    } else if (m_nFields > 0) {
        // A recordset without fields binds nothing; its columns are read with GetFieldValue.
        RunExchange(CFieldExchange::BindFieldToColumn);
    }
}

void CRecordset::BindQueryParams()
{
    const size_t n = m_queryParams.size();
    // Both lists get their final size before the loop. The driver keeps addresses into them until
    // the statement runs, and a list growing during the loop would move its elements.
    m_paramBytes.assign(n, QByteArray());
    m_paramInd.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const zq::db::QueryParam& p = m_queryParams[i];
        QByteArray& bytes = m_paramBytes[i];
        switch (p.kind) {
        case zq::db::QueryParam::Kind::Ansi: bytes = zq::db::bridge::ToAnsi(p.text); break;
        case zq::db::QueryParam::Kind::Stored: bytes = zq::db::bridge::EncodeStored(p.text); break;
        // Numbers travel as decimal text and are declared as NUMERIC with scale 0; the driver
        // converts them.
        case zq::db::QueryParam::Kind::Int64: bytes = QByteArray::number(qlonglong(p.number)); break;
        case zq::db::QueryParam::Kind::Null: break;
        }
        const bool null = p.kind == zq::db::QueryParam::Kind::Null;
        m_paramInd[i] = null ? SQL_NULL_DATA : SQLLEN(bytes.size());
        const SQLSMALLINT sqlType = p.kind == zq::db::QueryParam::Kind::Int64 ? SQL_NUMERIC : SQL_VARCHAR;
        // A text declares its own byte length, so five bytes give size 5. An empty text and a NULL
        // declare 1 to avoid a zero column size.
        const SQLULEN size = p.kind == zq::db::QueryParam::Kind::Int64 ? 18 : SQLULEN(std::max<qsizetype>(bytes.size(), 1));
        const SQLRETURN rc = SQLBindParameter(m_hstmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, size, 0,
                                              null ? nullptr : bytes.data(), SQLLEN(bytes.size()), &m_paramInd[i]);
        if (!Succeeded(rc))
            ThrowDBException(rc);
    }
}

// Advances by one row, or by one rowset in bulk mode, and copies a single row into the members. At
// the end of the data the members are not touched and keep the last row's values.
void CRecordset::Fetch()
{
    SQLRETURN rc;
    {
        zq::db::ExecutingScope executing(*m_pDatabase, m_hstmt);
        if (m_fieldInfo.empty()) {
            rc = SQL_NO_DATA;
        } else if (IsBulk()) {
            // With a row array size set, SQLFetch fetches the next rowset.
            m_rowsFetched = 0;
            // The driver sets m_rowsFetched through the attribute given in Execute. With a rowset
            // of 100 and 250 rows, three fetches give 100, 100 and 50, and the fourth reports the
            // end.
            rc = SQLFetch(m_hstmt);
        } else {
            rc = SQLFetch(m_hstmt);
        }
    }
    if (rc == SQL_NO_DATA) {
        m_bEOF = true;
        m_rowsFetched = 0;
        return;
    }
    if (!Succeeded(rc))
        ThrowDBException(rc);
    if (!IsBulk()) {
        m_rowsFetched = 1;
        if (m_nFields > 0)
            RunExchange(CFieldExchange::Fixup);
    }
}

void CRecordset::MoveNext()
{
    // Moving past the end is not an error: the call simply does nothing.
    if (!IsOpen() || m_bEOF)
        return;
    m_bBOF = false;
    Fetch();
}

// Runs the same query again from the start. Close leaves m_queryParams alone, so values changed by
// the caller since the last run are bound this time.
bool CRecordset::Requery()
{
    // A copy is needed because Open takes the text by reference and BuildSQL assigns m_strSQL
    // while reading it. The text is a full statement by now, so it is used as it is.
    const QString sql = m_strSQL;
    const unsigned options = m_dwOptions;
    const int type = m_nOpenType;
    Close();
    return Open(type, sql, options);
}

// Releases the statements and returns to the closed state; it may be called on a recordset that is
// closed or only half opened. The field list stays until the next Open, so bound buffers outlive
// the statement's use of them.
void CRecordset::Close()
{
    if (m_writeStmt != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_writeStmt);
        m_writeStmt = SQL_NULL_HSTMT;
    }
    if (m_hstmt != SQL_NULL_HSTMT) {
        if (IsBulk())
            RunBulkExchange(CFieldExchange::DeleteMultiRowBuffer);
        // The recordset leaves the database's list first, so that a search for users of a kept
        // statement no longer finds it here.
        m_pDatabase->UnregisterRecordset(this);
        m_pDatabase->EndExecuting(m_hstmt);
        if (m_kept)
            ReleaseKeptStatement();
        else
            SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
        m_hstmt = SQL_NULL_HSTMT;
        m_kept = false;
    }
    m_bulkBuffers.clear();
    m_fieldInfo.clear();
    m_rowStatus.clear();
    m_rowsFetched = 0;
    m_bBOF = m_bEOF = true;
    m_nEditMode = noMode;
}

void CRecordset::RunExchange(CFieldExchange::Operation op)
{
    // A new exchange object for each pass starts the field index and the parameter number at zero
    // again.
    CFieldExchange fx(op, this);
    DoFieldExchange(&fx);
}

void CRecordset::RunBulkExchange(CFieldExchange::Operation op)
{
    CFieldExchange fx(op, this);
    DoBulkFieldExchange(&fx);
}

const CODBCFieldInfo* CRecordset::FieldInfo(int index) const
{
    // Out-of-range numbers, negative ones included, give null rather than an error, which lets the
    // exchange carry on without a description.
    return index >= 0 && size_t(index) < m_fieldInfo.size() ? &m_fieldInfo[size_t(index)] : nullptr;
}

void CRecordset::GetODBCFieldInfo(short index, CODBCFieldInfo& info) const
{
    const CODBCFieldInfo* found = FieldInfo(index);
    // The cast is needed because this method is const while ThrowDBException is not; nothing in
    // the recordset is changed on the way.
    if (!found)
        const_cast<CRecordset*>(this)->ThrowDBException(CDBException::FieldNotFound);
    info = *found;
}

// Does nothing by default. It is called for a new statement as well as a borrowed one.
void CRecordset::OnSetOptions(SQLHSTMT) {}

void CRecordset::SetStatementAttr(SQLINTEGER attribute, SQLPOINTER value)
{
    const SQLRETURN rc = SQLSetStmtAttr(m_hstmt, attribute, value, 0);
    if (!Succeeded(rc))
        ThrowDBException(rc);
}

void CRecordset::ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt)
{
    // Without a given statement the diagnostics come from the query's own. Errors of a write must
    // pass m_writeStmt, or the driver's message would be looked for in the wrong place.
    zq::db::ThrowFromHandles(rc, m_pDatabase->m_henv, m_pDatabase->m_hdbc, hstmt ? hstmt : m_hstmt);
}

// ---- reading by column number ----------------------------------------------

bool CRecordset::ReadLongData(short index, SQLSMALLINT cType, QByteArray& out)
{
    // Returns false only for NULL. An empty value returns true with no bytes, so callers can tell
    // the two apart.
    out.clear();
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
    // Most values fit the small buffer; longer ones are read in one more
    // call when the driver tells the length, else in chunks.
    char small[4096];
    QByteArray big;
    char* buffer = small;
    SQLLEN size = sizeof small;
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc;
        {
            zq::db::ExecutingScope executing(*m_pDatabase, m_hstmt);
            // SQLGetData continues in the same column where the previous call stopped, which is
            // why repeated calls deliver successive pieces.
            rc = SQLGetData(m_hstmt, SQLUSMALLINT(index + 1), cType, buffer, size, &ind);
        }
        if (rc == SQL_NO_DATA)
            break;
        if (!Succeeded(rc))
            ThrowDBException(rc);
        if (ind == SQL_NULL_DATA)
            return false;
        // A text piece ends with a terminator that takes a byte of the buffer but is not part of
        // the value: 4096 bytes hold 4095 of text. Appending it would put zero bytes inside the
        // result.
        const SQLLEN room = size - terminator;
        const SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
        out.append(buffer, got);
        if (rc == SQL_SUCCESS || got < room)
            break;
        // For a text of 10000 bytes the first call yields 4095, so 10000 - 4095 + 1 = 5906 bytes
        // are needed for the rest and its terminator. The second call then finishes the value.
        // With an unknown length, pieces of 64 KB are read until the driver reports success
        // without truncation.
        const SQLLEN rest = ind == SQL_NO_TOTAL ? 64 * 1024 : ind - got + terminator;
        if (rest > SQLLEN(big.size()))
            big.resize(qsizetype(rest));
        buffer = big.data();
        size = SQLLEN(big.size());
    }
    return true;
}

QString CRecordset::BytesToText(short, const QByteArray& bytes)
{
    return zq::db::bridge::FromAnsi(bytes.constData(), bytes.size());
}

namespace {

// Reads a value of fixed size straight into out, which must have the exact type that cType names,
// as the driver fills it without further checks. False means NULL.
template <typename T>
bool getFixed(CRecordset& rs, short index, SQLSMALLINT cType, T& out)
{
    SQLLEN ind = 0;
    SQLRETURN rc;
    {
        zq::db::ExecutingScope executing(*rs.m_pDatabase, rs.m_hstmt);
        rc = SQLGetData(rs.m_hstmt, SQLUSMALLINT(index + 1), cType, &out, sizeof(T), &ind);
    }
    if (!Succeeded(rc))
        rs.ThrowDBException(rc);
    return ind != SQL_NULL_DATA;
}

// The C type a column is read as when the caller names none.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    // Decimal and 64-bit numbers are read as text, which keeps all their digits; a double or a
    // 32-bit integer could not hold every such value.
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_DECIMAL: case SQL_NUMERIC: case SQL_BIGINT:
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
        return SQL_C_CHAR;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_FLOAT: case SQL_DOUBLE: return SQL_C_DOUBLE;
    // These are the ODBC 2 numbers that DescribeColumns stores. Dates and times are also read as
    // full timestamps, so one variant kind covers all three.
    case SQL_DATE: case SQL_TIME: case SQL_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return SQL_C_BINARY;
    case SQL_BIT: return SQL_C_BIT;
    case SQL_TINYINT: return SQL_C_UTINYINT;
    default: return SQL_C_CHAR;
    }
}

} // namespace

void CRecordset::GetFieldValue(short index, CDBVariant& value, short cType)
{
    // Cleared first because a NULL column sets nothing below: the cleared variant is how the
    // caller sees NULL.
    value.Clear();
    const CODBCFieldInfo* info = FieldInfo(index);
    if (!info)
        ThrowDBException(CDBException::FieldNotFound);
    // A cType of 0 asks for the default of the column's type; another value makes the driver
    // convert.
    const SQLSMALLINT type = cType ? cType : defaultCType(info->m_nSQLType);
    switch (type) {
    case SQL_C_CHAR: {
        QByteArray bytes;
        if (ReadLongData(index, SQL_C_CHAR, bytes))
            value.SetString(BytesToText(index, bytes));
        break;
    }
    case SQL_C_BINARY: {
        QByteArray bytes;
        if (ReadLongData(index, SQL_C_BINARY, bytes))
            if (!value.SetBinary(bytes))
                throw CMemoryException();
        break;
    }
    case SQL_C_SSHORT: case SQL_C_SHORT: {
        short v = 0;
        if (getFixed(*this, index, SQL_C_SSHORT, v))
            value.SetShort(v);
        break;
    }
    case SQL_C_SLONG: case SQL_C_LONG: {
        int32_t v = 0;
        if (getFixed(*this, index, SQL_C_SLONG, v))
            value.SetLong(v);
        break;
    }
    case SQL_C_FLOAT: {
        float v = 0;
        if (getFixed(*this, index, SQL_C_FLOAT, v))
            value.SetSingle(v);
        break;
    }
    case SQL_C_DOUBLE: {
        double v = 0;
        if (getFixed(*this, index, SQL_C_DOUBLE, v))
            value.SetDouble(v);
        break;
    }
    case SQL_C_TYPE_TIMESTAMP: case SQL_C_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT v{};
        if (getFixed(*this, index, SQL_C_TYPE_TIMESTAMP, v))
            value.SetDate(v);
        break;
    }
    case SQL_C_BIT: {
        unsigned char v = 0;
        if (getFixed(*this, index, SQL_C_BIT, v))
            value.SetBool(v != 0);
        break;
    }
    case SQL_C_UTINYINT: case SQL_C_TINYINT: {
        unsigned char v = 0;
        if (getFixed(*this, index, SQL_C_UTINYINT, v))
            value.SetUChar(v);
        break;
    }
    default:
        // Reached only for a C type the caller named, since each default has a case above.
        ThrowDBException(SQL_ERROR);
    }
}

void CRecordset::GetFieldValue(short index, QString& value)
{
    if (!FieldInfo(index))
        ThrowDBException(CDBException::FieldNotFound);
    QByteArray bytes;
    // NULL gives a null QString.
    value = ReadLongData(index, SQL_C_CHAR, bytes) ? BytesToText(index, bytes) : QString();
}

// ---- writing ---------------------------------------------------------------

void CRecordset::ResetMarks()
{
    // Forgets the caller's marks and the decision derived from them, but not the values stored at
    // Edit.
    for (FieldState& f : m_fields) {
        f.markedDirty = f.markedNull = f.markedNotNull = false;
        f.dirty = false;
    }
}

// A null address stands for every field. Taking the mark away does not keep a field out of an
// UPDATE: a changed value is still found by comparison.
void CRecordset::SetFieldDirty(const void* field, bool dirty)
{
    for (FieldState& f : m_fields)
        if (!field || f.address == field)
            f.markedDirty = dirty;
}

void CRecordset::SetFieldNull(const void* field, bool null)
{
    for (FieldState& f : m_fields)
        if (!field || f.address == field) {
            f.markedNull = null;
            // The two flags are opposites once set and both false when unmarked. Passing false
            // therefore forces a value to be written, such as an empty text that would otherwise
            // become NULL.
            f.markedNotNull = !null;
        }
}

// Starts a new record by emptying the members, so the caller sets its values afterwards. Neither
// CancelUpdate nor Update brings the previous row's values back.
void CRecordset::AddNew()
{
    if (!IsOpen())
        ThrowDBException(CDBException::NoCurrentRecord);
    RunExchange(CFieldExchange::SetNullValues);
    ResetMarks();
    m_nEditMode = addnew;
}

void CRecordset::Edit()
{
    if (!IsOpen() || m_bEOF)
        ThrowDBException(CDBException::NoCurrentRecord);
    // The members as they are now become the basis for comparison. Values assigned before Edit
    // would be taken as the original ones and not be noticed as changes.
    RunExchange(CFieldExchange::StoreField);
    ResetMarks();
    m_nEditMode = edit;
}

void CRecordset::CancelUpdate()
{
    m_nEditMode = noMode;
    ResetMarks();
}

// The name that ties an UPDATE or DELETE on the second statement to the row where the query's
// cursor stands.
QString CRecordset::CursorName()
{
    SQLCHAR name[128] = {};
    SQLSMALLINT len = 0;
    const SQLRETURN rc = SQLGetCursorName(m_hstmt, name, sizeof name, &len);
    if (!Succeeded(rc))
        ThrowDBException(rc);
    return QString::fromLatin1(reinterpret_cast<const char*>(name));
}

// Runs a write on its own statement, because the query's statement holds the open cursor that a
// positioned write refers to. The dirty flags must already match the question marks in sql.
void CRecordset::ExecuteWrite(const QString& sql)
{
    if (m_writeStmt == SQL_NULL_HSTMT) {
        const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &m_writeStmt);
        if (!Succeeded(rc)) {
            m_writeStmt = SQL_NULL_HSTMT;
            m_pDatabase->ThrowDBException(rc);
        }
    }
    // The statement is reused between writes, so old results and parameters are dropped first.
    // Otherwise bindings of an earlier Update would remain for a DELETE that has no parameters.
    SQLFreeStmt(m_writeStmt, SQL_CLOSE);
    SQLFreeStmt(m_writeStmt, SQL_RESET_PARAMS);
    {
        CFieldExchange fx(CFieldExchange::BindWriteParams, this);
        DoFieldExchange(&fx);
    }
    QByteArray bytes = zq::db::StatementBytes(sql);
    SQLRETURN rc;
    {
        zq::db::ExecutingScope executing(*m_pDatabase, m_writeStmt);
        rc = SQLExecDirect(m_writeStmt, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
    }
    if (rc == SQL_NO_DATA)
        ThrowDBException(CDBException::NoRowsAffected);
    if (!Succeeded(rc))
        ThrowDBException(rc, m_writeStmt);
    // Starts at -1, the ODBC value for an unknown count, which is let through; only a definite 0
    // counts as a failure.
    SQLLEN rows = -1;
    if (const SQLRETURN crc = SQLRowCount(m_writeStmt, &rows); !Succeeded(crc))
        ThrowDBException(crc, m_writeStmt);
    // A positioned write that changed nothing failed: report it.
    if (rows == 0)
        ThrowDBException(CDBException::NoRowsAffected);
}

// Decides what to write, builds the statement and runs it. If a value is refused or the statement
// fails, the exception leaves the edit mode and the marks in place, so the caller can correct the
// value and call again or cancel.
bool CRecordset::Update()
{
    if (m_nEditMode == noMode)
        ThrowDBException(CDBException::NoCurrentRecord);
    RunExchange(m_nEditMode == addnew ? CFieldExchange::MarkForAddNew : CFieldExchange::MarkForUpdate);
    QStringList names;
    // The order of this list must be that of the exchange, because BindWriteParams numbers the
    // parameters by the same flags in that order.
    for (const FieldState& f : m_fields)
        if (f.dirty)
            names << QuoteName(f.name);
    if (names.isEmpty() && m_nEditMode == edit) {
        // Nothing changed: the row already holds what the caller wants.
        CancelUpdate();
        return true;
    }
    QString sql;
    if (m_nEditMode == addnew) {
        if (names.isEmpty()) {
            // With no field to write, an empty column list would not be valid SQL, so the row is
            // made from the database's defaults.
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_strTableName);
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            // Two written fields, [A] and [B], give a list of both quoted names and VALUES (?,?).
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_strTableName, names.join(u','), marks.join(u','));
        }
    } else {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral("=?");
        // One written field [A] gives SET "A"=? where the quote is a double one. The condition
        // names the cursor, so no key column is needed to find the row.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE CURRENT OF %3").arg(m_strTableName, sets.join(u','), CursorName());
    }
    ExecuteWrite(sql);
    CancelUpdate();
    return true;
}

void CRecordset::Delete()
{
    if (!IsOpen() || m_bEOF)
        ThrowDBException(CDBException::NoCurrentRecord);
    // The DELETE has no question marks, so flags left by a failed Update must not make the binding
    // pass add parameters.
    for (FieldState& f : m_fields)
        f.dirty = false;
    // The position does not move: the members still hold the deleted row until the caller moves
    // on.
    ExecuteWrite(QStringLiteral("DELETE FROM %1 WHERE CURRENT OF %2").arg(m_strTableName, CursorName()));
}
