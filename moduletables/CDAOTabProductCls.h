// CDAOTabProductCls: the cached table object of PRODUCT_CLS (table 45): the
// product classification; shown by its name. Its Add writes the row; the
// edition module creates this object and registers it in the facade's table
// list, where every module finds it by table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_ProductCls {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME, CODE, DESCRIPTION;
};

class CDAOTabProductCls : public CModuleTable<s_ProductCls>
{
public:
    using CModuleTable<s_ProductCls>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("PRODUCT_CLS"); }
    std::int64_t GetTableID() const override { return daoPRODUCT_CLS; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_ProductCls& row, CRecordsetU& rs, int& column) override;

    // Inserts the class when its ID is 0 (writing the new ID back), else
    // rewrites that row; a class without REG_ID is registered first (object
    // type 1, the default language given). An empty NAME is stored as NULL,
    // an empty CODE or DESCRIPTION as an empty text. Results and errors as
    // CDAOTabOpportunity::Add.
    int Add(CExtDatabase& db, s_ProductCls* row, std::int64_t language);
};
