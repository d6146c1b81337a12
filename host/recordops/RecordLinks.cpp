// RID_MoveRel over the record batch run.
#include "host/recordops/RecordLinks.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/recordops/RecordBatch.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"

#include "core/CAppLog.h"
#include "core/db/CDBException.h"

#include <algorithm>
#include <vector>

namespace zq::host::recordops {

namespace {

// Moves or copies records between parents by deleting and adding link rows, one record at a time
// within a batch run. The new parent is read and the user asked, if wanted, before the run's work;
// each record is then checked and its links rewritten. A move removes the old link first, and both
// kinds add the new link only if it is not there yet. The REG_ID of each link row removed or added
// is noted in the done list, without duplicates. A link that cannot be written raises a database
// exception out of the step.
void AddOnce(ZqIDList& list, std::int64_t rID)
{
    if (std::find(list.begin(), list.end(), rID) == list.end())
        list.Add(rID);
}

[[noreturn]] void Fail(const QString& text)
{
    CDBException e;
    e.m_strError = text;
    throw e;
}

} // namespace

// Nonzero reverse means that the records hold the links and the parents are linked to. Both
// parents are read in the same orientation, and only links with this relIndex are touched.
void RID_MoveRel(ZqIDList* rIDs, std::int64_t fromParent, std::int64_t toParent, std::int64_t relIndex, int reverse,
                 int copy, int ask, int checkOpen)
{
    CDynDatabase* db = Context().database;
    if (!rIDs)
        return;
    if (!db) {
        zq::RootLog().LogSource(QStringLiteral("RID_MoveRel"), LogLevel::Error, u"No database connection");
        return;
    }
    // Taken before the steps are built, because the question counts these records and the caller's
    // list is passed on for the results.
    const std::vector<std::int64_t> records = TakeRecords(*rIDs);
    const QString target = RecordTitle(*db, toParent);
    // The link between a parent and a record in the caller's orientation.
    const auto regSide = [reverse](std::int64_t parent, std::int64_t record) { return reverse ? record : parent; };
    // Mirror of regSide, and the two must stay opposite. For parent 10 and record 20, reverse 0
    // gives REG_ID 10 and LINK_REG_ID 20; reverse 1 gives REG_ID 20 and LINK_REG_ID 10.
    const auto linkSide = [reverse](std::int64_t parent, std::int64_t record) { return reverse ? parent : record; };

    BatchVariant variant;
    variant.logName = QStringLiteral("RID_MoveRel");
    variant.errorMode = ErrorMode::OkOnly;
    variant.errorCaptionIsTitle = false;
    variant.refreshCache = true;
    variant.waitCursor = true;
    BatchSteps steps;
    steps.confirm = [&](BatchProgress& progress) {
        s_Registration parentRow;
        // Never link records to a parent that is gone, nor to one that could
        // not be read (it may well be there: the user hears why).
        if (const QString refused = RecordReadError(ReadRegistrationOf(*db, toParent, parentRow, false));
            !refused.isEmpty()) {
            progress.Wait(refused, ButtonCancel, target);
            return false;
        }
        if (!ask)
            return true;
        const int n = static_cast<int>(records.size());
        // Three records with copy 0 give "Move 3 records to ... ?", a single one "record" without
        // the s. The title is filled in last, so a "%1" inside it is not taken for a placeholder.
        const QString question = QStringLiteral("%1 %2 record%3 to %4 ?")
                                     .arg(copy ? QStringLiteral("Copy") : QStringLiteral("Move"))
                                     .arg(n)
                                     .arg(n > 1 ? QStringLiteral("s") : QString())
                                     .arg(target);
        return progress.Wait(question, ButtonOk | ButtonCancel, QString()) == ButtonOk;
    };
    steps.check = [&](std::int64_t& rID, QStringList& errors) {
        if (checkOpen)
            CheckOpen(rID, errors);
        s_Registration reg;
        CheckWritable(*db, rID, reg, errors);
    };
    steps.work = [&](std::int64_t rID, ZqIDList& done) {
        CExtDatabase& con = db->m_database;
        auto& links = db->m_tabObjectRelation2;
        // A copy leaves the old link alone. A move whose old link is not found still goes on to
        // add the new one.
        if (!copy) {
            s_ObjectRelation2 old;
            if (links.Find(con, regSide(fromParent, rID), linkSide(fromParent, rID), relIndex, &old) > 0) {
                // Throwing here keeps the new link from being added while the old one still
                // stands.
                if (!links.Delete(con, old.ID))
                    Fail(QStringLiteral("The link could not be removed"));
                AddOnce(done, old.REG_ID);
            }
        }
        s_ObjectRelation2 existing;
        // An existing link to the new parent is kept as it is, so no second row with the same
        // three values is added.
        if (links.Find(con, regSide(toParent, rID), linkSide(toParent, rID), relIndex, &existing) > 0)
            return false;
        s_ObjectRelation2 row;
        row.REG_ID = regSide(toParent, rID);
        row.LINK_REG_ID = linkSide(toParent, rID);
        row.REL_INDEX = relIndex;
        if (links.Add(con, &row) != 0)
            Fail(QStringLiteral("The link could not be added"));
        // With reverse set, the old and the new row share the record as REG_ID, so a move notes it
        // once and not twice.
        AddOnce(done, row.REG_ID);
        return true;
    };
    RunBatch(*db, records, *rIDs, variant, steps);
}

} // namespace zq::host::recordops
