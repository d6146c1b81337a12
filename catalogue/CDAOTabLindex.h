// The code-list tables: SPECIALS (38), LINDEX (67), LINDEX_ELEM (73) and
// COMMON (102) with its list columns.
#pragma once

#include "catalogue/CDAODynamicTable.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include "core/SelectRow.h"

#include <QList>
#include <QString>

#include <cstdint>

class CDAODynamicTableList;
class CMultiString;

struct s_Specials {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t NAME = 0;        // STRING row of the name
    std::int64_t DESCRIPTION = 0; // STRING row of the description
};

struct s_Lindex {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int32_t LINDEX = 0; // the list number
    QString NAME;
    std::int32_t CODING = 0;
};

struct s_LindexElem {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    std::int32_t VALUE = 0;
    std::int64_t LINDEX = 0; // the LINDEX row, not the list number
    QString NOTE;
};

struct s_CommonWhat {
    std::int64_t ID = 0;
    std::int32_t value = 0;
};
using CCommonWhatArray = CArrayEx<s_CommonWhat>;

struct s_Common {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    QString TEXT;
    CExtIntArray DATABASES;
    CExtStringArray LANGUAGES;
    std::int32_t RECURSIVE = 0;
    CCommonWhatArray WHAT;
    std::int32_t SET0 = 0;
};

// Object types of COMMON entries (REGISTRATION.OTYPE), RECURSIVE bits (how far
// an entry reaches from its roots) and SET0 bits.
inline constexpr int COMMON_TYPE_SHARE = 1;
inline constexpr int COMMON_TYPE_TRANSLATION = 2;
inline constexpr std::int32_t COMMON_MAIN_OBJECT = 0x1;
inline constexpr std::int32_t COMMON_DIRECT_CHILDS = 0x2;
inline constexpr std::int32_t COMMON_RECURSIVE = 0x4;
inline constexpr std::int32_t COMMON_ACTIVE = 0x1;

using CLindexElemArray = CArrayEx<s_LindexElem>;

class CTabSpecials : public CDAODynamicTable<s_Specials>
{
public:
    explicit CTabSpecials(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("SPECIALS"); }
    std::int64_t GetTableID() const override { return daoSPECIALS; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_Specials& row, CRecordsetU& rs, int& column) override;

    // Inserts or updates the row (a new one registered first in `language`);
    // a given `name` is saved first as the STRING under the record and its ID
    // goes into NAME. 0, or -1 (CodeListAdds.cpp).
    virtual int Add(CExtDatabase& db, s_Specials* row, std::int64_t language, const CMultiString* name = nullptr);

private:
    CDAODynamicTableList* m_tableList;
};

class CDAOTabLindex : public CDAODynamicTable<s_Lindex>
{
public:
    explicit CDAOTabLindex(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("LINDEX"); }
    std::int64_t GetTableID() const override { return daoLINDEX; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_Lindex& row, CRecordsetU& rs, int& column) override;

    virtual void FillSelectRows(CExtDatabase& db, std::int32_t number, QList<s_SelectRow>& out);
    virtual std::int32_t GetCoding(CExtDatabase& db, std::int32_t number);
    virtual std::int64_t FindByNumber(CExtDatabase& db, std::int32_t number);
    // Inserts or updates; an empty NAME is stored as an empty text (CodeListAdds.cpp).
    virtual int Add(CExtDatabase& db, s_Lindex* row, std::int64_t language);

private:
    CDAODynamicTableList* m_tableList;
};

class CDAOTabLindexElem : public CDAODynamicTable<s_LindexElem>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("LINDEX_ELEM"); }
    std::int64_t GetTableID() const override { return daoLINDEX_ELEM; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_LindexElem& row, CRecordsetU& rs, int& column) override;

    virtual int Find(CExtDatabase& db, std::int64_t lindex, std::int32_t value, s_LindexElem* out);
    virtual bool FindByLindex(CExtDatabase& db, std::int64_t lindex, CLindexElemArray& out);
    virtual CSegmentedText GetName(CExtDatabase& db, std::int64_t lindex, std::int32_t value);
    // Inserts or updates; elements are not registered, VALUE 0 is stored as 0.
    virtual int Add(CExtDatabase& db, s_LindexElem* row);
};

class CDAOTabCommon : public CDAODynamicTable<s_Common>
{
public:
    explicit CDAOTabCommon(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("COMMON"); }
    std::int64_t GetTableID() const override { return daoCOMMON; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_Common& row, CRecordsetU& rs, int& column) override;

    // direction 1: text into the array; 0: the array into the text.
    static void ConvertWhat(QString& text, CCommonWhatArray& what, int direction);

    // Inserts (ID 0) or updates the row; a row without REG_ID is registered
    // first with object type `otype` (COMMON_TYPE_*; unused otherwise), in the
    // same transaction. Empty NAME, TEXT, DATABASES and LANGUAGES are stored
    // as NULL, an empty WHAT as ''. 0, or -1 after a database error in its own
    // transaction (rolled back, logged, ID and REG_ID given back); inside the
    // caller's transaction the error is logged and thrown on (CommonAdd.cpp).
    virtual int Add(CExtDatabase& db, s_Common* row, int otype);

private:
    CDAODynamicTableList* m_tableList;
};

// Index of the first entry with that ID and value, -1 when there is none.
int FindWhatEntry(std::int64_t id, std::int32_t value, const CCommonWhatArray& what);
