// CDAOTabOpportunityProduct: the cached table object of OPPORTUNITY_PRODUCT
// (table 41): the products of an opportunity; their display text is empty. Its
// Add, Find and GetProducts write and read the rows; the edition module creates
// this object and registers it in the facade's table list, where every module
// finds it by table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

struct s_OpportunityProduct {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t OPPORTUNITY = 0, PRODUCT = 0;
};

class CDAOTabOpportunityProduct : public CModuleTable<s_OpportunityProduct>
{
public:
    using CModuleTable<s_OpportunityProduct>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OPPORTUNITY_PRODUCT"); }
    std::int64_t GetTableID() const override { return daoOPPORTUNITY_PRODUCT; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_OpportunityProduct& row, CRecordsetU& rs, int& column) override;

    // Inserts the row when its ID is 0 (writing the new ID back), else
    // rewrites it; the rows have no registration of their own (REG_ID is the
    // opportunity's rID). Results and errors as CDAOTabOpportunity::Add.
    int Add(CExtDatabase& db, s_OpportunityProduct* row);
    // Appends the rows of the opportunity; the array's size after the call,
    // 0 after a database error (logged).
    int Find(CExtDatabase& db, std::int64_t opportunity, CArrayEx<s_OpportunityProduct>& out);
    // Appends the product-class IDs of the opportunity, in row order; the
    // array's size after the call.
    int GetProducts(CExtDatabase& db, std::int64_t opportunity, CExtIDArray& out);
};
