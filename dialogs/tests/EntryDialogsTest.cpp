// The entry, colour and option dialogs driven offscreen: accepted, refused
// (the dialog stays open) and cancelled entries.
#include "core/AppMessageBox.h"
#include "dialogs/CPWDEnter.h"
#include "dialogs/CRIDEnter.h"
#include "dialogs/CSelectColor.h"
#include "dialogs/CSelectFrom2.h"
#include "dialogs/CTextEnter.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using zq::test::whenModal;
using zq::win::dlgItem;

namespace {

// Runs each dialog without a user: a test hands whenModal a callback that finds controls by id,
// types and clicks, then makes the blocking call that opens the dialog. The callback has to be set
// up before that call and has to end by closing the dialog, or the call would not return. What the
// callback sees is kept in locals of the test and checked afterwards, next to the result and the
// stored text. The fixture's answerer replies to message boxes with OK and keeps their text.
class EntryDialogs : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
    zq::MessageAnswerer messages{IDOK};
};

QLineEdit* edit(QDialog* dlg, int id) { return qobject_cast<QLineEdit*>(dlgItem(dlg, id)); }
void click(QDialog* dlg, int id) { qobject_cast<QPushButton*>(dlgItem(dlg, id))->click(); }

// One step of a script run against the open dialog.
struct Step {
    int editId;          // 0: no typing
    QString typed;
    int button;          // IDOK or IDCANCEL
    bool expectOpen;     // the dialog is still open after the press
    QString message;     // the message shown by the press (empty: none)
};

} // namespace

TEST_F(EntryDialogs, TextEnterOffersTheLastTextWhateverIsPassed)
{
    CTextEnter find;
    QString shown;
    whenModal([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Find text");
        zq::test::typeInto(edit(dlg, 1188), "Miller");
        click(dlg, IDOK);
    });
    ASSERT_EQ(find.Enter("ignored", 0), 1);
    EXPECT_EQ(find.Get(), "Miller");

    whenModal([&](QDialog* dlg) {
        // Taken before Cancel closes the dialog. It has to be "Miller" from the first run, not the
        // argument "other".
        shown = edit(dlg, 1188)->text();
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(find.Enter("other", 0), 0);
    EXPECT_EQ(shown, "Miller");
    EXPECT_EQ(find.Get(), "Miller") << "cancel keeps the previous text";
}

TEST_F(EntryDialogs, EmptyEntriesFollowAllowEmpty)
{
    struct Case {
        const char* name;
        int allowEmpty;
        std::vector<Step> steps;
        int result;
        QString text;
    };
    // The last step of every script closes the dialog. In the first case the empty entry is
    // refused without a message, then "x" is accepted by the same open dialog. In the cancelled
    // case "abc" is typed but not stored, so the new object still returns an empty text.
    const std::vector<Case> cases = {
        {"text refused silently", 0, {{1188, "", IDOK, true, ""}, {1188, "x", IDOK, false, ""}}, 1, "x"},
        {"text allowed empty", 1, {{1188, "", IDOK, false, ""}}, 1, ""},
        {"text cancelled", 0, {{1188, "abc", IDCANCEL, false, ""}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextEnter2 entry;
        bool ok = true;
        whenModal([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), "New name");
            EXPECT_EQ(edit(dlg, 1188)->text(), "start");
            for (const Step& s : c.steps) {
                // Cleared before each press, so that an empty LastText means this step showed no
                // message, not that an earlier one was missed.
                messages.Clear();
                zq::test::typeInto(edit(dlg, s.editId), s.typed);
                click(dlg, s.button);
                // A failed step keeps ok false through the later ones. The dialog can still be
                // asked after an accepting press, because accept only hides it and the object
                // lives until exec has returned.
                ok = ok && dlg->isVisible() == s.expectOpen && messages.LastText() == s.message;
            }
        });
        EXPECT_EQ(entry.Enter("start", "New name", c.allowEmpty), c.result);
        EXPECT_TRUE(ok);
        EXPECT_EQ(entry.Get(), c.text);
    }
}

TEST_F(EntryDialogs, RidEntryTakesUpToNineteenDigits)
{
    struct Case {
        const char* name;
        QString start;
        int allowEmpty;
        std::vector<Step> steps;
        int result;
        QString rid;
    };
    // The first entry has exactly 19 digits and passes, as the check refuses only sizes above
    // MaxDigits. The starting texts of the last two cases are already in the edit when the
    // validator is set, so they stay visible and are refused on OK: 20 digits by the length check,
    // "12ab" by the digit check after its 4 characters pass the length check.
    const std::vector<Case> cases = {
        {"19 digits", {}, 0, {{1177, "9223372036854775807", IDOK, false, ""}}, 1, "9223372036854775807"},
        {"empty stays open", {}, 0, {{1177, "", IDOK, true, ""}, {0, "", IDCANCEL, false, ""}}, 0, ""},
        {"empty allowed", {}, 1, {{1177, "", IDOK, false, ""}}, 1, ""},
        {"20 digits from the caller refused", "12345678901234567890", 0,
         {{0, "", IDOK, true, "Enter no more than 19 characters."}, {1177, "1001", IDOK, false, ""}}, 1, "1001"},
        {"letters from the caller refused", "12ab", 0,
         {{0, "", IDOK, true, "A RID consists of digits only."}, {0, "", IDCANCEL, false, ""}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRIDEnter entry;
        bool ok = true;
        whenModal([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Find RID");
            EXPECT_EQ(edit(dlg, 1177)->text(), c.start);
            for (const Step& s : c.steps) {
                messages.Clear();
                // Edit id 0 leaves the text alone, so the press judges the starting text, or just
                // cancels.
                if (s.editId)
                    zq::test::typeInto(edit(dlg, s.editId), s.typed);
                click(dlg, s.button);
                ok = ok && dlg->isVisible() == s.expectOpen && messages.LastText() == s.message;
            }
        });
        EXPECT_EQ(entry.Enter(c.start, c.allowEmpty), c.result);
        EXPECT_TRUE(ok);
        EXPECT_EQ(entry.Get(), c.rid);
    }
}

TEST_F(EntryDialogs, RidEditRefusesTypedLettersAndTheTwentiethDigit)
{
    CRIDEnter entry;
    whenModal([&](QDialog* dlg) {
        QLineEdit* e = edit(dlg, 1177);
        e->setFocus();
        e->insert("123");
        e->insert("x");  // refused by the validator
        EXPECT_EQ(e->text(), "123");
        e->setText("");
        // No 20-digit text can match [0-9]{0,19} or grow into a match, so the edit undoes the
        // whole insert instead of keeping the first 19 digits.
        e->insert("12345678901234567890");
        EXPECT_EQ(e->text(), "") << "a 20-digit paste is refused as a whole";
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(entry.Enter({}, 0), 0);
}

TEST_F(EntryDialogs, PasswordIsHiddenAndNeverOfferedAgain)
{
    CPWDEnter pwd;
    whenModal([&](QDialog* dlg) {
        QLineEdit* e = edit(dlg, 10008);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        // The edit is still empty here. The refusal leaves the dialog open, so the same callback
        // can go on to type a password.
        click(dlg, IDOK);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(messages.LastText(), "Password cannot be empty");
        zq::test::typeInto(e, "s3cret");
        click(dlg, IDOK);
    });
    ASSERT_EQ(pwd.Enter(0), 1);
    EXPECT_EQ(pwd.Get(), "s3cret");

    // Starts as "?" so that the empty text expected below can only come from the edit.
    QString shown = "?";
    whenModal([&](QDialog* dlg) {
        shown = edit(dlg, 10008)->text();
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(pwd.Enter(0), 0);
    EXPECT_EQ(shown, "") << "the last password is not put back into the edit";
    EXPECT_EQ(pwd.Get(), "s3cret");

    // OK on the untouched edit replaces the stored "s3cret" with an empty password, whereas the
    // Cancel above kept it.
    whenModal([&](QDialog* dlg) { click(dlg, IDOK); });
    EXPECT_EQ(pwd.Enter(1), 1) << "empty allowed";
    EXPECT_EQ(pwd.Get(), "");
}

TEST_F(EntryDialogs, PasswordTwiceMustMatch)
{
    struct Case {
        const char* name;
        QString prompt;
        int allowEmpty;
        QString first, confirm;
        QString message;   // empty: accepted
        int focusId;       // where the focus goes after a message
    };
    // A mismatch sends the focus to the second edit, 10009, and a refused empty pair to the first,
    // 10010. "abc" against "ABC" shows that the comparison minds the case.
    const std::vector<Case> cases = {
        {"match", "New password for anna", 0, "abc", "abc", "", 0},
        {"differ", {}, 0, "abc", "abd", "Passwords differ", 10009},
        {"case differs", {}, 0, "abc", "ABC", "Passwords differ", 10009},
        {"empty refused", {}, 0, "", "", "Password can't be empty", 10010},
        {"empty allowed", {}, 1, "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPWD2Enter pwd(c.prompt, c.allowEmpty);
        bool stayedOpen = false;
        int focusId = 0;
        whenModal([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), c.prompt.isEmpty() ? QString("Enter password") : c.prompt);
            EXPECT_EQ(edit(dlg, 10010)->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit(dlg, 10009)->echoMode(), QLineEdit::Password);
            zq::test::typeInto(edit(dlg, 10010), c.first);
            zq::test::typeInto(edit(dlg, 10009), c.confirm);
            messages.Clear();
            click(dlg, IDOK);
            stayedOpen = dlg->isVisible();
            // The focus is read before the Cancel press below, while the dialog is as the refusal
            // left it.
            focusId = zq::win::ctrlId(dlg->focusWidget());
            EXPECT_EQ(messages.LastText(), c.message);
            // An accepted pair has already closed the dialog; only a refused one needs Cancel to
            // let Enter return.
            if (stayedOpen)
                click(dlg, IDCANCEL);
        });
        const int result = pwd.Enter();
        EXPECT_EQ(stayedOpen, !c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(pwd.Get(), c.first);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(focusId, c.focusId);
        }
    }
}

TEST_F(EntryDialogs, SelectFrom2AnswersTheChosenOption)
{
    struct Case { const char* name; int pick; int button; int result; };
    // Pick 0 clicks no option, so OK returns the one checked at the start. Clicking 1022 again
    // leaves it checked, as one button of the group always stays so. The last case picks the
    // second option before Cancel and still expects -1, not 1.
    const std::vector<Case> cases = {
        {"untouched", 0, IDOK, 0}, {"second", 1731, IDOK, 1}, {"first again", 1022, IDOK, 0}, {"cancel", 1731, IDCANCEL, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        whenModal([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Recurrent task");
            EXPECT_EQ(qobject_cast<QRadioButton*>(dlgItem(dlg, 1022))->text(), "Open this &occurrence");
            EXPECT_TRUE(qobject_cast<QRadioButton*>(dlgItem(dlg, 1022))->isChecked());
            if (c.pick)
                qobject_cast<QRadioButton*>(dlgItem(dlg, c.pick))->click();
            click(dlg, c.button);
        });
        EXPECT_EQ(CSelectFrom2().Select("Recurrent task", "Open what?", "Open this &occurrence", "Open the &series"),
                  c.result);
    }
}

TEST_F(EntryDialogs, SelectColorKeepsTheColourOnCancel)
{
    zq::win::COLORREF colour = zq::win::rgb(10, 20, 30);
    QColor offered;
    whenModal([&](QDialog* dlg) {
        auto* cd = qobject_cast<QColorDialog*>(dlg);
        ASSERT_NE(cd, nullptr);
        offered = cd->currentColor();
        // The dialog's colour is changed before it is rejected, so an unchanged variable shows
        // that Cancel does not write the choice back.
        cd->setCurrentColor(QColor(200, 100, 50));
        cd->reject();
    });
    EXPECT_EQ(CSelectColor().SelectColor(colour), 0);
    EXPECT_EQ(colour, zq::win::rgb(10, 20, 30));
    EXPECT_EQ(offered, QColor(10, 20, 30));

    whenModal([&](QDialog* dlg) {
        auto* cd = qobject_cast<QColorDialog*>(dlg);
        cd->setCurrentColor(QColor(200, 100, 50));
        cd->accept();
    });
    EXPECT_EQ(CSelectColor().SelectColor(colour), 1);
    // Red is in the lowest byte: 200, 100, 50 are C8, 64, 32 in hex, which gives 0x003264C8.
    EXPECT_EQ(colour, 0x003264C8u) << "0x00BBGGRR";
}

TEST_F(EntryDialogs, EnterInTheEditPressesOk)
{
    CTextEnter find;
    whenModal([&](QDialog* dlg) {
        QLineEdit* e = edit(dlg, 1188);
        zq::test::typeInto(e, "typed");
        // The line edit passes Return on to the dialog, which clicks its default button, here OK.
        // sendEvent delivers the key at once, so the dialog is accepted before the callback ends.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
    });
    EXPECT_EQ(find.Enter(), 1);
    EXPECT_EQ(find.Get(), "typed");
}
