// TASK_RECURRENCE: columns, row reader, the writer and the finds.
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "catalogue/WriteRow.h"

using namespace zq::catalogue;
using namespace zq::moduletables;
using zq::db::QueryParam;

namespace {

// Stores and finds the rows that tie one occurrence of a recurrent task to its override task. The
// single-row finds differ only in their condition and share FindFirst; the two list finds collect
// rows through ReadWhere. Their database errors end in FindFailed, which answers or throws
// depending on whether a transaction is open. Add writes one row and leaves errors to WriteRow.
class CRecordsetTaskRecurrence : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("TASK_RECURRENCE"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_Timestamp(fx, "[DATE]", m_DATE);
        RFX_IDString(fx, "[TASK]", m_TASK);
        RFX_IDString(fx, "[TASK_OVERRIDE]", m_TASK_OVERRIDE);
    }

    CIDString m_ID, m_REG_ID, m_TASK, m_TASK_OVERRIDE;
    CTimestamp m_DATE;
};

// Logs a failed find; shows it when no transaction of a caller is open, else
// throws it on.
int FindFailed(CExtDatabase& db, const char16_t* source, const CDBException& e)
{
    zq::RootLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"%s", e.m_strError);
    // A mere -1 could be missed here: AdvanceRecurrentTask looks only at the found row's ID and
    // would take a failed find for a day without override.
    if (!db.NoTransPending())
        throw e;
    e.ReportError();
    return -1;
}

} // namespace

QString CDAOTabTaskRecurrence::GetColumns() const
{
    // The order is the one DB2Row reads in; change both together.
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TASK", "TASK_OVERRIDE"});
}

void CDAOTabTaskRecurrence::DB2Row(s_TaskRecurrence& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.DATE = ReadTime(rs, column);
    row.TASK = ReadNumber(rs, column);
    row.TASK_OVERRIDE = ReadNumber(rs, column);
}

CSegmentedText CDAOTabTaskRecurrence::GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) { return {}; }
const s_SearchColumn* CDAOTabTaskRecurrence::GetSearchColumns() const { return nullptr; }

int CDAOTabTaskRecurrence::Add(CExtDatabase& db, s_TaskRecurrence* row)
{
    // Needs no transaction or handler of its own, unlike CDAOTabTask::Add: REG_ID is the recurrent
    // task's, so nothing is registered first and this row is the whole write.
    return WriteRow<CRecordsetTaskRecurrence>(*this, db, QStringLiteral("CDAOTabTaskRecurrence::Add"), row->ID,
                                              [row](CRecordsetTaskRecurrence& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_REG_ID.SetInt64(row->REG_ID);
        rs.m_DATE = row->DATE;
        rs.m_TASK.SetInt64(row->TASK);
        rs.m_TASK_OVERRIDE.SetInt64(row->TASK_OVERRIDE);
    });
}

int CDAOTabTaskRecurrence::FindFirst(CExtDatabase& db, const QString& condition, const zq::db::QueryParams& params,
                                     const char16_t* source, s_TaskRecurrence* out)
{
    try {
        // Read into a local row, so that a miss or an error leaves the caller's `out` as it was.
        s_TaskRecurrence found;
        if (!ReadFirstWhere(db, condition, found, params))
            return 0;
        *out = found;
        return 1;
    } catch (const CDBException& e) {
        return FindFailed(db, source, e);
    }
}

int CDAOTabTaskRecurrence::Find(CExtDatabase& db, std::int64_t taskID, const CTimestamp& date, s_TaskRecurrence* out)
{
    // The day as a range of the column's own values, [00:00, next day 00:00):
    // the index on DATE serves it and no dialect's date function is needed.
    // The literals are made from numbers only.
    const std::int64_t day = TimestampDayNumber(date);
    // A null timestamp lends its 00:00 as the time of day for both bounds.
    const CTimestamp midnight;
    const QString from = Timestamp2SQL(DayNumberToTimestamp(day, midnight));
    // Counting in day numbers needs no case for a month's end: for 31 January 15:30 the range runs
    // from 31 January 00:00 up to, but without, 1 February 00:00.
    const QString to = Timestamp2SQL(DayNumberToTimestamp(day + 1, midnight));
    // DATE is quoted because it is also an SQL keyword.
    return FindFirst(db, QStringLiteral("TASK = ? AND \"DATE\" >= '%1' AND \"DATE\" < '%2'").arg(from, to),
                     {QueryParam::Int64(taskID)}, u"CDAOTabTaskRecurrence::Find", out);
}

int CDAOTabTaskRecurrence::Find(CExtDatabase& db, std::int64_t taskID, std::int64_t overrideID, s_TaskRecurrence* out)
{
    return FindFirst(db, QStringLiteral("TASK = ? AND TASK_OVERRIDE = ?"),
                     {QueryParam::Int64(taskID), QueryParam::Int64(overrideID)}, u"CDAOTabTaskRecurrence::Find",
                     out);
}

int CDAOTabTaskRecurrence::Find(CExtDatabase& db, std::int64_t taskID, CTaskRecurrenceArray* out)
{
    out->clear();
    try {
        ReadWhere(db, QStringLiteral("TASK = ?"), [&](const s_TaskRecurrence& row) {
            out->push_back(row);
            return true;
        }, {QueryParam::Int64(taskID)});
    } catch (const CDBException& e) {
        // The -1 is dropped because this find answers a count; in a caller's transaction
        // FindFailed throws and the return below is not reached.
        FindFailed(db, u"CDAOTabTaskRecurrence::Find", e);
        return 0;
    }
    return static_cast<int>(out->size());
}

int CDAOTabTaskRecurrence::FindParent(CExtDatabase& db, std::int64_t overrideID, CTaskRecurrenceArray& out)
{
    // Collected apart from `out`, so an error halfway adds nothing to it, whereas the find above
    // keeps what it has read.
    CTaskRecurrenceArray rows;
    try {
        ReadWhere(db, QStringLiteral("TASK_OVERRIDE = ?"), [&](const s_TaskRecurrence& row) {
            rows.push_back(row);
            return true;
        }, {QueryParam::Int64(overrideID)});
    } catch (const CDBException& e) {
        FindFailed(db, u"CDAOTabTaskRecurrence::FindParent", e);
        return 0;
    }
    out.insert(out.end(), rows.begin(), rows.end());
    // Judges the whole of `out`, not this read: if it came in with two rows and none matched, the
    // answer is still 1. Pass an empty array to learn about `overrideID` alone.
    return out.empty() ? 0 : 1;
}
