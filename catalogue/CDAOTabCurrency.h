// The cached table object of CURRENCY (72), a code list: the currency's name
// and a long multi-language description (a STRING2 row). The code-lists
// module registers it in the table list and writes its rows.
#pragma once

#include "catalogue/CDAODynamicTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_Currency {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    std::int64_t DESCRIPTION = 0; // STRING2 row of the description, 0 none
};

class CDAODynamicTableList;

class CDAOTabCurrency : public CDAODynamicTable<s_Currency>
{
public:
    // The table list serves the REGISTRATION object that Add needs.
    explicit CDAOTabCurrency(CDAODynamicTableList* tableList = nullptr) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("CURRENCY"); }
    std::int64_t GetTableID() const override { return daoCURRENCY; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_Currency& row, CRecordsetU& rs, int& column) override;

    // Inserts or updates the row (a new one registered first in `language`);
    // DESCRIPTION 0 is stored as NULL. 0, or -1 (CodeListAdds.cpp).
    virtual int Add(CExtDatabase& db, s_Currency* row, std::int64_t language);

private:
    CDAODynamicTableList* m_tableList;
};
