// The items table the record-operation tests and benchmark work on: its
// table object as a module registers it (the display value is the name) and
// the rows that make T_ITEM a record table.
#pragma once

#include "catalogue/CDAODynamicTable.h"
#include "catalogue/RowReader.h"
#include "platform/fbcreate/FbSession.h"

#include <QString>

#include <cstdint>

namespace zq::recopstest {

struct s_ItemRow {
    std::int64_t ID = 0;
    QString NAME;
};

class ItemTable : public CDAODynamicTable<s_ItemRow> {
public:
    QString GetColumns() const override { return QStringLiteral("ID, NAME"); }
    QString GetTableName() const override { return QStringLiteral("T_ITEM"); }
    std::int64_t GetTableID() const override { return 900; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int) override
    {
        return CSegmentedText(
            db.SQL2String(QStringLiteral("SELECT NAME FROM T_ITEM WHERE ID = ?"), false, {zq::db::QueryParam::Int64(id)}));
    }
    void DB2Row(s_ItemRow& row, CRecordsetU& rs, int& column) override
    {
        row.ID = zq::catalogue::ReadNumber(rs, column);
        row.NAME = zq::catalogue::ReadText(rs, column);
    }
};

// T_ITEM (table 900) with its object type 1901; item rows belong to their
// record (the record graph follows REG_ID).
inline void CreateItemTable(zq::fb::FbSession& s)
{
    s.execute("CREATE TABLE T_ITEM (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, CREATE_TIME TIMESTAMP, UPDATE_TIME TIMESTAMP, "
              "REG_ID NUMERIC(18,0), NAME VARCHAR(255))");
    // A record table whose records have owners (bit 64), like tasks or notes.
    s.execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (900, 'T_ITEM', 76)");
    s.execute("INSERT INTO OBJECT (ID, NAME, \"TYPE\", ICON) VALUES (900, 'Item', 0, 0)");
    s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (1901, 'Leaf', 900, 1, 1)");
    s.execute("INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"_COLUMN\", \"TYPE\") VALUES (1900, 900, 63, 'REG_ID', 85)");
}

} // namespace zq::recopstest
