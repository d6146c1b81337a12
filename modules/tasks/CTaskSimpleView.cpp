// CTaskSimpleView: the controls, the bell, the reload and the save of a
// simple task's form.
#include "modules/tasks/CTaskSimpleView.h"

#include "modules/tasks/TaskFormSupport.h"
#include "modules/tasks/TaskModule.h"

#include "catalogue/CDAOTabAUser.h"
#include "core/AppMessageBox.h"
#include "core/Duration.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/CTimeEdit.h"
#include "ui/FillComboFromEnum.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

using namespace zq::tasks;

// Creates and connects the controls only; OnInitialUpdate fills the lists and Reload the values.
CTaskSimpleView::CTaskSimpleView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("simpleTaskForm"));
    auto* grid = new QGridLayout(this);
    m_date = zq::win::withCtrlId(new CExtDateTimeCtrl(this), IdStartDate);
    m_date->SetFieldName(QStringLiteral("Start"));
    m_time = zq::win::withCtrlId(new CTimeEdit(this), IdTime);
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Start"), this), IdStartLabel), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Time"), this), IdTimeLabel), 0, 2);
    grid->addWidget(m_time, 0, 3);
    m_duration = zq::win::withCtrlId(new CExtCombo(this), IdDuration);
    // Editable, so a duration that is not in the list can be typed; Save has ParseDuration read
    // the text, whether picked or typed.
    m_duration->setEditable(true);
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Duration"), this), IdDurationLabel), 1, 0);
    grid->addWidget(m_duration, 1, 1);
    m_bellBox = zq::win::withCtrlId(new QCheckBox(QStringLiteral("Bell"), this), IdBell);
    m_remind = zq::win::withCtrlId(new CExtCombo(this), IdRemind);
    m_remind->setEditable(true);
    m_remindAfter = zq::win::withCtrlId(new QLabel(QStringLiteral("before"), this), IdRemindAfter);
    grid->addWidget(m_bellBox, 2, 0);
    grid->addWidget(m_remind, 2, 1);
    grid->addWidget(m_remindAfter, 2, 2);
    m_status = zq::win::withCtrlId(new CExtCombo(this), IdStatus);
    m_priority = zq::win::withCtrlId(new CExtCombo(this), IdPriority);
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Status"), this), IdStatusLabel), 3, 0);
    grid->addWidget(m_status, 3, 1);
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Priority"), this), IdPriorityLabel), 3, 2);
    grid->addWidget(m_priority, 3, 3);
    m_subject = zq::win::withCtrlId(new CLimitedTextEdit(SubjectLength, this), IdSubject);
    grid->addWidget(m_subject, 4, 0, 1, 4);
    grid->setRowStretch(4, 1);
    m_creator = zq::win::withCtrlId(new QLabel(this), IdCreator);
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Creator:"), this), IdCreatorLabel), 5, 0);
    grid->addWidget(m_creator, 5, 1, 1, 3);

    const auto changed = [this] { MarkChanged(); };
    connect(m_subject, &QPlainTextEdit::textChanged, this, changed);
    connect(m_date, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_time, &CTimeEdit::editChange, this, changed);
    // An editable combo can change by picking an item or by typing, so both signals are watched.
    // Status and priority below can only be picked from.
    for (CExtCombo* combo : {m_duration, m_remind}) {
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
        connect(combo, &QComboBox::editTextChanged, this, changed);
    }
    for (CExtCombo* combo : {m_status, m_priority})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    // clicked is not emitted by setChecked, so UpdateBell can set the box without coming back
    // here. m_bell holds the state that UpdateBell and Save go by.
    connect(m_bellBox, &QCheckBox::clicked, this, [this](bool on) {
        m_bell = on;
        UpdateBell();
        MarkChanged();
    });
}

// Reload selects priority and status by key, which needs the items to be there, so the lists are
// filled before the base class takes over.
void CTaskSimpleView::OnInitialUpdate()
{
    FillComboFromEnum(EnumTaskPriority, m_priority, -1, 0);
    FillComboFromEnum(EnumTaskStatus, m_status, -1, 0);
    FillComboFromEnum(EnumRemindBefore, m_remind, -1, 0);
    FillComboFromEnum(EnumTaskDuration, m_duration, -1, 0);
    CRecordFormView::OnInitialUpdate();
}

void CTaskSimpleView::MarkChanged()
{
    // Reload and UpdateBell set m_loading while they write to the controls, so only the user's
    // edits mark the form.
    if (!m_loading)
        SetModified(1, true, false);
}

// Brings the check box and the reminder controls in line with m_bell. The old m_loading is
// restored at the end, since Reload calls this in the middle of its own filling.
void CTaskSimpleView::UpdateBell()
{
    const bool loading = m_loading;
    m_loading = true;
    m_bellBox->setChecked(m_bell);
    m_remind->setEnabled(m_bell);
    m_remindAfter->setEnabled(m_bell);
    // Ringing needs a time, so turning the bell on with an empty reminder picks the first entry of
    // the list; a reminder already shown is kept.
    if (m_bell && m_remind->currentText().trimmed().isEmpty())
        m_remind->SelectItem(EnumRemindBefore[0].value);
    // Emptying the text as well as the selection means that a later tick finds the box empty and
    // picks the first entry again.
    if (!m_bell) {
        m_remind->setCurrentIndex(-1);
        m_remind->setEditText(QString());
    }
    m_loading = loading;
}

void CTaskSimpleView::Reload()
{
    m_loading = true;
    CRecordFormView::Reload();
    TaskState& state = State();
    // A record without a TASK row shows the defaults of an empty task and not the values of the
    // record shown before.
    m_task = s_Task();
    QString creator;
    if (state.facade && state.tasks) {
        const std::int64_t id = state.facade->RElem2ID(Registration(), true);
        if (id > 0)
            m_task = state.tasks->Get(state.facade->m_database, id);
        // The creator comes from the registration, not from the task; without one, or without the
        // user table, the label is left blank.
        if (auto* users = state.facade->m_tableList.Get<CDAOTabAUser>(daoAUSER); users && Registration().CREATOR)
            creator = users->GetDisplayValue(state.facade->m_database, Registration().CREATOR, ActualLanguage(), 0)
                          .GetString();
    }
    m_subject->setPlainText(m_task.SUBJECT);
    m_priority->SelectItem(m_task.PRIORITY);
    m_status->SelectItem(m_task.TYPE);
    // Reminder and duration are set as text, so values that are not in the lists show as well.
    m_remind->setEditText(DurationText(m_task.REMIND));
    m_duration->setEditText(DurationText(m_task.DURATION));
    // One DATE feeds two controls: the picker takes the day and the time box the minutes of the
    // day, so 14:30 is passed as 870. Save joins them again.
    m_date->SetTime(DayOf(m_task.DATE));
    m_time->SetTime(m_task.DATE.GetDayMinutes(), TimeStep);
    m_creator->setText(creator);
    // The bell has no column of its own: a reminder above 0 means on. UpdateBell must follow, as
    // it blanks the reminder text written above when the bell is off.
    m_bell = m_task.REMIND > 0;
    UpdateBell();
    m_loading = false;
    SetModified(0, true, false);
}

namespace {

// What the simple task's page shows and writes.
void SimpleTaskColumns(const s_Task& edited, s_Task& stored)
{
    // Only these six columns are carried over, so the recurrence rule and the other columns in
    // `stored` keep their values. TYPE is the column behind the status list.
    stored.DATE = edited.DATE;
    stored.REMIND = edited.REMIND;
    stored.DURATION = edited.DURATION;
    stored.SUBJECT = edited.SUBJECT;
    stored.PRIORITY = edited.PRIORITY;
    stored.TYPE = edited.TYPE;
}

} // namespace

void CTaskSimpleView::Save()
{
    // Works on a copy, so a refused save leaves m_task as it was loaded.
    s_Task task = m_task;
    if (!m_date->CheckDate())
        return;
    // The day is set first with no time, then the minutes are put into it. A time that
    // SetDayMinutes rejects stops the save with the focus on the time box.
    task.DATE = DayOf(m_date->GetTimestamp());
    if (!task.DATE.SetDayMinutes(m_time->GetTime())) {
        m_time->setFocus();
        return;
    }
    // An unreadable reminder is refused like an unreadable duration.
    const int remind = m_bell ? ParseDuration(m_remind->currentText()) : 0;
    // A negative result marks text that cannot be read. With the bell off the text is not parsed
    // at all and 0 is stored, which Reload shows as no bell.
    if (remind < 0) {
        m_remind->setFocus();
        AppMessageBox(QStringLiteral("Duration format error"), MB_OK);
        return;
    }
    task.REMIND = remind;
    // Unlike the reminder, the duration is parsed whatever the state of the bell.
    const int duration = ParseDuration(m_duration->currentText());
    if (duration < 0) {
        m_duration->setFocus();
        AppMessageBox(QStringLiteral("Duration format error"), MB_OK);
        return;
    }
    task.DURATION = duration;
    task.SUBJECT = m_subject->toPlainText();
    // A negative key, as for a list with nothing selected, is raised to 0 before it is narrowed to
    // the column's 32 bits.
    task.PRIORITY = static_cast<std::int32_t>(std::max<std::int64_t>(m_priority->GetSelKey(), 0));
    task.TYPE = static_cast<std::int32_t>(std::max<std::int64_t>(m_status->GetSelKey(), 0));
    // Reached only when date, time, reminder and duration have all been accepted;
    // SimpleTaskColumns tells which columns of `task` count.
    WriteTaskForm(*this, Registration(), task, &SimpleTaskColumns, nullptr, u"CTaskSimpleView::Save", m_task);
}
