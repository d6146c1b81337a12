// The driver's plain functions without a database: connection strings, day
// numbers, parameter conversion (lengths, wide text, dates), value reading
// at the edges of the 64-bit range, the SQLSTATE of a dropped connection and
// catalogue name patterns.
#include "platform/odbc/CatalogName.h"
#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Convert.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/FbStatus.h"
#include "platform/odbc/ParamConvert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <limits>

using namespace zq::odbc;

namespace {

// The SQLSTATE a call throws, "" when it does not throw.
template <class F>
std::string stateOf(F&& f)
{
    // Only OdbcError is turned into a state. Any other exception passes through and fails the test
    // that called.
    try {
        f();
    } catch (const OdbcError& e) {
        return e.record().state;
    }
    return "";
}

// Copies up to the first zero character. A character beyond U+FFFF stays two units, a surrogate
// pair.
std::u16string u16(const char16_t* s) { return s; }

} // namespace

TEST(ConnectionStringTest, CompletedStringKeepsBlanksOfBracedValues)
{
    // Inside braces blanks belong to the value and "}}" stands for one "}", so {a;b}};c} reads as
    // a;b};c. Without braces the blanks around the value are dropped, as the last case shows.
    const struct {
        const char* text;
        const char* key;
        std::string value;
    } cases[] = {
        {"DBNAME={\t/tmp/a.fdb};UID=SYSDBA;", "DBNAME", "\t/tmp/a.fdb"},
        {"APP={name\t};", "APP", "name\t"},
        {"APP={ both };", "APP", " both "},
        {"APP={a;b}};c};", "APP", "a;b};c"},
        {"APP=\t plain \t;", "APP", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionString cs(c.text);
        // withoutSecrets has to put braces back where a value needs them; otherwise the leading
        // tab or the ';' would be lost on the second parse.
        EXPECT_EQ(cs.value(c.key), c.value);
        // What the caller gets back parses to the same value.
        const ConnectionString again(cs.withoutSecrets());
        EXPECT_EQ(again.value(c.key), c.value) << cs.withoutSecrets();
    }
    const ConnectionString secret("DBNAME=x;PWD={\tpw};");
    EXPECT_EQ(secret.value("PWD"), "\tpw");
    // The search is for the lower-case value, not for the keyword: the password can be read
    // through value() but must not be in the string handed back.
    EXPECT_EQ(secret.withoutSecrets().find("pw"), std::string::npos);
}

TEST(DayNumbersTest, EveryDayNumberDecodesWithoutOverflow)
{
    using namespace std::chrono;
    // Possible dates agree with the calendar of the standard library.
    for (int y : {1, 1582, 1858, 1969, 1970, 2000, 2024, 9999}) {
        // January, February and December lie on both sides of a year's end. Day 28 exists in every
        // February, day 31 in the other two months.
        for (unsigned m : {1u, 2u, 12u}) {
            const year_month_day ymd{year{y}, month{m}, day{m == 2 ? 28u : 31u}};
            // sys_days counts from 1970-01-01 and ISC_DATE from 1858-11-17, which is 40587 days
            // earlier. So 1970-01-01 has the day number 40587.
            const int days = sys_days{ymd}.time_since_epoch().count() + 40587;
            int yy, mm, dd;
            decodeDate(days, yy, mm, dd);
            EXPECT_EQ(yy, y);
            EXPECT_EQ(mm, static_cast<int>(m));
            EXPECT_EQ(dd, static_cast<int>(m == 2 ? 28 : 31));
            EXPECT_EQ(encodeDate(yy, mm, dd), days);
        }
    }
    // Raw day numbers no calendar date has still decode to fields that
    // encode back to the same number.
    for (ISC_DATE raw : {INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1, -719468 - 40587, 0, -1}) {
        // At the ends of the range, moving the number by an offset in 32-bit arithmetic would
        // overflow, which is undefined for signed integers. Day 0 is 1858-11-17, and -1 the day
        // before it.
        SCOPED_TRACE(raw);
        int y, m, d;
        decodeDate(raw, y, m, d);
        EXPECT_GE(m, 1);
        EXPECT_LE(m, 12);
        EXPECT_GE(d, 1);
        EXPECT_LE(d, 31);
        // The range checks above would accept a wrong date; only the way back to the same number
        // shows that the decoding was right.
        EXPECT_EQ(encodeDate(y, m, d), raw);
    }
}

TEST(ParamLengthTest, NegativeLengthsOdbcDoesNotDefineAreRefused)
{
    // SQL_NULL_DATA, SQL_DATA_AT_EXEC and SQL_NTS are -1 to -3, and SQL_LEN_DATA_AT_EXEC(n) is
    // -100 - n. That leaves -4 to -99 to refuse: -99 is the last bad value, and
    // SQL_LEN_DATA_AT_EXEC(0), which is -100, is good again.
    const struct {
        SQLLEN length;
        const char* state;
    } cases[] = {
        {SQL_NO_TOTAL, "HY090"}, {SQL_DEFAULT_PARAM, "HY090"}, {SQL_COLUMN_IGNORE, "HY090"}, {-7, "HY090"},
        {-50, "HY090"},          {-99, "HY090"},                {SQL_NTS, ""},                {SQL_NULL_DATA, ""},
        {SQL_DATA_AT_EXEC, ""},  {SQL_LEN_DATA_AT_EXEC(0), ""}, {SQL_LEN_DATA_AT_EXEC(5000), ""}, {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(stateOf([&] { classifyParamLength(c.length); }), c.state);
    }
    // The conversion itself refuses them before reading a byte: a null
    // buffer would crash otherwise.
    std::string storage;
    // Text, binary and wide buffers must all refuse the length, so the check cannot sit in the
    // code of one C type.
    for (SQLLEN bad : {SQLLEN(SQL_NO_TOTAL), SQLLEN(SQL_DEFAULT_PARAM), SQLLEN(-6), SQLLEN(-7), SQLLEN(-50)})
        for (SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_BINARY, SQL_C_WCHAR})
            EXPECT_EQ(stateOf([&] { convertParameter(cType, nullptr, bad, SQL_BLOB, TextCodec::SingleByte, storage); }),
                      "HY090")
                << bad << " " << cType;
}

TEST(WideTextTest, CharactersTheConnectionCannotCarryAreRefused)
{
    const std::u16string privet = u16(u"Привет");
    std::string storage;
    const auto convert = [&](const std::u16string& w, TextCodec codec) {
        // ODBC gives lengths in bytes, hence twice the number of UTF-16 units. All calls share
        // `storage`, so the checks below copy each result into a string before they convert again.
        return convertParameter(SQL_C_WCHAR, w.data(), static_cast<SQLLEN>(w.size() * 2), SQL_VARYING, codec, storage);
    };
    // Cyrillic letters have no place in Latin-1. The call has to fail rather than store
    // substitutes such as '?'.
    EXPECT_EQ(stateOf([&] { convert(privet, TextCodec::SingleByte); }), "22018");
    // Latin-1 characters fit a single-byte connection exactly.
    EXPECT_EQ(std::string(convert(u16(u"Grüße"), TextCodec::SingleByte).bytes), "Gr\xFC\xDF" "e");
    // UTF-8 connections carry everything, astral characters included.
    EXPECT_EQ(std::string(convert(privet, TextCodec::Utf8).bytes), "Привет");
    // U+1F600 is two UTF-16 units but one UTF-8 sequence of four bytes; converting each surrogate
    // by itself would give two invalid sequences. The literal is split before "b" because a hex
    // escape would otherwise take the letter as another digit.
    EXPECT_EQ(std::string(convert(u16(u"a\U0001F600b"), TextCodec::Utf8).bytes), "a\xF0\x9F\x98\x80" "b");
    // Broken UTF-16 is refused on every connection.
    const std::u16string lone{u'a', char16_t(0xD800), u'b'};
    // 0xD800 opens a pair, but 'b' follows where the second half must stand.
    EXPECT_EQ(stateOf([&] { convert(lone, TextCodec::Utf8); }), "22018");
    // Three bytes are one and a half UTF-16 units, so the last character is incomplete.
    EXPECT_EQ(stateOf([&] {
                  convertParameter(SQL_C_WCHAR, privet.data(), 3, SQL_VARYING, TextCodec::Utf8, storage);
              }),
              "22018");
    // And back: UTF-8 bytes to UTF-16 exactly.
    EXPECT_EQ(bytesToWide("Привет \xF0\x9F\x98\x80", TextCodec::Utf8), u16(u"Привет \U0001F600"));
    // One byte is one character here: 0xFC becomes U+00FC. As UTF-8 the same byte would be
    // invalid.
    EXPECT_EQ(bytesToWide("\xFC", TextCodec::SingleByte), u16(u"ü"));
}

TEST(WideTextTest, PiecesMaySplitCharactersAndPairs)
{
    const std::u16string text = u16(u"x\U0001F600Привет");
    const char* bytes = reinterpret_cast<const char*>(text.data());
    const size_t size = text.size() * 2;
    // The text is 9 units or 18 bytes. Odd piece sizes cut through single units, and pieces of 2
    // or 4 bytes part the two surrogates. The converter therefore has to keep an odd byte and a
    // waiting high surrogate from one append to the next.
    for (size_t piece = 1; piece <= 5; ++piece) {
        SCOPED_TRACE(piece);
        WideToBytes conv(TextCodec::Utf8);
        std::string out;
        for (size_t off = 0; off < size; off += piece)
            conv.append(bytes + off, std::min(piece, size - off), out);
        // finish must find nothing left over once the whole text has gone through.
        EXPECT_NO_THROW(conv.finish());
        EXPECT_EQ(out, "x\xF0\x9F\x98\x80Привет");
    }
    WideToBytes cut(TextCodec::Utf8);
    std::string out;
    // append must not throw here, since the missing bytes could still come in the next piece. Only
    // finish knows that the text is over and refuses the rest.
    cut.append(bytes, 3, out); // 'x' and half of the high surrogate
    EXPECT_EQ(stateOf([&] { cut.finish(); }), "22018");
}

TEST(DateParamTest, ImpossibleDatesAreRefusedAndFractionsRounded)
{
    // 22007 is for fields that form no date or time of day, 22008 for years outside 1 to 9999 and
    // for fractions of a whole second or more. The last 22008 case has valid fields, but its
    // fraction is 9999.9 units of 1/10,000 s, which rounds up to a full second and so into the
    // year 10000.
    const struct {
        SQL_TIMESTAMP_STRUCT ts;
        const char* state;
    } bad[] = {
        {{2024, 13, 1, 0, 0, 0, 0}, "22007"},   {{2024, 0, 1, 0, 0, 0, 0}, "22007"},
        {{2024, 1, 0, 0, 0, 0, 0}, "22007"},    {{2024, 2, 30, 0, 0, 0, 0}, "22007"},
        {{2023, 2, 29, 0, 0, 0, 0}, "22007"},   {{2024, 4, 31, 0, 0, 0, 0}, "22007"},
        {{2024, 1, 1, 24, 0, 0, 0}, "22007"},   {{2024, 1, 1, 10, 75, 0, 0}, "22007"},
        {{2024, 1, 1, 10, 0, 60, 0}, "22007"},  {{2024, 1, 1, 0, 0, 0, 1000000000u}, "22008"},
        {{0, 1, 1, 0, 0, 0, 0}, "22008"},       {{-5, 1, 1, 0, 0, 0, 0}, "22008"},
        {{10000, 1, 1, 0, 0, 0, 0}, "22008"},   {{9999, 12, 31, 23, 59, 59, 999990000u}, "22008"},
        {{2024, 65535, 65535, 65535, 65535, 65535, 0}, "22007"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(std::to_string(c.ts.year) + "-" + std::to_string(c.ts.month) + "-" + std::to_string(c.ts.day) + " "
                     + std::to_string(c.ts.hour) + ":" + std::to_string(c.ts.minute) + ":"
                     + std::to_string(c.ts.second) + "." + std::to_string(c.ts.fraction));
        EXPECT_EQ(stateOf([&] { encodeTimestamp(c.ts); }), c.state);
    }
    // The structs for a date or a time alone have encoders of their own, which must keep the same
    // limits.
    EXPECT_EQ(stateOf([] { encodeDateStruct({2024, 2, 30}); }), "22007");
    EXPECT_EQ(stateOf([] { encodeTimeStruct({10, 75, 0}); }), "22007");

    // One unit is 100,000 ns. 123456789 ns are 1234.56789 units and round to 1235, 49999 ns round
    // to 0. 999950000 ns are 9999.5 units and round to 10000, a full second, which carries
    // 23:59:59 to midnight of the next day.
    const struct {
        SQL_TIMESTAMP_STRUCT in;
        int days;        // after 2024-02-29
        unsigned units;  // 1/10,000 s of the day
    } good[] = {
        {{2024, 2, 29, 7, 8, 9, 250000000u}, 0, (7 * 3600 + 8 * 60 + 9) * 10000u + 2500},
        {{2024, 2, 29, 7, 8, 9, 123456789u}, 0, (7 * 3600 + 8 * 60 + 9) * 10000u + 1235},
        {{2024, 2, 29, 7, 8, 9, 49999u}, 0, (7 * 3600 + 8 * 60 + 9) * 10000u},
        {{2024, 2, 29, 23, 59, 59, 999950000u}, 1, 0}, // rounds into the next day
    };
    // Expected dates are given relative to this day, so the table needs no raw day numbers.
    const ISC_DATE base = encodeDate(2024, 2, 29);
    for (const auto& c : good) {
        SCOPED_TRACE(c.in.fraction);
        const ISC_TIMESTAMP t = encodeTimestamp(c.in);
        EXPECT_EQ(t.timestamp_date, base + c.days);
        EXPECT_EQ(t.timestamp_time, c.units);
    }
}

TEST(ValueReadTest, BigintRangeIsExactAtTwoToTheSixtyThree)
{
    // The cell only points at `d`, which lives until this lambda returns; the value has to be read
    // inside the call.
    const auto asBigint = [](double d, int64_t& out) {
        Cell c;
        c.type = fbtype::kDouble;
        c.data = reinterpret_cast<const char*>(&d);
        return stateOf([&] { putFixed(SQL_C_SBIGINT, c, &out); });
    };
    int64_t v = 0;
    EXPECT_EQ(asBigint(9.25e18, v), "22003");
    // 2^63 is one more than INT64_MAX. INT64_MAX itself becomes 2^63 when converted to double, so
    // a test for "greater than INT64_MAX" in doubles would let this value through.
    EXPECT_EQ(asBigint(0x1p63, v), "22003");
    EXPECT_EQ(asBigint(-0x1p63 * 1.0000001, v), "22003");
    // Every ordering comparison with NaN is false, so a check that only asks for "too small" or
    // "too large" would miss it.
    EXPECT_EQ(asBigint(std::numeric_limits<double>::quiet_NaN(), v), "22003");
    EXPECT_EQ(asBigint(std::numeric_limits<double>::infinity(), v), "22003");
    // -2^63 is exactly INT64_MIN and must pass: the range is closed at the bottom and open at the
    // top.
    ASSERT_EQ(asBigint(-0x1p63, v), "");
    EXPECT_EQ(v, INT64_MIN);
    ASSERT_EQ(asBigint(9223372036854774784.0, v), ""); // the largest double below 2^63
    EXPECT_EQ(v, 9223372036854774784LL);
    // The fraction is cut off toward zero; rounding would give -13.
    ASSERT_EQ(asBigint(-12.9, v), "");
    EXPECT_EQ(v, -12);

    // Text of the edges reads exactly.
    const std::string text = "-9223372036854775808";
    // Without its sign this number is one more than INT64_MAX, so reading the digits as a positive
    // int64_t and negating afterwards would overflow.
    Cell t = bytesCell(text, false);
    ASSERT_EQ(stateOf([&] { putFixed(SQL_C_SBIGINT, t, &v); }), "");
    EXPECT_EQ(v, INT64_MIN);
    // The same digits without the minus are the first value out of range.
    const std::string over = "9223372036854775808";
    Cell o = bytesCell(over, false);
    EXPECT_EQ(stateOf([&] { putFixed(SQL_C_SBIGINT, o, &v); }), "22003");
}

TEST(FbStatusTest, DroppedConnectionsAreLinkFailures)
{
    for (ISC_STATUS code : {isc_bad_db_handle, isc_network_error, isc_net_read_err, isc_net_write_err,
                            isc_lost_db_connection, isc_conn_lost, isc_att_shutdown, isc_shutdown,
                            isc_net_server_shutdown}) {
        SCOPED_TRACE(code);
        // The smallest status vector: a Firebird error code between its tag and the end mark.
        const ISC_STATUS status[] = {isc_arg_gds, code, isc_arg_end};
        EXPECT_STREQ(sqlStateFor(status), "08S01");
        // Both functions must agree on each code, or a statement could report 08S01 while the
        // connection still counts as alive.
        EXPECT_TRUE(isConnectionLost(status));
    }
    // An ordinary error from the server is the counterpart: it has its own state and must not mark
    // the connection as dead.
    const ISC_STATUS other[] = {isc_arg_gds, isc_unique_key_violation, isc_arg_end};
    EXPECT_STREQ(sqlStateFor(other), "23000");
    EXPECT_FALSE(isConnectionLost(other));
}

TEST(CatalogNameTest, NamesMatchAsIdentifiersAndPatterns)
{
    // An absent argument matches every name, while an empty one does not match "A". A backslash
    // makes the next '_' or '%' an ordinary character. "%A%B%" needs an A with a B somewhere after
    // it, so XAXXBX matches and XBXXAX does not.
    const struct {
        std::optional<std::string> arg;
        bool pattern;
        bool metadataId;
        const char* name;
        bool matches;
    } cases[] = {
        {std::nullopt, true, false, "ANY", true},
        {"account", true, false, "ACCOUNT", true},        // unquoted names fold to upper case
        {"\"account\"", true, false, "ACCOUNT", false},   // quoted names are kept
        {"\"account\"", true, false, "account", true},
        {"\"a\"\"b\"", false, false, "a\"b", true},
        {"ACC%", true, false, "ACCOUNT", true},
        {"ACC%", false, false, "ACCOUNT", false},         // ordinary arguments have no wildcards
        {"ACC%", true, true, "ACCOUNT", false},           // nor has anything under METADATA_ID
        {"A_C", true, false, "ABC", true},
        {"A\\_C", true, false, "ABC", false},
        {"A\\_C", true, false, "A_C", true},
        {"%\\%", true, false, "100%", true},
        {"%\\%", true, false, "100", false},
        {"O'BRIEN", true, false, "O'BRIEN", true},
        {"%A%B%", true, false, "XAXXBX", true},
        {"%A%B%", true, false, "XBXXAX", false},
        {"", true, false, "A", false},
        {"%", true, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg.value_or("<null>") + " / " + c.name);
        EXPECT_EQ(NameMatch::of(c.arg, c.pattern, c.metadataId).matches(c.name), c.matches);
    }
    // exact gives the plain name, its escapes removed, when no wildcard is left in the pattern.
    // With a live '_' there is no single name to compare with, so it gives nothing.
    EXPECT_EQ(NameMatch::of("A\\_C", true, false).exact(), "A_C");
    EXPECT_EQ(NameMatch::of("A_C", true, false).exact(), std::nullopt);
    // Naming a catalogue asks for a feature the driver lacks, so it is an error. An empty name
    // counts as none.
    EXPECT_EQ(stateOf([] { requireNoCatalog(std::string("MAIN"), "catalog"); }), "HYC00");
    EXPECT_EQ(stateOf([] { requireNoCatalog(std::string(""), "schema"); }), "");
    // Entries may be quoted or not, in either case and with blanks around them; the blank inside
    // SYSTEM TABLE has to stay.
    EXPECT_EQ(tableTypes(std::string("'TABLE', view ,'SYSTEM TABLE'")),
              (std::vector<std::string>{"TABLE", "VIEW", "SYSTEM TABLE"}));
}
