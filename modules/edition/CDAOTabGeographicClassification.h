// The cached table object of GEOGRAPHIC_CLASSIFICATION (table 81): a module
// table whose records form a tree by CODE levels 2, 2, 2, 4. Its lookups
// answer from memory when the whole table is cached (cache type 1) and from
// the database otherwise, with the same rows either way.
#pragma once

#include "modules/edition/CDAOTabHierarchic.h"
#include "modules/edition/CModuleTables.h"

class QComboBox;
class QListWidget;
class CExtCombo;
class CExtList;

namespace zq::edition {

class CDAOTabGeographicClassification : public CModuleTable<s_GeographicClassification>, public CDAOTabHierarchic
{
public:
    using CModuleTable<s_GeographicClassification>::CModuleTable;

    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("GEOGRAPHIC_CLASSIFICATION"); }
    std::int64_t GetTableID() const override { return 81; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_GeographicClassification& row, CRecordsetU& rs, int& column) override;
    void GetIDs(CExtDatabase& db, CExtIDArray& out) override { CModuleTable::GetIDs(db, out); }

    // CDAOTabHierarchic
    const int* GetLevelLengths() const override;
    s_Hierarchic GetRow(CExtDatabase& db, std::int64_t id) override { return Get(db, id); }
    std::int64_t Find(CExtDatabase& db, const QString& code) override;
    void GetIDsByLevel(CExtDatabase& db, int levelMask, CExtIDArray& out) override;
    void FindByPrefix(CExtDatabase& db, const QString& prefix, CExtIDArray& out) override;
    int GetPropertyCount() const override { return 0; }

    // Empties the control and adds one item per record of the levels in the
    // mask: its display value in the language, keyed by its ID.
    void FillComboBox(CExtDatabase& db, CExtCombo& combo, std::int64_t language, int levelMask);
    void FillListBox(CExtDatabase& db, CExtList& list, std::int64_t language, int levelMask);

private:
    bool InMemory() const { return GetCacheType() == 1; }
    void ReportError(const QString& text);
};

} // namespace zq::edition
