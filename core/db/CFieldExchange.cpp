// Field exchange operations and the RFX_ functions of the common member kinds.
#include "core/db/CFieldExchange.h"

#include "core/db/CDatabase.h"
#include "core/db/CRecordset.h"
#include "core/db/CoreBridge.h"

#include "core/CAppLog.h"

#include <cstddef>
#include <cstring>

using zq::db::FieldValue;

namespace {

// The column's name for messages: as the database describes it, else the
// member's name without its brackets.
QString ColumnName(const char* name, const CODBCFieldInfo* column)
{
    if (column && !column->m_strName.isEmpty())
        return column->m_strName;
    // Used when no column description is at hand or it has no name; "[Total]" then reads as Total
    // in a message.
    QString n = QString::fromLatin1(name);
    if (n.startsWith(u'[') && n.endsWith(u']'))
        n = n.mid(1, n.size() - 2);
    return n;
}

// Stops a write before anything reaches the database.
[[noreturn]] void RefuseWrite(const QString& text)
{
    // The reason goes to the log as well as into the exception, so it is kept even where a caller
    // swallows the exception.
    zq::RootLog().LogSource(QStringLiteral("CFieldExchange::Exchange"), LogLevel::Error, u"%s", text);
    // No ODBC call has failed at this point, so there is no driver diagnostic to collect: the code
    // and the text are filled in by hand.
    CDBException e(SQL_ERROR);
    e.m_strError = text;
    throw e;
}

} // namespace

// The fallback for value kinds that do not override it, such as the integer and double members;
// without a column the scale is 0.
SQLSMALLINT FieldValue::ParamScale(const CODBCFieldInfo* column) const
{
    return column ? column->m_nScale : 0;
}

// Runs the current operation for one member. Members, columns and FieldState entries are matched
// purely by the order of the calls, so a recordset must make the same RFX_ calls in the same order
// on every pass. The Name pass builds the list and the later passes look their entry up by index.
void CFieldExchange::Exchange(const char* name, FieldValue& value)
{
    // This test comes before the index moves, so a member that is not an output column takes no
    // column number and the fields after it keep theirs.
    if (m_nFieldType != outputColumn)
        return;
    const int index = m_nFieldIndex++;
    auto& fields = m_prs->m_fields;
    if (m_nOperation == Name) {
        CRecordset::FieldState state;
        state.name = name;
        state.address = value.Address();
        fields.push_back(std::move(state));
        return;
    }
    // A field the Name pass did not list has no state to work on. After Describe, which empties
    // the list, this skips every field.
    if (index >= int(fields.size()))
        return;
    CRecordset::FieldState& f = fields[size_t(index)];
    // Null when the result has no column at this position; the value kinds then fall back to their
    // own types and sizes.
    const CODBCFieldInfo* column = m_prs->FieldInfo(index);
    switch (m_nOperation) {
    case BindFieldToColumn: {
        // The driver keeps the addresses of this buffer and of f.ind and fills them at every
        // fetch. Neither the buffer nor the m_fields vector may be reallocated while the column is
        // bound.
        const SQLLEN size = value.BindSize(column);
        f.buffer.assign(size_t(size), '\0');
        const SQLRETURN rc = SQLBindCol(m_prs->m_hstmt, SQLUSMALLINT(index + 1), value.CType(), f.buffer.data(),
                                        size, &f.ind);
        if (!zq::db::Succeeded(rc))
            m_prs->ThrowDBException(rc);
        break;
    }
    case Fixup:
        // The buffer's last byte is the terminator. With 11 bytes, a text of 10 fits, while a
        // length of 11 or more, or an unknown one, means that only 10 bytes arrived. The cut value
        // is still used, with a warning.
        if (value.CType() == SQL_C_CHAR && f.ind != SQL_NULL_DATA &&
            (f.ind == SQL_NO_TOTAL || f.ind >= SQLLEN(f.buffer.size())))
            zq::RootLog().LogSource(QStringLiteral("CFieldExchange::Exchange"), LogLevel::Warning,
                                    u"Text of column %S read cut to %i bytes", name, int(f.buffer.size()) - 1);
        value.FromBuffer(f.buffer.data(), SQLLEN(f.buffer.size()), f.ind, column);
        // The member itself shows a NULL number as 0, so this flag is what lets StoreField tell
        // the two apart.
        f.null = f.ind == SQL_NULL_DATA;
        f.dirty = false;
        break;
    case SetNullValues:
        value.SetNullValue();
        f.null = true;
        break;
    case StoreField:
        // Keeps the bytes as they would be written now, not the fetched buffer, so that
        // MarkForUpdate compares two results of the same conversion. f.null adds the NULLs that
        // the value alone does not show.
        f.storedNull = !value.ToBytes(f.stored, column) || f.null;
        break;
    case MarkForAddNew:
    case MarkForUpdate: {
        QByteArray bytes;
        // NULL has two sources: ToBytes returns false for a date of year 0, ValueIsNull is true
        // for an empty text. A number reports neither, so 0 counts as a real value here.
        bool null = !value.ToBytes(bytes, column) || value.ValueIsNull();
        // An explicit mark from SetFieldNull outranks what the value suggests. For a column read
        // as NULL into a member of 0: left at 0 it stays NULL, set to 5 it is written as 5, and a
        // real 0 needs SetFieldNull with false.
        if (f.markedNull)
            null = true;
        else if (f.markedNotNull)
            null = false;
        else if (m_nOperation == MarkForUpdate && f.storedNull && bytes == f.stored)
            null = true; // a NULL number left as it was read stays NULL
        // An INSERT leaves out unmarked NULL fields, so the database applies its own default to
        // them. A field marked NULL is listed and written as NULL explicitly. Numbers are not NULL
        // by themselves and so are listed even when 0.
        if (m_nOperation == MarkForAddNew)
            f.dirty = f.markedDirty || f.markedNull || !null;
        else
            f.dirty = f.markedDirty || null != f.storedNull || (!null && bytes != f.stored);
        // Refusal is checked in the marking pass, so a value that does not fit in the last field
        // stops the write before a statement is run for the first.
        if (f.dirty && !null) {
            const QString refusal = value.WriteRefusal(ColumnName(name, column), column);
            if (!refusal.isEmpty())
                RefuseWrite(refusal);
        }
        f.null = null;
        // The bytes are kept in the field state because the driver reads them only when the
        // statement runs, after this call has returned.
        f.param = null ? QByteArray() : bytes;
        f.paramInd = null ? SQL_NULL_DATA : SQLLEN(bytes.size());
        break;
    }
    case BindWriteParams: {
        // Only written fields get a parameter number. Update lists its columns from the same flags
        // in the same order, which is what pairs each question mark with its value.
        if (!f.dirty)
            break;
        const SQLSMALLINT cType = value.CType();
        const SQLULEN size = value.ParamSize(column);
        // The address of f.paramInd is read at execution, where SQL_NULL_DATA makes the parameter
        // NULL whatever the data pointer is. A size of 0 is raised to 1, since ODBC drivers may
        // reject a zero column size.
        const SQLRETURN rc = SQLBindParameter(
            m_prs->m_writeStmt, ++m_nParam, SQL_PARAM_INPUT, cType, value.ParamSqlType(column),
            size ? size : 1, value.ParamScale(column), f.null ? nullptr : f.param.data(),
            f.null ? 0 : SQLLEN(f.param.size()), &f.paramInd);
        if (!zq::db::Succeeded(rc))
            zq::db::ThrowFromHandles(rc, m_prs->m_pDatabase->m_henv, m_prs->m_pDatabase->m_hdbc, m_prs->m_writeStmt);
        break;
    }
    default:
        break;
    }
}

// The rowset counterpart of Exchange. It keeps no FieldState: the recordset's pointers are the
// only link between the passes, so allocation must come before binding. The buffers are sized by
// the rowset size at that time, which must not grow while they are bound.
void CFieldExchange::ExchangeBulk(const char* name, void** data, SQLLEN** lengths, SQLSMALLINT cType,
                                  SQLLEN elementSize)
{
    const int index = m_nFieldIndex++;
    const SQLULEN rows = m_prs->GetRowsetSize();
    switch (m_nOperation) {
    case AllocMultiRowBuffer: {
        // One block per column: row i starts at i * elementSize. Its contents are undefined until
        // a fetch fills them, and only the rows fetched are then meaningful.
        auto dataBuffer = std::make_unique_for_overwrite<char[]>(size_t(elementSize) * rows);
        auto lengthBuffer = std::make_unique_for_overwrite<char[]>(sizeof(SQLLEN) * rows);
        *data = dataBuffer.get();
        *lengths = reinterpret_cast<SQLLEN*>(lengthBuffer.get());
        // Moving the owner leaves the heap block where it is, so the pointers handed out above
        // stay valid until m_bulkBuffers is cleared.
        m_prs->m_bulkBuffers.push_back(std::move(dataBuffer));
        m_prs->m_bulkBuffers.push_back(std::move(lengthBuffer));
        break;
    }
    case BindBulkColumns: {
        // elementSize is both the room for one value and the step to the next row. For text it
        // includes the terminator, so a maxLength of 20 holds 19 bytes of text.
        const SQLRETURN rc =
            SQLBindCol(m_prs->m_hstmt, SQLUSMALLINT(index + 1), cType, *data, elementSize, *lengths);
        if (!zq::db::Succeeded(rc))
            m_prs->ThrowDBException(rc);
        break;
    }
    case DeleteMultiRowBuffer:
        // The buffers belong to the recordset, which frees them after this pass.
        *data = nullptr;
        *lengths = nullptr;
        break;
    default:
        break;
    }
    (void)name;
}

// ---- text ------------------------------------------------------------------

namespace zq::db {

// Without a column description the text is treated as ANSI, both when reading and when writing.
bool TextField::Encoded(const CODBCFieldInfo* column) const
{
    return m_mayEncode && column && IsDBTextColumn(*column);
}

SQLLEN TextField::BindSize(const CODBCFieldInfo* column) const
{
    // Room for the column's whole text form.
    SQLLEN size = m_maxLength;
    if (column) {
        // The text form can be longer than the precision. An INTEGER of precision 10 needs 11
        // characters for -2147483648 and, with the terminator added at the end, 12 bytes; a
        // DECIMAL of precision 10 gets 15.
        size = SQLLEN(column->m_nPrecision);
        switch (column->m_nSQLType) {
        case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: break;
        // Sign, decimal point, and the digit more than the precision that
        // 32- and 64-bit storage holds.
        case SQL_DECIMAL: case SQL_NUMERIC: size += 4; break;
        case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: size += 1; break;
        default: size += 10; break;
        }
        // A driver may report no usable size; the member's own maximum then serves.
        if (size < 1)
            size = m_maxLength;
    }
    return size + 1;
}

void TextField::FromBuffer(const char* buffer, SQLLEN bufferSize, SQLLEN ind, const CODBCFieldInfo* column)
{
    if (ind == SQL_NULL_DATA) {
        m_value.clear();
        return;
    }
    // The length is bounded by both the buffer and the terminator, because ind can be SQL_NO_TOTAL
    // or the full length of a value that was cut. A smaller ind shortens the text further.
    qsizetype n = qsizetype(::strnlen(buffer, size_t(bufferSize)));
    if (ind >= 0 && ind < n)
        n = qsizetype(ind);
    m_value = Encoded(column) ? bridge::DecodeStored(buffer, n) : bridge::FromAnsi(buffer, n);
}

// Reports true even for an empty text; that it counts as NULL comes from ValueIsNull, which a
// SetFieldNull mark can override.
bool TextField::ToBytes(QByteArray& out, const CODBCFieldInfo* column) const
{
    out = Encoded(column) ? bridge::EncodeStored(m_value) : bridge::ToAnsi(m_value);
    return true;
}

QString TextField::WriteRefusal(const QString& name, const CODBCFieldInfo* column) const
{
    const bool encoded = Encoded(column);
    if (!encoded) {
        const qsizetype bad = bridge::FirstNonAnsi(m_value);
        if (bad >= 0) {
            // Two UTF-16 units are taken so that a surrogate pair is reported as one character.
            // The code is padded to four digits: 0x11B shows as U+011B.
            const char32_t code = m_value.mid(bad, 2).toUcs4().value(0);
            return QStringLiteral("The text for column %1 holds '%2' (U+%3), a character the column cannot store")
                .arg(name, QString::fromUcs4(&code, 1), QString::number(code, 16).toUpper().rightJustified(4, u'0'));
        }
    }
    // Only sized text columns have a limit to keep (a text BLOB has none).
    qsizetype bytes = 0;
    if (column && (column->m_nSQLType == SQL_CHAR || column->m_nSQLType == SQL_VARCHAR))
        bytes = qsizetype(column->m_nPrecision);
    else if (!column)
        bytes = m_maxLength;
    if (bytes <= 0)
        return {};
    // A character in the stored encoding is counted as two bytes, so a VARCHAR of 50 bytes takes
    // 25 characters and a text of 26 is refused.
    const qsizetype perChar = encoded ? 2 : 1;
    const qsizetype limit = bytes / perChar;
    if (m_value.size() <= limit)
        return {};
    return QStringLiteral("The text for column %1 is too long: %2 characters, the column holds %3")
        .arg(name)
        .arg(m_value.size())
        .arg(limit);
}

SQLSMALLINT TextField::ParamSqlType(const CODBCFieldInfo* column) const
{
    return column ? column->m_nSQLType : SQLSMALLINT(m_sqlType);
}

SQLULEN TextField::ParamSize(const CODBCFieldInfo* column) const
{
    // A text column's own size; numbers written from their text as before.
    const bool text = column && (column->m_nSQLType == SQL_CHAR || column->m_nSQLType == SQL_VARCHAR ||
                                 column->m_nSQLType == SQL_LONGVARCHAR);
    return text && column->m_nPrecision > 0 ? column->m_nPrecision : SQLULEN(m_maxLength);
}

SQLSMALLINT TextField::ParamScale(const CODBCFieldInfo* column) const
{
    return column ? column->m_nScale : m_scale;
}

} // namespace zq::db

void RFX_Text(CFieldExchange* fx, const char* name, QString& value, int maxLength, int sqlType, short scale)
{
    zq::db::TextField field(value, maxLength, sqlType, scale, false);
    fx->Exchange(name, field);
}

// ---- fixed-size members ------------------------------------------------------

namespace {

// A member of fixed size bound with its own C type.
template <typename T, SQLSMALLINT C, SQLSMALLINT S>
class FixedField : public zq::db::FieldValue {
public:
    // Holds a reference, so the object must not outlive the member; the RFX_ functions create it
    // on the stack for one Exchange call.
    explicit FixedField(T& value) : m_value(value) {}
    const void* Address() const override { return &m_value; }
    SQLSMALLINT CType() const override { return C; }
    SQLLEN BindSize(const CODBCFieldInfo*) const override { return SQLLEN(sizeof(T)); }
    void FromBuffer(const char* buffer, SQLLEN, SQLLEN ind, const CODBCFieldInfo*) override
    {
        if (ind == SQL_NULL_DATA)
            SetNullValue();
        else
            std::memcpy(&m_value, buffer, sizeof(T));
    }
    // The raw image of the member is both the parameter data and the basis of change detection.
    // The comparison is bytewise, so a double going from 0.0 to -0.0 counts as changed.
    bool ToBytes(QByteArray& out, const CODBCFieldInfo*) const override
    {
        out = QByteArray(reinterpret_cast<const char*>(&m_value), qsizetype(sizeof(T)));
        return true;
    }
    void SetNullValue() override { m_value = T{}; }
    SQLSMALLINT ParamSqlType(const CODBCFieldInfo* column) const override
    {
        // The column's own type is declared where known, leaving the driver to convert from the C
        // type; S serves without a column.
        return column ? column->m_nSQLType : S;
    }
    SQLULEN ParamSize(const CODBCFieldInfo* column) const override { return column ? column->m_nPrecision : 0; }

protected:
    T& m_value;
};

// A timestamp member: the ODBC record itself or the system's CTimestamp,
// which has its layout.
template <typename T>
class DateField : public FixedField<T, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP> {
    using Base = FixedField<T, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP>;

public:
    using Base::Base;
    // A timestamp of year 0 means "no value" and is written as NULL.
    bool ToBytes(QByteArray& out, const CODBCFieldInfo* column) const override
    {
        Base::ToBytes(out, column);
        return this->m_value.year != 0;
    }
    bool ValueIsNull() const override { return this->m_value.year == 0; }
    SQLSMALLINT ParamSqlType(const CODBCFieldInfo*) const override { return SQL_TYPE_TIMESTAMP; }
    // 23 is the length of a timestamp with three fraction digits, "yyyy-mm-dd hh:mm:ss.fff": 19
    // characters, the point and 3 digits, matching the scale of 3 below.
    SQLULEN ParamSize(const CODBCFieldInfo*) const override { return 23; }
    SQLSMALLINT ParamScale(const CODBCFieldInfo*) const override { return 3; }
};

// Exchanges a bool through a 32-bit integer, since the driver must not write an integer straight
// into a bool.
class BoolField : public zq::db::FieldValue {
public:
    explicit BoolField(bool& value) : m_value(value) {}
    const void* Address() const override { return &m_value; }
    SQLSMALLINT CType() const override { return SQL_C_SLONG; }
    SQLLEN BindSize(const CODBCFieldInfo*) const override { return sizeof(int32_t); }
    void FromBuffer(const char* buffer, SQLLEN, SQLLEN ind, const CODBCFieldInfo*) override
    {
        int32_t v = 0;
        if (ind != SQL_NULL_DATA)
            std::memcpy(&v, buffer, sizeof v);
        // Any number but 0 reads as true and is written back as 1. A column holding 5 is also
        // stored as 1 at Edit, so an untouched flag does not count as changed.
        m_value = v != 0;
    }
    bool ToBytes(QByteArray& out, const CODBCFieldInfo*) const override
    {
        const int32_t v = m_value ? 1 : 0;
        out = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
        return true;
    }
    void SetNullValue() override { m_value = false; }
    SQLSMALLINT ParamSqlType(const CODBCFieldInfo*) const override { return SQL_INTEGER; }
    SQLULEN ParamSize(const CODBCFieldInfo*) const override { return 10; }

private:
    bool& m_value;
};

} // namespace

void RFX_Long(CFieldExchange* fx, const char* name, int32_t& value)
{
    FixedField<int32_t, SQL_C_SLONG, SQL_INTEGER> field(value);
    fx->Exchange(name, field);
}

void RFX_Bool(CFieldExchange* fx, const char* name, bool& value)
{
    BoolField field(value);
    fx->Exchange(name, field);
}

void RFX_Double(CFieldExchange* fx, const char* name, double& value)
{
    FixedField<double, SQL_C_DOUBLE, SQL_DOUBLE> field(value);
    fx->Exchange(name, field);
}

void RFX_Timestamp(CFieldExchange* fx, const char* name, CTimestamp& value)
{
    // The member's bytes are copied to and from the ODBC record unchanged, so a layout that
    // drifted apart would corrupt dates; the build stops instead.
    static_assert(sizeof(CTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT));
    static_assert(offsetof(CTimestamp, fraction) == offsetof(SQL_TIMESTAMP_STRUCT, fraction));
    DateField<CTimestamp> field(value);
    fx->Exchange(name, field);
}

// ---- rowset columns --------------------------------------------------------

void RFX_Text_Bulk(CFieldExchange* fx, const char* name, char** data, SQLLEN** lengths, int maxLength)
{
    // The casts below work because ExchangeBulk only stores or clears an address through the
    // pointer; the element type matters to the driver and the caller alone.
    fx->ExchangeBulk(name, reinterpret_cast<void**>(data), lengths, SQL_C_CHAR, maxLength);
}

void RFX_Long_Bulk(CFieldExchange* fx, const char* name, int32_t** data, SQLLEN** lengths)
{
    fx->ExchangeBulk(name, reinterpret_cast<void**>(data), lengths, SQL_C_SLONG, sizeof(int32_t));
}

void RFX_Double_Bulk(CFieldExchange* fx, const char* name, double** data, SQLLEN** lengths)
{
    fx->ExchangeBulk(name, reinterpret_cast<void**>(data), lengths, SQL_C_DOUBLE, sizeof(double));
}

void RFX_Date_Bulk(CFieldExchange* fx, const char* name, SQL_TIMESTAMP_STRUCT** data, SQLLEN** lengths)
{
    fx->ExchangeBulk(name, reinterpret_cast<void**>(data), lengths, SQL_C_TYPE_TIMESTAMP,
                     sizeof(SQL_TIMESTAMP_STRUCT));
}
