// The mail text view: refresh and save of a note's date and text.
#include "modules/notes/CNoteMailView.h"

#include "modules/notes/NoteFormSupport.h"
#include "modules/notes/NotesModule.h"

#include "facade/CDynDatabase.h"
#include "ui/CDateEdit.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordGoneMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

using namespace zq::notes;

// Shows and saves the date and text of one note. OnRefresh turns the window's record ID into a
// note ID, reads the note into m_note and fills the controls; OnSave writes a changed copy of
// m_note, so fields without a control here go back as they were read. OnSave does nothing while
// m_note.ID is 0, and after a successful write it calls OnRefresh to show the stored row.
CNoteMailView::CNoteMailView(QWidget* parent)
    : CFrameView(parent)
{
    setObjectName(QStringLiteral("mailTextView"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(NoteControl(new QLabel(this), IdCaption), 0, 0, 1, 2, Qt::AlignHCenter);
    m_date = NoteControl(new CDateEdit(this), IdDate);
    grid->addWidget(new QLabel(QStringLiteral("Date"), this), 1, 0);
    grid->addWidget(m_date, 1, 1, Qt::AlignLeft);
    m_text = NoteControl(new QPlainTextEdit(this), IdText);
    grid->addWidget(new QLabel(QStringLiteral("Text"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(m_text, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
}

void CNoteMailView::OnInitialUpdate()
{
    OnRefresh();
}

void CNoteMailView::OnRefresh()
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    if (!facade || !s || !State().notes)
        return;
    const std::int64_t rID = s->GetWindowRecordID ? s->GetWindowRecordID(this) : 0;
    // A missing record ID service and an rID of 0 or less both give id 0 here, so they end in the
    // same message as a note that cannot be read.
    const std::int64_t id = rID > 0 ? facade->rID2ID(rID, true) : 0;
    s_Note note;
    if (id <= 0 || !State().notes->GetElement(facade->m_database, id, note)) {
        zq::frames::SayRecordGone(rID);
        return;
    }
    // The note was read into a local first, so a failed read leaves m_note in step with the
    // controls still on screen.
    m_note = note;
    facade->rID2RElem(m_note.REG_ID, m_registration, true);
    m_date->SetDate(m_note.DATE, 0);
    m_text->setPlainText(m_note.TEXT);
}

void CNoteMailView::OnSave()
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes || m_note.ID == 0)
        return;
    CExtWaitCursor wait;
    CTimestamp date;
    // A nonzero result means there is no usable date; the save ends before the write rule is asked
    // or anything is stored.
    if (m_date->GetDate(date) != 0)
        return;
    // This view is no record form: the write rule is asked here.
    if (!MayChangeRecordNow(*facade, m_note.REG_ID))
        return;
    // The edits go into a copy, and m_note takes it over only after Add has returned 0, so a
    // failed write leaves the loaded note as it was.
    s_Note note = m_note;
    note.DATE = date;
    note.TEXT = m_text->toPlainText();
    const std::int64_t language = State().services ? State().services->GetActualLanguage() : 0;
    if (notes->Add(facade->m_database, &note, language, 0) != 0)
        return;  // rolled back and shown by the writer
    m_note = note;
    AnnounceSavedNote(m_note.REG_ID);
    OnRefresh();
}

bool CNoteMailView::onCommandState(zq::win::UINT id, zq::win::CmdState& state)
{
    if (id == zq::frames::CmdRefresh || id == zq::frames::CmdSave) {
        state.enabled = true;
        return true;
    }
    return CFrameView::onCommandState(id, state);
}

bool CNoteMailView::onCommand(zq::win::UINT id)
{
    switch (id) {
    case zq::frames::CmdRefresh:
        OnRefresh();
        return true;
    case zq::frames::CmdSave:
        OnSave();
        return true;
    default:
        return CFrameView::onCommand(id);
    }
}
