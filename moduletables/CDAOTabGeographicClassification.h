// The cached table object of GEOGRAPHIC_CLASSIFICATION (table 81): a module
// table whose records form a tree by CODE levels 2, 2, 2, 4. Its lookups
// answer from memory when the whole table is cached (cache type 1) and from
// the database otherwise, with the same rows either way.
#pragma once

#include "moduletables/CDAOTabHierarchic.h"
#include "moduletables/CModuleTable.h"

// The GEOGRAPHIC_CLASSIFICATION row, written by the accounts module.
struct s_GeographicClassification : s_Hierarchic {
    QString INTERNATIONAL_TEL_PREFIX;
};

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

    // Empties the keyed control (CExtCombo, CExtList of the user-interface
    // layer, which sits above this library) and adds one item per record of
    // the levels in the mask: its display value in the language, keyed by its
    // ID. The combo is left with nothing chosen.
    template <class KeyedCombo>
    void FillComboBox(CExtDatabase& db, KeyedCombo& combo, std::int64_t language, int levelMask)
    {
        FillKeyedControl(db, combo, language, levelMask);
        combo.setCurrentIndex(-1);
    }
    template <class KeyedList>
    void FillListBox(CExtDatabase& db, KeyedList& list, std::int64_t language, int levelMask)
    {
        FillKeyedControl(db, list, language, levelMask);
    }

private:
    template <class KeyedControl>
    void FillKeyedControl(CExtDatabase& db, KeyedControl& control, std::int64_t language, int levelMask)
    {
        CExtIDArray ids;
        GetIDsByLevel(db, levelMask, ids);
        control.setEnabled(false);
        control.ResetContent();
        for (const std::int64_t id : ids)
            control.AddItem(GetDisplayValue(db, id, language, 0).GetText(), id);
        control.setEnabled(true);
    }
    bool InMemory() const { return GetCacheType() == 1; }
    void ReportError(const QString& text);
};
