// The per-record run shared by the host's record operations: a progress
// window the user can stop, checks before a record is touched, each record's
// work in a transaction of its own, problems reported record by record with
// the choice to go on, and the list of the records whose work was committed.
#pragma once

#include "protocol/DynProtocol.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDynDatabase;
struct RecordRead;

namespace zq::host::recordops {

// Button bits of the progress window.
inline constexpr int ButtonOk = 1;
inline constexpr int ButtonCancel = 2;

// What the run needs of its progress window. The program uses the
// "Pending operation" window; a test installs a scripted one.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    // Replaces the text (and the caption when not null).
    virtual void SetText(const QString& text, const QString& caption) = 0;
    // Whether Cancel was pressed.
    virtual bool CancelPressed() = 0;
    // Shows the text with the `enabled` buttons and answers the button pressed.
    virtual int Wait(const QString& text, int enabled, const QString& caption) = 0;
};

using ProgressFactory = std::function<std::unique_ptr<BatchProgress>()>;
// Installs the maker of progress windows (empty: the "Pending operation" window).
void SetProgressFactory(ProgressFactory factory);
std::unique_ptr<BatchProgress> MakeProgress();

// How a database error on one record is handled.
enum class ErrorMode {
    AskContinue,  // the last record ends the run; otherwise OK goes on, Cancel ends
    OkOnly,       // acknowledged with OK; the run goes on
};

struct BatchVariant {
    QString logName;          // the source its errors are logged under: "RID_Delete", ...
    bool stopBeforeChecks = false;
    ErrorMode errorMode = ErrorMode::AskContinue;
    bool errorCaptionIsTitle = true;
    bool captionIsTitle = false;  // the title is the caption (and `caption` the text)
    bool refreshCache = false;
    bool waitCursor = false;
};

// One record's turn. `prepare` fills the record's errors (and may change
// the rID appended); `caption` gives the window caption while it is worked
// on; `work` runs inside the record's transaction and answers whether the
// record is listed as done once it committed (it may list other records,
// such as parents, in `done` itself).
struct BatchSteps {
    // Asked once the window is up, before any record; false ends the run.
    std::function<bool(BatchProgress& progress)> confirm;
    std::function<void(std::int64_t& rID, QStringList& errors)> check;
    std::function<QString(std::int64_t rID)> caption;
    std::function<bool(std::int64_t rID, ZqIDList& done)> work;
};

// Empties the caller's list and answers its records: an operation refills
// the list with the records it has done.
std::vector<std::int64_t> TakeRecords(ZqIDList& rIDs);

// The errors in case-insensitive order, one a line.
QString JoinErrors(QStringList errors);

// The record's display title, cut to 32 characters and quoted.
QString RecordTitle(CDynDatabase& db, std::int64_t rID);

// Why a record the run read is not worked on, as its errors say it: the
// read's failure ("ERROR: " and why: the record in use by another
// connection's unfinished work, the connection lost) or "ERROR: Record no
// longer exists"; empty for a record that is there.
QString RecordReadError(const RecordRead& read);

// Brings the caches up to date with the database when it goes, however the
// run it guards ends (also by an exception). A refresh that fails (the
// connection lost) is logged, never thrown: the run's own failure is what
// the user hears of.
class CacheRefreshAtEnd {
public:
    explicit CacheRefreshAtEnd(CDynDatabase& db, bool on = true) : m_db(db), m_on(on) {}
    ~CacheRefreshAtEnd();
    CacheRefreshAtEnd(const CacheRefreshAtEnd&) = delete;
    CacheRefreshAtEnd& operator=(const CacheRefreshAtEnd&) = delete;

private:
    CDynDatabase& m_db;
    bool m_on;
};

// Runs the records in order and appends each committed record to `done`.
// Returns the number of records done.
int RunBatch(CDynDatabase& db, const std::vector<std::int64_t>& records, ZqIDList& done, const BatchVariant& variant,
             const BatchSteps& steps);

// The common checks of a record about to change: its registration row must
// still exist (filled into `reg`) and the rights rule (facade/RecordRights.h)
// must let the current user change its data. A refusal says why, as a
// refused save does ("ERROR: Access denied. The record is locked. It is
// owned by the user ...").
void CheckWritable(CDynDatabase& db, std::int64_t rID, s_Registration& reg, QStringList& errors);
// CheckWritable for a deletion, whose refusal says so ("ERROR: Access denied.
// You may not delete this record. It is owned by the user ..."); a task's
// deletion also needs the right to change the recurrent task whose
// occurrence it is the subtask of (SubtaskDeletion.h), which its refusal
// names, the task's own refusal or not.
void CheckDeletable(CDynDatabase& db, std::int64_t rID, s_Registration& reg, QStringList& errors);
// The check of a record whose lock or owner is about to change: it must
// still exist and the rights rule must let the current user change its lock
// and owner (the owner, his group or the administrator; the lock itself does
// not count). A refusal says so ("ERROR: Access denied. You may not change
// the owner or the lock of this record. It is owned by the user ...").
void CheckOwner(CDynDatabase& db, std::int64_t rID, s_Registration& reg, QStringList& errors);
// The common check of an open record window.
void CheckOpen(std::int64_t rID, QStringList& errors);

} // namespace zq::host::recordops
