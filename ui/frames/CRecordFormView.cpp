// CRecordFormView: the held REGISTRATION row, the change flags, the record
// commands through the host's services and the save protocol.
#include "ui/frames/CRecordFormView.h"

#include "core/AppMessageBox.h"
#include "core/AppMessageBoxBeside.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/Unattended.h"
#include "core/db/CDBException.h"
#include "core/db/ConnectionEnded.h"
#include "core/db/HeldUpWrite.h"
#include "core/db/RecordChangeAsked.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "facade/RecordRefusalReason.h"
#include "facade/WriteRegistrationRow.h"
#include "platform/qtlayer/AtRest.h"
#include "ui/TextCarets.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordGoneMessage.h"


#include <algorithm>
#include <optional>
#include <utility>

using namespace zq::frames;
using zq::win::CmdState;
using zq::win::UINT;

namespace {

bool IsFormCommand(UINT id)
{
    switch (id) {
    case CmdRefresh:
    case CmdDelete:
    case CmdShares:
    case CmdTranslations:
    case CmdSave:
    case CmdSaveClose:
    case CmdDetails:
    case CmdChangeOwner:
    case CmdSetLanguage:
    case CmdCloseQuery:
    case CmdLock:
        return true;
    default:
        return false;
    }
}

// The database facade of the program (null in frames without one).
CDynDatabase* Facade()
{
    s_DynServices* s = Services();
    return s && s->GetDatabase ? s->GetDatabase() : nullptr;
}

// The rights rule of the facade on the record's REGISTRATION row (without a
// facade, the frames' own reading of it).
zq::facade::RecordRight RightTo(zq::facade::RecordChange change, const s_Registration& row)
{
    if (CDynDatabase* db = Facade())
        return db->CheckRecordChange(change, row);
    IFrameData* data = FrameData();
    return data && data->HasAccess(row) ? zq::facade::RecordRight::Allowed : zq::facade::RecordRight::NotOwner;
}

// The refusal of a save: the rule's sentence, "The changes are not saved.",
// whose record it is, and how to leave the changes.
QString RefusedSaveText(CDynDatabase* db, zq::facade::RecordRight right, const s_Registration& stored)
{
    const QString outcome = QStringLiteral(" The changes are not saved.");
    const QString text = db ? zq::facade::RefusalWithReason(*db, stored, right, outcome)
                            : zq::facade::RefusalText(right) + outcome;
    // The form keeps what was typed until the user leaves it.
    return text + QStringLiteral(" Refresh the record (Ctrl+R) or close its window without saving to discard your changes.");
}

// The stored row with the owner, group, database and lock the form's
// permissions change gives it: the record as its save leaves it.
s_Registration WithPermissions(const s_Registration& stored, const s_Registration& held)
{
    s_Registration after = stored;
    after.OWNERU = held.OWNERU;
    after.OWNERG = held.OWNERG;
    after.OWNER = held.OWNER;
    after.UMASK = (stored.UMASK & ~1) | (held.UMASK & 1);
    return after;
}

// How a save of the form's changes meets the rights rule. The lock, owner
// and group are changed on the stored row's access right. The data is
// written where the stored row allows it (the forms write their rows before
// the registration, so "Lock after save" locks after them); where only the
// record as the permissions change leaves it allows it (the administrator
// who makes a colleague's locked record his own and unlocks it, in the
// window where he typed), the permissions are written first.
struct SaveRight {
    zq::facade::RecordRight right = zq::facade::RecordRight::Allowed;
    s_Registration judged;           // the row a refusal names
    bool permissionsFirst = false;
};

SaveRight JudgeSave(const s_Registration& stored, const s_Registration& held, bool data, bool registration)
{
    using zq::facade::RecordChange;
    using zq::facade::RecordRight;
    const RecordRight access = registration ? RightTo(RecordChange::Access, stored) : RecordRight::Allowed;
    if (data) {
        const RecordRight onStored = RightTo(RecordChange::Data, stored);
        if (onStored != RecordRight::Allowed && registration && access == RecordRight::Allowed) {
            const s_Registration after = WithPermissions(stored, held);
            const RecordRight onAfter = RightTo(RecordChange::Data, after);
            return {onAfter, after, onAfter == RecordRight::Allowed};
        }
        if (onStored != RecordRight::Allowed)
            return {onStored, stored, false};
    }
    return {access, stored, false};
}

// TRUE when the stored record would refuse the form's unsaved changes (of
// its data, of its lock and owner).
bool SaveIsRefused(CDynDatabase* db, const s_Registration& held, bool data, bool registration)
{
    s_Registration stored;
    if (!db || !RegistrationNow(*db, held.ID, stored))
        return false;
    return JudgeSave(stored, held, data, registration).right != zq::facade::RecordRight::Allowed;
}

// The form's relation fields hear of other records' changes (a record one
// of them shows that no longer exists leaves it).
void TellRelationFields(QWidget* form, zq::win::WPARAM change)
{
    for (CRecordLinkCtrl* field : form->findChildren<CRecordLinkCtrl*>())
        zq::win::sendMsg(field, zq::win::WM_RECORD_CHANGED, change, 0);
    for (CRelListCtrl* field : form->findChildren<CRelListCtrl*>())
        zq::win::sendMsg(field, zq::win::WM_RECORD_CHANGED, change, 0);
}

// A registration read, and one marked deleted taken for gone: There when
// the record exists and is not marked deleted; a read that failed stays
// Unread (with why).
RecordRead Alive(RecordRead read, const s_Registration& row)
{
    if (read.state == RecordNow::There && (row.ID == 0 || (row.TYPE & 1)))
        read.state = RecordNow::Gone;
    return read;
}

// Whether the record is alive, as the frames' data reads it.
RecordRead RecordAlive(std::int64_t rID, s_Registration& row)
{
    IFrameData* data = FrameData();
    return data ? Alive(data->ReadRegistration(rID, row), row) : RecordRead {};
}

// The same, read through the facade when there is one.
RecordRead RecordAliveNow(std::int64_t rID, s_Registration& row)
{
    CDynDatabase* db = Facade();
    return db ? Alive(ReadRegistrationOf(*db, rID, row, true), row) : RecordAlive(rID, row);
}

// Says why the record could not be read (the record in use by another
// connection's unfinished work, the connection lost) and ends the reload:
// the form keeps what it shows.
[[noreturn]] void NotRead(const QString& why)
{
    AppMessageBox(why, MB_OK | MB_ICONERROR);
    throw CRecordNotRead();
}

} // namespace

CRecordFormView::CRecordFormView(QWidget* parent)
    : CFrameView(parent)
{
}

std::int64_t CRecordFormView::WindowRecordID()
{
    if (s_DynServices* s = Services(); s && s->GetWindowRecordID)
        if (const std::int64_t rID = s->GetWindowRecordID(this))
            return rID;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CRecordSplitFrame*>(w))
            return frame->RecordID();
    return 0;
}

void CRecordFormView::Reload()
{
    const std::int64_t rID = WindowRecordID();
    // The version is read before the form reads its rows: a change in
    // between makes the next save ask, never write over it. The rows come
    // from the cache, which the watchdog brings up to date at its passes
    // only: a reload that must show every change its version holds reads
    // the version before it brings the cache up to date (ReloadNow).
    CDynDatabase* db = Facade();
    std::optional<zq::facade::RecordVersion> loaded = std::exchange(m_versionRead, std::nullopt);
    if (!loaded && db) {
        try {
            loaded = zq::facade::ReadRecordVersion(db->m_database, rID);
        } catch (const CDBException& e) {
            NotRead(e.GetMessage());
        }
    }
    s_Registration row;
    const RecordRead read = RecordAlive(rID, row);
    if (read.state == RecordNow::Unread)
        NotRead(read.failure);
    if (read.state == RecordNow::Gone) {
        zq::frames::SayRecordGone(rID);
        throw CUserException();
    }
    m_registration = row;
    m_ownerBeforeU = row.OWNERU;
    m_ownerBefore = row.OWNER;
    if (loaded)
        m_loaded = *loaded;
    SetModified(0, false, true);
}

std::optional<zq::facade::RecordVersion> CRecordFormView::ReadVersionThenCatchUp()
{
    CDynDatabase* db = Facade();
    if (!db)
        return std::nullopt;
    zq::facade::RecordVersion version = zq::facade::ReadRecordVersion(db->m_database, WindowRecordID());
    UpdateCacheNow(*db);
    return version;
}

void CRecordFormView::ReloadNow()
{
    try {
        m_versionRead = ReadVersionThenCatchUp();
    } catch (const CDBException& e) {
        NotRead(e.GetMessage());
    }
    Reload();
}

int CRecordFormView::SetModified(int value, bool data, bool registration)
{
    if (data)
        m_dataChanged = value;
    if (registration)
        m_registrationChanged = value;
    return value;
}

void CRecordFormView::OnInitialUpdate()
{
    RegisterChangeWindow(this);
    Reload();
}

bool CRecordFormView::MaySave(bool& permissionsFirst)
{
    permissionsFirst = false;
    // The stored row decides, not the one held (its owner may have been
    // changed in the form, or the record elsewhere).
    s_Registration stored;
    CDynDatabase* db = Facade();
    RecordRead read;
    if (db)
        read = ReadRecordNow(*db, GetRegID(), stored);
    else if (FrameData() && FrameData()->GetRegistration(GetRegID(), stored))
        read.state = RecordNow::There;
    if (read.state == RecordNow::Unread) {
        // Not read (the record in use by another connection's unfinished
        // work, the connection lost): said as such, and the form keeps its edits.
        AppMessageBox(read.failure, MB_OK | MB_ICONERROR);
        return false;
    }
    if (read.state == RecordNow::Gone) {
        zq::frames::SayRecordGone(GetRegID());
        return false;
    }
    const SaveRight judged = JudgeSave(stored, m_registration, m_dataChanged != 0, m_registrationChanged != 0);
    if (judged.right == zq::facade::RecordRight::Allowed) {
        permissionsFirst = judged.permissionsFirst;
        return true;
    }
    AppMessageBox(RefusedSaveText(Facade(), judged.right, judged.judged), MB_ICONERROR);
    return false;
}

bool CRecordFormView::SavePermissionsFirst(CDynDatabase& db, const zq::facade::RecordVersionGuard* version)
{
    s_Registration row = m_registration;
    try {
        zq::facade::WriteRegistrationRow(db, row);
    } catch (const CDBException& e) {
        const QString message = e.GetMessage();
        zq::RootLog().LogSource(QStringLiteral("CRecordFormView::SavePermissionsFirst"), LogLevel::Error, u"%s", message);
        // Another user's change is asked about by the save, not told here.
        if (!e.m_bRecordChanged || !zq::db::RecordChangeAsked::HoldBack(message))
            AppMessageBox(message + QStringLiteral(" The changes are not saved."), MB_ICONERROR);
        return false;
    }
    // The window's state follows: the permissions are stored, the version
    // they left is the form's own, and what remains to save is the data.
    if (version) {
        try {
            if (const std::optional<std::int64_t> now = version->Expected())
                m_loaded.token = *now;
        } catch (const CException& e) {
            // The next save asks then: nothing is written over unseen.
            zq::RootLog().LogSource(QStringLiteral("CRecordFormView::SavePermissionsFirst"), LogLevel::Error, u"%s",
                                    e.GetMessage());
        }
    }
    SetModified(0, false, true);
    UpdateCacheNow(db);
    return true;
}

bool CRecordFormView::ConnectionEnded()
{
    CDynDatabase* db = Facade();
    return db && !zq::db::EndedConnectionText(db->m_database).isEmpty();
}

bool CRecordFormView::SaveOverChange(CDynDatabase& db, const zq::facade::RecordVersion& now)
{
    const QString changed = zq::facade::ChangedByText(db.m_database, GetRegID(), now);
    if (zq::RunsUnattended()) {
        zq::RootLog().LogSource(QStringLiteral("CRecordFormView::Save"), LogLevel::Error, u"%s The changes are not saved.", changed);
        return false;
    }
    // Enter goes back to editing, the answer that loses nothing.
    switch (AppMessageBoxCaption(changed + QStringLiteral("\n\nYes: reload the record (your changes are lost).\n"
                                                         "No: save your changes over it.\n"
                                                         "Cancel: go back to editing."),
                                 QStringLiteral("Record changed"), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3)) {
    case IDYES:
        // The other change is shown, not the copy the cache may still hold.
        ReloadNow();
        return false;
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CRecordFormView::AtVersionOrOverwrite(CDynDatabase* db)
{
    if (!db || !m_loaded.found)
        return true;
    zq::facade::RecordVersion now;
    try {
        now = zq::facade::ReadRecordVersion(db->m_database, GetRegID());
    } catch (const CDBException& e) {
        // Not read (the record in use, the connection lost): said as such,
        // and the form keeps its edits.
        AppMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!now.found || now.token == m_loaded.token)
        return true;
    // This program's own writes since the form loaded (another page of the
    // window saved, a page linked the record) are no other user's change.
    if (!zq::facade::ReachedByOwnWrites(now, m_loaded.token) && !SaveOverChange(*db, now))
        return false;
    m_loaded = now;
    return true;
}

bool CRecordFormView::SaveSucceeded()
{
    CDynDatabase* db = Facade();
    // A change by another user that refused the writes (it came between the
    // look and the writes, or while they waited for his transaction) is
    // asked about as one found before them: the refusal itself is held back,
    // so that the user gets that one question.
    QString heldBack;
    for (bool first = true;; first = false) {
        const std::int64_t before = m_loaded.token;
        bool permissionsFirst = false;
        if (!MaySave(permissionsFirst) || !AtVersionOrOverwrite(db))
            return false;
        if (!first && m_loaded.token == before) {
            // Refused for another reason, which the save said (or held back).
            if (!heldBack.isEmpty())
                AppMessageBox(heldBack + QStringLiteral(" The changes are not saved."), MB_ICONERROR);
            return false;
        }
        {
            const zq::db::RecordChangeAsked asked;
            // A write held up where the database names no record is this one's.
            const zq::db::HeldUpRecord held(m_registration.REG_ID);
            // The database holds the save to that version, also against a
            // change that comes between this look and the writes.
            std::optional<zq::facade::RecordVersionGuard> version;
            if (db && m_loaded.found)
                version.emplace(db->m_database, GetRegID(), m_loaded.token);
            const bool permissionsSaved = !permissionsFirst || !db || SavePermissionsFirst(*db, version ? &*version : nullptr);
            if (permissionsSaved)
                Save();
            heldBack = asked.HeldBack();
            // Permissions refused for another reason: said, and the save ends.
            if (!permissionsSaved && heldBack.isEmpty())
                return false;
        }
        if (!IsModified())
            break;
    }
    return true;
}

bool CRecordFormView::RefuseWhileModified()
{
    // Changes that may not be saved are no reason to keep the record: they
    // cannot be saved first. The command runs (and its own rule decides).
    if (!IsModified() || SaveIsRefused(Facade(), m_registration, m_dataChanged != 0, m_registrationChanged != 0))
        return false;
    AppMessageBox(QStringLiteral("Save record first"), MB_OK);
    return true;
}

void CRecordFormView::CloseWindowLater()
{
    zq::win::CloseWhenAtRest(window());
}

CRecordFormView::ReloadFailure CRecordFormView::RunReloading(const std::function<void()>& step)
{
    try {
        step();
        return ReloadFailure::None;
    } catch (const CRecordNotRead&) {
        // Not read (its message was shown): the window stays as it was.
        return ReloadFailure::NotRead;
    } catch (const CUserException&) {
        // The record went away (its message was shown): the window goes too.
        CloseWindowLater();
        return ReloadFailure::Gone;
    }
}

CloseAnswer CRecordFormView::QueryClose()
{
    if (!IsModified())
        return CloseAnswer::Allow;
    CloseAnswer answer = CloseAnswer::Refuse;
    switch (RunReloading([&] { answer = AskToSaveBeforeClose(); })) {
    case ReloadFailure::None:
        return answer;
    case ReloadFailure::NotRead:
        return CloseAnswer::Refuse;
    case ReloadFailure::Gone:
        // The user chose to reload over his changes: nothing is left to ask.
        SetModified(0, true, true);
        return CloseAnswer::Allow;
    }
    return CloseAnswer::Refuse;
}

CloseAnswer CRecordFormView::AskToSaveBeforeClose()
{
    switch (AppMessageBoxCaption(QStringLiteral("Do you want to save changes ?"), QStringLiteral("Data changed"),
                                 MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        if (SaveSucceeded())
            return CloseAnswer::Allow;
        // On a connection the server ended no save succeeds, now or later, and
        // its message said that what was not saved is lost: the window does
        // not hold the user there (nor his DB > Exit).
        if (!ConnectionEnded())
            return CloseAnswer::Refuse;
        [[fallthrough]];
    case IDNO:
        // The changes are dropped: asking again (the window's own close) lets it go.
        SetModified(0, true, true);
        return CloseAnswer::Allow;
    default:
        return CloseAnswer::Refuse;
    }
}

bool CRecordFormView::onCommandState(UINT id, CmdState& state)
{
    if (!IsFormCommand(id))
        return CFrameView::onCommandState(id, state);
    state.enabled = true;
    if (id == CmdSave || id == CmdSaveClose)
        state.enabled = IsModified();
    if (id == CmdLock) {
        // Checked when the user may not change the record's data: the rule a save meets.
        IFrameData* data = FrameData();
        s_Registration row;
        state.checked = !(data && data->GetRegistration(GetRegID(), row)
                          && RightTo(zq::facade::RecordChange::Data, row) == zq::facade::RecordRight::Allowed);
    }
    return true;
}

bool CRecordFormView::onCommand(UINT id)
{
    if (!IsFormCommand(id))
        return CFrameView::onCommand(id);
    bool ran = false;
    // A reload that failed ends the command, which has run all the same.
    return RunReloading([&] { ran = RunFormCommand(id); }) != ReloadFailure::None || ran;
}

bool CRecordFormView::RunFormCommand(UINT id)
{
    s_DynServices* s = Services();
    ZqIDList list;
    list.Add(GetRegID());
    switch (id) {
    case CmdRefresh:
        // Asked beside the form: the user sees what he would lose.
        if (IsModified()
            && AppMessageBoxBeside(QStringLiteral("Changes will be lost. Do you want to continue ?"),
                                   QStringLiteral("Record reloading"), MB_OKCANCEL, this)
                   != IDOK)
            return false;
        ReloadNow();
        return true;
    case CmdDelete:
        if (RefuseWhileModified())
            return true;
        if (s && s->RID_DeleteRel)
            s->RID_DeleteRel(&list, 0, 1, 0, nullptr, nullptr);
        NotifyRecordsChanged(list);
        // The host leaves in the list only what it removed.
        if (std::find(list.begin(), list.end(), GetRegID()) != list.end())
            CloseWindowLater();
        return true;
    case CmdShares:
    case CmdTranslations:
    case CmdDetails:
        return RunRecordCommand(id, list, GetRegID());
    case CmdSave: {
        // The form shows what it saved (a form's Save may show it
        // itself): its text fields keep their carets and selections, so
        // that typing goes on where the user left off.
        const zq::ui::TextCarets carets(this);
        if (!SaveSucceeded())
            return false;
        Reload();
        carets.Restore();
        return true;
    }
    case CmdSaveClose:
        if (!SaveSucceeded())
            return false;
        CloseWindowLater();
        return true;
    case CmdChangeOwner: {
        s_Registration copy = m_registration;
        if (s && s->SelectPermissions && s->SelectPermissions(&copy)) {
            m_registration = copy;
            SetModified(1, false, true);  // the next save writes it
        }
        return true;
    }
    case CmdSetLanguage:
        if (RefuseWhileModified())
            return true;
        if (s && s->RID_SetLang)
            s->RID_SetLang(&list, 0);
        NotifyRecordsChanged(list);
        return true;
    case CmdCloseQuery:
        if (QueryClose() == CloseAnswer::Allow)
            CloseWindowLater();
        return true;
    case CmdLock:
        ToggleLock();
        return true;
    default:
        return false;
    }
}

void CRecordFormView::ToggleLock()
{
    s_Registration row;
    IFrameData* data = FrameData();
    if (!data || !data->GetRegistration(GetRegID(), row))
        return;
    ZqIDList list;
    list.Add(row.ID);
    // The lock moves the record's version. With unsaved edits the form keeps
    // the version it shows, so the lock is written only while the record is
    // still at it, and what it leaves is the form's own from then on: the
    // next save asks about other users' changes, not about this one, and
    // the held row it may write back keeps the new lock.
    std::optional<zq::facade::RecordVersionGuard> version;
    CDynDatabase* db = Facade();
    if (db && IsModified() && m_loaded.found)
        version.emplace(db->m_database, row.ID, m_loaded.token);
    const bool lock = (row.UMASK & 1) != 0;
    if (s_DynServices* s = Services(); s && s->RID_Lock)
        s->RID_Lock(&list, lock, 0);  // set bit 0: lock; clear: unlock
    if (version) {
        try {
            if (const std::optional<std::int64_t> now = version->Expected(); now && *now != m_loaded.token) {
                m_loaded.token = *now;
                m_registration.UMASK = lock ? (m_registration.UMASK & ~1) : (m_registration.UMASK | 1);
            }
        } catch (const CException& e) {
            // The next save asks then: nothing is written over unseen.
            zq::RootLog().LogSource(QStringLiteral("CRecordFormView::ToggleLock"), LogLevel::Error, u"%s", e.GetMessage());
        }
    }
    NotifyRecordsChanged(list);
}

zq::win::LRESULT CRecordFormView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg == zq::win::WM_RECORD_CHANGED && wParam) {
        const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
        if (change->registration.ID != GetRegID() || GetRegID() == 0) {
            TellRelationFields(this, wParam);
            return 0;
        }
        // A page switched out of its record window (deleted later) shows
        // nothing more: it has no record to reload.
        if (WindowRecordID() != GetRegID())
            return 0;
        s_Registration row;
        const RecordNow now = RecordAliveNow(GetRegID(), row).state;
        // Not read (logged): the form keeps what it shows.
        if (now == RecordNow::Unread)
            return 0;
        if (now == RecordNow::Gone) {
            // Deleted elsewhere: nothing left to show. A colleague's deletion
            // is said; what was typed stays to be copied, in the form or in
            // a cell of the window's lists, and its save says the same.
            // Said once: the command that found it gone, or an earlier
            // notice of the same deletion, said it already.
            if (!change->local)
                zq::frames::SayRecordGoneOnceIn(window(), GetRegID());
            if (change->local || (!IsModified() && !CellBeingEdited(window())))
                CloseWindowLater();
            return 0;
        }
        // Unsaved edits stay; a clean form shows the new state (its own save
        // comes back so too), the carets kept where they were.
        if (!IsModified()) {
            // The notice comes from a pass of the watchdog, and the record
            // may have changed again since: the form reads the version the
            // rows it shows hold, or a save would write over that later
            // change without a word.
            try {
                m_versionRead = ReadVersionThenCatchUp();
            } catch (const CException& e) {
                // Not read (logged): the form keeps what it shows.
                zq::RootLog().LogSource(QStringLiteral("CRecordFormView::windowProc"), LogLevel::Error, u"%s",
                                        e.GetMessage());
                return 0;
            }
            // Gone or unread meanwhile: the notice the catching up queued
            // says so, as above.
            if (RecordAliveNow(GetRegID(), row).state != RecordNow::There) {
                m_versionRead.reset();
                return 0;
            }
            RunReloading([this] {
                const zq::ui::TextCarets carets(this);
                Reload();
                carets.Restore();
            });
        }
        return 0;
    }
    return CFrameView::windowProc(msg, wParam, lParam);
}
