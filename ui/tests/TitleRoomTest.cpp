// The room of a window's title: the title's width in the bar's bold font,
// the window's width less what the bar keeps for the picture and buttons,
// and a window widened (within the screen) until its title fits, also a
// message box, which sizes itself as it is shown.
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/TitleRoom.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using zq::ui::FitTitle;
using zq::ui::TitleBarReserve;
using zq::ui::TitleRoom;
using zq::ui::TitleTextWidth;

class TitleRoomTest : public ::testing::Test
{
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

TEST_F(TitleRoomTest, TheTitleIsMeasuredBoldAndTheBarKeepsItsReserve)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const QString& title : {QString(), QStringLiteral("Account"), QStringLiteral("Company account - Acme Ltd.")}) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(TitleTextWidth(title), QFontMetrics(bold).horizontalAdvance(title));
    }
    EXPECT_GT(TitleTextWidth(QStringLiteral("WWWW")), QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("WWWW")))
        << "bold takes more room";
    QWidget window;
    window.resize(500, 200);
    EXPECT_EQ(TitleRoom(&window), 500 - TitleBarReserve);
}

TEST_F(TitleRoomTest, AWindowGrowsUntilItsTitleFits)
{
    const int screen = QApplication::primaryScreen()->availableGeometry().width();
    const QString longTitle = QStringLiteral("The account manager of the whole company ").repeated(2);
    const QString endless = QStringLiteral("A title longer than any screen ").repeated(40);
    struct Case {
        const char* name;
        QString title;
        int width;
        int maximum;        // QWIDGETSIZE_MAX: none
        bool fixedLayout;   // a dialog sized to its content
        int expected;       // the width after
    };
    const int needed = TitleTextWidth(longTitle) + TitleBarReserve;
    ASSERT_LT(needed, screen) << "the case needs a title that fits on the screen";
    const Case cases[] = {
        {"no title", QString(), 100, QWIDGETSIZE_MAX, false, 100},
        {"a title that fits", QStringLiteral("Note"), 400, QWIDGETSIZE_MAX, false, 400},
        {"a title that is cut", longTitle, 200, QWIDGETSIZE_MAX, false, needed},
        {"a wider window stays", longTitle, needed + 50, QWIDGETSIZE_MAX, false, needed + 50},
        {"a maximum width below the title", longTitle, 200, 250, false, needed},
        {"a dialog fixed to its content", longTitle, 200, QWIDGETSIZE_MAX, true, needed},
        {"no wider than the screen", endless, 200, QWIDGETSIZE_MAX, false, screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog window;
        if (c.fixedLayout) {
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(new QLabel(QStringLiteral("Short"), &window));
            layout->setSizeConstraint(QLayout::SetFixedSize);
        }
        window.setWindowTitle(c.title);
        window.setMaximumWidth(c.maximum);
        window.resize(c.width, 150);
        if (c.fixedLayout)
            window.layout()->activate();
        const int before = window.width();
        FitTitle(&window);
        if (c.fixedLayout)
            window.layout()->activate();
        EXPECT_EQ(window.width(), c.expected) << "from " << before;
        if (c.expected > before) {
            EXPECT_GE(window.minimumWidth(), c.expected) << "the user cannot narrow it below its title";
        }
        EXPECT_LE(window.width(), window.maximumWidth());
    }
}

// The program fits a window's title as the window is shown, before the
// window's own handling of the showing: a message box, which then fixes its
// size to its content, keeps the room for its title, a short text or a long.
TEST_F(TitleRoomTest, AMessageBoxKeepsTheRoomForItsTitle)
{
    struct FitOnShow : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                FitTitle(static_cast<QWidget*>(watched));
            return false;
        }
    } fitOnShow;
    const QString longTitle = QStringLiteral("Enter password for local DB user 'Anna Maria'");
    struct Case {
        const char* name;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {"a short text", QStringLiteral("zqDesk"), QStringLiteral("Passwords differ")},
        {"a long title", longTitle, QStringLiteral("OK")},
        {"a text wider than the title", QStringLiteral("zqDesk"), QStringLiteral("A text wider than its title ").repeated(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox box;
        box.setWindowTitle(c.title);
        box.setText(c.text);
        box.installEventFilter(&fitOnShow);
        box.show();
        ASSERT_TRUE(zq::test::WaitForLayout(&box));
        EXPECT_GE(TitleRoom(&box), TitleTextWidth(c.title)) << "width " << box.width();
        // Shown again: the same room, not more.
        const int shown = box.width();
        box.hide();
        box.show();
        ASSERT_TRUE(zq::test::WaitForLayout(&box));
        EXPECT_EQ(box.width(), shown);
    }
}

} // namespace
