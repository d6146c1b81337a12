// The bounded date formatter: codes, the "#" flag, unknown and dangling "%",
// null dates and empty patterns.
#include "modules/export/workers/DatePattern.h"

#include <QLocale>

#include <gtest/gtest.h>

using zq::xfer::FormatDatePattern;

namespace {

TEST(DatePattern, CodesAreWrittenAndEverythingElseIsCopied)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const CTimestamp ts(2026, 3, 5, 14, 7, 9);  // a Thursday
    struct Case {
        QString pattern;
        QString expected;
    };
    const Case cases[] = {
        {"%d.%m.%Y", "05.03.2026"},
        {"%d.%m.%Y %H:%M:%S", "05.03.2026 14:07:09"},
        {"%y %j %I %p", "26 064 02 PM"},
        {"%#d.%#m. %#H:%M", "5.3. 14:07"},
        {"%A %a %B %b %h", "Thursday Thu March Mar Mar"},
        {"%w %U %W", "4 09 09"},
        {"100%%", "100%"},
        {"%q and %", "%q and %"},
        {"%#", "%#"},
        {"%#q", "%#q"},
        {"%%%", "%%"},
        {"plain", "plain"},
        {"\t%Y\n", "\t2026\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDatePattern(ts, c.pattern), c.expected) << c.pattern.toStdString();
    EXPECT_EQ(FormatDatePattern(CTimestamp(), QStringLiteral("%d")), QString());
    // 1 January 2026, a Thursday, lies before the year's first Sunday and Monday.
    EXPECT_EQ(FormatDatePattern(CTimestamp(2026, 1, 1), QStringLiteral("%U %W %j")), QStringLiteral("00 00 001"));

    // Day and month names follow the program's language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatDatePattern(ts, QStringLiteral("%A, %#d. %B")), QStringLiteral("Donnerstag, 5. März"));
    QLocale::setDefault(QLocale::c());

    // The hour of the twelve-hour clock runs 12, 1 ... 11: midnight and noon are 12, never 00.
    const struct {
        int hour;
        const char* shown;
    } hours[] = {{0, "12 AM"}, {1, "01 AM"}, {11, "11 AM"}, {12, "12 PM"}, {13, "01 PM"}, {23, "11 PM"}};
    for (const auto& h : hours)
        EXPECT_EQ(FormatDatePattern(CTimestamp(2026, 3, 5, h.hour, 30, 0), QStringLiteral("%I %p")),
                  QString::fromLatin1(h.shown))
            << h.hour;
    EXPECT_EQ(FormatDatePattern(CTimestamp(2026, 3, 5, 0, 0, 0), QStringLiteral("%#I")), QStringLiteral("12"));
    EXPECT_EQ(FormatDatePattern(CTimestamp(2026, 3, 5, 12, 0, 0), QStringLiteral("%#I")), QStringLiteral("12"));

    // A long pattern stays bounded by what it asks for.
    const QString many = QString(QStringLiteral("%Y")).repeated(10000);
    EXPECT_EQ(FormatDatePattern(ts, many).size(), 40000);
}

} // namespace
