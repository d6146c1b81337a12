// CTimeEdit: an editable choice of times of day. Its list offers the times of
// one step (every 10 minutes, say); its edit part takes typed times ("9",
// "9.30", "9:30:15") and the keys "T" (now), "+" and "-" (a step on or back).
#pragma once

#include <QComboBox>

class CTimeEdit : public QComboBox {
    Q_OBJECT
public:
    explicit CTimeEdit(QWidget* parent = nullptr);

    // Shows the time `minuteOfDay` (minutes after midnight). When `step`
    // differs from the step of the list, the list is filled again with the
    // times 0, step, 2 x step ... below 24:00 (a step below 1 lists no
    // times), and the shown time is selected in it, appended when the list
    // lacks it. Then editChange() is emitted, also when the text stays.
    void SetTime(int minuteOfDay, int step);
    // The minute of the day of the edit text, -1 when the text is not a time.
    int GetTime() const;
    // The step of the list; -1 until the list has been filled.
    int Step() const { return m_step; }

signals:
    // The edit text was set (SetTime) or edited by the user.
    void editChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key was one of the box's own (or is to be ignored).
    bool HandleKey(QKeyEvent* event);
    void FillList(int minuteOfDay, int step);

    int m_step = -1;
};
