// The plain note editor: controls, load, reminder block and save.
#include "modules/notes/CNoteMainView.h"

#include "modules/notes/NoteFormSupport.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "core/AppMessageBox.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CLimitedLineEdit.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/CTimeEdit.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zq::notes;

// Edits one note's date, time, text and reminder on top of the registration held by the record
// form. Reload fills m_note and the controls while m_loading is set, which keeps MarkChanged
// quiet; later edits mark the form as modified. Save checks a changed copy of m_note, writes it
// and the registration in one transaction, and only after the commit takes both over, announces
// the record and reloads.
CNoteMainView::CNoteMainView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("plainNoteForm"));
    auto* grid = new QGridLayout(this);
    m_date = NoteControl(new CExtDateTimeCtrl(this), IdDate);
    m_date->SetFieldName(QStringLiteral("Date"));
    m_time = NoteControl(new CTimeEdit(this), IdTime);
    grid->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(m_time, 0, 2);
    m_text = NoteControl(new CLimitedTextEdit(NoteTextLength, this), IdText);
    grid->addWidget(new QLabel(QStringLiteral("Text"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(m_text, 1, 1, 1, 3);
    grid->setRowStretch(1, 1);
    m_remind = NoteControl(new QCheckBox(QStringLiteral("Re&mind me on"), this), IdRemind);
    grid->addWidget(m_remind, 2, 0, 1, 4);
    m_remindGroup = NoteControl(new QGroupBox(this), IdRemindGroup);
    auto* block = new QGridLayout(m_remindGroup);
    m_remindDate = NoteControl(new CExtDateTimeCtrl(m_remindGroup), IdRemindDate);
    m_remindDate->SetFieldName(QStringLiteral("Reminder date"));
    m_reason = NoteControl(new CLimitedLineEdit(NoteReasonLength, m_remindGroup), IdReason);
    m_completed = NoteControl(new QCheckBox(QStringLiteral("Completed"), m_remindGroup), IdCompleted);
    m_failed = NoteControl(new QCheckBox(QStringLiteral("Failed"), m_remindGroup), IdFailed);
    block->addWidget(m_remindDate, 0, 0);
    block->addWidget(m_completed, 0, 1);
    block->addWidget(m_failed, 0, 2);
    block->addWidget(NoteControl(new QLabel(QStringLiteral("Reason"), m_remindGroup), IdReasonLabel), 1, 0);
    block->addWidget(m_reason, 1, 1, 1, 2);
    grid->addWidget(m_remindGroup, 3, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    const auto changed = [this] { MarkChanged(); };
    // textChanged also fires when Reload calls setPlainText, which is why MarkChanged tests
    // m_loading. textEdited and clicked come only from the user, so filling the reason and the
    // check boxes by code raises neither.
    connect(m_text, &QPlainTextEdit::textChanged, this, changed);
    connect(m_reason, &QLineEdit::textEdited, this, changed);
    connect(m_date, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_remindDate, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_time, &CTimeEdit::editChange, this, changed);
    // Ticking one of the two boxes unticks the other. setChecked does not emit clicked, so the two
    // handlers cannot set each other off.
    connect(m_completed, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_failed->setChecked(false);
        MarkChanged();
    });
    connect(m_failed, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_completed->setChecked(false);
        MarkChanged();
    });
    connect(m_remind, &QCheckBox::clicked, this, [this] {
        MarkChanged();
        UpdateReminderControls();
    });
}

void CNoteMainView::MarkChanged()
{
    if (!m_loading)
        SetModified(1, true, false);
}

void CNoteMainView::Reload()
{
    m_loading = true;
    // The guard clears the flag on every way out, an exception included; a flag left set would
    // make MarkChanged ignore all later edits.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    // The base class reloads first, because LoadNoteOf works from the registration the form holds.
    CRecordFormView::Reload();
    m_note = LoadNoteOf(Registration());
    m_text->setPlainText(m_note.TEXT);
    m_date->SetTime(NoteDay(m_note.DATE));
    // The control takes minutes since midnight: 14:30 becomes 14 * 60 + 30 = 870.
    m_time->SetTime(m_note.DATE.hour * 60 + m_note.DATE.minute, NoteTimeStep);
    m_remind->setChecked((m_note.SET0 & NoteReminder) != 0);
    UpdateReminderControls();
    SetModified(0, true, true);
}

void CNoteMainView::UpdateReminderControls()
{
    m_remindGroup->setVisible(m_remind->isChecked());
    // Year 0 stands for no reminder day. The default put into m_note is not stored by itself: Save
    // clears REMIND_DATE while the box is off and reads the control while it is on.
    if (m_note.REMIND_DATE.year == 0)
        m_note.REMIND_DATE = m_note.DATE;
    m_remindDate->SetTime(NoteDay(m_note.REMIND_DATE));
    m_reason->setText(m_note.REMIND_TEXT);
    m_completed->setChecked((m_note.SET0 & NoteCompleted) != 0);
    m_failed->setChecked((m_note.SET0 & NoteFailed) != 0);
}

void CNoteMainView::Save()
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes)
        return;
    CExtWaitCursor wait;
    s_Note note = m_note;
    if (!ReadNoteDate(*m_date, *m_time, note.DATE))
        return;
    // Without a reminder its day, its reason and all three flags go together, so no completed or
    // failed state stays behind on a note that has none.
    if (!m_remind->isChecked()) {
        note.SET0 &= ~(NoteReminder | NoteCompleted | NoteFailed);
        note.REMIND_DATE = CTimestamp();
        note.REMIND_TEXT.clear();
    } else {
        note.SET0 |= NoteReminder;
        if (!m_remindDate->CheckDate())
            return;
        note.REMIND_DATE = NoteDay(m_remindDate->GetTimestamp());
        // note.DATE has already been read from the controls, so the reminder day is judged against
        // the date about to be saved, not the one loaded.
        if (!ReminderDayAllowed(note.REMIND_DATE, note.DATE))
            return;
        note.REMIND_TEXT = m_reason->text();
        // Both flags are cleared before the boxes are applied, so an unticked box removes its
        // flag, while the other bits of SET0 stay untouched.
        note.SET0 = (note.SET0 & ~(NoteCompleted | NoteFailed)) | (m_completed->isChecked() ? NoteCompleted : 0)
            | (m_failed->isChecked() ? NoteFailed : 0);
        // The click handlers keep the boxes apart, but a stored note carrying both flags is shown
        // with both ticked and is stopped here.
        if (m_completed->isChecked() && m_failed->isChecked()) {
            AppMessageBox(QStringLiteral("Reminder cannot be completed and failed together !"), MB_OK);
            return;
        }
    }
    note.TEXT = m_text->toPlainText();

    CExtDatabase& db = facade->m_database;
    const std::int64_t language = State().services ? State().services->GetActualLanguage() : 0;
    s_Registration written;
    try {
        zq::db::TransactionScope transaction(db);
        // A nonzero result is thrown so that it skips Commit and reaches the same report as a
        // database error; m_note and the held registration then keep their old values.
        if (notes->Add(db, &note, language, Registration().OTYPE) != 0)
            throw NoteWriteError(QStringLiteral("The note could not be written"));
        // The stored row, with the owner, group, lock and language of the form.
        // A read that fails is thrown, said in its own words.
        if (facade->ReadRegistrationNow(GetRegID(), written) != 1)
            throw NoteWriteError(QStringLiteral("The note's registration could not be read"));
        const s_Registration& form = Registration();
        written.OWNERU = form.OWNERU;
        written.OWNERG = form.OWNERG;
        written.UMASK = form.UMASK;
        written.DEFAULT_LANGUAGE = form.DEFAULT_LANGUAGE;
        // The comparison must come before OWNER is copied, as the two would be equal afterwards
        // and no change of owner would be stamped.
        if (written.OWNER != form.OWNER)
            written.OWNER_PENDING = TimestampNow();
        written.OWNER = form.OWNER;
        facade->m_tabRegistration.Add(db, &written);
        transaction.Commit();
    } catch (const CDBException& e) {
        ReportNoteSaveError(QStringLiteral("CNoteMainView::Save"), e);
        return;
    }
    m_note = note;
    HeldRegistration() = written;
    AnnounceSavedNote(GetRegID());
    Reload();
}
