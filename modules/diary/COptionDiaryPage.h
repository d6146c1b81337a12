// COptionDiaryPage: the preference page "Diary" (page 43009): the background
// colour of the day and month views (option diarycolorbkg), stored at once
// when a colour is chosen with OK. The "Day overview" group (interval and
// step of the day timetable) is shown disabled: those options are declared
// only.
#pragma once

#include <QWidget>

class CColorButton;

namespace zq::diary {

class COptionDiaryPage : public QWidget
{
    Q_OBJECT
public:
    enum : int { ColourButton = 1769, IntervalFrom = 10044, IntervalTo = 10045, HalfHour = 10041, OneHour = 10042,
                 TwoHours = 10043 };

    explicit COptionDiaryPage(QWidget* parent = nullptr);

    // The sheet's call when the page becomes current.
    Q_INVOKABLE bool OnSetActive();

private:
    void Paint();
    void Choose();

    CColorButton* m_colour = nullptr;
};

} // namespace zq::diary
