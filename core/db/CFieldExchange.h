// Field exchange: moves values between a recordset's members and the
// buffers ODBC binds, for every operation the recordset runs (naming the
// columns, binding, fix-up after a fetch, change detection, writing changed
// fields, rowset buffers). The RFX_ functions describe one member each.
#pragma once

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

#include "core/CODBCFieldInfo.h"
#include "core/CTimestamp.h"

class CRecordset;

namespace zq::db {

// One member as a field exchange sees it.
class FieldValue {
public:
    virtual ~FieldValue() = default;
    // The member's address (SetFieldNull / SetFieldDirty find fields by it).
    virtual const void* Address() const = 0;
    // C type and buffer size for binding the result column.
    virtual SQLSMALLINT CType() const = 0;
    virtual SQLLEN BindSize(const CODBCFieldInfo* column) const = 0;
    // Reads the member from a fetched buffer (ind = length or SQL_NULL_DATA).
    virtual void FromBuffer(const char* buffer, SQLLEN bufferSize, SQLLEN ind, const CODBCFieldInfo* column) = 0;
    // The bytes written for the member; false when it is written as NULL.
    virtual bool ToBytes(QByteArray& out, const CODBCFieldInfo* column) const = 0;
    // Gives the member its null value (empty text, 0, null timestamp).
    virtual void SetNullValue() = 0;
    // Whether an unmarked value counts as NULL when written (empty text).
    virtual bool ValueIsNull() const { return false; }
    // Parameter description for writing.
    virtual SQLSMALLINT ParamSqlType(const CODBCFieldInfo* column) const = 0;
    virtual SQLULEN ParamSize(const CODBCFieldInfo* column) const = 0;
    virtual SQLSMALLINT ParamScale(const CODBCFieldInfo* column) const;
    // Why the value cannot be written to the column (named `name`), or an
    // empty text when it can; asked for every field an INSERT or UPDATE
    // writes, before anything is written.
    virtual QString WriteRefusal(const QString&, const CODBCFieldInfo*) const { return {}; }
};

} // namespace zq::db

class CFieldExchange {
public:
    enum FieldType { noFieldType = -1, outputColumn = 0, inputParam = 1 };
    enum Operation {
        Name,               // collect names and member addresses
        BindFieldToColumn,  // SQLBindCol of every field (single row)
        Fixup,              // members from the fetched buffers
        StoreField,         // remember values at Edit
        MarkForAddNew,      // decide which fields an INSERT writes
        MarkForUpdate,      // decide which fields an UPDATE writes
        SetNullValues,      // members to their null values (AddNew)
        BindWriteParams,    // bind the written fields as parameters
        AllocMultiRowBuffer,
        BindBulkColumns,
        DeleteMultiRowBuffer,
    };

    CFieldExchange(Operation op, CRecordset* rs) : m_nOperation(op), m_prs(rs) {}

    void SetFieldType(int type) { m_nFieldType = type; }
    int m_nOperation;
    CRecordset* m_prs;
    int m_nFieldType = outputColumn;
    // Number of the field being exchanged (0-based, counts output columns).
    int m_nFieldIndex = 0;
    // Parameter number for BindWriteParams.
    SQLUSMALLINT m_nParam = 0;

    // Called by the RFX_ functions.
    void Exchange(const char* name, zq::db::FieldValue& value);
    // Rowset columns: element size per row and C type; buffers are owned by
    // the recordset and handed out through data and lengths.
    void ExchangeBulk(const char* name, void** data, SQLLEN** lengths, SQLSMALLINT cType, SQLLEN elementSize);
};

// Field exchange of the common member kinds.
void RFX_Text(CFieldExchange* fx, const char* name, QString& value, int maxLength = 255,
              int sqlType = SQL_VARCHAR, short scale = 0);
void RFX_Long(CFieldExchange* fx, const char* name, int32_t& value);
void RFX_Bool(CFieldExchange* fx, const char* name, bool& value);
void RFX_Double(CFieldExchange* fx, const char* name, double& value);
// A timestamp (year 0 = NULL).
void RFX_Timestamp(CFieldExchange* fx, const char* name, CTimestamp& value);

// Rowset exchange: one buffer per column for the whole rowset.
void RFX_Text_Bulk(CFieldExchange* fx, const char* name, char** data, SQLLEN** lengths, int maxLength);
void RFX_Long_Bulk(CFieldExchange* fx, const char* name, int32_t** data, SQLLEN** lengths);
void RFX_Double_Bulk(CFieldExchange* fx, const char* name, double** data, SQLLEN** lengths);
void RFX_Date_Bulk(CFieldExchange* fx, const char* name, SQL_TIMESTAMP_STRUCT** data, SQLLEN** lengths);

namespace zq::db {

// The text exchange shared by RFX_Text and RFX_TextU: `encoded` decides,
// per result column, whether the narrow copy holds the stored text encoding.
// Buffers follow the column's size as the database describes it (the
// member's maximum only serves when no column is known); a text the column
// cannot hold, by its length or, in a plain column, by a character outside
// the ANSI code page, is refused before the write, never cut or changed.
class TextField : public FieldValue {
public:
    TextField(QString& value, int maxLength, int sqlType, short scale, bool mayEncode)
        : m_value(value), m_maxLength(maxLength), m_sqlType(sqlType), m_scale(scale), m_mayEncode(mayEncode) {}
    const void* Address() const override { return &m_value; }
    SQLSMALLINT CType() const override { return SQL_C_CHAR; }
    SQLLEN BindSize(const CODBCFieldInfo* column) const override;
    void FromBuffer(const char* buffer, SQLLEN bufferSize, SQLLEN ind, const CODBCFieldInfo* column) override;
    bool ToBytes(QByteArray& out, const CODBCFieldInfo* column) const override;
    void SetNullValue() override { m_value.clear(); }
    bool ValueIsNull() const override { return m_value.isEmpty(); }
    SQLSMALLINT ParamSqlType(const CODBCFieldInfo* column) const override;
    SQLULEN ParamSize(const CODBCFieldInfo* column) const override;
    SQLSMALLINT ParamScale(const CODBCFieldInfo* column) const override;
    QString WriteRefusal(const QString& name, const CODBCFieldInfo* column) const override;

private:
    bool Encoded(const CODBCFieldInfo* column) const;
    QString& m_value;
    int m_maxLength;
    int m_sqlType;
    short m_scale;
    bool m_mayEncode;
};

} // namespace zq::db
