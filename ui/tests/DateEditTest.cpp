// The date edit: showing and reading dates, and its shortcut keys.
#include "core/AppMessageBox.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CDateEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Drives a CDateEdit through its setters and through key events, and checks the text shown, the
// date read back and the messages brought up. The type helper sends one key press per character,
// so a text passes through the edit's key handling instead of being set at once. Tests that expect
// or rule out a message create a MessageAnswerer before the edit can ask for one.
class DateEdit : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

void type(QWidget* w, const QString& chars)
{
    for (QChar c : chars) {
        // For letters, digits and signs, Qt's key code equals the upper-case character. W and w
        // therefore share one code and differ in the text and the Shift modifier.
        const int key = c.toUpper().unicode();
        const auto mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods, QString(c));
        // sendEvent returns after the key has been handled, so a caller can check the text at
        // once.
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

TEST_F(DateEdit, ShowsAndReadsDatesInItsMode)
{
    CDateEdit edit;
    edit.SetDate(CTimestamp(2005, 2, 28, 13, 45, 10), TS_DATE);
    EXPECT_EQ(edit.text(), "28.02.2005");
    EXPECT_EQ(edit.selectedText(), "2") << "first character selected";
    edit.SetDate(CTimestamp(2005, 2, 28, 13, 45, 10), TS_DATETIME);
    EXPECT_EQ(edit.text(), "28.02.2005 13:45:10");
    CTimestamp read;
    ASSERT_EQ(edit.GetDate(read), 0);
    EXPECT_EQ(read.day, 28);
    EXPECT_EQ(read.second, 10);
    edit.SetDate(CTimestamp(), TS_DATE);
    EXPECT_EQ(edit.text(), "");
    // A real date is put in first, so a GetDate that left read untouched would fail the check
    // below.
    read = CTimestamp(2000, 1, 1);
    EXPECT_EQ(edit.GetDate(read), 0);
    EXPECT_TRUE(read.IsNull()) << "an empty text is the empty date";
    zq::MessageAnswerer messages(IDOK);
    // The x spoils the form, so the format message is expected, although 31 February does not
    // exist either.
    edit.setText("31.02.20x5");
    EXPECT_EQ(edit.GetDate(read), -1);
    EXPECT_EQ(messages.LastText(), "Not a valid date/time format. Type it as DD.MM.YYYY.");
}

TEST_F(DateEdit, ShortcutKeys)
{
    struct Case {
        const char* name;
        int mode;
        QString start;
        QString typed;
        QString expected;
    };
    // W and w step by seven days, + and - by one, and further keys build on the result: WW+ takes
    // 01.01.2005 to 08.01., 15.01. and then 16.01.2005. Steps need a whole date. On 1985 or
    // 03.1985 the signs are typed as text, while W is dropped.
    const std::vector<Case> cases = {
        {"W a week on", TS_DATE, "28.02.2005", "W", "07.03.2005"},
        {"w a week back", TS_DATE, "07.03.2005", "w", "28.02.2005"},
        {"+ a day on over the year", TS_DATE, "31.12.2004", "+", "01.01.2005"},
        {"- a day back into a leap day", TS_DATE, "01.03.2004", "-", "29.02.2004"},
        {"steps add up", TS_DATE, "01.01.2005", "WW+", "16.01.2005"},
        {"W outside mode 3 does nothing", TS_DATETIME, "28.02.2005 10:00:00", "W", "28.02.2005 10:00:00"},
        {"W in an empty edit does nothing", TS_YEAR, "", "W", ""},
        {"W on an empty date edit in mode 3", TS_DATE, "", "W", ""},
        {"other letters and the blank are ignored", TS_DATE, "", "ab x", ""},
        {"digits and dots are typed", TS_DATE, "", "1.2.", "1.2."},
        {"+ on text that does not parse is typed", TS_DATE, "99.99", "+", "99.99+"},
        {"- after a year is typed", TS_DATE, "1985", "-", "1985-"},
        {"+ after a month and year is typed", TS_DATE, "03.1985", "+", "03.1985+"},
        {"W after a year does nothing", TS_DATE, "1985", "W", "1985"},
        {"- on a whole date typed with dashes steps", TS_DATE, "12-03-1985", "-", "11.03.1985"},
    };
    // One answerer spans the whole loop, so the count at the end covers the typing of all cases.
    zq::MessageAnswerer messages(IDOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDateEdit edit;
        edit.SetDate(CTimestamp(), c.mode);
        edit.setText(c.start);
        // With the cursor at the end and nothing selected, a typed character lands behind the
        // start text, as in 1985 and - giving 1985-.
        edit.end(false);
        type(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.expected);
    }
    EXPECT_EQ(messages.Count(), 0) << "typing never brings up a message";
}

// A date typed key by key into an empty date field, as the user types it, is
// read as typed or refused naming the form expected, or, typed in that form,
// saying that the date does not exist: the step keys never
// turn a date being typed ("1985" of "1985-03-12") into another one.
TEST_F(DateEdit, ATypedDateIsReadAsTypedOrRefusedNamingTheForm)
{
    struct Case {
        const char* typed;
        CTimestamp read;  // the empty date: refused
        // Refused as no date in the form expected, else as the date that does not exist.
        const char* refusal = "Not a valid date/time format. Type it as DD.MM.YYYY.";
    };
    // Day first is read with dots, dashes or slashes, with single digits and with a two-digit
    // year. Year first is refused. 31.02.1985 has the right form but no such day, so it gets its
    // own message, while month 13 counts as a wrong form.
    const Case cases[] = {
        {"12.03.1985", CTimestamp(1985, 3, 12)},
        {"12-03-1985", CTimestamp(1985, 3, 12)},
        {"12/03/1985", CTimestamp(1985, 3, 12)},
        {"12.3.85", CTimestamp(1985, 3, 12)},
        {"1.3.2004", CTimestamp(2004, 3, 1)},
        {"1985-03-12", {}},
        {"1985/03/12", {}},
        {"85-03-12", {}},
        {"2004-02-29", {}},
        {"31.02.1985", {}, "The date 31.02.1985 does not exist."},
        {"12.13.1985", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        zq::MessageAnswerer messages(IDOK);
        CDateEdit edit;
        edit.SetFieldName(QStringLiteral("Date of birth"));
        edit.SetDate(CTimestamp(), TS_DATE);
        type(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.typed)) << "kept as typed";
        // The year 1111 occurs in no case, so finding it afterwards proves that a refused text
        // wrote nothing to read.
        CTimestamp read(1111, 1, 1);
        const bool refused = c.read.IsNull();
        EXPECT_EQ(edit.CheckDate(), !refused);
        if (refused) {
            // The message is compared before GetDate runs, because GetDate on a bad text can bring
            // up a message as well.
            EXPECT_EQ(messages.LastText(), QStringLiteral("Date of birth: ") + QString::fromLatin1(c.refusal));
            EXPECT_EQ(edit.GetDate(read), -1);
            EXPECT_EQ(read.year, 1111) << "no date taken";
            EXPECT_EQ(edit.text(), QString::fromLatin1(c.typed)) << "nothing typed is lost";
        } else {
            EXPECT_EQ(messages.Count(), 0);
            ASSERT_EQ(edit.GetDate(read), 0);
            // Both sides are formatted in the edit's mode, so the comparison is limited to what
            // that mode shows.
            EXPECT_EQ(FormatTimestamp(read, TS_DATE), FormatTimestamp(c.read, TS_DATE));
        }
    }
}

TEST_F(DateEdit, TShowsTodayInTheMode)
{
    CDateEdit edit;
    edit.SetDate(CTimestamp(), TS_DATE);
    type(&edit, "T");
    EXPECT_EQ(edit.text(), FormatTimestamp(TimestampNow(), TS_DATE));
    // Starting from 1999 makes sure that T replaces a date already there, not just an empty text.
    edit.SetDate(CTimestamp(1999, 1, 1), TS_DATEHM);
    type(&edit, "T");
    CTimestamp read;
    ASSERT_EQ(edit.GetDate(read), 0);
    EXPECT_EQ(read.year, TimestampNow().year);
    // The mode with hours and minutes gives 16 characters. The exact minute is not compared, since
    // it may pass between the key and the check.
    EXPECT_EQ(edit.text().size(), QString("dd.mm.yyyy hh:mm").size());
}
