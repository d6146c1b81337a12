// The "Diary" preference page.
#include "modules/diary/COptionDiaryPage.h"

#include "modules/diary/DiaryModule.h"

#include "dialogs/CSelectColor.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CColorButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zq::diary {

namespace {

// Shows one stored option as a coloured button and writes it back when the user picks another
// colour. The option store behind State().services is the only source: Paint reads it into the
// button on construction and on each activation, and Choose reads it again before opening the
// dialog. Without services both return early and the button keeps its look.
constexpr const char16_t* BackgroundOption = u"diarycolorbkg";

// Gives a control its number both as object name and as control ID, and returns the same typed
// pointer so that the call can wrap a new expression inside addWidget.
template <class W>
W* WithId(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    zq::win::setCtrlId(widget, id);
    return widget;
}

} // namespace

COptionDiaryPage::COptionDiaryPage(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Diary"));
    auto* colourRow = new QHBoxLayout;
    m_colour = WithId(new CColorButton(this), ColourButton);
    m_colour->setMinimumSize(60, 26);
    colourRow->addWidget(m_colour);
    colourRow->addWidget(new QLabel(QStringLiteral("Background color"), this));
    colourRow->addStretch();
    connect(m_colour, &QPushButton::clicked, this, [this] { Choose(); });

    auto* overview = new QGroupBox(QStringLiteral("Day overview"), this);
    auto* grid = new QGridLayout(overview);
    grid->addWidget(new QLabel(QStringLiteral("Interval from"), overview), 0, 0);
    grid->addWidget(WithId(new QLineEdit(overview), IntervalFrom), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), overview), 0, 2);
    grid->addWidget(WithId(new QLineEdit(overview), IntervalTo), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Step"), overview), 1, 0);
    grid->addWidget(WithId(new QRadioButton(QStringLiteral("1/2 hour"), overview), HalfHour), 1, 1);
    grid->addWidget(WithId(new QRadioButton(QStringLiteral("1 hour"), overview), OneHour), 1, 2);
    grid->addWidget(WithId(new QRadioButton(QStringLiteral("2 hours"), overview), TwoHours), 1, 3);
    // Disabling the group box disables its children too, so the edits and radio buttons need no
    // calls of their own.
    overview->setEnabled(false);

    auto* page = new QVBoxLayout(this);
    page->addLayout(colourRow);
    page->addWidget(overview);
    page->addStretch();
    // Comes last because Paint uses m_colour, which must exist by then.
    Paint();
}

bool COptionDiaryPage::OnSetActive()
{
    Paint();
    return true;
}

void COptionDiaryPage::Paint()
{
    s_DynServices* s = State().services;
    if (!s)
        return;
    const auto fill = static_cast<zq::win::COLORREF>(s->GetOptionInt(BackgroundOption));
    m_colour->SetColors(QString(), 0, fill);
    m_colour->repaint();
}

void COptionDiaryPage::Choose()
{
    s_DynServices* s = State().services;
    if (!s)
        return;
    auto colour = static_cast<zq::win::COLORREF>(s->GetOptionInt(BackgroundOption));
    CSelectColor dialog;
    // A false result leaves both the button and the option as they were.
    if (!dialog.SelectColor(colour))
        return;
    m_colour->SetColors(QString(), 0, colour);
    m_colour->repaint();
    // Stored as an int because Paint and Choose read the option back with GetOptionInt.
    const QVariant value(static_cast<int>(colour));
    s->SetOption(BackgroundOption, &value);
}

} // namespace zq::diary
