// Numberformat and Datetimeformat: the own bounded formatters, the reading of
// number texts and the decoding of the server's timestamps.
#include "server/DateTimeFormat.h"
#include "server/NumberFormat.h"
#include "server/tests/ServerTestSupport.h"
#include "server/zqDbFiles.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ibase.h>
#include <string>

using zq::server::test::take;

// Runs tables of patterns and inputs through Numberformat, Datetimeformat and formatDateTime and
// compares the text they give. The two entry points hand back heap text, which take copies and
// frees, turning a null result into nullopt; formatDateTime is called directly and needs no such
// step. For timestamps the Firebird client library encodes a date, and its own decoding is the
// reference for decodeTimestamp. Besides exact results, the tests hold both formatters to their
// length limits, first with patterns built to overrun them and then with 5000 pseudo-random ones.
TEST(ServerFormat, NumberformatSectionsPlacesGroupingAndExponent)
{
    // Sections separated by semicolons serve positive, negative and zero values, and the choice
    // follows the rounded value: -0.001 under "0.00;;zero" rounds to 0 and gives "zero". The
    // places before the point also scale an exponent form, so 12345 under "00.0E+0" becomes
    // 12.345E+3 and then "12.3E+3". The double nearest to 2.675 lies slightly below it, yet the
    // answer must be 2.68; the thirty-digit number keeps 17 significant digits and is filled up
    // with zeros.
    const struct {
        const char* pattern;
        const char* number;
        const char* expected;
    } cases[] = {
        {"0.00", "3.14159", "3.14"},
        {"#,##0.00", " 1234567.891 \r\n", "1,234,567.89"}, // blanks and line ends around
        {"#,##0.00", "", "0.00"},                          // empty text is 0
        {"#,##0.00", "\t \n", "0.00"},
        {"0", "", "0"},
        {"#,##0", "999", "999"},
        {"#,##0", "1000", "1,000"},
        {"#,##0", "-1000000", "-1,000,000"},
        {"#.##", "0.5", ".5"},
        {"0.##", "1", "1"},                                // no point without decimals
        {"0.##", "1.5", "1.5"},
        {"0.00##", "1.5", "1.50"},
        {"00000", "42", "00042"},
        {"#", "0", ""},
        {"0", "2.5", "3"},                                 // halves round away from zero
        {"0.00", "2.675", "2.68"},                         // as written, not as stored
        {"0.00", "-1.5", "-1.50"},
        {"0.00", "-0.001", "0.00"},                        // no sign on a shown zero
        {"0.00;(0.00)", "-5", "(5.00)"},
        {"0.00;(0.00);zero", "0", "zero"},
        {"0.00;;zero", "-0.001", "zero"},                  // empty negative section: the positive one
        {"0.00;(0.00)", "0", "0.00"},
        {"$#,##0.00", "-1234.5", "-$1,234.50"},
        {"0.00E+00", "12345", "1.23E+04"},
        {"0.0e-0", "0.00123", "1.2e-3"},
        {"0.0E-00", "12345", "1.2E04"},
        {"0.00E+00", "0", "0.00E+00"},
        {"00.0E+0", "12345", "12.3E+3"},
        {"0.0E+00", "99999", "1.0E+05"},                   // rounding carries into the exponent
        {"'#'0", "7", "#7"},                               // quoted text is literal
        {"\"Total: \"0", "7", "Total: 7"},
        {"0 %", "12", "12 %"},                             // unknown codes are copied
        {"", "1234.5", "1234.5"},                          // no pattern: general form
        {"0.0", "1e3", "1000.0"},
        {"0", "12abc", "12"},                              // the leading number counts
        {"0", "abc", "0"},
        {"0.0", "+2.5", "2.5"},
        {".00", "12.5", "12.50"},                          // no integer places: digits before the point
        {"0.00", "1e400", "INF"},
        {"#,##0", "123456789012345678901234567890", "123,456,789,012,345,680,000,000,000,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.number);
        // A nullopt from take equals no string, so a null result fails here even where the
        // expected text is empty.
        EXPECT_EQ(take(Numberformat(c.pattern, c.number)), c.expected);
    }
}

TEST(ServerFormat, NumberformatRefusesOverlongPatternsAndStaysBounded)
{
    // One character over the limit must give an empty text, not NULL and not a shortened pattern's
    // result.
    const std::string longPattern(zq::server::kMaxNumberPattern + 1, '0');
    EXPECT_EQ(take(Numberformat(longPattern.c_str(), "1")), "");
    // Uncut, this would take 652 characters: 309 integer digits, 102 commas, the point and 240
    // decimals. Since 309 divides by three, the first group is a full "100", which the check of
    // the first four characters relies on.
    const std::string wide = "#,##0." + std::string(240, '0');
    const auto out = take(Numberformat(wide.c_str(), "1e308"));
    ASSERT_TRUE(out);
    EXPECT_LE(out->size(), zq::server::kMaxNumberResult);
    EXPECT_EQ(out->substr(0, 4), "100,");
    // A null pattern acts as the empty one and a null number as 0, so the general form gives "0".
    EXPECT_EQ(take(Numberformat(nullptr, nullptr)), "0");
}

TEST(ServerFormat, TimestampsDecodeAsTheClientLibraryDoes)
{
    // The rows cover day zero of the timestamp count (17 November 1858), dates before it, the leap
    // days of 1600 and 2000, the day after February in 1900, which had no leap day, and the years
    // 1 and 9999.
    const struct {
        int year, month, day, hour, minute, second;
    } cases[] = {
        {1858, 11, 17, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}, {2000, 2, 29, 23, 59, 59}, {1900, 3, 1, 12, 0, 0},
        {1, 1, 1, 0, 0, 1},      {9999, 12, 31, 23, 59, 59}, {2026, 3, 5, 14, 7, 9}, {1600, 2, 29, 6, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0, so both are shifted here and shifted
        // back in the comparisons below.
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        tm.tm_sec = c.second;
        ISC_TIMESTAMP ts{};
        isc_encode_timestamp(&tm, &ts);
        std::tm back{};
        // Decoding with the library also fills in the weekday, which the table does not give.
        isc_decode_timestamp(&ts, &back);
        const auto t = zq::server::decodeTimestamp(ts.timestamp_date, ts.timestamp_time);
        EXPECT_EQ(t.year, back.tm_year + 1900);
        EXPECT_EQ(t.month, back.tm_mon + 1);
        EXPECT_EQ(t.day, back.tm_mday);
        EXPECT_EQ(t.hour, back.tm_hour);
        EXPECT_EQ(t.minute, back.tm_min);
        EXPECT_EQ(t.second, back.tm_sec);
        EXPECT_EQ(t.weekday, back.tm_wday);
        // Compares with the table itself: had the encoding gone wrong, both decoders could still
        // agree on the same wrong date.
        EXPECT_EQ(t.year, c.year);
    }
    // The last ten-thousandth of a day is still 23:59:59.
    const auto late = zq::server::decodeTimestamp(0, 863999999u);
    // Packs the time into one number, 23 * 10000 + 59 * 100 + 59 = 235959. The input is 86399.9999
    // seconds, so the fraction must be cut off; rounding it would reach 86400, the next day.
    EXPECT_EQ(late.hour * 10000 + late.minute * 100 + late.second, 235959);
}

TEST(ServerFormat, DatetimeformatCodes)
{
    zq::server::DateTimeParts t; // Thursday, 5 March 2026, 14:07:09
    // Weekdays count from Sunday as 0, as in tm_wday, so 4 is Thursday. Nothing derives it from
    // the date here, so it must be set to match.
    t.year = 2026, t.month = 3, t.day = 5, t.hour = 14, t.minute = 7, t.second = 9, t.weekday = 4;
    zq::server::DateTimeParts midnight = t;
    midnight.hour = midnight.minute = midnight.second = 0;
    zq::server::DateTimeParts noon = midnight;
    noon.hour = 12;
    // The rows point at one of three moments of the same day. A twelve-hour marker affects an hour
    // written before it: "hh:nn AMPM" turns 14 into "02", so the marker has to be known before the
    // hour is put out. An m is the month in "d/m/yy" but the minute in "hh:mm".
    const struct {
        const zq::server::DateTimeParts* when;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {&t, "yyyy-mm-dd hh:nn:ss", "2026-03-05 14:07:09"},
        {&t, "d/m/yy", "5/3/26"},
        {&t, "dd.mm.yyyy", "05.03.2026"},
        {&t, "DD.MM.YYYY", "05.03.2026"},
        {&t, "ddd dddd", "Thu Thursday"},
        {&t, "mmm mmmm", "Mar March"},
        {&t, "hh:mm", "14:07"},                    // m right after an hour is the minute
        {&t, "h:mm am/pm", "2:07 pm"},
        {&t, "hh:nn AMPM", "02:07 PM"},
        {&t, "h A/P", "2 P"},
        {&midnight, "h am/pm", "12 am"},
        {&midnight, "hh AMPM", "12 AM"},           // never 00 on the twelve-hour clock
        {&noon, "hh AMPM", "12 PM"},
        {&noon, "h a/p", "12 p"},
        {&t, "c", "2026-03-05 14:07:09"},
        {&midnight, "c", "2026-03-05"},            // no time at midnight
        {&t, "", "2026-03-05 14:07:09"},
        {&t, "ddddd", "2026-03-05"},
        {&t, "dddddd", "Thursday, 5 March 2026"},
        {&t, "t|tt", "14:07|14:07:09"},
        {&t, "'Date:' yyyy", "Date: 2026"},
        {&t, "\"hh\" hh", "hh 14"},
        {&t, "s.zzz z", "9.000 0"},
        {&t, "yyyy%Q#", "2026%Q#"},                // unknown codes are copied
        {&t, "'open", "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(zq::server::formatDateTime(c.pattern, *c.when), c.expected);
    }
    EXPECT_EQ(zq::server::formatDateTime(std::string(zq::server::kMaxDatePattern + 1, 'y'), t), "");
    // A "c" stands for 19 characters at this moment, so a pattern of the greatest allowed length
    // asks for far more than it has itself. The result must be cut at exactly kMaxDateResult, not
    // refused.
    const std::string many(zq::server::kMaxDatePattern, 'c');
    EXPECT_EQ(zq::server::formatDateTime(many, t).size(), zq::server::kMaxDateResult);
}

TEST(ServerFormat, DatetimeformatEntryDecodesTheTimestamp)
{
    std::tm tm{};
    // Month 1 is February. The weekday is left unset, so "Tuesday" in the answer has to be worked
    // out from the encoded day.
    tm.tm_year = 2000 - 1900, tm.tm_mon = 1, tm.tm_mday = 29, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 58;
    ISC_TIMESTAMP ts{};
    isc_encode_timestamp(&tm, &ts);
    EXPECT_EQ(take(Datetimeformat("yyyy-mm-dd hh:nn:ss dddd", &ts)), "2000-02-29 23:59:58 Tuesday");
    // A null timestamp gives NULL, whereas Numberformat reads a null number as 0.
    EXPECT_EQ(take(Datetimeformat("yyyy", nullptr)), std::nullopt);
}

// The formatters run inside the database server: no pattern may crash them
// or make them answer more than a result may hold.
TEST(ServerFormat, ArbitraryPatternsStayBounded)
{
    // Digits, separators, quotes, exponent signs and date letters are mixed, so unclosed quotes,
    // repeated points and stray exponents turn up as well as usable patterns.
    const std::string alphabet = "0#.,;Ee+-'\"%x dmyhnstzcap/:";
    // Includes a negative zero, values near both ends of the double range, the smallest positive
    // double, nan, inf and texts that are no number.
    const char* numbers[] = {"0", "-0", "1", "-1.5", "0.000001", "1e308", "-1e308", "5e-324", "nan", "inf",
                             "123456789.987654321", "9.995", "", "junk"};
    // The fixed start makes every run try the same patterns, so a failure can be repeated.
    unsigned seed = 12345;
    // A linear congruential generator: unsigned arithmetic wraps without harm, and the result is
    // taken from the upper bits because the low ones repeat after short periods. Values run from 0
    // to 32767.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < 5000; ++i) {
        std::string pattern;
        // Lengths run from 0 to 47, so the empty pattern is tried too.
        const unsigned len = next() % 48;
        for (unsigned k = 0; k < len; ++k)
            pattern.push_back(alphabet[next() % alphabet.size()]);
        SCOPED_TRACE(pattern);
        for (const char* n : numbers) {
            const auto out = take(Numberformat(pattern.c_str(), n));
            // Stops the test on a NULL result, as the next line looks into the text.
            ASSERT_TRUE(out);
            ASSERT_LE(out->size(), zq::server::kMaxNumberResult);
        }
        zq::server::DateTimeParts t;
        // Month, day, hour, minute and second all have two digits, so codes without a leading zero
        // also give their longest text.
        t.year = 2026, t.month = 12, t.day = 31, t.hour = 23, t.minute = 59, t.second = 59, t.weekday = 4;
        ASSERT_LE(zq::server::formatDateTime(pattern, t).size(), zq::server::kMaxDateResult);
    }
}
