// NOTE: columns, row reader, display text, search columns and the note writer.
#include "core/db/TransactionScope.h"
#include "moduletables/CDAOTabNote.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/WriteRow.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

namespace {

// The write recordset of NOTE; CREATE_TIME and UPDATE_TIME are the database's.
class CRecordsetNote : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("NOTE"); }
    // Binds each member to its column by name, so the order here need not follow GetColumns. The
    // brackets are needed because names such as FROM are SQL keywords.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_Timestamp(fx, "[DATE]", m_DATE);
        RFX_TextU(fx, "[TEXT]", m_TEXT, 20050);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_TextU(fx, "[CRC]", m_CRC, 255);
        RFX_TextU(fx, "[PR_ENTRYID]", m_PR_ENTRYID, 255);
        RFX_Long(fx, "[SET0]", m_SET0);
        RFX_Timestamp(fx, "[REMIND_DATE]", m_REMIND_DATE);
        RFX_TextU(fx, "[REMIND_TEXT]", m_REMIND_TEXT, 250);
        RFX_TextU(fx, "[SUBJECT]", m_SUBJECT, 255);
        RFX_IDString(fx, "[FROM]", m_FROM);
        RFX_IDString(fx, "[REMIND_RESPONSIBLE]", m_REMIND_RESPONSIBLE);
    }

    CIDString m_ID, m_REG_ID, m_FROM, m_REMIND_RESPONSIBLE;
    CTimestamp m_DATE, m_REMIND_DATE;
    QString m_TEXT, m_CRC, m_PR_ENTRYID, m_REMIND_TEXT, m_SUBJECT;
    std::int32_t m_SET0 = 0;
};

} // namespace

// DB2Row reads these columns by position. A column added, moved or removed here needs the same
// change there, or every later field takes its neighbour's value.
QString CDAOTabNote::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TEXT", "CRC", "PR_ENTRYID", "SET0",
                          "REMIND_DATE", "REMIND_TEXT", "SUBJECT", "FROM", "REMIND_RESPONSIBLE"});
}

// ReadRecordHead takes the first four columns, ID to REG_ID; the reads after it follow the rest of
// GetColumns one by one, with `column` carrying the position along.
void CDAOTabNote::DB2Row(s_Note& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.DATE = ReadTime(rs, column);
    row.TEXT = ReadText(rs, column);
    row.CRC = ReadText(rs, column);
    row.PR_ENTRYID = ReadText(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.REMIND_DATE = ReadTime(rs, column);
    row.REMIND_TEXT = ReadText(rs, column);
    row.SUBJECT = ReadText(rs, column);
    row.FROM = ReadNumber(rs, column);
    row.REMIND_RESPONSIBLE = ReadNumber(rs, column);
}

// A note has one subject for all languages, so language and mode are ignored.
CSegmentedText CDAOTabNote::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainText(Get(db, id).SUBJECT);
}

const s_SearchColumn* CDAOTabNote::GetSearchColumns() const { return SubjectTextColumns(); }

// Registers a new note if needed and then writes its row, both under one transaction, so that a
// failed row leaves no registration behind.
int CDAOTabNote::Add(CExtDatabase& db, s_Note* note, std::int64_t language, int objectType)
{
    // Has to be asked before the scope below opens a transaction; afterwards a pending one would
    // no longer tell whether it is the caller's.
    const bool own = db.NoTransPending();
    const std::int64_t givenID = note->ID;
    const std::int64_t givenRegID = note->REG_ID;
    try {
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        // Both must be 0: a new note that brings a REG_ID keeps it, and an existing note is never
        // registered here, even when its REG_ID is 0.
        if (note->ID == 0 && note->REG_ID == 0) {
            auto* registration = m_tableList->Get<CDAOTabRegistration>(daoREGISTRATION);
            note->REG_ID = registration->GenerateRegID(db, GetTableID(), objectType, language);
            // A failed registration is turned into a database exception so that it takes the same
            // way out as a failed write: no commit, both IDs restored, then reported or thrown on.
            if (note->REG_ID <= 0) {
                CDBException e;
                e.m_strError = QStringLiteral("The note could not be registered");
                throw e;
            }
        }
        // Inside the transaction: an error is logged there and thrown on to here.
        WriteRow<CRecordsetNote>(*this, db, QStringLiteral("CDAOTabNote::Add"), note->ID, [note](CRecordsetNote& rs) {
            // The lambda holds the pointer and not a copy, so it sees the note as it stands when
            // WriteRow calls it, including a REG_ID generated above.
            rs.m_ID.SetInt64(note->ID);
            rs.m_DATE = note->DATE;
            rs.m_TEXT = note->TEXT;
            rs.m_REG_ID.SetInt64(note->REG_ID);
            rs.m_CRC = note->CRC;
            rs.m_PR_ENTRYID = note->PR_ENTRYID;
            rs.m_SET0 = note->SET0;
            rs.m_REMIND_DATE = note->REMIND_DATE;
            rs.m_REMIND_TEXT = note->REMIND_TEXT;
            rs.m_SUBJECT = note->SUBJECT;
            rs.m_FROM.SetInt64(note->FROM);
            rs.m_REMIND_RESPONSIBLE.SetInt64(note->REMIND_RESPONSIBLE);
            // An empty text and subject are texts, never NULL.
            rs.SetFieldNull(&rs.m_TEXT, false);
            rs.SetFieldNull(&rs.m_SUBJECT, false);
        }, &note->UPDATE_TIME);
        // Reached only when both steps succeeded. On an exception the scope is destroyed without a
        // commit before the handler runs, so no transaction of this method stays open while the
        // error is shown.
        transaction.Commit();
    } catch (const CDBException& e) {
        // A retry must write new rows, not change the ones rolled back.
        note->ID = givenID;
        note->REG_ID = givenRegID;
        // The caller owns the transaction and must learn that its work failed; a mere -1 could be
        // overlooked and the rest committed.
        if (!own)
            throw;
        e.ReportError();
        return -1;
    }
    return 0;
}
