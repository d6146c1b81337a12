// CDAOTabOpportunity: the cached table object of OPPORTUNITY (table 37):
// business opportunities; shown by their subject. Its Add writes the row (the
// opportunities module and whoever stores opportunities); the edition module
// creates this object and registers it in the facade's table list, where every
// module finds it by table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_Opportunity {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CTimestamp DATE;
    QString TEXT, SUBJECT;
    std::int32_t SET0 = 0;
    std::int64_t RESPONSIBLE = 0, CLIENT = 0;
    std::int32_t STATUS = 0;
    CTimestamp REMIND_DATE;
};

class CDAOTabOpportunity : public CModuleTable<s_Opportunity>
{
public:
    using CModuleTable<s_Opportunity>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OPPORTUNITY"); }
    std::int64_t GetTableID() const override { return daoOPPORTUNITY; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_Opportunity& row, CRecordsetU& rs, int& column) override;

    // Inserts the opportunity when its ID is 0 (writing the new ID back),
    // else rewrites that row; a record without REG_ID is registered first
    // (object type and default language as given). SUBJECT, SET0, STATUS,
    // RESPONSIBLE, CLIENT and dates without a value are stored as NULL (an
    // account ID of 0 or less is no account); an empty TEXT as an empty text.
    // 0, or -1 after a database error in its own transaction (rolled back,
    // logged, shown; ID and REG_ID as they were). Inside the caller's
    // transaction the error is logged and thrown on.
    int Add(CExtDatabase& db, s_Opportunity* row, std::int64_t language, int objectType);
};
