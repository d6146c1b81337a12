// The relation tables: OBJECT_RELATION (120), OBJECT_RELATION_ALLOW (121) and
// the links between records, OBJECT_RELATION2 (122).
#pragma once

#include "catalogue/CDAODynamicTable.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

// Holds one relation row in memory for each of three tables, and declares the table classes that
// fill and query them. Each class supplies its table's name, number, column list and row reader to
// CDAODynamicTable, instantiated with the matching struct. The finds fill arrays or a struct owned
// by the caller, and the classes add no fields of their own. An allow row and a link row both
// carry REL_INDEX, the value by which their finds narrow the search.
struct s_ObjectRelation {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    QString NOTE;
    int UNIQUE = 0; // BOOL as read: a text column may carry any number
    std::int32_t ICON = 0;
    QString NAME;
};

// One permitted direction under REL_INDEX, from (OID, OTYPE) to (LINK_OID, LINK_OTYPE). Exists
// compares the two sides as given, so the reverse direction needs a row of its own.
struct s_ObjectRelationAllow {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t OID = 0;
    std::int32_t OTYPE = 0;
    std::int64_t LINK_OID = 0;
    std::int32_t LINK_OTYPE = 0;
    std::int64_t REL_INDEX = 0;
};

// One directed link: REG_ID is the end FindAdd searches by, LINK_REG_ID the end FindLink searches
// by.
struct s_ObjectRelation2 {
    std::int64_t ID = 0;
    // Both times are filled when a row is read; Add does not hand them to the recordset, so
    // setting them before a write has no effect on it.
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t LINK_REG_ID = 0;
    std::int64_t REL_INDEX = 0;
    CTimestamp DATE;
    std::int32_t SET0 = 0;
    QString TEXT;
};

using CObjectRelationAllowArray = CArrayEx<s_ObjectRelationAllow>;
using CObjectRelation2Array = CArrayEx<s_ObjectRelation2>;

class CDAOTabObjectRelation : public CDAODynamicTable<s_ObjectRelation>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OBJECT_RELATION"); }
    std::int64_t GetTableID() const override { return daoOBJECT_RELATION; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_ObjectRelation& row, CRecordsetU& rs, int& column) override;
};

class CDAOTabObjectRelationAllow : public CDAODynamicTable<s_ObjectRelationAllow>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OBJECT_RELATION_ALLOW"); }
    std::int64_t GetTableID() const override { return daoOBJECT_RELATION_ALLOW; }
    // An allow row has no name column to show, so its display value is empty.
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_ObjectRelationAllow& row, CRecordsetU& rs, int& column) override;

    // Appends the rows of `relIndex` and returns the array's new size, not the number of rows
    // added.
    int Find(CExtDatabase& db, std::int64_t relIndex, CObjectRelationAllowArray& out);
    // Whether a link from (oid, otype) to (linkOid, linkOtype) is allowed
    // under the index. A database error is logged and thrown on.
    bool Exists(CExtDatabase& db, std::int64_t oid, std::int32_t otype, std::int64_t relIndex, std::int64_t linkOid,
                std::int32_t linkOtype);
};

class CDAOTabObjectRelation2 : public CDAODynamicTable<s_ObjectRelation2>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OBJECT_RELATION2"); }
    std::int64_t GetTableID() const override { return daoOBJECT_RELATION2; }
    // Empty for links too; the TEXT column is not used for display.
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_ObjectRelation2& row, CRecordsetU& rs, int& column) override;

    // Takes a non-null row with its ID read before the write starts.
    int Add(CExtDatabase& db, s_ObjectRelation2* row);
    // Returns the size of `out` after appending, so earlier rows count as well.
    int FindAdd(CExtDatabase& db, std::int64_t regID, std::int64_t relIndex, CObjectRelation2Array& out);
    // Returns the links found by this call only, whatever `out` held before.
    int FindAddIDs(CExtDatabase& db, std::int64_t regID, std::int64_t relIndex, CExtIDArray& out);
    int FindLink(CExtDatabase& db, std::int64_t linkRegID, std::int64_t relIndex, CObjectRelation2Array& out);
    int FindLinkIDs(CExtDatabase& db, std::int64_t linkRegID, std::int64_t relIndex, CExtIDArray& out);
    // Result is 1 or 0, and `out` must point to a row.
    int Find(CExtDatabase& db, std::int64_t regID, std::int64_t linkRegID, std::int64_t relIndex, s_ObjectRelation2* out);

private:
    // Appends the rows meeting `condition`; errors are logged under `source` and thrown on.
    int ReadList(CExtDatabase& db, const QString& condition, const char16_t* source, CObjectRelation2Array& out);
};
