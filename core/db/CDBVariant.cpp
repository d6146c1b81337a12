// Binary values of CDBVariant in memory blocks; a variant read as an ID.
#include "core/db/CDBVariant.h"

#include "core/ExtArrays.h"

#include <cstring>

// Copies binary values into and out of a variant's memory block and reads a variant as a 64-bit
// ID; SetBinary clears first and sets the kind last, so a failed allocation leaves the variant
// NULL.
bool CDBVariant::SetBinary(const QByteArray& bytes)
{
    Clear();
    auto binary = std::make_shared<CLongBinary>();
    binary->m_hData = zq::GlobalAlloc(size_t(bytes.size()));
    if (!binary->m_hData)
        return false;
    if (!bytes.isEmpty()) {
        std::memcpy(zq::GlobalLock(binary->m_hData), bytes.constData(), size_t(bytes.size()));
        zq::GlobalUnlock(binary->m_hData);
    }
    binary->m_dwDataLength = size_t(bytes.size());
    m_kind = Kind::Binary;
    m_pbinary = std::move(binary);
    return true;
}

QByteArray CDBVariant::BinaryBytes() const
{
    if (m_kind != Kind::Binary || !m_pbinary || !m_pbinary->m_hData)
        return QByteArray();
    const void* data = zq::GlobalLock(m_pbinary->m_hData);
    // The explicit length makes this a deep copy that keeps embedded zero bytes, so the result
    // stays valid once the block is unlocked.
    QByteArray out(static_cast<const char*>(data), qsizetype(m_pbinary->m_dwDataLength));
    zq::GlobalUnlock(m_pbinary->m_hData);
    return out;
}

std::int64_t zq::db::VariantToInt64(const CDBVariant& v)
{
    switch (v.m_kind) {
    case CDBVariant::Kind::Short: return v.m_iVal;
    case CDBVariant::Kind::Long: return v.m_lVal;
    case CDBVariant::Kind::String: return TextToInt64(v.m_strVal);
    default: return 0;
    }
}
