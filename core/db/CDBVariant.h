// A column value of any kind read by column number: NULL, a number, a
// timestamp, a text or binary bytes.
#pragma once

#include "core/CGlobalMem.h"

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>

class CDBVariant {
public:
    enum class Kind { Null, Bool, UChar, Short, Long, Single, Double, Date, String, Binary };

    CDBVariant() = default;

    void Clear() { *this = CDBVariant(); }

    Kind m_kind = Kind::Null;
    bool m_boolVal = false;
    unsigned char m_chVal = 0;
    short m_iVal = 0;
    int32_t m_lVal = 0;
    float m_fltVal = 0;
    double m_dblVal = 0;
    SQL_TIMESTAMP_STRUCT m_date{};
    QString m_strVal;
    // A binary value in its own memory block (shared by copies of the variant;
    // take a CLongBinaryU copy to keep it).
    std::shared_ptr<CLongBinary> m_pbinary;

    // The bytes of a binary value (empty for other kinds).
    QByteArray BinaryBytes() const;

    bool IsNull() const { return m_kind == Kind::Null; }
    void SetLong(int32_t v) { Clear(); m_kind = Kind::Long; m_lVal = v; }
    void SetShort(short v) { Clear(); m_kind = Kind::Short; m_iVal = v; }
    void SetDouble(double v) { Clear(); m_kind = Kind::Double; m_dblVal = v; }
    void SetSingle(float v) { Clear(); m_kind = Kind::Single; m_fltVal = v; }
    void SetString(QString v) { Clear(); m_kind = Kind::String; m_strVal = std::move(v); }
    void SetDate(const SQL_TIMESTAMP_STRUCT& v) { Clear(); m_kind = Kind::Date; m_date = v; }
    // Copies the bytes into a new memory block; false when none can be had.
    bool SetBinary(const QByteArray& bytes);
    void SetBool(bool v) { Clear(); m_kind = Kind::Bool; m_boolVal = v; }
    void SetUChar(unsigned char v) { Clear(); m_kind = Kind::UChar; m_chVal = v; }
};

namespace zq::db {

// A value as a 64-bit ID: short/long sign-extended, text read as a decimal
// (numeric and 64-bit columns arrive as text), anything else 0.
std::int64_t VariantToInt64(const CDBVariant& v);

} // namespace zq::db
