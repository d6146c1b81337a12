// The task, note, file and opportunity workers' methods against the fixture
// records, through the host's slot 83.
#include "modules/export/workers/tests/XferTestSupport.h"

#include <QDate>
#include <QLocale>
#include <QTime>

using namespace zq::xfertest;

namespace {

// A date as the language writes it short, with its time unless it is midnight.
QString ShortDate(int year, int month, int day, int hour, int minute)
{
    // A default-constructed QLocale takes the program's default locale, so the expected text
    // follows the language in use instead of being tied to one date format.
    const QLocale locale;
    QString text = locale.toString(QDate(year, month, day), QLocale::ShortFormat);
    // Seconds are not a parameter here, while DateWithPattern also shows the time when just the
    // seconds are set. Use this helper for records whose time has no seconds.
    if (hour != 0 || minute != 0)
        text += QLatin1Char(' ') + locale.toString(QTime(hour, minute), QLocale::ShortFormat);
    return text;
}

// Covers four workers in one table of cases, each asking one method of one record. The translator
// is therefore part of the case, and the rID is built from the base of that translator's fixture
// records.
TEST_F(XferConnected, TaskNoteFileAndOpportunityMethodsGiveTheirColumns)
{
    struct Case {
        QString translator;
        std::int64_t rID;
        Call call;
        QString expected;
    };
    // As long as ShortenedText's default limit of 100. A text is cut when it is longer than the
    // limit, so this one has to come back whole and without dots.
    const QString hundred(100, QLatin1Char('x'));
    // END is the start plus the duration: 14:30 and 90 minutes give 16:00, and task 2 runs over
    // into the new year. An empty pattern acts like a missing one. For TEXT, 25 equals the length
    // of note 1 and leaves it whole, 10 cuts it, and -3 counts as 0 and leaves just the dots.
    // REMIND_STATUS answers with its own parameters: the first for notes 1 and 3, the second for
    // note 2, "C" where that parameter is missing, and nothing for note 4.
    const Case cases[] = {
        {"TASK", TaskRID + 1, {"START", {"%d.%m.%Y %H:%M"}}, "05.03.2026 14:30"},
        {"TASK", TaskRID + 1, {"DURATION", {}}, "90"},
        {"TASK", TaskRID + 1, {"END", {"%d.%m.%Y %H:%M"}}, "05.03.2026 16:00"},
        {"TASK", TaskRID + 2, {"END", {"%Y-%m-%d %H:%M"}}, "2027-01-01 01:00"},
        // Without a pattern: the language's short date, with the time when it has one.
        {"TASK", TaskRID + 1, {"END", {}}, ShortDate(2026, 3, 5, 16, 0)},
        {"TASK", TaskRID + 1, {"START", {}}, ShortDate(2026, 3, 5, 14, 30)},
        {"TASK", TaskRID + 1, {"START", {""}}, ShortDate(2026, 3, 5, 14, 30)},
        {"TASK", TaskRID + 3, {"END", {"%d"}}, ""},  // no date
        {"TASK", TaskRID + 1, {"STATUS", {}}, "25 %"},
        {"TASK", TaskRID + 2, {"STATUS", {}}, ""},
        {"TASK", TaskRID + 3, {"STATUS", {}}, "Completed"},
        {"TASK", TaskRID + 1, {"PRIORITY", {}}, "High"},
        {"TASK", TaskRID + 2, {"PRIORITY", {}}, ""},
        {"TASK", TaskRID + 3, {"PRIORITY", {}}, "Low"},
        {"TASK", TaskRID + 1, {"TEXT", {"8"}}, "Call the..."},
        {"TASK", TaskRID + 1, {"SUBJECT", {}}, "Supplier"},
        {"NOTE", NoteRID + 1, {"TEXT", {"10"}}, "abcdefghij..."},
        {"NOTE", NoteRID + 1, {"TEXT", {"25"}}, "abcdefghijklmnopqrstuvwxy"},
        {"NOTE", NoteRID + 1, {"TEXT", {"-3"}}, "..."},
        {"NOTE", NoteRID + 2, {"TEXT", {}}, hundred},
        {"NOTE", NoteRID + 4, {"TEXT", {}}, "line one\r\nline\ttwo"},
        {"NOTE", NoteRID + 1, {"REMIND_STATUS", {"R", "F"}}, "R"},
        {"NOTE", NoteRID + 1, {"REMIND_STATUS", {}}, "C"},
        {"NOTE", NoteRID + 2, {"REMIND_STATUS", {"R"}}, "C"},
        {"NOTE", NoteRID + 2, {"REMIND_STATUS", {"R", "F"}}, "F"},
        {"NOTE", NoteRID + 3, {"REMIND_STATUS", {"R", "F"}}, "R"},
        {"NOTE", NoteRID + 4, {"REMIND_STATUS", {"R", "F"}}, ""},
        {"NOTE", NoteRID + 1, {"DATETIME", {}}, ShortDate(2026, 2, 1, 9, 15)},
        {"NOTE", NoteRID + 2, {"DATETIME", {}}, ""},  // NULL date
        {"NOTE", NoteRID + 1, {"DATETIME", {"%d.%m.%Y"}}, "01.02.2026"},
        {"NOTE", NoteRID + 1, {"DATETIME", {"%H:%M %q 100%% %"}}, "09:15 %q 100% %"},
        {"NOTE", NoteRID + 2, {"DATETIME", {"%d.%m.%Y"}}, ""},  // NULL date
        {"NOTE", NoteRID + 1, {"REMIND_DATE", {"%d.%m. %H"}}, "02.02. 10"},
        {"NOTE", NoteRID + 1, {"REMIND_TEXT", {}}, "again"},
        {"NOTE", NoteRID + 1, {"TYPE", {}}, "Phone call"},
        {"NOTE", NoteRID + 3, {"TYPE", {}}, "Meeting"},
        {"FILE", FileRID + 1, {"SIZE", {}}, "0"},
        {"FILE", FileRID + 2, {"SIZE", {}}, "12345"},
        {"FILE", FileRID + 1, {"NAME", {}}, "empty.txt"},
        {"FILE", FileRID + 2, {"TYPE", {}}, "Folder"},
        {"OPPORTUNITY", OpportunityRID + 1, {"CLIENT", {}}, "Dee, Sales"},
        {"OPPORTUNITY", OpportunityRID + 1, {"RESPONSIBLE", {}}, "Ann Smith"},
        {"OPPORTUNITY", OpportunityRID + 2, {"CLIENT", {}}, ""},
        {"OPPORTUNITY", OpportunityRID + 1, {"STATUS", {}}, "Won"},
        {"OPPORTUNITY", OpportunityRID + 2, {"STATUS", {}}, ""},
        {"OPPORTUNITY", OpportunityRID + 1, {"START", {"%Y"}}, "2026"},
        {"OPPORTUNITY", OpportunityRID + 2, {"REMIND_DATE", {"%Y"}}, ""},
        {"OPPORTUNITY", OpportunityRID + 1, {"TEXT", {"6"}}, "Twelve..."},
        {"opportunity", OpportunityRID + 1, {"subject", {}}, "Big deal"},
    };
    for (const Case& c : cases) {
        // The trace leaves out the parameters. Cases that repeat a method on the same record, such
        // as TEXT of note 1, are told apart by the expected value in the failure message.
        SCOPED_TRACE((c.translator + QLatin1Char(' ') + c.call.name + QLatin1Char(' ') + QString::number(c.rID)).toStdString());
        // Not fatal, so one wrong column does not hide the cases after it. QString compares a null
        // and an empty text as equal, so an expected "" accepts either.
        EXPECT_EQ(Ask(c.translator, c.rID, c.call), c.expected);
    }
}

} // namespace
