// CRecordFormView: the base of every record form, the view in the upper area
// of a record window that edits one record. It holds the record's
// REGISTRATION row and two change flags, and answers the record window's
// commands: reload, delete, shares, translations, save, save and close,
// details, permissions, default language, the close query and lock. What a
// form edits and how it writes it is the form's own business: it implements
// Save and extends Reload. The form follows change notices of its record
// and hands those of other records to its relation fields.
// It remembers the record's version when it loads, and its save writes only
// while the record is still at it: changed by another user meanwhile, the
// user chooses to reload, to overwrite or to go back to editing.
#pragma once

#include "catalogue/CDAOTabRegistration.h"
#include "core/CException.h"
#include "facade/RecordVersion.h"
#include "ui/frames/CFrameView.h"

#include <cstdint>
#include <functional>
#include <optional>

class CDynDatabase;

// Raised by CRecordFormView::Reload when the record could not be read (the
// record in use by another connection's unfinished work, the connection
// lost), after saying so: unlike a record that is gone, the window stays
// and keeps what it shows.
class CRecordNotRead : public CUserException {};

class CRecordFormView : public CFrameView {
    Q_OBJECT
public:
    explicit CRecordFormView(QWidget* parent = nullptr);

    // Rereads the held REGISTRATION row of the window's record. Forms call
    // the base first, then reread their own row and controls, and end with
    // SetModified(FALSE, TRUE, FALSE). A record that is gone or marked deleted
    // shows "This record no longer exists !" and raises CUserException; one
    // that could not be read shows why and raises CRecordNotRead.
    virtual void Reload();
    // Reload as the user asks for it (Refresh, or reload over another
    // user's change): the caches are brought up to date with the database
    // after the version is read and before the rows are, so the form shows
    // every change of the version it then expects. A version that could not
    // be read is said, and raises CRecordNotRead, as Reload does.
    void ReloadNow();
    // The rID of the held row (the record shown).
    virtual std::int64_t GetRegID() const { return m_registration.ID; }
    std::int64_t GetRID() const { return GetRegID(); }
    // Writes the form's row (and the held REGISTRATION row when it was
    // changed here) and clears both flags on success; a failure leaves them
    // set. The base calls it only when the user may change the record.
    virtual void Save() = 0;

    // Stores `value` in the data-changed flag (data) and in the
    // registration-changed flag (registration); returns the value.
    int SetModified(int value, bool data, bool registration);
    // Either flag set: the form holds changes that are not saved.
    bool IsModified() const { return m_dataChanged || m_registrationChanged; }
    bool IsDataModified() const { return m_dataChanged != 0; }
    bool IsRegistrationModified() const { return m_registrationChanged != 0; }
    const s_Registration& Registration() const { return m_registration; }

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    // The close query (33076): without changes Allow; with changes the user
    // chooses to save (Allow when the save succeeded), to drop them (Allow)
    // or to stay (Refuse). A reload the save leads to (the user reloads over
    // another user's change) that fails ends it as every reload does: not
    // read, Refuse (the window stays with what was typed); the record gone,
    // Allow, the changes dropped (the window goes).
    zq::frames::CloseAnswer QueryClose() override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    // Registers for change notices and loads the record (Reload).
    void OnInitialUpdate() override;
    s_Registration& HeldRegistration() { return m_registration; }
    // The rID of the record window that holds the form (0 when none).
    std::int64_t WindowRecordID();

    // The owner box beside a linked person account (`accountRID`, 0 when
    // none) is ticked while the record's owner is that account's user.
    bool OwnerIsUserOfAccount(CDynDatabase& facade, std::int64_t accountRID);
    // The user clicked that box: ticked, the record goes to the account's
    // user (none: said, nothing changes); cleared, back to the owner it had
    // when loaded or before the last handing over. Refused at once to whoever
    // may not change the record's owner now. The form draws the box again.
    void OwnerBoxClicked(CDynDatabase& facade, bool ticked, std::int64_t accountRID);

private:
    // The facade's rights rule on the stored record: its data when the
    // fields changed, its lock and owner when the permissions changed. Data
    // the stored record refuses is allowed where the record as the form's
    // permissions change leaves it allows it (`permissionsFirst`: that change
    // is written before the data). A refusal is told to the user and the
    // edits stay.
    bool MaySave(bool& permissionsFirst);
    // Writes the held registration row (the permissions change) in a
    // transaction of its own, under the save's version; the form then holds
    // only its data change. A failure is shown and the form keeps everything.
    bool SavePermissionsFirst(CDynDatabase& db, const zq::facade::RecordVersionGuard* version);
    // The rights, the version, then Save under the version, asked again
    // when another user's change refused it; the flags tell: true when
    // nothing is left unsaved.
    bool SaveSucceeded();
    // The record is still at the version the form shows, or the user chose
    // to save over another user's change (the form then shows that version).
    bool AtVersionOrOverwrite(CDynDatabase* db);
    // The server ended the connection (the user's login was removed, the
    // server stopped): nothing can be saved any more.
    bool ConnectionEnded();
    // The record was changed by someone else since it was loaded: TRUE when
    // the save goes on over that change (the user chose to overwrite). A
    // reload or going back to editing, and every unattended run, give FALSE.
    bool SaveOverChange(CDynDatabase& db, const zq::facade::RecordVersion& now);
    // A command that must not run on unsaved changes: "Save record first".
    bool RefuseWhileModified();
    void CloseWindowLater();
    // How a step that may reload the record (a command, a notice, the close
    // query) ended: its reload failed, said by the reload itself, because
    // the record could not be read (the window stays as it was) or is gone
    // (the window closes once the program is at rest).
    enum class ReloadFailure { None, NotRead, Gone };
    ReloadFailure RunReloading(const std::function<void()>& step);
    // The form's commands (IsFormCommand) as RunReloading runs them.
    bool RunFormCommand(zq::win::UINT id);
    // The user's choice of saving or dropping the changes before the close.
    zq::frames::CloseAnswer AskToSaveBeforeClose();
    void ToggleLock();
    // The record's version, then the caches brought up to date with the
    // database: rows read after it hold every change the version does (none
    // without a facade). Database errors propagate.
    std::optional<zq::facade::RecordVersion> ReadVersionThenCatchUp();

    int m_registrationChanged = 0;
    int m_dataChanged = 0;
    s_Registration m_registration;
    zq::facade::RecordVersion m_loaded;  // the version the form shows
    // Read before the caches were brought up to date: the next Reload
    // expects it instead of reading the version again.
    std::optional<zq::facade::RecordVersion> m_versionRead;
    // The owner an owner box gives the record back to.
    std::int64_t m_ownerBeforeU = 0;
    std::int32_t m_ownerBefore = 0;
};
