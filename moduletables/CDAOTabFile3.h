// CDAOTabFile3: the cached table object of JFILE3 (table 101): stored files;
// shown by their name. The row record is written by the files module; the
// edition module creates this object and registers it in the facade's table
// list, where every module finds it by table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_File3 {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    std::int32_t COMPRESSED = 0, SIZE = 0, DBSIZE = 0;
    QString DESCRIPTION, CRC;
};

class CDAOTabFile3 : public CModuleTable<s_File3>
{
public:
    using CModuleTable<s_File3>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("JFILE3"); }
    std::int64_t GetTableID() const override { return 101; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_File3& row, CRecordsetU& rs, int& column) override;
};
