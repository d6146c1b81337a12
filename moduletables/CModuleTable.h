// CModuleTable: the base of the cached table objects of the feature modules'
// tables (TASK, TASK_RECURRENCE, NOTE, JFILE3, ACCOUNT, OPPORTUNITY,
// PRODUCT_CLS, OPPORTUNITY_PRODUCT, GEOGRAPHIC_CLASSIFICATION), and what their
// column lists and row readers share. The edition module creates one object
// per table; every module finds it by table ID in the facade's table list.
#pragma once

#include "catalogue/CDAODynamicTable.h"
#include "catalogue/RowReader.h"

#include <initializer_list>

class CDAODynamicTableList;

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

namespace zq::moduletables {

// The quoted, comma-separated column list of plain names.
QString QuotedColumns(std::initializer_list<const char*> names);

// A display text; empty for an empty value.
CSegmentedText PlainText(const QString& text);

// The search columns of the tables that have a subject and a text.
const s_SearchColumn* SubjectTextColumns();

// ID, CREATE_TIME, UPDATE_TIME and REG_ID: the columns every one of these
// tables lists first.
template <class Row>
void ReadRecordHead(Row& row, CRecordsetU& rs, int& column)
{
    using namespace zq::catalogue;
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
}

} // namespace zq::moduletables
