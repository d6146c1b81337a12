// JoinStrings: the list texts on one line without trailing separator characters.
#include "core/JoinStrings.h"

#include "core/ExtArrays.h"

#include <gtest/gtest.h>

namespace {

// Each row is joined and compared whole. The end is trimmed by single characters of the separator,
// not by the separator as a unit: "x;" and "y " joined with "; " make "x;; y ", and only the last
// space goes, giving "x;; y". With an empty separator there is nothing to trim, and an empty last
// text leaves no dangling ", ".
TEST(JoinStrings, TrailingSeparatorCharactersAreRemoved)
{
    const struct {
        const char* name;
        CExtStringArray texts;
        QString separator;
        QString joined;
    } cases[] = {
        {"empty list", {}, QStringLiteral("; "), QString()},
        {"two texts", {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("; "), QStringLiteral("a; b")},
        {"separator characters inside stay, at the end go",
         {QStringLiteral("x;"), QStringLiteral("y ")}, QStringLiteral("; "), QStringLiteral("x;; y")},
        {"one text", {QStringLiteral("Alpha")}, QStringLiteral("; "), QStringLiteral("Alpha")},
        {"only separator characters", {QStringLiteral(";"), QStringLiteral(" ")}, QStringLiteral("; "), QString()},
        {"empty separator", {QStringLiteral("a "), QStringLiteral("b")}, QString(), QStringLiteral("a b")},
        {"an empty last text", {QStringLiteral("a"), QString()}, QStringLiteral(", "), QStringLiteral("a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinStrings(c.texts, c.separator), c.joined) << c.name;
}

} // namespace
