// The cached table objects of eight feature-module tables (TASK,
// TASK_RECURRENCE, NOTE, JFILE3, ACCOUNT, OPPORTUNITY, PRODUCT_CLS,
// OPPORTUNITY_PRODUCT): identity, column list, row reader, display text and
// search columns. The classification table is in CDAOTabGeographicClassification.h.
#pragma once

#include "modules/edition/ModuleRows.h"

#include "catalogue/CDAODynamicTable.h"

class CDAODynamicTableList;

namespace zq::edition {

// A module table object that knows the facade's table list (for lookups in
// other tables); null is allowed where the table needs none.
template <class D>
class CModuleTable : public CDAODynamicTable<D>
{
public:
    explicit CModuleTable(CDAODynamicTableList* tableList = nullptr) : m_tableList(tableList) {}

protected:
    CDAODynamicTableList* m_tableList;
};

#define ZQ_EDITION_TABLE(Class, Row, Name, ID)                                                          \
    class Class : public CModuleTable<Row>                                                              \
    {                                                                                                   \
    public:                                                                                             \
        using CModuleTable<Row>::CModuleTable;                                                          \
        QString GetColumns() const override;                                                            \
        QString GetTableName() const override { return QStringLiteral(Name); }                          \
        std::int64_t GetTableID() const override { return ID; }                                         \
        CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language,        \
                                       int mode) override;                                              \
        const s_SearchColumn* GetSearchColumns() const override;                                        \
        void DB2Row(Row& row, CRecordsetU& rs, int& column) override;                                   \
    };

ZQ_EDITION_TABLE(CTabTask, s_Task, "TASK", 35)
ZQ_EDITION_TABLE(CTabTaskRecurrence, s_TaskRecurrence, "TASK_RECURRENCE", 117)
ZQ_EDITION_TABLE(CTabNote, s_Note, "NOTE", 103)
ZQ_EDITION_TABLE(CTabFile3, s_File3, "JFILE3", 101)
ZQ_EDITION_TABLE(CTabAccount, s_Account, "ACCOUNT", 104)
ZQ_EDITION_TABLE(CTabOpportunity, s_Opportunity, "OPPORTUNITY", 37)
ZQ_EDITION_TABLE(CTabProductCls, s_ProductCls, "PRODUCT_CLS", 45)
ZQ_EDITION_TABLE(CTabOpportunityProduct, s_OpportunityProduct, "OPPORTUNITY_PRODUCT", 41)

#undef ZQ_EDITION_TABLE

// The quoted, comma-separated column list of plain names.
QString QuotedColumns(std::initializer_list<const char*> names);

} // namespace zq::edition
