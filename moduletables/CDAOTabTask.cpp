// TASK: columns, row reader, display text, search columns and the writer.
#include "core/db/TransactionScope.h"
#include "moduletables/CDAOTabTask.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/WriteRow.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

namespace {

// Carries s_Task rows to and from TASK by two separate routes. Reading goes by position:
// GetColumns fixes the order and DB2Row takes the values in that order. Writing goes by name: Fill
// copies the row into the recordset's fields, which DoFieldExchange binds to their columns. Add
// puts the REGISTRATION row and the TASK row into one transaction and gives the caller its own IDs
// back when either step fails.
class CRecordsetTask : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("TASK"); }
    // CREATE_TIME and UPDATE_TIME are read by DB2Row but not bound here, so Fill has no field for
    // them; Add hands UPDATE_TIME to WriteRow by pointer instead.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_TextU(fx, "[TEXT]", m_TEXT, 2050);
        RFX_Long(fx, "[TYPE]", m_TYPE);
        RFX_Long(fx, "[SET0]", m_SET0);
        RFX_Timestamp(fx, "[DATE]", m_DATE);
        RFX_TextU(fx, "[SUBJECT]", m_SUBJECT, 255);
        RFX_Long(fx, "[PRIORITY]", m_PRIORITY);
        RFX_Timestamp(fx, "[REC_END]", m_REC_END);
        RFX_Long(fx, "[DURATION]", m_DURATION);
        RFX_Long(fx, "[REMIND]", m_REMIND);
        RFX_Long(fx, "[REC_TYPE]", m_REC_TYPE);
        RFX_Long(fx, "[REC_EVERY]", m_REC_EVERY);
        RFX_Long(fx, "[REC_WEEK_DAYS]", m_REC_WEEK_DAYS);
        RFX_Long(fx, "[REC_MONTH_DAY]", m_REC_MONTH_DAY);
        RFX_IDString(fx, "[RESPONSIBLE]", m_RESPONSIBLE);
        RFX_IDString(fx, "[SUPERVISOR]", m_SUPERVISOR);
        RFX_Timestamp(fx, "[REC_START]", m_REC_START);
    }

    // Every column from the row: IDs as decimal text (0 is NULL), null
    // timestamps as NULL, DURATION and REMIND always as numbers, an empty
    // SUBJECT as the empty text.
    void Fill(const s_Task& row)
    {
        m_ID.SetInt64(row.ID);
        m_REG_ID.SetInt64(row.REG_ID);
        m_TEXT = row.TEXT;
        m_TYPE = row.TYPE;
        m_SET0 = row.SET0;
        m_DATE = row.DATE;
        m_SUBJECT = row.SUBJECT;
        // An empty subject could otherwise pass for no value: the null state is cleared and the
        // field marked as changed after the assignment.
        SetFieldNull(&m_SUBJECT, false);
        SetFieldDirty(&m_SUBJECT);
        m_PRIORITY = row.PRIORITY;
        m_REC_END = row.REC_END;
        m_DURATION = row.DURATION;
        // A DURATION of 0 is a value, not a missing one, so its null state is cleared by hand, as
        // for REMIND below.
        SetFieldNull(&m_DURATION, false);
        m_REMIND = row.REMIND;
        SetFieldNull(&m_REMIND, false);
        m_REC_TYPE = row.REC_TYPE;
        m_REC_EVERY = row.REC_EVERY;
        m_REC_WEEK_DAYS = row.REC_WEEK_DAYS;
        m_REC_MONTH_DAY = row.REC_MONTH_DAY;
        m_RESPONSIBLE.SetInt64(row.RESPONSIBLE);
        m_SUPERVISOR.SetInt64(row.SUPERVISOR);
        m_REC_START = row.REC_START;
    }

    CIDString m_ID, m_REG_ID, m_RESPONSIBLE, m_SUPERVISOR;
    QString m_TEXT, m_SUBJECT;
    std::int32_t m_TYPE = 0, m_SET0 = 0, m_PRIORITY = 0, m_DURATION = 0, m_REMIND = 0, m_REC_TYPE = 0,
                 m_REC_EVERY = 0, m_REC_WEEK_DAYS = 0, m_REC_MONTH_DAY = 0;
    CTimestamp m_DATE, m_REC_END, m_REC_START;
};

// Shared by WriteRow and Add's own handler, so both log under one name.
const QString AddSource = QStringLiteral("CDAOTabTask::Add");

// Turns a refused registration into a CDBException, so that Add's database handler restores the
// IDs, logs and reports it like a failed statement.
[[noreturn]] void ThrowNotRegistered()
{
    CDBException e(SQL_ERROR);
    e.m_strError = QStringLiteral("the task was not registered");
    throw e;
}

} // namespace

QString CDAOTabTask::GetColumns() const
{
    // DB2Row reads by position: a column added, removed or moved here needs the same change there.
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "TEXT", "TYPE", "SET0", "DATE", "SUBJECT",
                          "PRIORITY", "REC_END", "DURATION", "REMIND", "REC_TYPE", "REC_EVERY", "REC_WEEK_DAYS",
                          "REC_MONTH_DAY", "RESPONSIBLE", "SUPERVISOR", "REC_START"});
}

void CDAOTabTask::DB2Row(s_Task& row, CRecordsetU& rs, int& column)
{
    // Takes the first four columns; the reads below start at TEXT.
    ReadRecordHead(row, rs, column);
    row.TEXT = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.DATE = ReadTime(rs, column);
    row.SUBJECT = ReadText(rs, column);
    row.PRIORITY = ReadInt(rs, column);
    row.REC_END = ReadTime(rs, column);
    row.DURATION = ReadInt(rs, column);
    row.REMIND = ReadInt(rs, column);
    row.REC_TYPE = ReadInt(rs, column);
    row.REC_EVERY = ReadInt(rs, column);
    row.REC_WEEK_DAYS = ReadInt(rs, column);
    row.REC_MONTH_DAY = ReadInt(rs, column);
    row.RESPONSIBLE = ReadNumber(rs, column);
    row.SUPERVISOR = ReadNumber(rs, column);
    row.REC_START = ReadTime(rs, column);
}

CSegmentedText CDAOTabTask::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Task row;
    return GetElement(db, id, row) ? PlainText(row.SUBJECT) : CSegmentedText();
}

const s_SearchColumn* CDAOTabTask::GetSearchColumns() const { return SubjectTextColumns(); }

int CDAOTabTask::Add(CExtDatabase& db, s_Task* row, std::int64_t language, int kind)
{
    // Must be asked before the scope below opens a transaction, or the answer would be about that
    // one and not the caller's.
    const bool own = db.NoTransPending();
    const std::int64_t givenID = row->ID;
    const std::int64_t givenRegID = row->REG_ID;
    bool logged = false;
    try {
        // Lives inside the try, so it is destroyed before a handler runs: a transaction opened
        // here has ended before ReportError shows its message.
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        if (row->REG_ID == 0) {
            // The table list, kind and language are used on this path only; a row that already has
            // a REG_ID keeps its registration.
            const std::int64_t rID = m_tableList->Get<CDAOTabRegistration>(daoREGISTRATION)->GenerateRegID(db, GetTableID(), kind, language);
            // A failed registration is no rID: the row is not written with it.
            if (rID <= 0)
                ThrowNotRegistered();
            // Has to precede WriteRow, whose Fill copies REG_ID into the recordset.
            row->REG_ID = rID;
        }
        // Inside this transaction: WriteRow logs a failed write and throws it on.
        logged = true;
        WriteRow<CRecordsetTask>(*this, db, AddSource, row->ID, [row](CRecordsetTask& rs) { rs.Fill(*row); }, &row->UPDATE_TIME);
        transaction.Commit();
    } catch (const CDBException& e) {
        // The row may already hold IDs that were rolled back. Given ID 0 and REG_ID 0, a
        // registration answering 812 and then a failed insert, REG_ID goes from 812 back to 0, and
        // a retry registers anew.
        row->ID = givenID;
        row->REG_ID = givenRegID;
        if (!logged)
            zq::RootLog().LogSource(AddSource, LogLevel::Error, u"%s", e.m_strError);
        // The caller's transaction holds more than this row, so the caller must learn of the error
        // and end it.
        if (!own)
            throw;
        e.ReportError();
        return -1;
    } catch (...) {
        // Not a database error (a table object missing): nothing stays half done.
        row->ID = givenID;
        row->REG_ID = givenRegID;
        throw;
    }
    return 0;
}
