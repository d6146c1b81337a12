// CDBTableReferenceOrder: every table of ATABLE in reference order, each after
// the tables it refers to through the export pairs (EXPORT_PAIR). The record
// graph deletes rows in the reverse of this order.
#pragma once

#include "core/ExtArrays.h"

#include <cstdint>

class CExtDatabase;
class CDAODynamicTableList;

class CDBTableReferenceOrder : public CArrayEx<std::int64_t, std::int64_t>
{
public:
    // Computes the order: 0, or -1 after reporting a bad export pair or a
    // cycle of references. A missing table object throws (CResourceException).
    int Init(CExtDatabase& db, CDAODynamicTableList& tables);
    // Puts `list` into reference order; FALSE when duplicates collapsed.
    // Throws CDBException for a table that is not in the order.
    bool Sort(CArrayEx<std::int64_t, std::int64_t>& list) const;
};
