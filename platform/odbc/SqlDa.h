// An owned XSQLDA with one buffer for the values and NULL flags of its
// variables.
#pragma once

#include "platform/odbc/FbApi.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace zq::odbc {

// Owns an XSQLDA together with the memory its variables point into. The order of use is resize,
// then a describe step that fills in sqld, types and lengths, then allocateBuffers, which sizes
// the storage from them. Pointers taken from sqldata or sqlind hold only until the next
// allocateBuffers or resize.
class SqlDa {
public:
    SqlDa() { resize(1); }

    XSQLDA* get() const { return m_da.get(); }
    XSQLVAR& var(int i) const { return m_da->sqlvar[i]; }
    int count() const { return m_da->sqld; }

    // Room for n variables (at least 1), sqln set, sqld 0.
    void resize(int n)
    {
        n = n < 1 ? 1 : n;
        // calloc zeroes the new area, so earlier descriptions and the old sqld are gone; a caller
        // that needs them has to describe again.
        m_da.reset(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n))));
        if (!m_da)
            throw std::bad_alloc();
        m_da->version = SQLDA_VERSION1;
        m_da->sqln = static_cast<ISC_SHORT>(n);
    }

    // Points every variable at storage of its described size.
    void allocateBuffers()
    {
        const int n = count();
        std::vector<size_t> offsets(static_cast<size_t>(n));
        size_t total = 0;
        for (int i = 0; i < n; ++i) {
            offsets[static_cast<size_t>(i)] = total;
            // Each slot is rounded up to a multiple of 8 to keep values aligned: a VARYING of 5
            // bytes needs 7 and takes 8, one of 128 needs 130 and takes 136.
            total += (storageSize(var(i)) + 7) & ~size_t(7);
        }
        // The spare bytes keep the buffer non-empty even with no variables.
        m_data.assign(total + 8, 0);
        m_nulls.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i) {
            var(i).sqldata = m_data.data() + offsets[static_cast<size_t>(i)];
            var(i).sqlind = &m_nulls[static_cast<size_t>(i)];
        }
    }

    static size_t storageSize(const XSQLVAR& v)
    {
        // The nullable bit is masked off, so 500 and 501 both count as SQL_SHORT.
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
            return static_cast<size_t>(v.sqllen);
        case SQL_VARYING:
            return static_cast<size_t>(v.sqllen) + 2;
        case SQL_SHORT:
            return 2;
        case SQL_LONG:
        case fbtype::kFloat:
        case fbtype::kTypeDate:
        case fbtype::kTypeTime:
            return 4;
        case SQL_BOOLEAN:
            return 1;
        default:
            return 8;
        }
    }

private:
    struct Free {
        void operator()(XSQLDA* p) const { std::free(p); }
    };
    std::unique_ptr<XSQLDA, Free> m_da;
    std::vector<char> m_data;
    std::vector<short> m_nulls;
};

} // namespace zq::odbc
