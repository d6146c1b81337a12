// The contrast of text against its background: the luminance and ratio as
// WCAG defines them, at known values, and the text colour chosen for a
// background.
#include "ui/TextContrast.h"

#include <gtest/gtest.h>

namespace {

using zq::ui::ContrastRatio;
using zq::ui::ReadableTextOn;
using zq::ui::RelativeLuminance;

// Checks three functions that build on one another in meaning: the luminance of a colour, the
// contrast ratio of two colours, and the choice of a text colour that can be read on a background.
// Each test runs a table of named cases, and SCOPED_TRACE puts the name of the failing case in the
// report.
TEST(TextContrast, LuminanceOfKnownColours)
{
    struct Case {
        const char* name;
        QColor colour;
        double luminance;
    };
    // The pure colours show the three channel weights, which add up to 1, so a grey has the
    // luminance of its single channel value. 10/255 is about 0.0392 and is just divided by 12.92;
    // 11/255, about 0.0431, already follows the power curve.
    const Case cases[] = {
        {"black", QColor(0, 0, 0), 0.0},
        {"white", QColor(255, 255, 255), 1.0},
        {"red weighs least but blue", QColor(255, 0, 0), 0.2126},
        {"green weighs most", QColor(0, 255, 0), 0.7152},
        {"blue", QColor(0, 0, 255), 0.0722},
        {"mid grey: the curve, not half", QColor(128, 128, 128), 0.2158605},
        {"a dark channel on the straight part", QColor(10, 10, 10), 10.0 / 255 / 12.92},
        {"just above it, on the curve", QColor(11, 11, 11), 0.0033465},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(RelativeLuminance(c.colour), c.luminance, 1e-6);
    }
}

TEST(TextContrast, RatioOfKnownPairs)
{
    struct Case {
        const char* name;
        QColor a;
        QColor b;
        double ratio;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05): black and white give 1.05 / 0.05 = 21,
    // white and blue 1.05 / 0.1222 = 8.59. The two greys lie on either side of 4.5.
    const Case cases[] = {
        {"black on white, the most", Qt::black, Qt::white, 21.0},
        {"a colour on itself, the least", QColor(51, 102, 153), QColor(51, 102, 153), 1.0},
        {"the lightest grey readable on white", QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {"one step lighter is not", QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {"white on pure blue", Qt::white, QColor(0, 0, 255), 8.59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005);
        EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a)) << "either way round";
    }
}

TEST(TextContrast, TheTextColourStaysReadable)
{
    struct Case {
        const char* name;
        QColor background;
        QColor preferred;
        QColor chosen;
    };
    // The preferred colour is kept at 4.54 and dropped at 4.48. On grey 0x77 black reaches about
    // 4.69 and so beats white; on navy white has about 16 against 1.3 for black.
    const Case cases[] = {
        {"the preferred colour reads well", QColor(0x76, 0x76, 0x76), Qt::white, Qt::white},
        {"white fails: black contrasts more", QColor(0x77, 0x77, 0x77), Qt::white, Qt::black},
        {"yellow on white fails: black", Qt::white, Qt::yellow, Qt::black},
        {"dark blue on navy fails: white", QColor(0, 0, 128), QColor(0, 0, 160), Qt::white},
        {"a dark preferred colour on a light selection", QColor(0xC0, 0xC0, 0xFF), QColor(0, 0, 0x80),
         QColor(0, 0, 0x80)},
        {"by default white", QColor(0, 0, 128), QColor(Qt::white), Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadableTextOn(c.background, c.preferred), c.chosen);
    }
    EXPECT_EQ(ReadableTextOn(QColor(0, 0, 128)), QColor(Qt::white)) << "the default preference";
}

} // namespace
