// The writer of COMMON rows, the share and translation entries of records.
#include "catalogue/CDAOTabLindex.h"
#include "catalogue/WriteRow.h"

#include "core/ExtArrays.h"
#include "core/db/CRecordsetU.h"

using namespace zq::catalogue;

namespace {

// TEXT is the encoded 2050-byte column (1,025 characters in any script);
// ID and REG_ID travel as decimal text.
class CRecordsetCommon : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("COMMON"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_Text(fx, "[NAME]", m_NAME, 255);
        RFX_TextU(fx, "[TEXT]", m_TEXT, 2050);
        RFX_Text(fx, "[DATABASES]", m_DATABASES, 255);
        RFX_Long(fx, "[RECURSIVE]", m_RECURSIVE);
        RFX_Text(fx, "[WHAT]", m_WHAT, 1000);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_Long(fx, "[SET0]", m_SET0);
        RFX_Text(fx, "[LANGUAGES]", m_LANGUAGES, 255);
    }
    CIDString m_ID, m_REG_ID;
    QString m_NAME, m_TEXT, m_DATABASES, m_WHAT, m_LANGUAGES;
    std::int32_t m_RECURSIVE = 0, m_SET0 = 0;
};

} // namespace

int CDAOTabCommon::Add(CExtDatabase& db, s_Common* row, int otype)
{
    return WriteListedRow<CRecordsetCommon>(
        *this, m_tableList, db, QStringLiteral("CDAOTabCommon::Add"), row->ID, row->REG_ID, otype, 0, [] {},
        [row](CRecordsetCommon& rs) {
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            rs.m_NAME = row->NAME;  // empty texts: NULL
            rs.m_TEXT = row->TEXT;
            JoinIntArray(rs.m_DATABASES, row->DATABASES, QStringLiteral(";"));
            StringList2String(rs.m_LANGUAGES, row->LANGUAGES, QStringLiteral(";"));
            rs.m_RECURSIVE = row->RECURSIVE;
            ConvertWhat(rs.m_WHAT, row->WHAT, 0);
            // WHAT is NOT NULL: an empty list is the empty text.
            rs.SetFieldNull(&rs.m_WHAT, false);
            rs.SetFieldDirty(&rs.m_WHAT);
            rs.m_SET0 = row->SET0;
            rs.SetFieldNull(&rs.m_SET0, false);
            rs.SetFieldDirty(&rs.m_SET0);
        });
}
