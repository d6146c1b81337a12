// CTaskRecurrenceView: the rule of a recurrent task (view 37013), beside the
// task form in the recurrent task's record window: daily, weekly on chosen
// weekdays or monthly on a day, every so many days, weeks or months, from a
// start until an end day, and the due date. The save checks the rule and
// writes the TASK row (and a permissions change) in one transaction.
#pragma once

#include "moduletables/CDAOTabTask.h"
#include "ui/frames/CRecordFormView.h"

#include <array>

class CExtDateTimeCtrl;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CTaskRecurrenceView : public CRecordFormView {
    Q_OBJECT
public:
    enum : int {
        IdDaily = 1748,
        IdWeekly = 1749,
        IdMonthly = 1750,
        IdDailyGroup = 10047,
        IdDailyEvery = 10016,
        IdWeeklyGroup = 10048,
        IdWeeklyEvery = 10024,
        IdMonthlyGroup = 10049,
        IdMonthDay = 10026,
        IdMonthlyEvery = 10025,
        IdStartLabel = 10038,
        IdStart = 10087,
        IdUntilLabel = 10009,
        IdUntil = 10086,
        IdDueLabel = 10131,
        IdDue = 10053,
    };
    // The weekday boxes, Monday first: bit i of REC_WEEK_DAYS.
    static constexpr std::array<int, 7> IdWeekdays {10017, 10018, 10019, 10020, 10023, 10021, 10022};
    static constexpr int MaxEvery = 999;

    Q_INVOKABLE explicit CTaskRecurrenceView(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

private:
    void ShowRule();
    void RuleClicked(int type);
    void MarkChanged();
    // The checks of the rule on `task`; false after the message.
    bool CheckRule(s_Task& task);

    s_Task m_task;
    bool m_loading = false;
    QRadioButton* m_daily = nullptr;
    QRadioButton* m_weekly = nullptr;
    QRadioButton* m_monthly = nullptr;
    QGroupBox* m_dailyGroup = nullptr;
    QGroupBox* m_weeklyGroup = nullptr;
    QGroupBox* m_monthlyGroup = nullptr;
    QLineEdit* m_dailyEvery = nullptr;
    QLineEdit* m_weeklyEvery = nullptr;
    QLineEdit* m_monthDay = nullptr;
    QLineEdit* m_monthlyEvery = nullptr;
    std::array<QCheckBox*, 7> m_weekdays {};
    CExtDateTimeCtrl* m_start = nullptr;
    CExtDateTimeCtrl* m_until = nullptr;
    CExtDateTimeCtrl* m_due = nullptr;
};
