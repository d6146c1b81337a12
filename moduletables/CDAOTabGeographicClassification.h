// The cached table object of GEOGRAPHIC_CLASSIFICATION (table 81): a module
// table whose records form a tree by CODE levels 2, 2, 2, 4. Its lookups
// answer from memory when the whole table is cached (cache type 1) and from
// the database otherwise, with the same rows either way.
#pragma once

#include "moduletables/CDAOTabHierarchic.h"
#include "moduletables/CModuleTable.h"

class CMultiString;

// The GEOGRAPHIC_CLASSIFICATION row, written by the accounts module.
struct s_GeographicClassification : s_Hierarchic {
    QString INTERNATIONAL_TEL_PREFIX;
};

class CDAOTabGeographicClassification : public CModuleTable<s_GeographicClassification>, public CDAOTabHierarchic
{
public:
    using CModuleTable<s_GeographicClassification>::CModuleTable;

    // The level mask of the countries: level 1, below the continents and
    // oceans (level 0) and above their regions and districts.
    static constexpr int CountryLevelMask = 1 << 1;

    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("GEOGRAPHIC_CLASSIFICATION"); }
    std::int64_t GetTableID() const override { return daoGEOGRAPHIC_CLASSIFICATION; }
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

    // Inserts the record when its ID is 0 (the new ID written back), else
    // rewrites that row; a record without REG_ID is registered first (object
    // type 1, `language` as its default language). A given `name` is saved
    // into the STRING row NAME refers to (a new one when NAME is 0), a given
    // `description` likewise into STRING2; all in one transaction. CODE is
    // written as it is (an empty code as the empty text), DESCRIPTION 0 as
    // NULL. 0, or -1 after a database error in its own transaction (rolled
    // back, logged, shown; ID, REG_ID, NAME and DESCRIPTION given back as they
    // were). Inside the caller's transaction the error is logged and thrown on.
    int Add(CExtDatabase& db, s_GeographicClassification& row, std::int64_t language, const CMultiString* name,
            const CMultiString* description);
    // The display texts of the row's property references, separated by
    // `separator`; empty without looking further when the table has no
    // property columns (as this one) or the row sets none.
    CSegmentedText GetPropertiesText(CExtDatabase& db, const s_GeographicClassification& row, std::int64_t language,
                                     const QString& separator);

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
    bool InMemory() const { return GetCacheType() == CacheAll; }
    void ReportError(const QString& source, const QString& text);
};
