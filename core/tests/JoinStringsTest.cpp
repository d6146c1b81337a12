// JoinStrings: the separator after every text, its characters trimmed from the end.
#include "core/JoinStrings.h"

#include <gtest/gtest.h>

TEST(JoinStrings, SeparatorCharactersAreTrimmedFromTheEnd)
{
    struct Case {
        std::vector<QString> texts;
        QString separator;
        QString joined;
    };
    const Case cases[] = {
        {{}, QStringLiteral("; "), QString()},
        {{QStringLiteral("a")}, QStringLiteral("; "), QStringLiteral("a")},
        {{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("; "), QStringLiteral("a; b")},
        // Only the end is trimmed: inner separator characters stay.
        {{QStringLiteral("x;"), QStringLiteral("y ")}, QStringLiteral("; "), QStringLiteral("x;; y")},
        {{QStringLiteral("a"), QStringLiteral(";; ")}, QStringLiteral("; "), QStringLiteral("a")},
        {{QStringLiteral("a"), QString()}, QStringLiteral(", "), QStringLiteral("a")},
        {{QStringLiteral("a"), QStringLiteral("b")}, QString(), QStringLiteral("ab")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinStrings(c.texts, c.separator), c.joined) << c.joined.toStdString();
}
