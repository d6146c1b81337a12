// COptionTaskPage: the preference page "Tasks" (page 37031): the colours in
// which the task lists paint low, normal and high priority tasks. Each of the
// three buttons shows its caption in white on the option's colour; a click
// opens the colour dialog, and a colour chosen with OK is stored at once (the
// host writes the option to the layout file), so it stays even when the
// preferences are then cancelled. The page keeps nothing of its own.
#pragma once

#include <QWidget>

class CColorButton;

namespace zq::tasks {

class COptionTaskPage : public QWidget
{
    Q_OBJECT
public:
    enum : int { LowButton = 1769, NormalButton = 1770, HighButton = 1771 };

    explicit COptionTaskPage(QWidget* parent = nullptr);

    // The sheet's call when the page becomes current: the buttons are painted
    // with the options' colours.
    Q_INVOKABLE bool OnSetActive();

private:
    void Paint(int index);
    void Choose(int index);

    CColorButton* m_buttons[3];
};

} // namespace zq::tasks
