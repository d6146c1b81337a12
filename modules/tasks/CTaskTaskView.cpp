// CTaskTaskView: the controls, the reload, the owner check boxes, the checks
// and the one-transaction save of a task's form.
#include "modules/tasks/CTaskTaskView.h"

#include "modules/tasks/TaskFormSupport.h"
#include "modules/tasks/TaskModule.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "core/AppMessageBox.h"
#include "core/CDBTimestamp.h"
#include "core/Duration.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtCombo.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CLimitedLineEdit.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/CTimeEdit.h"
#include "ui/FillComboFromEnum.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <limits>

using namespace zq::tasks;
using zq::win::UINT;

namespace {
constexpr std::int64_t RelResponsible = 3591, RelSupervisor = 3592, RelRecurrentParent = 3505;
constexpr int OwnerIcon = 79;
// The notification code that windowProc compares with the high word of wParam. It has the value of
// Win32's EN_CHANGE.
constexpr unsigned EnChange = 0x300;

QLabel* Label(QWidget* parent, const QString& text, int id)
{
    return zq::win::withCtrlId(new QLabel(text, parent), id);
}

// Whole minutes from `from` to `to`.
std::int64_t MinutesBetween(const CTimestamp& from, const CTimestamp& to)
{
    // Whole days count 1440 minutes each, then the difference in time of day is added. From 23:30
    // to 00:15 the next day gives 1440 + 15 - 1410 = 45. Seconds are ignored, and the result is
    // negative when `to` comes first, which Save uses to refuse an end before the start.
    const std::int64_t days = DayNumber(to.day, to.month, to.year) - DayNumber(from.day, from.month, from.year);
    return days * 1440 + (to.hour * 60 + to.minute) - (from.hour * 60 + from.minute);
}

} // namespace

// ConnectControls dereferences the pointers BuildControls sets, so the order is fixed. The combo
// lists are still empty here; OnInitialUpdate fills them.
CTaskTaskView::CTaskTaskView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("taskForm"));
    BuildControls();
    ConnectControls();
}

void CTaskTaskView::BuildControls()
{
    auto* grid = new QGridLayout(this);
    // The grid row being filled. Only the last widget of a row uses row++, so a widget added after
    // that one would land in the next row.
    int row = 0;
    m_responsibleButton = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Responsible..."), this), IdResponsibleButton);
    m_responsible = zq::win::withCtrlId(new CRecordLinkCtrl(this), IdResponsible);
    m_responsibleOwner = zq::win::withCtrlId(new QCheckBox(this), IdResponsibleOwner);
    m_supervisorButton = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Supervisor..."), this), IdSupervisorButton);
    m_supervisor = zq::win::withCtrlId(new CRecordLinkCtrl(this), IdSupervisor);
    m_supervisorOwner = zq::win::withCtrlId(new QCheckBox(this), IdSupervisorOwner);
    for (QWidget* link : {static_cast<QWidget*>(m_responsible), static_cast<QWidget*>(m_supervisor)})
        link->setFixedHeight(24);
    grid->addWidget(m_responsibleButton, row, 0);
    grid->addWidget(m_responsible, row, 1, 1, 3);
    grid->addWidget(m_responsibleOwner, row++, 4);
    grid->addWidget(m_supervisorButton, row, 0);
    grid->addWidget(m_supervisor, row, 1, 1, 3);
    grid->addWidget(m_supervisorOwner, row++, 4);
    m_otherButton = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Other..."), this), IdOtherButton);
    m_others = zq::win::withCtrlId(new CRelListCtrl(this), IdOthers);
    m_others->setFixedHeight(24);
    grid->addWidget(m_otherButton, row, 0, Qt::AlignTop);
    grid->addWidget(m_others, row++, 1, 1, 4);

    m_startLabel = Label(this, QStringLiteral("Start date"), IdStartLabel);
    m_startDate = zq::win::withCtrlId(new CExtDateTimeCtrl(this), IdStartDate);
    m_startDate->SetFieldName(m_startLabel->text());
    m_startTime = zq::win::withCtrlId(new CTimeEdit(this), IdStartTime);
    grid->addWidget(m_startLabel, row, 0);
    grid->addWidget(m_startDate, row, 1);
    grid->addWidget(Label(this, QStringLiteral("Time"), IdStartTimeLabel), row, 2);
    grid->addWidget(m_startTime, row++, 3);

    // This radio button and m_endRadio share the form as parent, so Qt makes them exclusive:
    // checking one by a click unchecks the other.
    m_durationRadio = zq::win::withCtrlId(new QRadioButton(QStringLiteral("Duration"), this), IdDurationRadio);
    m_duration = zq::win::withCtrlId(new CExtCombo(this), IdDuration);
    m_duration->setEditable(true);
    grid->addWidget(m_durationRadio, row, 0);
    grid->addWidget(m_duration, row++, 1);
    m_endRadio = zq::win::withCtrlId(new QRadioButton(QStringLiteral("End date"), this), IdEndRadio);
    m_endDate = zq::win::withCtrlId(new CExtDateTimeCtrl(this), IdEndDate);
    m_endDate->SetFieldName(QStringLiteral("End date"));
    m_endTimeLabel = Label(this, QStringLiteral("Time"), IdEndTimeLabel);
    m_endTime = zq::win::withCtrlId(new CTimeEdit(this), IdEndTime);
    grid->addWidget(m_endRadio, row, 0);
    grid->addWidget(m_endDate, row, 1);
    grid->addWidget(m_endTimeLabel, row, 2);
    grid->addWidget(m_endTime, row++, 3);

    // The reminder and the activity are not edited here.
    m_remind = zq::win::withCtrlId(new CExtCombo(this), IdRemind);
    m_remind->setEditable(true);
    m_activity = zq::win::withCtrlId(new CExtCombo(this), IdActivity);
    // These widgets are children of the form but sit in no grid cell, so without hide() they would
    // appear over the other controls at the form's corner.
    for (QWidget* hidden : std::initializer_list<QWidget*> {Label(this, QStringLiteral("Bell"), IdRemindLabel), m_remind,
                                                            Label(this, QStringLiteral("before"), IdRemindAfter),
                                                            Label(this, QStringLiteral("Activity"), IdActivityLabel),
                                                            m_activity})
        hidden->hide();

    m_status = zq::win::withCtrlId(new CExtCombo(this), IdStatus);
    m_priority = zq::win::withCtrlId(new CExtCombo(this), IdPriority);
    grid->addWidget(Label(this, QStringLiteral("Status"), IdStatusLabel), row, 0);
    grid->addWidget(m_status, row, 1);
    grid->addWidget(Label(this, QStringLiteral("Priority"), IdPriorityLabel), row, 2);
    grid->addWidget(m_priority, row++, 3);

    m_subject = zq::win::withCtrlId(new CLimitedLineEdit(SubjectLength, this), IdSubject);
    grid->addWidget(Label(this, QStringLiteral("Subject"), IdSubjectLabel), row, 0);
    grid->addWidget(m_subject, row++, 1, 1, 4);
    m_text = zq::win::withCtrlId(new CLimitedTextEdit(TextLength, this), IdText);
    grid->addWidget(m_text, row, 0, 1, 5);
    // The text box's row is the only one with a stretch factor, so it takes the spare height when
    // the form grows.
    grid->setRowStretch(row++, 1);

    m_parentLabel = Label(this, QStringLiteral("Recurrent parent"), IdParentLabel);
    m_parent = zq::win::withCtrlId(new CRecordLinkCtrl(this), IdParent);
    m_parent->setFixedHeight(24);
    grid->addWidget(m_parentLabel, row, 0);
    grid->addWidget(m_parent, row++, 1, 1, 4);
}

void CTaskTaskView::ConnectControls()
{
    const auto changed = [this] { MarkChanged(); };
    // textChanged also fires when Reload sets the text, so this connection depends on the
    // m_loading test in MarkChanged. The subject's textEdited fires for the user's typing only.
    connect(m_text, &QPlainTextEdit::textChanged, this, changed);
    connect(m_subject, &QLineEdit::textEdited, this, changed);
    connect(m_startDate, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_endDate, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_startTime, &CTimeEdit::editChange, this, changed);
    connect(m_endTime, &CTimeEdit::editChange, this, changed);
    // The duration box is editable, so both ways of changing it are watched: picking a list entry
    // and typing free text.
    connect(m_duration, &QComboBox::currentIndexChanged, this, changed);
    connect(m_duration, &QComboBox::editTextChanged, this, changed);
    for (CExtCombo* combo : {m_status, m_priority, m_activity})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    // clicked fires for the user's click but not for setChecked, so Reload can set the radio
    // buttons without running this. UpdateControls then enables the fields of the chosen way to
    // give the end.
    for (QRadioButton* radio : {m_durationRadio, m_endRadio})
        connect(radio, &QRadioButton::clicked, this, [this] {
            UpdateControls();
            MarkChanged();
        });
    connect(m_responsibleButton, &QPushButton::clicked, this, [this] { m_responsible->SelectRecord(0); });
    connect(m_supervisorButton, &QPushButton::clicked, this, [this] { m_supervisor->SelectRecord(0); });
    connect(m_otherButton, &QPushButton::clicked, this, [this] {
        ZqIDList none;
        m_others->AddLinks(none);
    });
    // Handing the task over to the responsible's or supervisor's user.
    const auto ownerClicked = [this](bool ticked, const CRecordLinkCtrl* link) {
        // The owner is handed over at the click, not in Save. UpdateControls then sets both boxes
        // from the owner found afterwards, so a tick that changed nothing does not stay. Without a
        // facade nothing is handed over and the box ends up unticked.
        if (CDynDatabase* facade = State().facade)
            OwnerBoxClicked(*facade, ticked, link->m_rID);
        UpdateControls();
    };
    // This has to be clicked, not toggled: UpdateControls calls setChecked on these boxes, and
    // toggled would then start another handover.
    connect(m_responsibleOwner, &QCheckBox::clicked, this, [=, this](bool ticked) { ownerClicked(ticked, m_responsible); });
    connect(m_supervisorOwner, &QCheckBox::clicked, this, [=, this](bool ticked) { ownerClicked(ticked, m_supervisor); });
}

void CTaskTaskView::OnInitialUpdate()
{
    // The lists are filled before the base class does its own initial update, so a selection made
    // from then on finds its items.
    FillComboFromEnum(EnumTaskPriority, m_priority, -1, 0);
    FillComboFromEnum(EnumRemindBefore, m_remind, -1, 0);
    FillComboFromEnum(EnumTaskStatus, m_status, -1, 0);
    FillComboFromEnum(EnumTaskDuration, m_duration, -1, 0);
    FillComboFromEnum(EnumTaskActivity, m_activity, -1, 0);
    if (const zq::win::ImageList* images = zq::frames::SmallIcons()) {
        m_responsibleOwner->setIcon(images->icon(OwnerIcon));
        m_supervisorOwner->setIcon(images->icon(OwnerIcon));
    }
    CRecordFormView::OnInitialUpdate();
    m_subject->setFocus();
}

bool CTaskTaskView::IsRecurrent() const
{
    return Registration().OTYPE == TASK_KIND_RECURRENT;
}

// The answer depends on m_parents, which Reload fills, so it is right only after the parent
// search. A plain task found in no recurrence is not an override.
bool CTaskTaskView::IsOverride() const
{
    return Registration().OTYPE == TASK_KIND_TASK && !m_parents.IsEmpty();
}

// Filling the controls from code raises the same signals as the user's edits. The m_loading test
// keeps a reload from marking the form as changed.
void CTaskTaskView::MarkChanged()
{
    if (!m_loading)
        SetModified(1, true, false);
}

void CTaskTaskView::Reload()
{
    // Set before any control is touched and cleared only after the last one is filled, because
    // each setter below may raise a change signal.
    m_loading = true;
    CRecordFormView::Reload();
    TaskState& state = State();
    CDynDatabase* facade = state.facade;
    m_task = s_Task();
    if (facade && state.tasks) {
        // The registration leads to the TASK row's own id. When there is none, m_task stays the
        // fresh s_Task assigned above, and the form shows its default values.
        const std::int64_t id = facade->RElem2ID(Registration(), true);
        if (id > 0)
            m_task = state.tasks->Get(facade->m_database, id);
    }

    m_subject->setText(m_task.SUBJECT);
    m_text->setPlainText(m_task.TEXT);
    m_priority->SelectItem(m_task.PRIORITY);
    m_status->SelectItem(m_task.TYPE);
    m_remind->setEditText(DurationText(m_task.REMIND));
    m_startDate->SetTime(DayOf(m_task.DATE));
    m_startTime->SetTime(m_task.DATE.GetDayMinutes(), TimeStep);
    // The end is not stored but worked out from start and duration. The product needs 64 bits:
    // 36000 minutes, which is 25 days, make 2,160,000,000 ms, more than a 32-bit int holds.
    const CTimestamp end = m_task.DATE.AddMs(std::int64_t(m_task.DURATION) * 60000);
    m_endDate->SetTime(DayOf(end));
    m_endTime->SetTime(end.hour * 60 + end.minute, TimeStep);
    m_duration->setEditText(DurationText(m_task.DURATION));

    const s_Registration& reg = Registration();
    // The TASK row holds accounts by table id while the link controls work with record ids, so
    // they are converted here and turned back by rID2ID in Save. Zero means no account in both
    // directions.
    const std::int64_t responsible =
        facade && m_task.RESPONSIBLE ? facade->ID2rIDByTable(daoACCOUNT, m_task.RESPONSIBLE, true) : 0;
    const std::int64_t supervisor =
        facade && m_task.SUPERVISOR ? facade->ID2rIDByTable(daoACCOUNT, m_task.SUPERVISOR, true) : 0;
    m_responsible->Init(&reg, responsible, RelResponsible, 0, 0, 1);
    m_supervisor->Init(&reg, supervisor, RelSupervisor, 0, 1, 1);
    m_others->Load(reg, {TASK_REL_RECORDS}, 0);

    // The array outlives a reload, so it is emptied even when no search follows; otherwise
    // IsOverride could answer from the record shown before.
    m_parents.RemoveAll();
    std::int64_t parent = 0;
    if (reg.OTYPE == TASK_KIND_TASK && facade && state.recurrences) {
        state.recurrences->FindParent(facade->m_database, m_task.ID, m_parents);
        if (!m_parents.IsEmpty())
            parent = m_parents[0].REG_ID;
    }
    m_parent->Init(&reg, parent, RelRecurrentParent, 1, 1, 0);

    // Bit 0 of SET0 records how the end was entered: 1 for an end date, 0 for a duration. Save
    // writes the same bit from the radio buttons.
    const bool endDate = (m_task.SET0 & 1) != 0;
    m_durationRadio->setChecked(!endDate);
    m_endRadio->setChecked(endDate);
    // Comes after the links, m_parents and the radio buttons are set, since it reads all three.
    UpdateControls();
    LayoutOthers();
    m_loading = false;
    // Clears the changed state once everything is filled, so the form starts out unmodified.
    SetModified(0, true, false);
}

// Works out visibility, enabling and owner ticks afresh from the current state, so it can be
// called after any change and as often as needed.
void CTaskTaskView::UpdateControls()
{
    const bool recurrent = IsRecurrent();
    for (QWidget* w : std::initializer_list<QWidget*> {m_endRadio, m_endDate, m_endTimeLabel, m_endTime})
        w->setVisible(!recurrent);
    m_startLabel->setText(recurrent ? QStringLiteral("Due date") : QStringLiteral("Start date"));
    m_startDate->SetFieldName(m_startLabel->text());
    const bool byDuration = m_durationRadio->isChecked();
    m_duration->setEnabled(byDuration);
    for (QWidget* w : std::initializer_list<QWidget*> {m_endDate, m_endTimeLabel, m_endTime})
        w->setEnabled(!byDuration);
    m_parentLabel->setVisible(IsOverride());
    m_parent->setVisible(IsOverride());
    CDynDatabase* facade = State().facade;
    const auto owner = [this, facade](CRecordLinkCtrl* link, QCheckBox* box) {
        // A link without an account gives a disabled, unticked box, and the owner is not looked
        // up.
        const bool set = link->m_rID != 0;
        box->setEnabled(set);
        box->setChecked(set && facade && OwnerIsUserOfAccount(*facade, link->m_rID));
    };
    owner(m_responsible, m_responsibleOwner);
    owner(m_supervisor, m_supervisorOwner);
}

bool CTaskTaskView::onCommand(UINT id)
{
    // The base class runs the command first, so after a change of owner the boxes are set from the
    // new owner. Its result is passed on unchanged.
    const bool handled = CRecordFormView::onCommand(id);
    if (id == zq::frames::CmdChangeOwner)
        UpdateControls();
    return handled;
}

namespace {

// What the task page shows and writes: the rule and the reminder are not its.
void TaskPageColumns(const s_Task& edited, s_Task& stored)
{
    // WriteTaskForm gets this function to lay the page's columns over a stored row. A column not
    // named here, REMIND for one, keeps its stored value, so a new field on the page has to be
    // added here to be saved.
    stored.DATE = edited.DATE;
    stored.REC_START = edited.REC_START;  // its time of day, the due time of a recurrent task
    // Takes only bit 0 from the edited row and keeps the other flags: stored 6 with edited 1 gives
    // 7, stored 7 with edited 0 gives 6.
    stored.SET0 = (stored.SET0 & ~1) | (edited.SET0 & 1);
    stored.DURATION = edited.DURATION;
    stored.SUBJECT = edited.SUBJECT;
    stored.TEXT = edited.TEXT;
    stored.PRIORITY = edited.PRIORITY;
    stored.TYPE = edited.TYPE;
    stored.RESPONSIBLE = edited.RESPONSIBLE;
    stored.SUPERVISOR = edited.SUPERVISOR;
}

} // namespace

// Checks the fields one after another into a local row and returns at the first that fails, before
// anything is written. m_task and the user's input are then left as they were.
void CTaskTaskView::Save()
{
    TaskState& state = State();
    CDynDatabase* facade = state.facade;
    if (!facade || !state.tasks)
        return;
    // The controls laid over the row as stored now: a rule the recurrence
    // page saved since this page was loaded is the one the due date meets.
    s_Task task;
    if (!ReadStoredTask(m_task.ID, GetRegID(), task))
        return;
    if (!m_startDate->CheckDate())
        return;
    // Cut down to the day, because the occurrence test below is made on the bare date. The time of
    // day goes in only after that test.
    CDBTimestamp date = DayOf(m_startDate->GetTimestamp());
    task.DATE = date;
    if (IsRecurrent() && !IsOccurrence(&task, task.DATE)) {
        m_startDate->setFocus();
        AppMessageBox(QStringLiteral("'Due date' is not a valid recurrent date"), MB_OK);
        return;
    }
    if (!task.DATE.SetDayMinutes(m_startTime->GetTime())) {
        m_startTime->setFocus();
        return;
    }
    // A recurrent task's time of day is its rule's: every occurrence is at it.
    if (IsRecurrent() && !task.REC_START.IsNull())
        task.REC_START = DayNumberToTimestamp(TimestampDayNumber(task.REC_START), task.DATE);
    if (m_durationRadio->isChecked()) {
        task.SET0 &= ~1;
        // A negative result means the text could not be read as a duration. Zero is accepted.
        const int minutes = ParseDuration(m_duration->currentText());
        if (minutes < 0) {
            m_duration->setFocus();
            AppMessageBox(QStringLiteral("Duration format error"), MB_OK);
            return;
        }
        task.DURATION = minutes;
    } else {
        task.SET0 |= 1;
        if (!m_endDate->CheckDate())
            return;
        CDBTimestamp end = DayOf(m_endDate->GetTimestamp());
        if (!end.SetDayMinutes(m_endTime->GetTime())) {
            m_endTime->setFocus();
            return;
        }
        // task.DATE already holds its time of day here, so the difference is exact to the minute:
        // from the 1st at 09:00 to the 2nd at 10:30 is 1440 + 630 - 540 = 1530. An end equal to
        // the start gives 0 and passes.
        const std::int64_t minutes = MinutesBetween(task.DATE, end);
        if (minutes < 0) {
            m_endDate->setFocus();
            AppMessageBox(QStringLiteral("End date before start date"), MB_OK);
            return;
        }
        // Tested while the value is still 64 bits wide, since DURATION is stored as a 32-bit
        // number and the cast below would otherwise change it.
        if (minutes > std::numeric_limits<std::int32_t>::max()) {
            m_endDate->setFocus();
            AppMessageBox(QStringLiteral("Duration format error"), MB_OK);
            return;
        }
        task.DURATION = static_cast<std::int32_t>(minutes);
    }
    task.SUBJECT = m_subject->text();
    task.TEXT = m_text->toPlainText();
    // A negative key is stored as 0, for the priority and the status alike.
    task.PRIORITY = static_cast<std::int32_t>(std::max<std::int64_t>(m_priority->GetSelKey(), 0));
    task.TYPE = static_cast<std::int32_t>(std::max<std::int64_t>(m_status->GetSelKey(), 0));
    task.RESPONSIBLE = m_responsible->m_rID ? facade->rID2ID(m_responsible->m_rID, true) : 0;
    task.SUPERVISOR = m_supervisor->m_rID ? facade->rID2ID(m_supervisor->m_rID, true) : 0;

    WriteTaskForm(*this, Registration(), task, &TaskPageColumns, m_others, u"CTaskTaskView::Save", m_task);
}

// Runs when windowProc receives WM_TASK_DATECHANGED. Only the start day and the status are taken
// from the stored row, so the user's unsaved edits in the other fields survive, which a full
// Reload would discard.
void CTaskTaskView::OnDateChanged()
{
    TaskState& state = State();
    if (!state.facade || !state.tasks || m_task.ID == 0)
        return;
    s_Task stored;
    if (!state.tasks->DirectAccess(state.facade->m_database, m_task.ID, stored))
        return;
    // The old flag is put back rather than simply cleared, so a call that arrives during a Reload
    // does not end its loading state early.
    const bool loading = m_loading;
    m_loading = true;
    m_startDate->SetTime(DayOf(stored.DATE));
    m_status->SelectItem(stored.TYPE);
    m_loading = loading;
}

void CTaskTaskView::LayoutOthers()
{
    // The list's height follows from the width its items may use, here the form's width less 55
    // but at least 60: a form 400 wide gives 345, one 100 wide gives 60. The result is never lower
    // than 24, the height BuildControls gives it.
    const int height = std::max(24, m_others->CalcRect(std::max(width() - 55, 60)).height());
    m_others->setFixedHeight(height);
    // Comes after the new height is set, so the items are arranged in the final size.
    m_others->ArrangeItems();
}

void CTaskTaskView::resizeEvent(QResizeEvent* event)
{
    // A new width can change how the linked records wrap, so their height is worked out again on
    // each resize.
    CRecordFormView::resizeEvent(event);
    LayoutOthers();
}

zq::win::LRESULT CTaskTaskView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_TASK_DATECHANGED:
        OnDateChanged();
        return 0;
    case zq::win::WM_RELLIST_RELAYOUT:
        LayoutOthers();
        return 0;
    case zq::win::WM_COMMAND_ID:
        // The high word carries the notification code and the low word the control's id:
        // 0x03002B22 is EnChange from 11042, IdResponsible. Other codes go on to the base class.
        if ((wParam >> 16) == EnChange) {
            const int id = static_cast<int>(wParam & 0xFFFF);
            // A new account changes whose user the owner box stands for, so the boxes are
            // refreshed for these two links. The other links have no owner box and only mark the
            // form as changed.
            if (id == IdResponsible || id == IdSupervisor)
                UpdateControls();
            if (id == IdResponsible || id == IdSupervisor || id == IdOthers)
                MarkChanged();
            // Ends every EnChange here, including one from a control not named above, so the base
            // class does not see it.
            return 0;
        }
        break;
    default:
        break;
    }
    return CRecordFormView::windowProc(msg, wParam, lParam);
}
