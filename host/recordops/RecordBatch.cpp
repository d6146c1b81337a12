// The per-record run of the record operations.
#include "host/recordops/RecordBatch.h"
#include "host/recordops/SubtaskDeletion.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/views/CDynViewWindows.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "facade/RecordRefusalReason.h"

#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/HeldUpWrite.h"
#include "core/db/TransactionScope.h"
#include "dialogs/CPendingDlgThr.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <optional>

namespace zq::host::recordops {

namespace {

// Runs a list of records one at a time through steps the caller supplies. RunBatch builds each
// record's title, lets the caller's check collect errors, and only with none runs the work in a
// transaction of its own. Refusals and database errors go to one progress window, whose answer
// decides whether the loop goes on. The Check functions append to the error list instead of
// throwing, and they fill the registration row that the caller's work then uses, so a check has to
// come before the work on the same record.
ProgressFactory& Factory()
{
    // Starts empty, which MakeProgress takes as the choice of the "Pending operation" window.
    static ProgressFactory factory;
    return factory;
}

// The "Pending operation" window with OK and Cancel shown, Cancel enabled.
class PendingProgress final : public BatchProgress {
public:
    PendingProgress() : m_window(ButtonOk | ButtonCancel, ButtonCancel) {}
    ~PendingProgress() override { m_window.Destroy(); }
    void SetText(const QString& text, const QString& caption) override { m_window.SetText(text, caption, -1); }
    bool CancelPressed() override { return m_window.IsPressed(ButtonCancel) != 0; }
    int Wait(const QString& text, int enabled, const QString& caption) override
    {
        return m_window.Wait(text, enabled, 0, caption);
    }

private:
    CPendingDlgThr m_window;
};

const QString ContinueQuestion = QStringLiteral("\r\n\r\nContinue with next record ?");

} // namespace

std::vector<std::int64_t> TakeRecords(ZqIDList& rIDs)
{
    // Copied before the list is emptied: callers pass the same list on as `done`, so the run must
    // not iterate over it.
    std::vector<std::int64_t> records(rIDs.begin(), rIDs.end());
    rIDs.RemoveAll();
    return records;
}

QString JoinErrors(QStringList errors)
{
    // Sorted on the list's own copy. "ERROR: Record is opened" appended before "ERROR: Access
    // denied. ..." comes out after it; errors that differ only in case keep the order they were
    // appended in.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return errors.join(QStringLiteral("\r\n"));
}

void SetProgressFactory(ProgressFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<BatchProgress> MakeProgress()
{
    // The first call tests whether a factory is installed; the second fetches it and invokes it.
    if (Factory())
        return Factory()();
    return std::make_unique<PendingProgress>();
}

QString RecordTitle(CDynDatabase& db, std::int64_t rID)
{
    const std::int64_t language = Context().actualLanguage ? Context().actualLanguage() : 0;
    // A record of a table no loaded module registers has no display text;
    // its RID still names it in the run's texts.
    const QString title = db.rID2Title(rID, language, 0, 32);
    return QStringLiteral("'%1'").arg(title.isEmpty() ? db.rID2RID(rID, true) : title);
}

CacheRefreshAtEnd::~CacheRefreshAtEnd()
{
    if (!m_on)
        return;
    // A destructor is noexcept by default, so an exception leaving it would terminate the program,
    // even when no other error is under way.
    try {
        UpdateCacheNow(m_db);
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("CacheRefreshAtEnd"), LogLevel::Error, u"%s", e.GetMessage());
    }
}

QString RecordReadError(const RecordRead& read)
{
    switch (read.state) {
    case RecordNow::There:
        return {};
    case RecordNow::Unread:
        return QStringLiteral("ERROR: ") + read.failure;
    default:
        return QStringLiteral("ERROR: Record no longer exists");
    }
}

namespace {

// Reads the record's registration past the cache (a row another client
// removed must not count as there) and asks the rights rule about `change`;
// a refusal says which right is missing for what the user `tried` and whose
// record it is.
void CheckChange(CDynDatabase& db, std::int64_t rID, zq::facade::RecordChange change, s_Registration& reg,
                 QStringList& errors, zq::facade::RefusedWrite tried)
{
    // Callers reuse one row for all records of a run, so the previous record's data must not
    // survive into this check.
    reg = s_Registration();
    if (const RecordRead read = ReadRecordNow(db, rID, reg); read.state != RecordNow::There) {
        // Emptied again, so that nothing a failed read left behind reaches the code that uses the
        // row afterwards, such as CheckRecurrentTasksOf.
        reg = s_Registration();
        errors.append(RecordReadError(read));
        return;
    }
    const zq::facade::RecordRight right = db.CheckRecordChange(change, reg);
    switch (right) {
    case zq::facade::RecordRight::Allowed:
        return;
    case zq::facade::RecordRight::Deleted:
        errors.append(QStringLiteral("ERROR: Record is marked deleted"));
        return;
    default:
        break;
    }
    errors.append(QStringLiteral("ERROR: Access denied. ") + zq::facade::RefusalWithReason(db, reg, right, tried));
}

} // namespace

void CheckWritable(CDynDatabase& db, std::int64_t rID, s_Registration& reg, QStringList& errors)
{
    CheckChange(db, rID, zq::facade::RecordChange::Data, reg, errors, zq::facade::RefusedWrite::Change);
}

void CheckDeletable(CDynDatabase& db, std::int64_t rID, s_Registration& reg, QStringList& errors)
{
    // Asks for the same right as CheckWritable; only the wording of the refusal differs.
    CheckChange(db, rID, zq::facade::RecordChange::Data, reg, errors, zq::facade::RefusedWrite::Delete);
    // A task refused for its own sake may also hold an occurrence of a
    // recurrent task the user may not change: that one is named too, as the
    // database's own refusal names it. (A record not read has no registration.)
    CheckRecurrentTasksOf(db, reg, errors);
}

void CheckOwner(CDynDatabase& db, std::int64_t rID, s_Registration& reg, QStringList& errors)
{
    CheckChange(db, rID, zq::facade::RecordChange::Access, reg, errors, zq::facade::RefusedWrite::Access);
}

void CheckOpen(std::int64_t rID, QStringList& errors)
{
    if (views::ViewWindows().IsRecordOpen(rID, 1))
        errors.append(QStringLiteral("ERROR: Record is opened"));
}

int RunBatch(CDynDatabase& db, const std::vector<std::int64_t>& records, ZqIDList& done, const BatchVariant& variant,
             const BatchSteps& steps)
{
    const auto progress = MakeProgress();
    int count = 0;
    // Declared after the window and so destroyed before it: the caches are refreshed while the
    // window still exists. This also happens when `confirm` ends the run.
    const CacheRefreshAtEnd refresh(db, variant.refreshCache);
    if (steps.confirm && !steps.confirm(*progress))
        return 0;

    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool last = i + 1 == records.size();
        // A copy, because `check` may replace the ID. Title and caption are made from the listed
        // ID, while the work and `done` get the replacement.
        std::int64_t rID = records[i];
        // Lives to the end of this turn, so it also spans the waits for an answer below.
        std::optional<CExtWaitCursor> cursor;
        if (variant.waitCursor)
            cursor.emplace();
        const QString title = RecordTitle(db, rID);
        const QString caption = steps.caption ? steps.caption(rID) : QString();
        auto stopTest = [&] {
            progress->SetText(title, caption);
            return progress->CancelPressed();
        };
        // Cancel is tested once per record, either here or after the checks. In the later place a
        // record with errors never reaches the test; its own question decides instead.
        if (variant.stopBeforeChecks && stopTest())
            break;
        QStringList errors;
        if (steps.check)
            steps.check(rID, errors);
        if (!errors.isEmpty()) {
            const QString text = JoinErrors(errors);
            // With nothing left to continue to, only Cancel is enabled and the answer is ignored.
            // Of three records this is i = 2, where i + 1 equals the size.
            if (last) {
                progress->Wait(text, ButtonCancel, title);
                break;
            }
            if (progress->Wait(text + ContinueQuestion, ButtonOk | ButtonCancel, title) != ButtonOk)
                break;
            continue;
        }
        if (!variant.stopBeforeChecks && stopTest())
            break;

        // The try is inside the loop, so a failing record leaves those committed before it
        // untouched. Other exception types leave RunBatch, and the refresh still runs.
        try {
            // A write held up where the database names no record is this one's.
            const zq::db::HeldUpRecord held(db.rID2RID(rID, true));
            zq::db::TransactionScope transaction(db.m_database);
            const bool listed = steps.work(rID, done);
            transaction.Commit();
            // Only after the commit, so a record whose commit throws is neither listed nor
            // counted. When the work answers false its changes stay committed, but the record is
            // not added here.
            if (listed) {
                done.Add(rID);
                ++count;
            }
        } catch (CDBException& e) {
            const QString message = e.GetMessage();
            zq::RootLog().LogSource(variant.logName, LogLevel::Error, u"%s", message);
            const QString errorCaption = variant.errorCaptionIsTitle ? title : QString();
            // The answer is ignored and the run goes on; after the last record the loop simply
            // ends.
            if (variant.errorMode == ErrorMode::OkOnly) {
                progress->Wait(message, ButtonOk, errorCaption);
                continue;
            }
            if (last) {
                progress->Wait(message, ButtonCancel, errorCaption);
                break;
            }
            if (progress->Wait(message + ContinueQuestion, ButtonOk | ButtonCancel, errorCaption) != ButtonOk)
                break;
        }
    }
    // Counts only the records added here, so `done` can be longer when the work lists others
    // itself.
    return count;
}

} // namespace zq::host::recordops
