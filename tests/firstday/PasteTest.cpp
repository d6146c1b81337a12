// Pasting into a note's text as a user does, in the program as it starts:
// by Ctrl+V, Shift+Insert, Edit > Paste and a middle-click, first with
// nothing on offer (the program that copied or selected has ended), which
// pastes nothing, then with a text on offer, which each way pastes. Qt's
// multi-line texts ended the program on a paste of nothing; the program
// guards them itself. The test runs offscreen and on a display of its own
// (tests/support/on-display.sh), whose clipboard and selection are X11's:
// only there does a middle-click paste.
#include "tests/support/FirstDay.h"
#include "tests/support/FirstDaySuite.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zq::firstday;

class Paste : public FirstDaySuite
{
};

// Nothing on offer, as when the program that copied or selected has ended:
// on a display no program owns the clipboard or the selection any more. The
// offscreen clipboard then forgets the offer altogether, where X11 shows one
// with no format: it is given one with no format.
bool OfferNothing()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (OnDisplay()) {
        clipboard->clear(QClipboard::Clipboard);
        clipboard->clear(QClipboard::Selection);
    } else {
        clipboard->setMimeData(new QMimeData);
    }
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        const QMimeData* offered = clipboard->mimeData(mode);
        if (offered && !offered->formats().isEmpty())
            return false;
    }
    return true;
}

// Whether the middle button's release reached a widget. The application's
// filters installed before this one (the program's) see it after it.
class MiddleRelease : public QObject
{
public:
    explicit MiddleRelease(QWidget* widget) : m_widget(widget) { qApp->installEventFilter(this); }
    bool reached = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::MouseButtonRelease
            && static_cast<const QMouseEvent*>(event)->button() == Qt::MiddleButton)
            reached = true;
        return false;
    }

private:
    QWidget* m_widget;
};

// The middle button clicked below the text's last line, which puts the
// cursor at its end, as the user's mouse clicks; once the program has
// handled the click.
bool MiddleClick(QPlainTextEdit* text)
{
    QWidget* viewport = text->viewport();
    const QPoint below(viewport->width() - 8, viewport->height() - 8);
    MiddleRelease release(viewport);
    if (OnDisplay())
        ClickOnDisplay(viewport, below, Qt::MiddleButton);
    else
        QTest::mouseClick(viewport, Qt::MiddleButton, {}, below);
    return WaitFor([&] { return release.reached; }, DeskWaitMs);
}

// The user works in the note's text, its window the active one (a menu
// opened offscreen stays the active window once closed): the Edit menu
// pastes where the focus is.
bool WorkIn(QWidget* note, QPlainTextEdit* text)
{
    if (QApplication::activeWindow() != note && !ClickWindow(qobject_cast<QMainWindow*>(note)))
        return false;
    return WaitFor([&] { return QApplication::focusWidget() == text; }, DeskWaitMs);
}

struct Way {
    const char* name;
    QClipboard::Mode pastes;  // what it pastes: the clipboard, or the selection
    std::function<void(Desk&, QWidget* note, QPlainTextEdit* text)> paste;
};

const Way Ways[] = {
    {"Ctrl+V", QClipboard::Clipboard, [](Desk&, QWidget*, QPlainTextEdit* text) { PressKey(text, Qt::Key_V, Qt::ControlModifier); }},
    {"Shift+Insert", QClipboard::Clipboard,
     [](Desk&, QWidget*, QPlainTextEdit* text) { PressKey(text, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"Edit > Paste", QClipboard::Clipboard,
     [](Desk& desk, QWidget* note, QPlainTextEdit*) {
         EXPECT_TRUE(desk.ChooseMenuIn(note, {QStringLiteral("&Edit"), QStringLiteral("&Paste")})) << desk.Diagnose();
     }},
    {"a middle-click", QClipboard::Selection,
     [](Desk&, QWidget*, QPlainTextEdit* text) { EXPECT_TRUE(MiddleClick(text)) << "the click did not reach the text"; }},
};

TEST_F(Paste, EachWayPastesIntoANotesTextWhatIsOnOfferAndNothingWhenNothingIs)
{
    ASSERT_TRUE(Started());
    QWidget* note = NewRecord(*s_desk, QStringLiteral("&Note manager"), {QStringLiteral("&New"), QStringLiteral("&Note")});
    ASSERT_NE(note, nullptr) << s_desk->Diagnose();
    auto* text = qobject_cast<QPlainTextEdit*>(FieldByLabel(note, QStringLiteral("Text")));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(TypeInto(text, QStringLiteral("typed")));
    QString expected = QStringLiteral("typed");
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Way& way : Ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(WorkIn(note, text));
        ASSERT_TRUE(OfferNothing());
        way.paste(*s_desk, note, text);
        EXPECT_EQ(text->toPlainText().toStdString(), expected.toStdString()) << "with nothing on offer";
        // A text on offer is pasted (offscreen a middle-click has no selection to paste).
        ASSERT_TRUE(WorkIn(note, text));
        const bool offered = way.pastes == QClipboard::Clipboard || clipboard->supportsSelection();
        if (offered) {
            clipboard->setText(QStringLiteral("+"), way.pastes);
            expected += u'+';
        }
        way.paste(*s_desk, note, text);
        EXPECT_TRUE(WaitFor([&] { return text->toPlainText() == expected; }, DeskWaitMs))
            << text->toPlainText().toStdString() << "\n" << s_desk->Diagnose();
    }
}

} // namespace
