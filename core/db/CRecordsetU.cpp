// The system's recordset (see CRecordsetU.h).
#include "core/db/CRecordsetU.h"

#include "core/db/CExtDatabase.h"
#include "core/db/CoreBridge.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include <cstring>

// Extends the base recordset with cursor naming, error wording and reads by column number that
// work the same in single-row and rowset mode. In rowset mode DoBulkFieldExchange ties one buffer
// per column to bulkFields, a fetch fills them, MoveNext advances rowInRowset through the rows in
// memory, and GetFieldValue indexes the buffers with it. BulkSlot fixes the bytes per row for both
// binding and reading, so the two must stay in step. Init raises nameCursor before Open, and
// OnSetOptions consumes it.
std::atomic<unsigned> CRecordsetU::s_cursorCounter {1};

namespace {

constexpr SQLULEN kMaxBulkTextSize = 1024 * 1024;
const QString kUnsupported = QStringLiteral("CRecordsetU::DoBulkFieldExchange: Unsupported ODBC field type.");

} // namespace

CIDString& CIDString::SetInt64(const std::int64_t& value)
{
    QString::operator=(value == 0 ? QString() : QString::number(value));
    return *this;
}

CIDString& CIDString::SetInt(const int& value)
{
    QString::operator=(value == 0 ? QString() : QString::number(value));
    return *this;
}

CRecordsetU::CRecordsetU(CDatabase* db) : CRecordset(db) {}

CRecordsetU::~CRecordsetU()
{
    try {
        // An exception leaving a destructor would end the program, so a failing Close is swallowed
        // here.
        CRecordsetU::Close();
    } catch (...) {
        // Nothing to report from a destructor; the handles are freed.
    }
}

CExtDatabase* CRecordsetU::ExtDatabase() const
{
    // Null when the connection is of another class; callers then skip logging and the custom error
    // text.
    return dynamic_cast<CExtDatabase*>(m_pDatabase);
}

unsigned CRecordsetU::PeekCursorCounter()
{
    return s_cursorCounter.load();
}

bool CRecordsetU::Open(int openType, const QString& sql, unsigned options)
{
    CExtDatabase* db = ExtDatabase();
    if (db && db->logStatements)
        db->LogStatement(sql.isNull() ? GetDefaultSQL() : sql);
    rowInRowset = 0;
    try {
        return CRecordset::Open(openType, sql, options);
    } catch (CDBException& e) {
        if (db)
            db->GetCustomError(&e);
        // Stripped after GetCustomError, so that line ends in a text it supplies go too. The
        // exception is caught by reference, so the rethrow carries the edited text.
        zq::db::StripTrailingLineEnds(e.m_strError);
        throw;
    }
}

void CRecordsetU::Close()
{
    // The base closes first, while bulkFields still holds its entries: an exchange run during
    // closing loops over bulkFields.size() and would find nothing after the clear.
    CRecordset::Close();
    FreeBulkBuffers();
}

void CRecordsetU::FreeBulkBuffers()
{
    // Drops only the pointers; s_BulkField does not own the memory they refer to.
    bulkFields.clear();
    bulkFields.shrink_to_fit();
    rowInRowset = 0;
}

// Builds on GetDefaultSQL: for a table T and ID 5 the text is "T WHERE ID = 5". The extra text is
// appended unchanged, so it needs its own leading space, and with ID 0 its own WHERE. Failure is
// reported by exception only; the return value is always 0.
int CRecordsetU::Init(std::int64_t id, const QString& extra)
{
    QString s = GetDefaultSQL();
    if (id != 0)
        s += QStringLiteral(" WHERE ID = %1").arg(id);
    if (!extra.isNull())
        s += extra;
    CExtDatabase* db = ExtDatabase();
    if (db && db->dbType == CExtDatabase::Firebird) {
        s += QStringLiteral(" FOR UPDATE");
        nameCursor = true;
    }
    try {
        Open(useDefaultType, s, none);
    } catch (const CDBException& e) {
        // If Open fails before OnSetOptions has used the flag, it would otherwise stay set and
        // name the cursor of a later, unrelated Open.
        nameCursor = false;
        zq::RootLog().LogSource(QStringLiteral("CRecordsetU::Init"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    } catch (const CException& e) {
        nameCursor = false;
        zq::RootLog().LogSource(QStringLiteral("CRecordsetU::Init"), LogLevel::Error, u"%s", e.GetMessage().left(1024));
        throw;
    }
    return 0;
}

void CRecordsetU::OnSetOptions(SQLHSTMT hstmt)
{
    CRecordset::OnSetOptions(hstmt);
    if (!nameCursor)
        return;
    // The atomic step gives recordsets on different threads different numbers. A number is spent
    // even if naming the cursor then fails.
    const unsigned number = s_cursorCounter.fetch_add(1);
    QByteArray name = "cursor" + QByteArray::number(number);
    const SQLRETURN rc = SQLSetCursorName(hstmt, reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS);
    if (!zq::db::Succeeded(rc))
        ThrowDBException(rc, hstmt);
    nameCursor = false;
}

// Callers must handle two kinds of failure: a database error is logged and rethrown, another
// CException gives false.
bool CRecordsetU::Update()
{
    try {
        return CRecordset::Update();
    } catch (CDBException& e) {
        if (CExtDatabase* db = ExtDatabase())
            db->GetCustomError(&e);
        zq::db::StripTrailingLineEnds(e.m_strError);
        zq::RootLog().LogSource(QStringLiteral("CRecordsetU::Update"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    } catch (const CException& e) {
        // Not a database error: reported as a failed write, never as success.
        zq::RootLog().LogSource(QStringLiteral("CRecordsetU::Update"), LogLevel::Error, u"%s", e.GetMessage());
        return false;
    }
}

void CRecordsetU::ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt)
{
    CRecordset::ThrowDBException(rc, hstmt);
}

void CRecordsetU::UnsupportedType()
{
    AppMessageBox(kUnsupported, MB_OK);
    CRecordset::ThrowDBException(SQL_ERROR);
}

void CRecordsetU::DoBulkFieldExchange(CFieldExchange* fx)
{
    fx->SetFieldType(CFieldExchange::outputColumn);
    const short count = GetFieldCount();
    if (fx->m_nOperation == CFieldExchange::AllocMultiRowBuffer) {
        // Only this operation sizes the vector; later operations reuse the pointers stored in it.
        bulkFields.assign(size_t(count > 0 ? count : 0), s_BulkField{});
        if (count == 0)
            bulkFields.shrink_to_fit();
    }
    m_nFields = count;
    for (short i = 0; i < count && size_t(i) < bulkFields.size(); ++i) {
        const CODBCFieldInfo& info = *FieldInfo(i);
        const QByteArray name = info.m_strName.toLatin1();
        s_BulkField& f = bulkFields[size_t(i)];
        // A text column too wide for a rowset buffer is refused like an
        // unsupported type rather than allocated.
        const bool tooWide = info.m_nPrecision > kMaxBulkTextSize;
        // The width test comes before the type, so an overwide column of whatever type lands in
        // the default branch.
        switch (tooWide ? SQL_UNKNOWN_TYPE : info.m_nSQLType) {
        // Numbers with a scale come as their text, as in single-row mode:
        // through a double, IDs above 2^53 would change.
        case SQL_CHAR: case SQL_DECIMAL: case SQL_NUMERIC: case SQL_VARCHAR: case SQL_LONGVARCHAR:
            // The slot width passed here must equal the one BulkText steps by, or rows after the
            // first would be read from the wrong offset.
            RFX_Text_Bulk(fx, name.constData(), reinterpret_cast<char**>(&f.data), &f.lengths, int(BulkSlot(info)));
            break;
        case SQL_FLOAT: case SQL_REAL:
            RFX_Double_Bulk(fx, name.constData(), reinterpret_cast<double**>(&f.data), &f.lengths);
            break;
        case SQL_INTEGER: case SQL_SMALLINT:
            RFX_Long_Bulk(fx, name.constData(), reinterpret_cast<int32_t**>(&f.data), &f.lengths);
            break;
        case SQL_DATE: case SQL_TIMESTAMP:
            RFX_Date_Bulk(fx, name.constData(), reinterpret_cast<SQL_TIMESTAMP_STRUCT**>(&f.data), &f.lengths);
            break;
        default:
            // Reported once, when the buffers are made; freeing passes over it.
            if (fx->m_nOperation == CFieldExchange::AllocMultiRowBuffer)
                UnsupportedType();
            // No RFX call runs for this column, so the index is advanced by hand to keep the
            // following columns on their own numbers.
            ++fx->m_nFieldIndex;
            break;
        }
    }
}

bool CRecordsetU::IsEOF() const
{
    if (!IsBulk())
        return CRecordset::IsEOF();
    // The base flag alone may speak of the fetch, not of rows still unread: with 3 rows fetched
    // and rowInRowset 2, the last row is still current.
    return CRecordset::IsEOF() && SQLULEN(rowInRowset) >= m_rowsFetched;
}

void CRecordsetU::MoveNext()
{
    if (!IsBulk()) {
        CRecordset::MoveNext();
        return;
    }
    // With 3 rows fetched, two calls move to rows 1 and 2 in memory; the third reaches 3 and
    // fetches the next rowset.
    ++rowInRowset;
    if (SQLULEN(rowInRowset) < m_rowsFetched)
        return;
    CRecordset::MoveNext();
    rowInRowset = 0;
}

SQLULEN CRecordsetU::BulkSlot(const CODBCFieldInfo& info)
{
    // A number stored in 32 or 64 bits has one digit more than its precision
    // (19 for precision 18) and may need a sign, "0." and the terminating
    // zero; a text needs its bytes and the terminating zero.
    const bool number = info.m_nSQLType == SQL_NUMERIC || info.m_nSQLType == SQL_DECIMAL;
    // For precision 18 this gives 24 bytes: sign, "0.", 19 digits and the terminating zero take at
    // most 23.
    return info.m_nPrecision + (number ? 6 : 4);
}

QString CRecordsetU::BulkText(const CODBCFieldInfo& info, const s_BulkField& f) const
{
    // Each row's text sits in a slot of its own, zero-terminated unless it
    // fills the slot.
    const SQLULEN slot = BulkSlot(info);
    const char* bytes = static_cast<const char*>(f.data) + slot * SQLULEN(rowInRowset);
    // The search stops at the slot's end, so a text without a terminating zero does not run on
    // into the next row. With 24-byte slots, row 2 starts at byte 48.
    const qsizetype n = qsizetype(::strnlen(bytes, slot));
    return IsDBTextColumn(info) ? zq::db::bridge::DecodeStored(bytes, n) : zq::db::bridge::FromAnsi(bytes, n);
}

QString CRecordsetU::BytesToText(short index, const QByteArray& bytes)
{
    const CODBCFieldInfo* info = FieldInfo(index);
    if (info && IsDBTextColumn(*info))
        return zq::db::bridge::DecodeStored(bytes.constData(), bytes.size());
    return zq::db::bridge::FromAnsi(bytes.constData(), bytes.size());
}

void CRecordsetU::GetFieldValue(short column, CDBVariant& value, short cType)
{
    // Cleared first, so a NULL column or a result without columns leaves an empty value rather
    // than the previous one.
    value.Clear();
    if (GetFieldCount() <= 0)
        return;
    if (column < 0 || column >= GetFieldCount())
        ThrowDBException(CDBException::FieldNotFound);
    if (!IsBulk()) {
        CRecordset::GetFieldValue(column, value, cType);
        return;
    }
    const CODBCFieldInfo& info = *FieldInfo(column);
    // The row position is not checked here; in rowset mode the caller must make sure IsEOF is
    // false first. cType has no effect in this mode.
    const s_BulkField& f = bulkFields[size_t(column)];
    if (f.lengths[rowInRowset] == SQL_NULL_DATA)
        return;
    switch (info.m_nSQLType) {
    case SQL_LONGVARCHAR: case SQL_CHAR: case SQL_DECIMAL: case SQL_NUMERIC: case SQL_VARCHAR:
        value.SetString(BulkText(info, f));
        break;
    case SQL_INTEGER: case SQL_SMALLINT:
        value.SetLong(static_cast<const int32_t*>(f.data)[rowInRowset]);
        break;
    case SQL_FLOAT: case SQL_REAL:
        value.SetDouble(static_cast<const double*>(f.data)[rowInRowset]);
        break;
    case SQL_DATE: case SQL_TIMESTAMP:
        value.SetDate(static_cast<const SQL_TIMESTAMP_STRUCT*>(f.data)[rowInRowset]);
        break;
    default:
        UnsupportedType();
    }
}

// Without result columns the value is left as it was, unlike in the variant overload.
void CRecordsetU::GetFieldValue(short column, QString& value)
{
    if (GetFieldCount() <= 0)
        return;
    if (column < 0 || column >= GetFieldCount())
        ThrowDBException(CDBException::FieldNotFound);
    if (!IsBulk()) {
        CRecordset::GetFieldValue(column, value);
        return;
    }
    const CODBCFieldInfo& info = *FieldInfo(column);
    const s_BulkField& f = bulkFields[size_t(column)];
    const bool null = f.lengths[rowInRowset] == SQL_NULL_DATA;
    // In rowset mode only character and scaled number columns can be read as text. The type is
    // checked before NULL counts, so an integer or date column is refused even when its value is
    // NULL.
    switch (info.m_nSQLType) {
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
        value = null ? QString() : BulkText(info, f);
        break;
    default:
        UnsupportedType();
    }
}

// ---- field exchange of the system's member kinds ---------------------------

void RFX_TextU(CFieldExchange* fx, const char* name, QString& value, int maxLength, int sqlType, short scale)
{
    zq::db::TextField field(value, maxLength, sqlType, scale, true);
    fx->Exchange(name, field);
}

void RFX_IDString(CFieldExchange* fx, const char* name, CIDString& value)
{
    // The longest 64-bit ID, "-9223372036854775808", has 20 characters, well within the 255
    // allowed.
    RFX_Text(fx, name, value, 255, SQL_VARCHAR, 0);
}
