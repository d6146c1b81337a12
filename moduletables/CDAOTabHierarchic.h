// CDAOTabHierarchic: what a cached classification table offers besides the
// table operations: level arithmetic on codes whose levels add a fixed number
// of characters each, lookups by code and code prefix, IDs by level.
#pragma once

#include "core/CSegmentedText.h"
#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

class CExtDatabase;

// A record of a classification tree: its place is encoded in CODE.
struct s_Hierarchic {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t NAME = 0;         // STRING row of the name
    QString CODE;
    std::int64_t DESCRIPTION = 0;  // STRING2 row of the description
    std::int64_t PROPERTY[7] = {};
};

class CDAOTabHierarchic
{
public:
    virtual ~CDAOTabHierarchic() = default;

    // Level lengths, ended by 0.
    virtual const int* GetLevelLengths() const = 0;
    virtual s_Hierarchic GetRow(CExtDatabase& db, std::int64_t id) = 0;
    virtual void GetIDs(CExtDatabase& db, CExtIDArray& out) = 0;
    virtual QString GetTableName() const = 0;
    virtual std::int64_t GetTableID() const = 0;
    virtual CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) = 0;
    // The ID of the record with exactly that code; 0 when none, -1 after a database error.
    virtual std::int64_t Find(CExtDatabase& db, const QString& code) = 0;
    // Appends the IDs of the records whose code level has its bit (1 << level) in the mask.
    virtual void GetIDsByLevel(CExtDatabase& db, int levelMask, CExtIDArray& out) = 0;
    // Appends the IDs of the records whose code begins with the prefix (case-sensitive).
    virtual void FindByPrefix(CExtDatabase& db, const QString& prefix, CExtIDArray& out) = 0;

    int GetLevelCount() const;
    // "Coding: " and, for each level k from 1, the digit k once per character
    // of that level (GEOGRAPHIC_CLASSIFICATION: "Coding: 1122334444").
    QString GetCodingLabel() const;
    // 0 for codes up to the first length, ...; the level count past the last one.
    int GetLevel(const QString& code) const;
    // The code of the parent level; empty at level 0. Codes longer than all
    // levels together have no defined parent: they give the empty code, so a
    // walk up the tree stops there.
    QString GetParentCode(const QString& code) const;
    // Direction 1: non-zero PROPERTY values of the row to the array; 0: back.
    int CopyProperties(s_Hierarchic& row, CExtIDArray& values, int direction) const;
    virtual int GetPropertyCount() const = 0;
};
