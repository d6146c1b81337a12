// Strformat, list splitting, padding, Nonull and quoting, called as the
// server calls them.
#include "server/TextFunctions.h"
#include "server/tests/ServerTestSupport.h"
#include "server/zqDbFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zq::server::test::take;

// Checks the text functions against tables of inputs and expected results, mostly through the
// entry points the server calls, with splitList tested on its own. The heap results go through
// take, which frees them and keeps NULL apart from an empty text; the tests rely on that
// difference, since a null text usually counts as empty while a null width gives NULL. The
// splitting rules of the first test show again in Strformat, whose values are a separated list.
TEST(ServerText, SplitListKeepsInnerEmptyItemsAndDropsATrailingOne)
{
    // A separator closes the item before it, and what follows the last one counts only if it is
    // not empty. So "a,," gives "a" and an empty item, "," gives one empty item, and an empty text
    // gives none. Blanks are kept.
    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {",a", {"", "a"}},
        {"a,,", {"a", ""}},
        {"", {}},
        {",", {""}},
        {"a.txt, b.txt", {"a.txt", " b.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (auto item : zq::server::splitList(c.text, ','))
            got.emplace_back(item);
        EXPECT_EQ(got, c.items);
    }
}

TEST(ServerText, StrformatFillsTokensInOrder)
{
    // A token runs from "%" to the next blank or "%", and its first occurrence in the current
    // result is replaced. With "%a %b" and "%b;2" the first step gives "%b %b"; the second then
    // hits the inserted "%b", which leaves "2 %b".
    const struct {
        const char* pattern;
        const char* values;
        const char* separator;
        const char* expected;
    } cases[] = {
        {"Dear %n, total %t", "Smith;10", ";", "Dear Smith total 10"}, // the comma belongs to the token %n,
        {"", "a;b", ";", "a;b"},                                       // empty pattern: the values
        {"Hello %x", "", ";", "Hello %x"},                             // empty values: the pattern
        {"no tokens here", "a;b", ";", "no tokens here"},
        {"%a %b %c", "1;2", ";", "1 2 %c"},                            // more tokens than values
        {"%a %b", "1;2;3", ";", "1 2"},                                // more values than tokens
        {"%a%b", "x,y", ",", "xy"},                                    // '%' ends a token
        {"%a   %b", "x|y", "|;", "x   y"},                             // first character is the separator
        {"%A %a", "1;2", ";", "1 2"},                                  // case-sensitive
        {"%a %a", "1;2", ";", "1 2"},                                  // first occurrence each time
        {"%a %b", ";2", ";", " 2"},                                    // empty value replaces
        {"%a %b", "1;", ";", "1 %b"},                                  // trailing empty value dropped
        {"x %", "1", ";", "x 1"},                                      // a lone '%' is a token
        {"%a %b", "%b;2", ";", "2 %b"},                                // replacement works on the current result
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.values);
        EXPECT_EQ(take(Strformat(c.pattern, c.values, c.separator)), c.expected);
    }
}

TEST(ServerText, StrformatLooksForTheNextTokenWithin1024Characters)
{
    // Here the second token is about 1000 characters on and is still found. With 1100 in between
    // it is out of reach and stays in the text, though a value is left for it.
    const std::string near = "%a " + std::string(1000, 'x') + " %b";
    EXPECT_EQ(take(Strformat(near.c_str(), "1;2", ";")), "1 " + std::string(1000, 'x') + " 2");
    const std::string far = "%a " + std::string(1100, 'x') + " %b";
    EXPECT_EQ(take(Strformat(far.c_str(), "1;2", ";")), "1 " + std::string(1100, 'x') + " %b");
}

TEST(ServerText, StrformatTreatsNullArgumentsAsEmpty)
{
    EXPECT_EQ(take(Strformat(nullptr, "a;b", ";")), "a;b");
    EXPECT_EQ(take(Strformat("%a", nullptr, ";")), "%a");
    // The whole of "1;2" becomes the first value, so nothing remains for %b.
    EXPECT_EQ(take(Strformat("%a %b", "1;2", nullptr)), "1;2 %b"); // no separator: one value
}

TEST(ServerText, StrformatResultStaysWithinTheDeclaredLength)
{
    const std::string pattern = "%a %b %c %d";
    const std::string big(20000, 'v');
    // Uncut, the result would have 80003 characters, four values of 20000 and three blanks. It
    // must be cut at exactly kMaxTextResult, not refused.
    const std::string values = big + ";" + big + ";" + big + ";" + big;
    const auto out = take(Strformat(pattern.c_str(), values.c_str(), ";"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), zq::server::kMaxTextResult);
}

TEST(ServerText, PaddingFillsOrCutsToTheWidth)
{
    // Cutting keeps the leading characters on both sides, so Padleft also turns "abcdef" into
    // "abc" at width 3. A width of zero or less gives an empty text, and so does one that is too
    // large, instead of a result cut to the limit.
    const struct {
        const char* text;
        int width;
        const char* left;
        const char* right;
    } cases[] = {
        {"abc", 5, "  abc", "abc  "},
        {"abcdef", 3, "abc", "abc"},
        {"abc", 3, "abc", "abc"},
        {"abc", 0, "", ""},
        {"abc", -4, "", ""},
        {"", 2, "  ", "  "},
        {"abc", 40000, "", ""}, // beyond what a result may hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.width));
        EXPECT_EQ(take(Padleft(c.text, &c.width)), c.left);
        EXPECT_EQ(take(Padright(c.text, &c.width)), c.right);
    }
    const int three = 3;
    // A null text is padded like an empty one, giving three blanks, but without a width the result
    // is NULL.
    EXPECT_EQ(take(Padleft(nullptr, &three)), "   ");
    EXPECT_EQ(take(Padleft("abc", nullptr)), std::nullopt);
    EXPECT_EQ(take(Padright("abc", nullptr)), std::nullopt);
}

TEST(ServerText, NonullAndQuoting)
{
    // The answer must be an empty text and not NULL; take would return nullopt for the latter.
    EXPECT_EQ(take(Nonull(nullptr)), "");
    EXPECT_EQ(take(Nonull("text")), "text");
    // Only the quote that encloses the text is doubled, the other kind is copied. A lone single
    // quote thus becomes four: the opening one, the doubled one and the closing one.
    const struct {
        const char* text;
        const char* single;
        const char* dbl;
    } cases[] = {
        {"abc", "'abc'", "\"abc\""},
        {"", "''", "\"\""},
        {"O'Neil", "'O''Neil'", "\"O'Neil\""},
        {"say \"hi\"", "'say \"hi\"'", "\"say \"\"hi\"\"\""},
        {"'", "''''", "\"'\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(take(Squotedstr(c.text)), c.single);
        EXPECT_EQ(take(Dquotedstr(c.text)), c.dbl);
    }
    // A null text is quoted as an empty one, so the result is a pair of quotes and not NULL.
    EXPECT_EQ(take(Squotedstr(nullptr)), "''");
}
