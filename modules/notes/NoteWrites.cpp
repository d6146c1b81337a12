// Storing new notes with their links, and the reminder commands.
#include "modules/notes/CTabNoteView.h"
#include "modules/notes/NoteWrites.h"

#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "core/AppMessageBox.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"

#include <QStringList>

using namespace zq::notes;

namespace zq::notes {

bool ApplyReminderCommand(int command, s_Note& note)
{
    switch (command) {
    case FnClear:
        note.SET0 &= ~(NoteReminder | NoteCompleted | NoteFailed);
        note.REMIND_DATE = CTimestamp();
        note.REMIND_TEXT.clear();
        return true;
    case FnComplete:
        if (note.SET0 & NoteReminder)
            note.SET0 = (note.SET0 | NoteCompleted) & ~NoteFailed;
        return true;
    case FnFail:
        if (note.SET0 & NoteReminder)
            note.SET0 = (note.SET0 | NoteFailed) & ~NoteCompleted;
        return true;
    default:
        return false;
    }
}

} // namespace zq::notes

namespace {

std::int64_t ActualLanguage()
{
    s_DynServices* s = State().services;
    return s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
}

} // namespace

int CTabNoteView::NoteAdd(s_Note* note, int kind, CObjectRelation2Array* links, QWidget*)
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes || !note)
        return 0;
    CExtWaitCursor wait;
    CExtDatabase& db = facade->m_database;
    note->DATE = TimestampNow();
    // A failed write leaves the caller's rows as they came, so that a retry
    // writes new rows instead of changing ones that were rolled back.
    const s_Note givenNote = *note;
    const CObjectRelation2Array givenLinks = links ? *links : CObjectRelation2Array {};
    try {
        zq::db::TransactionScope transaction(db);
        notes->Add(db, note, ActualLanguage(), kind);
        if (links) {
            for (s_ObjectRelation2& link : *links) {
                if (link.REG_ID == 0)
                    link.REG_ID = note->REG_ID;
                if (link.LINK_REG_ID == 0)
                    link.LINK_REG_ID = note->REG_ID;
                facade->m_tabObjectRelation2.Add(db, &link);
            }
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        *note = givenNote;
        if (links)
            *links = givenLinks;
        ModuleLog().LogSource(QStringLiteral("CTabNoteView::NoteAdd"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return 0;
    }
    return 1;
}

void CTabNoteView::CloseReminder(const CArrayEx<std::int64_t, std::int64_t>& rIDs, int command)
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    s_DynServices* s = State().services;
    if (!facade || !notes || !s)
        return;
    CExtDatabase& db = facade->m_database;
    QStringList refused;
    for (const std::int64_t rID : rIDs) {
        try {
            if (rID <= 0)
                continue;  // no record at all
            // Past the cache: the rights rule asks about the registration as it is.
            // A read that fails is thrown: said below, not taken for a note removed.
            s_Registration reg;
            if (facade->ReadRegistrationNow(rID, reg) != 1 || reg.ID != rID) {
                // Removed by someone else since it was listed: said, not skipped quietly.
                refused.append(QStringLiteral("(a note that no longer exists)"));
                continue;
            }
            if (reg.OID != daoNOTE)
                continue;
            // Asked before the row is looked up: a note marked deleted has no row ID to find.
            if (!facade->MayChange(zq::facade::RecordChange::Data, reg)) {
                const QString title = facade->rID2Title(rID, ActualLanguage(), 0, 64);
                ModuleLog().LogSource(QStringLiteral("CTabNoteView::CloseReminder"), LogLevel::Warning, u"Access denied: %s (%s)", title, reg.REG_ID);
                refused.append(title);
                continue;
            }
            const std::int64_t noteID = facade->rID2ID(rID, true);
            if (noteID <= 0)
                continue;
            s_Note note;
            if (!notes->GetElement(db, noteID, note))
                continue;
            ApplyReminderCommand(command, note);
            // A failure is reported by the writer; the next note goes on.
            if (notes->Add(db, &note, ActualLanguage(), 0) != 0)
                continue;
            UpdateCacheNow(*facade);
            s->NotifyRecordChanged(rID, nullptr);
        } catch (const CDBException& e) {
            ModuleLog().LogSource(QStringLiteral("CTabNoteView::CloseReminder"), LogLevel::Error, u"%s", e.m_strError);
            // Said once: the next note would wait for the same transaction.
            e.ReportError();
            break;
        }
    }
    if (!refused.isEmpty())
        AppMessageBox(QStringLiteral("You may not change these notes; their reminders stay as they were:\r\n%1")
                          .arg(refused.join(QStringLiteral("\r\n"))));
}
