// The "Tasks" preference page.
#include "modules/tasks/COptionTaskPage.h"

#include "modules/tasks/TaskModule.h"
#include "modules/tasks/TaskTables.h"

#include "dialogs/CSelectColor.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CColorButton.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace zq::tasks {

namespace {

// Paint and Choose both give this to SetColors as the text colour, so the caption stays the same
// whatever fill the option holds.
constexpr zq::win::COLORREF White = 0xFFFFFF;

} // namespace

COptionTaskPage::COptionTaskPage(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tasks"));
    auto* group = new QGroupBox(QStringLiteral("Priority colors"), this);
    auto* buttons = new QVBoxLayout(group);
    // One index runs through ids, captions, m_buttons and TaskOptions: 0 is low, 1 normal, 2 high.
    // These arrays must keep the order of TaskOptions, or a click stores its colour under another
    // priority.
    const int ids[3] = {LowButton, NormalButton, HighButton};
    const char* captions[3] = {"Low", "Normal", "High"};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new CColorButton(group);
        m_buttons[i]->setText(QString::fromLatin1(captions[i]));
        m_buttons[i]->setObjectName(QString::number(ids[i]));
        m_buttons[i]->setMinimumSize(120, 26);
        zq::win::setCtrlId(m_buttons[i], ids[i]);
        buttons->addWidget(m_buttons[i]);
        // i is captured by value, since the loop variable is gone when the click comes.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { Choose(i); });
    }
    auto* page = new QVBoxLayout(this);
    page->addWidget(group);
    page->addStretch();
    for (int i = 0; i < 3; ++i)
        Paint(i);
}

bool COptionTaskPage::OnSetActive()
{
    for (int i = 0; i < 3; ++i)
        Paint(i);
    return true;
}

void COptionTaskPage::Paint(int index)
{
    s_DynServices* s = State().services;
    if (!s)
        return;
    CColorButton* button = m_buttons[index];
    const auto fill = static_cast<zq::win::COLORREF>(s->GetOptionInt(TaskOptions[index]));
    button->SetColors(button->text(), White, fill);
    button->repaint();
}

void COptionTaskPage::Choose(int index)
{
    s_DynServices* s = State().services;
    if (!s)
        return;
    auto colour = static_cast<zq::win::COLORREF>(s->GetOptionInt(TaskOptions[index]));
    CSelectColor dialog;
    // colour goes in as the stored value and is used below as the chosen one; on false nothing is
    // painted or stored.
    if (!dialog.SelectColor(colour))
        return;
    CColorButton* button = m_buttons[index];
    button->SetColors(button->text(), White, colour);
    button->repaint();
    // Stored as an int because Paint and Choose read the option back with GetOptionInt.
    const QVariant value(static_cast<int>(colour));
    s->SetOption(TaskOptions[index], &value);
}

} // namespace zq::tasks
