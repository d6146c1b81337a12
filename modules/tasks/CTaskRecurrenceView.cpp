// CTaskRecurrenceView: showing the rule, the rule-type clicks, the checks and
// the save of a recurrent task's rule.
#include "modules/tasks/CTaskRecurrenceView.h"

#include "modules/tasks/TaskFormSupport.h"
#include "modules/tasks/TaskModule.h"

#include "core/AppMessageBox.h"
#include "core/CDBTimestamp.h"
#include "core/FormatString.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtDateTimeCtrl.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using namespace zq::tasks;

namespace {

// A box for a number of at most three digits.
QLineEdit* NumberBox(QWidget* parent, int id)
{
    // The box only limits what can be typed. It may still be empty or hold 0, so CheckRule tests
    // the range again at save time.
    auto* box = zq::win::withCtrlId(new QLineEdit(parent), id);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), box));
    box->setMaxLength(3);
    box->setFixedWidth(48);
    return box;
}

// The leading digits of the box; 0 when there are none.
int Number(const QLineEdit* box)
{
    // Parsing stops at the first character that is not a digit, so "12a" gives 12 and an empty box
    // gives 0, which CheckRule refuses. Taking at most nine digits keeps the result below
    // 1,000,000,000, which fits an int.
    const QString text = box->text().trimmed();
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    return digits == 0 ? 0 : text.left(std::min(digits, 9)).toInt();
}

// Monday 0 ... Sunday 6.
int WeekdayOf(const CTimestamp& t)
{
    // QDate counts Monday as 1 and Sunday as 7, so one is subtracted to get the bit number used in
    // REC_WEEK_DAYS. For an invalid date dayOfWeek() is 0 and the result is -1, which must not be
    // used as a shift count.
    return QDate(t.year, t.month, t.day).dayOfWeek() - 1;
}

// The order is tied to IdWeekdays and to the bits of REC_WEEK_DAYS: index i names the box whose
// state is bit i.
const char16_t* const WeekdayNames[7] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

} // namespace

// Builds the controls without any task data; Reload fills them. The signals are connected last, so
// nothing set up here can mark the page as changed.
CTaskRecurrenceView::CTaskRecurrenceView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("recurrenceForm"));
    auto* grid = new QGridLayout(this);
    m_daily = zq::win::withCtrlId(new QRadioButton(QStringLiteral("&Daily"), this), IdDaily);
    m_weekly = zq::win::withCtrlId(new QRadioButton(QStringLiteral("&Weekly"), this), IdWeekly);
    m_monthly = zq::win::withCtrlId(new QRadioButton(QStringLiteral("&Monthly"), this), IdMonthly);
    grid->addWidget(m_daily, 0, 0);
    grid->addWidget(m_weekly, 1, 0);
    grid->addWidget(m_monthly, 2, 0);

    m_dailyGroup = zq::win::withCtrlId(new QGroupBox(this), IdDailyGroup);
    auto* daily = new QHBoxLayout(m_dailyGroup);
    m_dailyEvery = NumberBox(m_dailyGroup, IdDailyEvery);
    daily->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("every"), m_dailyGroup), 10031));
    daily->addWidget(m_dailyEvery);
    daily->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("day(s)"), m_dailyGroup), 10032));
    daily->addStretch();

    m_weeklyGroup = zq::win::withCtrlId(new QGroupBox(this), IdWeeklyGroup);
    auto* weekly = new QGridLayout(m_weeklyGroup);
    for (int i = 0; i < 7; ++i) {
        // The ids of the weekday boxes are not consecutive (10020 is followed by 10023), so they
        // come from the table and cannot be computed from i.
        m_weekdays[i] = zq::win::withCtrlId(new QCheckBox(QString::fromUtf16(WeekdayNames[i]), m_weeklyGroup), IdWeekdays[i]);
        weekly->addWidget(m_weekdays[i], 0, i);
    }
    m_weeklyEvery = NumberBox(m_weeklyGroup, IdWeeklyEvery);
    weekly->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("every"), m_weeklyGroup), 10033), 1, 0);
    weekly->addWidget(m_weeklyEvery, 1, 1);
    weekly->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("week(s)"), m_weeklyGroup), 10034), 1, 2);

    m_monthlyGroup = zq::win::withCtrlId(new QGroupBox(this), IdMonthlyGroup);
    auto* monthly = new QHBoxLayout(m_monthlyGroup);
    m_monthDay = NumberBox(m_monthlyGroup, IdMonthDay);
    m_monthlyEvery = NumberBox(m_monthlyGroup, IdMonthlyEvery);
    monthly->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("day"), m_monthlyGroup), 10035));
    monthly->addWidget(m_monthDay);
    monthly->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("of every"), m_monthlyGroup), 10036));
    monthly->addWidget(m_monthlyEvery);
    monthly->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("month(s)"), m_monthlyGroup), 10037));
    monthly->addStretch();
    grid->addWidget(m_dailyGroup, 0, 1, 3, 3);
    grid->addWidget(m_weeklyGroup, 0, 1, 3, 3);
    grid->addWidget(m_monthlyGroup, 0, 1, 3, 3);
    // One rule's group shows at a time in the same place: the page keeps the
    // room of the widest, so that choosing another rule cuts none of its texts.
    for (QGroupBox* group : {m_dailyGroup, m_weeklyGroup, m_monthlyGroup}) {
        QSizePolicy policy = group->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        group->setSizePolicy(policy);
    }

    m_start = zq::win::withCtrlId(new CExtDateTimeCtrl(this), IdStart);
    m_until = zq::win::withCtrlId(new CExtDateTimeCtrl(this), IdUntil);
    m_due = zq::win::withCtrlId(new CExtDateTimeCtrl(this), IdDue);
    m_start->SetFieldName(QStringLiteral("Start date"));
    m_until->SetFieldName(QStringLiteral("Until"));
    m_due->SetFieldName(QStringLiteral("Due date"));
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Start date"), this), IdStartLabel), 3, 0);
    grid->addWidget(m_start, 3, 1);
    auto* until = zq::win::withCtrlId(new QLabel(QStringLiteral("&Until"), this), IdUntilLabel);
    until->setBuddy(m_until);  // Alt+U goes to the picker
    grid->addWidget(until, 3, 2);
    grid->addWidget(m_until, 3, 3);
    grid->addWidget(zq::win::withCtrlId(new QLabel(QStringLiteral("Due date"), this), IdDueLabel), 4, 0);
    grid->addWidget(m_due, 4, 1);
    grid->setRowStretch(5, 1);

    // clicked comes from the user and not from setChecked, so ShowRule can set the radio buttons
    // without starting RuleClicked again.
    connect(m_daily, &QRadioButton::clicked, this, [this] { RuleClicked(TASK_REC_DAILY); });
    connect(m_weekly, &QRadioButton::clicked, this, [this] { RuleClicked(TASK_REC_WEEKLY); });
    connect(m_monthly, &QRadioButton::clicked, this, [this] { RuleClicked(TASK_REC_MONTHLY); });
    const auto changed = [this] { MarkChanged(); };
    for (QCheckBox* box : m_weekdays)
        connect(box, &QCheckBox::clicked, this, changed);
    // textChanged is also emitted when the code calls setText or clear; the m_loading test in
    // MarkChanged filters those out.
    for (QLineEdit* box : {m_dailyEvery, m_weeklyEvery, m_monthDay, m_monthlyEvery})
        connect(box, &QLineEdit::textChanged, this, changed);
    for (CExtDateTimeCtrl* picker : {m_start, m_until, m_due})
        connect(picker, &CExtDateTimeCtrl::changed, this, changed);
}

void CTaskRecurrenceView::MarkChanged()
{
    // While m_loading is set, the controls are being filled from m_task, and their change signals
    // are not edits by the user.
    if (!m_loading)
        SetModified(1, true, false);
}

void CTaskRecurrenceView::Reload()
{
    // The flag goes up before anything is filled and comes down before the final SetModified, so a
    // freshly loaded page ends up unmodified.
    m_loading = true;
    CRecordFormView::Reload();
    TaskState& state = State();
    // Starting from an empty task keeps the previous record's rule from showing when the
    // registration has no TASK row yet or the module state is not available.
    m_task = s_Task();
    if (state.facade && state.tasks) {
        const std::int64_t id = state.facade->RElem2ID(Registration(), true);
        if (id > 0)
            m_task = state.tasks->Get(state.facade->m_database, id);
    }
    ShowRule();
    m_loading = false;
    SetModified(0, true, false);
}

// Redraws the whole page from m_task, for Reload and for RuleClicked. It puts m_loading back to
// its earlier value instead of false, because Reload calls it with the flag already set and still
// needs it afterwards.
void CTaskRecurrenceView::ShowRule()
{
    const bool loading = m_loading;
    m_loading = true;
    // Everything is hidden and emptied first, since the switch below fills only the controls of
    // the rule in force.
    for (QGroupBox* group : {m_dailyGroup, m_weeklyGroup, m_monthlyGroup})
        group->hide();
    for (QLineEdit* box : {m_dailyEvery, m_weeklyEvery, m_monthDay, m_monthlyEvery})
        box->clear();
    for (QCheckBox* box : m_weekdays)
        box->setChecked(false);
    // No radio checked for an unknown rule type.
    for (QRadioButton* radio : {m_daily, m_weekly, m_monthly})
        radio->setAutoExclusive(false);
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group. With
    // exclusivity off, each button can be cleared on its own, even if none ends up checked.
    m_daily->setChecked(m_task.REC_TYPE == TASK_REC_DAILY);
    m_weekly->setChecked(m_task.REC_TYPE == TASK_REC_WEEKLY);
    m_monthly->setChecked(m_task.REC_TYPE == TASK_REC_MONTHLY);
    for (QRadioButton* radio : {m_daily, m_weekly, m_monthly})
        radio->setAutoExclusive(true);
    // The three rules share the one REC_EVERY field, counted in days, weeks or months according to
    // REC_TYPE.
    const QString every = QString::number(m_task.REC_EVERY);
    switch (m_task.REC_TYPE) {
    case TASK_REC_DAILY:
        m_dailyGroup->show();
        m_dailyEvery->setText(every);
        break;
    case TASK_REC_WEEKLY:
        m_weeklyGroup->show();
        m_weeklyEvery->setText(every);
        // Bit i stands for weekday i: a value of 20 (binary 0010100) checks box 2, Wednesday, and
        // box 4, Friday.
        for (int i = 0; i < 7; ++i)
            m_weekdays[i]->setChecked((m_task.REC_WEEK_DAYS >> i) & 1);
        break;
    case TASK_REC_MONTHLY:
        m_monthlyGroup->show();
        m_monthDay->setText(QString::number(m_task.REC_MONTH_DAY));
        m_monthlyEvery->setText(every);
        break;
    default:
        break;
    }
    // The pickers get days only. The time of day remains in m_task, where Save can fall back on
    // it.
    m_start->SetTime(DayOf(m_task.REC_START));
    m_until->SetTime(DayOf(m_task.REC_END));
    m_due->SetTime(DayOf(m_task.DATE));
    m_loading = loading;
}

// Changes only the copy in m_task and redraws from it; the database row is untouched until Save.
void CTaskRecurrenceView::RuleClicked(int type)
{
    m_task.REC_TYPE = type;
    m_task.REC_EVERY = 1;
    // The start's own weekday is added because CheckRule refuses a start outside the chosen days.
    // For a start on a Thursday WeekdayOf gives 3, so 8 is or-ed in and days already chosen stay.
    // The null test avoids shifting by -1.
    if (type == TASK_REC_WEEKLY && !m_task.REC_START.IsNull())
        m_task.REC_WEEK_DAYS |= 1 << WeekdayOf(m_task.REC_START);
    // The day of the month follows the start date, as CheckRule demands that the two agree.
    if (type == TASK_REC_MONTHLY)
        m_task.REC_MONTH_DAY = m_task.REC_START.day;
    // ShowRule reads m_task, so it must come after the assignments. It leaves m_loading as it
    // found it, so MarkChanged then takes effect.
    ShowRule();
    MarkChanged();
}

// Also completes `task`: the interval and the day of the month are read from their boxes here,
// while the weekday bits and REC_START must already have been set by the caller. A refusal can
// leave `task` partly changed, so it has to be a working copy.
bool CTaskRecurrenceView::CheckRule(s_Task& task)
{
    const auto refuse = [](QWidget* focus, const QString& text) {
        if (focus)
            focus->setFocus();
        AppMessageBox(text, MB_OK);
        return false;
    };
    // Accepts 1 to MaxEvery; an empty box counts as 0 and is refused with the focus put on it.
    const auto every = [&](QLineEdit* box) {
        const int n = Number(box);
        if (n < 1 || n > MaxEvery)
            return refuse(box, QStringLiteral("Wrong entry"));
        task.REC_EVERY = n;
        return true;
    };
    switch (task.REC_TYPE) {
    case TASK_REC_DAILY:
        return every(m_dailyEvery);
    case TASK_REC_WEEKLY:
        if (!every(m_weeklyEvery))
            return false;
        // Only the seven weekday bits count; a higher bit alone does not pass for a chosen day.
        if ((task.REC_WEEK_DAYS & 0x7F) == 0)
            return refuse(nullptr, QStringLiteral("Select at least one day of week"));
        // With Monday and Wednesday chosen the bits are 5. A start on a Tuesday looks at bit 1, (5
        // >> 1) & 1 is 0, and the rule is refused.
        if (!((task.REC_WEEK_DAYS >> WeekdayOf(task.REC_START)) & 1))
            return refuse(nullptr, QStringLiteral("Start date is not one of the selected days of week"));
        return true;
    case TASK_REC_MONTHLY: {
        if (!every(m_monthlyEvery))
            return false;
        const int day = Number(m_monthDay);
        if (day < 1 || day > 31)
            return refuse(m_monthDay, QStringLiteral("Wrong entry"));
        task.REC_MONTH_DAY = day;
        // The start must be the first occurrence itself: day 15 with a start on the 14th is
        // refused, and the focus goes to the start picker.
        if (day != task.REC_START.day)
            return refuse(m_start, FormatString(u"Start date is not the %i day of month", day));
        return true;
    }
    default:
        return true;  // no rule: the due date check refuses it
    }
}

namespace {

// What the recurrence page shows and writes: the rule, its days and the due day.
void RecurrencePageColumns(const s_Task& edited, s_Task& stored)
{
    // Copies just the columns this page edits and leaves the rest of `stored` alone. A field added
    // to the page must be added here too, or its edit is not carried over.
    stored.REC_TYPE = edited.REC_TYPE;
    stored.REC_EVERY = edited.REC_EVERY;
    stored.REC_WEEK_DAYS = edited.REC_WEEK_DAYS;
    stored.REC_MONTH_DAY = edited.REC_MONTH_DAY;
    stored.REC_START = edited.REC_START;
    stored.REC_END = edited.REC_END;
    stored.DATE = edited.DATE;
}

} // namespace

// Builds the new row in a local copy and hands it to WriteTaskForm only after the last check. Each
// refusal returns before that, with the user's entries still in the controls.
void CTaskRecurrenceView::Save()
{
    for (CExtDateTimeCtrl* picker : {m_start, m_until, m_due})
        if (!picker->CheckDate())
            return;
    // The rule as this page edits it, over the row as stored now: the time of
    // day the task page saved since this page was loaded stays.
    s_Task task;
    if (!ReadStoredTask(m_task.ID, GetRegID(), task))
        return;
    // These come from m_task because RuleClicked keeps the chosen type there. CheckRule later
    // replaces the interval and the month day with what the boxes say.
    task.REC_TYPE = m_task.REC_TYPE;
    task.REC_EVERY = m_task.REC_EVERY;
    task.REC_WEEK_DAYS = m_task.REC_WEEK_DAYS;
    task.REC_MONTH_DAY = m_task.REC_MONTH_DAY;
    // The pickers give days: the start keeps the rule's time of day and the
    // due date takes it (the task is due at that time); until is a day.
    const CDBTimestamp time = task.REC_START.IsNull() ? m_task.REC_START : task.REC_START;
    // `time` had to be taken before this line overwrites REC_START. With a stored start at 14:30
    // and 5 May picked, the start becomes 5 May 14:30.
    task.REC_START = DayNumberToTimestamp(TimestampDayNumber(m_start->GetTimestamp()), time);
    task.REC_END = DayOf(m_until->GetTimestamp());
    // Whole days are compared, so the time of day in the start plays no part: a start on 5 May
    // needs an until date of 6 May or later.
    if (task.REC_END.IsNull() || DayOf(task.REC_END) <= DayOf(task.REC_START)) {
        m_until->setFocus();
        AppMessageBox(QStringLiteral("Until date must be greater than start date"), MB_OK);
        return;
    }
    // Uses the REC_START set above, so the due date gets the same time of day as the start.
    task.DATE = DayNumberToTimestamp(TimestampDayNumber(m_due->GetTimestamp()), task.REC_START);
    // Sets or clears each weekday bit from its box. This must precede CheckRule, which reads the
    // bits and not the boxes. Under a daily or monthly rule ShowRule has unchecked the boxes, so
    // the bits are cleared.
    for (int i = 0; i < 7; ++i) {
        if (m_weekdays[i]->isChecked())
            task.REC_WEEK_DAYS |= 1 << i;
        else
            task.REC_WEEK_DAYS &= ~(1 << i);
    }
    if (!CheckRule(task))
        return;
    // Runs after CheckRule because the occurrence test needs the finished rule, with the interval
    // and month day from the boxes.
    if (task.REC_TYPE == TASK_REC_NONE || !IsOccurrence(&task, task.DATE)) {
        m_due->setFocus();
        AppMessageBox(QStringLiteral("'Due date' is not a valid recurrence date"), MB_OK);
        return;
    }
    WriteTaskForm(*this, Registration(), task, &RecurrencePageColumns, nullptr, u"CTaskRecurrenceView::Save", m_task);
}

zq::win::LRESULT CTaskRecurrenceView::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    // The due date was changed elsewhere, so it is read again from the stored row. Only the due
    // picker is refreshed, under m_loading, so other entries on the page stay and the change does
    // not mark it modified.
    if (msg == zq::win::WM_TASK_DATECHANGED) {
        TaskState& state = State();
        s_Task stored;
        if (state.facade && state.tasks && m_task.ID
            && state.tasks->DirectAccess(state.facade->m_database, m_task.ID, stored)) {
            const bool loading = m_loading;
            m_loading = true;
            m_due->SetTime(DayOf(stored.DATE));
            m_loading = loading;
        }
        return 0;
    }
    return CRecordFormView::windowProc(msg, wParam, lParam);
}
