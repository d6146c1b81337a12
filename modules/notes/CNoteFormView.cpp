// The note editors' shared form: controls, load, reminder block, owner
// toggle and the one-transaction save.
#include "modules/notes/CNoteFormView.h"

#include "modules/notes/NoteFormSupport.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "catalogue/CDAOTabAUser.h"
#include "core/AppMessageBox.h"
#include "core/CDBTimestamp.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CLimitedLineEdit.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/CTimeEdit.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using namespace zq::notes;
using zq::win::UINT;

namespace {

constexpr std::int64_t RelSender = 10391, RelResponsible = 10392;
constexpr int NoteOwnerIcon = 79;
constexpr unsigned NoteEnChange = 0x300;

// The current user's own account, 0 when the user has none.
std::int64_t CurrentUserAccount(CDynDatabase& facade)
{
    // The result is a registration ID, the number CRecordLinkCtrl works with, and not the
    // account's data-table ID that a note stores.
    const s_AUser user = facade.m_tabAUser.Get(facade.m_database, facade.GetCurrentUserID());
    return user.ACCOUNT_RID.isEmpty() ? 0 : facade.RID2rID(user.ACCOUNT_RID, true);
}

} // namespace

// One class serves two forms. The flag is set in the initialiser list because BuildControls and
// ConnectControls both read it, and the controls must exist before they can be connected.
CNoteFormView::CNoteFormView(bool mail, QWidget* parent)
    : CRecordFormView(parent)
    , m_mail(mail)
{
    setObjectName(mail ? QStringLiteral("mailNoteForm") : QStringLiteral("noteForm"));
    BuildControls();
    ConnectControls();
}

void CNoteFormView::BuildControls()
{
    auto* grid = new QGridLayout(this);
    // The counter moves on only with the last widget of a line. In the mail form sender,
    // recipients and other links take rows 0 to 2 and the subject row 3; in the plain form the
    // date and the relations take rows 0 and 1 and the subject row 2.
    int row = 0;
    m_date = NoteControl(new CExtDateTimeCtrl(this), IdDate);
    m_date->SetFieldName(QStringLiteral("Date"));
    m_time = NoteControl(new CTimeEdit(this), IdTime);
    // Created without a parent; the grid takes ownership in addLayout, which both branches below
    // call.
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Date"), this));
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_time);
    // The sender and recipient controls exist in the mail form only. Code shared by both forms has
    // to test m_mail or the pointer before using them.
    if (m_mail) {
        m_fromButton = NoteControl(new QPushButton(QStringLiteral("  &From..."), this), IdFromButton);
        m_from = NoteControl(new CRecordLinkCtrl(this), IdFrom);
        m_from->setFixedHeight(24);
        grid->addWidget(m_fromButton, row, 0);
        grid->addWidget(m_from, row, 1);
        grid->addLayout(dateRow, row++, 2);
        m_toButton = NoteControl(new QPushButton(QStringLiteral("  &To..."), this), IdToButton);
        m_to = NoteControl(new CRelListCtrl(this), IdTo);
        m_to->setFixedHeight(24);
        grid->addWidget(m_toButton, row, 0, Qt::AlignTop);
        grid->addWidget(m_to, row++, 1, 1, 2);
    } else {
        dateRow->addStretch(1);
        grid->addLayout(dateRow, row++, 0, 1, 3);
    }
    m_otherButton = NoteControl(new QPushButton(m_mail ? QStringLiteral("  &Other...") : QStringLiteral("  &Relation..."), this),
                                IdOtherButton);
    m_others = NoteControl(new CRelListCtrl(this), IdOthers);
    m_others->setFixedHeight(24);
    grid->addWidget(m_otherButton, row, 0, Qt::AlignTop);
    grid->addWidget(m_others, row++, 1, 1, 2);

    m_subject = NoteControl(new CLimitedLineEdit(NoteSubjectLength, this), IdSubject);
    grid->addWidget(NoteControl(new QLabel(QStringLiteral("Subject"), this), IdSubjectLabel), row, 0);
    grid->addWidget(m_subject, row++, 1, 1, 2);
    m_text = NoteControl(new CLimitedTextEdit(NoteTextLength, this), IdText);
    grid->addWidget(NoteControl(new QLabel(QStringLiteral("Text"), this), IdTextLabel), row, 0, Qt::AlignTop);
    grid->addWidget(m_text, row, 1, 1, 2);
    // The text row alone gets a stretch factor, so extra window height goes to the text.
    grid->setRowStretch(row++, 1);

    m_remind = NoteControl(new QCheckBox(QStringLiteral("Re&mind me on"), this), IdRemind);
    grid->addWidget(m_remind, row++, 0, 1, 3);
    m_remindGroup = NoteControl(new QGroupBox(this), IdRemindGroup);
    // The reminder fields are children of the group box, so showing or hiding the box takes all of
    // them along.
    auto* block = new QGridLayout(m_remindGroup);
    m_remindDate = NoteControl(new CExtDateTimeCtrl(m_remindGroup), IdRemindDate);
    m_remindDate->SetFieldName(QStringLiteral("Reminder date"));
    m_reason = NoteControl(new CLimitedLineEdit(NoteReasonLength, m_remindGroup), IdReason);
    m_responsibleButton = NoteControl(new QPushButton(QStringLiteral("Responsible..."), m_remindGroup), IdResponsibleButton);
    m_responsible = NoteControl(new CRecordLinkCtrl(m_remindGroup), IdResponsible);
    m_responsible->setFixedHeight(24);
    // Has no caption; OnInitialUpdate gives it an icon when the image list is available.
    m_ownerToggle = NoteControl(new QCheckBox(m_remindGroup), IdOwnerToggle);
    m_completed = NoteControl(new QCheckBox(QStringLiteral("Completed"), m_remindGroup), IdCompleted);
    m_failed = NoteControl(new QCheckBox(QStringLiteral("Failed"), m_remindGroup), IdFailed);
    block->addWidget(NoteControl(new QLabel(QStringLiteral("Date"), m_remindGroup), IdRemindDateLabel), 0, 0);
    block->addWidget(m_remindDate, 0, 1);
    block->addWidget(NoteControl(new QLabel(QStringLiteral("Reason"), m_remindGroup), IdReasonLabel), 1, 0);
    block->addWidget(m_reason, 1, 1, 1, 4);
    block->addWidget(m_responsibleButton, 2, 0);
    block->addWidget(m_responsible, 2, 1);
    block->addWidget(m_ownerToggle, 2, 2);
    block->addWidget(m_completed, 2, 3);
    block->addWidget(m_failed, 2, 4);
    block->setColumnStretch(1, 1);
    grid->addWidget(m_remindGroup, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
}

void CNoteFormView::ConnectControls()
{
    const auto changed = [this] { MarkChanged(); };
    // Unlike textEdited of the line edits below, textChanged also fires when the program sets the
    // text. Reload does just that, which is why MarkChanged has to ignore calls during loading.
    connect(m_text, &QPlainTextEdit::textChanged, this, changed);
    connect(m_subject, &QLineEdit::textEdited, this, changed);
    connect(m_reason, &QLineEdit::textEdited, this, changed);
    connect(m_date, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_remindDate, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_time, &CTimeEdit::editChange, this, changed);
    // The two outcomes of a reminder exclude each other.
    connect(m_completed, &QCheckBox::clicked, this, [this] {
        // setChecked does not emit clicked, so the two handlers do not set each other off. Both
        // boxes may be empty: clicking a ticked one again leaves the reminder open.
        m_failed->setChecked(false);
        MarkChanged();
    });
    connect(m_failed, &QCheckBox::clicked, this, [this] {
        m_completed->setChecked(false);
        MarkChanged();
    });
    // Bound to clicked and not to toggled, so that Reload can set the box without running
    // RemindClicked, which would replace the stored responsible person.
    connect(m_remind, &QCheckBox::clicked, this, [this] { RemindClicked(); });
    connect(m_ownerToggle, &QCheckBox::clicked, this, [this](bool ticked) {
        if (CDynDatabase* facade = State().facade)
            OwnerBoxClicked(*facade, ticked, m_responsible->m_rID);
        // Reads the ownership again, so the box shows what really came of the click, even if the
        // owner was not changed.
        UpdateReminderControls();
    });
    connect(m_responsibleButton, &QPushButton::clicked, this, [this] { m_responsible->SelectRecord(0); });
    connect(m_otherButton, &QPushButton::clicked, this, [this] {
        ZqIDList none;
        m_others->AddLinks(none);
    });
    if (m_mail) {
        connect(m_fromButton, &QPushButton::clicked, this, [this] { m_from->SelectRecord(0); });
        connect(m_toButton, &QPushButton::clicked, this, [this] {
            ZqIDList none;
            m_to->AddLinks(none);
        });
    }
}

void CNoteFormView::OnInitialUpdate()
{
    if (const zq::win::ImageList* images = zq::frames::SmallIcons())
        m_ownerToggle->setIcon(images->icon(NoteOwnerIcon));
    CRecordFormView::OnInitialUpdate();
    // A meeting uses the mail form too. The constructor knows only the mail flag, so the form is
    // adapted here, where the registration can be asked: recipients become participants and the
    // sender disappears.
    if (m_mail && IsMeeting()) {
        m_toButton->setText(QStringLiteral("Par&ticip..."));
        m_fromButton->hide();
        m_from->hide();
    }
    m_subject->setFocus();
}

bool CNoteFormView::IsMeeting() const
{
    return Registration().OTYPE == KindMeeting;
}

void CNoteFormView::MarkChanged()
{
    // Setting the controls in Reload raises the same signals as typing does; without this test a
    // freshly loaded note would count as changed.
    if (!m_loading)
        SetModified(1, true, false);
}

void CNoteFormView::Reload()
{
    m_loading = true;
    // The guard also resets the flag on the early return below and on an exception. A flag left
    // set would make the form ignore the user's later edits.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    CRecordFormView::Reload();
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    const s_Registration& reg = Registration();
    // Kept as the base for Save, which copies it and overwrites what the form shows. Values
    // without a control thus survive a save.
    m_note = LoadNoteOf(reg);

    m_text->setPlainText(m_note.TEXT);
    m_subject->setText(m_note.SUBJECT);
    m_date->SetTime(NoteDay(m_note.DATE));
    // The time control takes minutes since midnight: 14:30 becomes 14 * 60 + 30 = 870. Save joins
    // day and time again through ReadNoteDate.
    m_time->SetTime(m_note.DATE.hour * 60 + m_note.DATE.minute, NoteTimeStep);
    m_remind->setChecked((m_note.SET0 & NoteReminder) != 0);
    m_completed->setChecked((m_note.SET0 & NoteCompleted) != 0);
    m_failed->setChecked((m_note.SET0 & NoteFailed) != 0);
    // Without a reminder the picker offers the note's own day, as the plain
    // editor does: checking "Remind me on" then gives a reminder that is due.
    m_remindDate->SetTime(NoteDay(m_note.REMIND_DATE.year != 0 ? m_note.REMIND_DATE : m_note.DATE));
    m_reason->setText(m_note.REMIND_TEXT);

    // The note stores accounts by data-table ID while the link controls expect registration IDs.
    // Zero means no account and is passed on without a lookup; Save converts the other way.
    const auto accountRID = [&](std::int64_t accountID) {
        return accountID ? facade->ID2rIDByTable(daoACCOUNT, accountID, true) : 0;
    };
    if (m_mail) {
        if (IsMeeting()) {
            // A meeting has no sender, so the hidden control is loaded empty, and Save writes 0 to
            // FROM.
            m_from->Init(&reg, 0, RelSender, 0, 1, 0);
            m_to->Load(reg, {LinkParticipant}, 0);
        } else {
            m_from->Init(&reg, accountRID(m_note.FROM), RelSender, 0, 1, 1);
            m_to->Load(reg, {LinkAddressee}, 0);
        }
    }
    m_others->Load(reg, {LinkPlain}, 0);
    m_responsible->Init(&reg, accountRID(m_note.REMIND_RESPONSIBLE), RelResponsible, 0, 1, 1);
    // Needs both the reminder box and the responsible person set above, as it reads the two
    // controls and not m_note.
    UpdateReminderControls();
    LayoutLists();
    // Comes last, so that the form starts out unmodified once its controls are filled.
    SetModified(0, true, true);
}

void CNoteFormView::UpdateReminderControls()
{
    // The window is asked to grow only when the form is already visible, so the first load, before
    // it is shown, does not resize it.
    m_remindGroup->setVisible(m_remind->isChecked());
    // The window was sized for the form without the reminder: its fields
    // would be cut.
    if (m_remind->isChecked() && isVisible())
        if (auto* frame = qobject_cast<CRecordSplitFrame*>(window()))
            frame->GrowForForm();
    CDynDatabase* facade = State().facade;
    // Without a responsible account there is no owner to compare, so the box is cleared and
    // locked.
    if (!facade || m_responsible->m_rID == 0) {
        m_ownerToggle->setEnabled(false);
        m_ownerToggle->setChecked(false);
        return;
    }
    m_ownerToggle->setEnabled(true);
    // Setting the box here does not emit clicked, so showing the ownership cannot change it.
    m_ownerToggle->setChecked(OwnerIsUserOfAccount(*facade, m_responsible->m_rID));
}

void CNoteFormView::RemindClicked()
{
    MarkChanged();
    CDynDatabase* facade = State().facade;
    const s_Registration& reg = Registration();
    // Ticking the box proposes the user's own account; unticking it empties the field. The second
    // matters to Save, which takes REMIND_RESPONSIBLE from this control even when there is no
    // reminder. A person chosen earlier does not come back when the box is ticked again.
    const std::int64_t responsible = m_remind->isChecked() && facade ? CurrentUserAccount(*facade) : 0;
    m_responsible->Init(&reg, responsible, RelResponsible, 0, 1, 1);
    UpdateReminderControls();
}

bool CNoteFormView::onCommand(UINT id)
{
    // The base class goes first, so that an owner change has been carried out by the time the
    // owner box is read again.
    const bool handled = CRecordFormView::onCommand(id);
    if (id == zq::frames::CmdChangeOwner)
        UpdateReminderControls();
    return handled;
}

void CNoteFormView::Save()
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes)
        return;
    CExtWaitCursor wait;
    // Work is done on a copy. The returns below and a failed write leave m_note as it was loaded,
    // and the input stays in the form.
    s_Note note = m_note;
    if (!ReadNoteDate(*m_date, *m_time, note.DATE))
        return;
    constexpr std::int32_t reminderBits = NoteReminder | NoteCompleted | NoteFailed;
    if (m_remind->isChecked()) {
        note.SET0 |= NoteReminder;
        if (!m_remindDate->CheckDate())
            return;
        note.REMIND_DATE = NoteDay(m_remindDate->GetTimestamp());
        if (!ReminderDayAllowed(note.REMIND_DATE, note.DATE))
            return;
        note.REMIND_TEXT = m_reason->text();
        // Both outcome bits are cleared before the ticked one is set: a note that was completed
        // and is now marked failed keeps NoteFailed alone. Other bits of SET0 are not touched.
        note.SET0 = (note.SET0 & ~(NoteCompleted | NoteFailed)) | (m_completed->isChecked() ? NoteCompleted : 0)
            | (m_failed->isChecked() ? NoteFailed : 0);
    } else {
        // Turning the reminder off drops its outcome, date and reason too, so that none of them
        // reappears if a reminder is set later.
        note.SET0 &= ~reminderBits;
        note.REMIND_DATE = CTimestamp();
        note.REMIND_TEXT.clear();
    }
    note.TEXT = m_text->toPlainText();
    note.SUBJECT = m_subject->text();

    CExtDatabase& db = facade->m_database;
    const std::int64_t language = State().services ? State().services->GetActualLanguage() : 0;
    try {
        // Note, links and registration belong together: Commit is reached only when all of them
        // have been written.
        zq::db::TransactionScope transaction(db);
        // The plain form has no sender control, so it leaves the stored FROM alone. In the mail
        // form an empty field and a meeting both give 0.
        if (m_mail)
            note.FROM = !IsMeeting() && m_from->m_rID ? facade->rID2ID(m_from->m_rID, true) : 0;
        note.REMIND_RESPONSIBLE = m_responsible->m_rID ? facade->rID2ID(m_responsible->m_rID, true) : 0;
        // Add reports failure by its return value. Throwing turns that into the same way out as a
        // database error, past Commit.
        if (notes->Add(db, &note, language, Registration().OTYPE) != 0)
            throw NoteWriteError(QStringLiteral("The note could not be written"));
        // m_to is null in the plain form, hence the test.
        for (CRelListCtrl* list : {m_to, m_others})
            if (list && !list->Save())
                throw NoteWriteError(QStringLiteral("The linked records could not be written"));
        // The registration is written only if it was changed, for example not when just the text
        // was edited.
        if (IsRegistrationModified()) {
            s_Registration reg = Registration();
            facade->m_tabRegistration.Add(db, &reg);
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        // The user hears of it: the window stays open with the input.
        ReportNoteSaveError(QStringLiteral("CNoteFormView::Save"), e);
        return;
    }
    // Reached only after the commit, so whoever is told of the note can read its stored state.
    // Reload then fills the form from the database and clears the modified mark.
    m_note = note;
    AnnounceSavedNote(GetRegID());
    Reload();
}

void CNoteFormView::LayoutLists()
{
    // The lists wrap their items to the form's width less 55, but to no less than 60: a form 400
    // wide gives 345, one 100 wide gives 60 instead of 45. The height then follows from the
    // wrapped items, with 24 as the minimum for an empty or one-line list.
    const int width = std::max(this->width() - 55, 60);
    for (CRelListCtrl* list : {m_to, m_others}) {
        if (!list)
            continue;
        list->setFixedHeight(std::max(24, list->CalcRect(width).height()));
        list->ArrangeItems();
    }
}

void CNoteFormView::resizeEvent(QResizeEvent* event)
{
    CRecordFormView::resizeEvent(event);
    // A new width changes how the items wrap, so the list heights are worked out again.
    LayoutLists();
}

zq::win::LRESULT CNoteFormView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_RELLIST_RELAYOUT:
        LayoutLists();
        return 0;
    case zq::win::WM_COMMAND_ID:
        // The high word of wParam carries the notification and the low word the control's ID.
        // Change notices end here whichever control sent them; other commands go on to the base
        // class.
        if ((wParam >> 16) == NoteEnChange) {
            const int id = static_cast<int>(wParam & 0xFFFF);
            // These four controls report changes by message and so have no connection to
            // MarkChanged in ConnectControls. A new link control needs its ID here, or its edits
            // would not mark the note as changed.
            if (id == IdResponsible || id == IdFrom || id == IdTo || id == IdOthers)
                MarkChanged();
            return 0;
        }
        break;
    default:
        break;
    }
    return CRecordFormView::windowProc(msg, wParam, lParam);
}
