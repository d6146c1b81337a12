// The expression slots of an export request: what AddExpression reports and
// puts into the request, the table directives, and evaluation per answer row.
#include "modules/export/tests/ExportTestSupport.h"

#include "modules/export/CExportRequest.h"

#include <gtest/gtest.h>

using namespace zq::test;

namespace {

// Runs template texts through the slots of a CExportRequest and compares its state with tables of
// expected results. AddExpression reads a text into a numbered slot and enters the values it needs
// as methods; the answer rows built here refer to those methods by mID, so the expressions must be
// added before the rows. EvaluateRow then replaces the slot texts with the values for one row.
// ParseDirective is tested apart from the slots, since it changes the export settings of the
// request instead.
std::vector<QString> MethodNames(const CExportRequest& request)
{
    std::vector<QString> names;
    for (const CXmlMethod& method : request.GetMethods())
        names.push_back(method.name);
    return names;
}

TEST(ExportSlots, AddExpressionReportsDirectivesConsumedLengthAndErrors)
{
    struct Case {
        QString text;
        bool result;
        bool directive;
        // Characters read, with the terminator counted: "A;B" gives 2, and "NAME ;CITY" gives 6
        // although the slot keeps the five characters "NAME ".
        qsizetype consumed;
        std::vector<QString> methods;
        QString slotText;
        QString error;  // "kept" when the error text stays untouched
    };
    const QString kept = QStringLiteral("kept");
    // A false result has two meanings: a directive, which leaves the error text alone, or an
    // error, after which the slot holds the whole text. TABLE1(CITY) counts as an ordinary
    // expression because its argument still waits for a value from the answer.
    const Case cases[] = {
        {"NAME", true, false, 4, {"NAME"}, "NAME", kept},
        {"A;B", true, false, 2, {"A"}, "A", kept},
        {"NAME ;CITY", true, false, 6, {"NAME"}, "NAME ", kept},
        {"\"a;b\";C", true, false, 6, {}, "\"a;b\"", kept},
        {"CITY  ", true, false, 6, {"CITY"}, "CITY  ", kept},
        {"", true, false, 0, {}, "", kept},
        {"TABLE1(1)", false, true, 9, {}, "TABLE1(1)", kept},
        {"NAME + TABLE2", false, true, 13, {"NAME"}, "NAME + TABLE2", kept},
        {"TABLE1(CITY)", true, false, 12, {"CITY"}, "TABLE1(CITY)", kept},
        {"'ab'", false, false, 2, {}, "'ab'", "<'ab'> - Error: Error in character or string literal."},
        {"REMOVE", false, false, 6, {}, "REMOVE", "<REMOVE> - Error: REMOVE - invalid parameters"},
        {"1;2", false, false, 1, {}, "1;2", "<1;2> - Error: Error in number literal."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CExportRequest request;
        QString error = kept;
        // Both outputs start with values the case does not expect, so a call that left them unset
        // would fail the comparisons.
        bool directive = !c.directive;
        qsizetype consumed = -1;
        EXPECT_EQ(request.AddExpression(2, c.text, error, directive, &consumed), c.result);
        EXPECT_EQ(directive, c.directive);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(MethodNames(request), c.methods);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(request.GetExpressionCount(), 3);  // slots 0 and 1 stand empty
        EXPECT_EQ(request.GetExpressionText(0), QString());
        EXPECT_EQ(request.GetExpressionText(2), c.slotText);
    }
}

TEST(ExportSlots, ALineOfExpressionsIsSplitAtEachTerminator)
{
    CExportRequest request;
    // The consumed lengths are 5, 5 and 13, the last for the blank, the quoted text, ZIP and its
    // terminator; the remaining text has no terminator and is taken whole.
    QString rest = QStringLiteral("NAME;CITY; \"x;y\" + ZIP;TRIMR(STREET, ' ')");
    QString error;
    int slot = 0;
    while (!rest.isEmpty()) {
        bool directive = false;
        qsizetype consumed = 0;
        ASSERT_TRUE(request.AddExpression(slot++, rest, error, directive, &consumed)) << error.toStdString();
        rest.remove(0, consumed);
    }
    EXPECT_EQ(MethodNames(request), (std::vector<QString> {"NAME", "CITY", "ZIP", "STREET"}));
    ASSERT_EQ(request.GetExpressionCount(), 4);
    EXPECT_EQ(request.GetExpressionText(1), QStringLiteral("CITY"));
    EXPECT_EQ(request.GetExpressionText(2), QStringLiteral(" \"x;y\" + ZIP"));
}

TEST(ExportSlots, TableDirectivesSetTheRequestForATableExport)
{
    struct Case {
        QString text;
        bool result;
        std::int32_t count, order1;
        QString translator;
        bool flag;
        int offset;
        QString error;
    };
    // The first argument sets the flag when it is not 0, the second is the translator, the third
    // the count and the fourth the first order. A directive that fails on its arguments has
    // already set count -1 and order 1, and the case with 2.5 even the translator, but flag and
    // row offset keep their defaults. TABLE2() fails while being read, so nothing changes.
    const Case cases[] = {
        {"TABLE1", true, -1, 1, "ACCOUNT", false, 1, {}},
        {"TABLE2()", false, 0, 0, "ACCOUNT", false, 1, "<TABLE2()> - Error: Expected end of text."},
        {"TABLE2(1)", true, -1, 1, "ACCOUNT", true, 2, {}},
        {"table1(0, \"TASK\")", true, -1, 1, "TASK", false, 1, {}},
        {"TABLE1(7, \"NOTE\", 5)", true, 5, 1, "NOTE", true, 1, {}},
        {"TABLE2(1, \"FILE\", 5, 3)", true, 5, 3, "FILE", true, 2, {}},
        {"TABLE1(1, \"FILE\", 0 - 1, 3, \"ignored\")", true, -1, 3, "FILE", true, 1, {}},
        {"TABLE1(\"x\")", false, -1, 1, "ACCOUNT", false, 1, "<TABLE1(\"x\")> - Error: \"TABLE1\" - invalid parameters"},
        {"TABLE2(1, 2)", false, -1, 1, "ACCOUNT", false, 1, "<TABLE2(1, 2)> - Error: \"TABLE2\" - invalid parameters"},
        {"TABLE1(1, \"T\", 2.5)", false, -1, 1, "T", false, 1, "<TABLE1(1, \"T\", 2.5)> - Error: \"TABLE1\" - invalid parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CExportRequest request;
        request.SetTranslator(QStringLiteral("ACCOUNT"));
        QString error;
        EXPECT_EQ(request.ParseDirective(c.text, error), c.result);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(request.GetCount(), c.count);
        EXPECT_EQ(request.GetStart(), 0);
        EXPECT_EQ(request.GetOrder1(), c.order1);
        // The second order has no field in the table: it is 2 when the directive ran, even if it
        // then failed with count -1, and 0 when the text could not be read.
        EXPECT_EQ(request.GetOrder2(), c.result || c.count == -1 ? 2 : 0);
        EXPECT_EQ(request.GetTranslator(), c.translator);
        EXPECT_EQ(request.GetTableFlag(), c.flag);
        EXPECT_EQ(request.GetTableRowOffset(), c.offset);
        EXPECT_TRUE(request.GetMethods().empty());
    }
}

TEST(ExportSlots, EveryRowStartsFromTheExpressions)
{
    CExportRequest request;
    const QString texts[] = {"NAME", "CITY", "NAME + \", \" + CITY", "", "REMOVE(PHONE, ' ')", "\"fixed\"", "7 / 2"};
    QString error;
    for (int i = 0; i < 7; ++i) {
        bool directive = false;
        ASSERT_TRUE(request.AddExpression(i, texts[i], error, directive)) << error.toStdString();
    }
    // Each slot asks for its own values: NAME, CITY, NAME, CITY, PHONE.
    const auto& m = request.GetMethods();
    ASSERT_EQ(MethodNames(request), (std::vector<QString> {"NAME", "CITY", "NAME", "CITY", "PHONE"}));
    auto& rows = request.GetResponse().rows;
    rows.push_back(Row(10, {{m[0].mID, "Ann"}, {m[1].mID, "Town"}, {m[2].mID, "Ann"}, {m[3].mID, "Town"}, {m[4].mID, "1 2 3"}}));
    rows.push_back(Row(11, {{m[4].mID, ""}, {m[2].mID, "Bob"}, {m[0].mID, "Bob"}}));  // no CITY
    rows.push_back(Row(12, {}));
    EXPECT_EQ(request.GetRowCount(), 3);

    // A slot lacking one of its values shows its expression text. An empty value is still a value:
    // with PHONE "" in row 1, REMOVE gives "", while row 2 without PHONE shows the call itself.
    const std::vector<std::vector<QString>> expected = {
        {"Ann", "Town", "Ann, Town", "", "123", "fixed", "3"},
        {"Bob", "CITY", "NAME + \", \" + CITY", "", "", "fixed", "3"},
        {"NAME", "CITY", "NAME + \", \" + CITY", "", "REMOVE(PHONE, ' ')", "fixed", "3"},
        {"NAME", "CITY", "NAME + \", \" + CITY", "", "REMOVE(PHONE, ' ')", "fixed", "3"},  // past the answer
    };
    // Row 0 comes again last: had EvaluateRow worked from the slot texts left by the row before,
    // its values could not return.
    for (int row : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(request.EvaluateRow(row, error)) << error.toStdString();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(request.GetExpressionText(i), expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(i)]) << i;
    }
}

TEST(ExportSlots, ARowEvaluationNeedingANewMethodFails)
{
    CExportRequest request;
    QString error;
    bool directive = false;
    ASSERT_TRUE(request.AddExpression(0, QStringLiteral("NAME"), error, directive));
    // KIND alone is entered as a method here, since PHONE cannot be asked for until its argument
    // is known. With KIND "home" in the row, PHONE would become a new method, which evaluation
    // refuses.
    ASSERT_TRUE(request.AddExpression(1, QStringLiteral("PHONE(KIND)"), error, directive));
    request.GetResponse().rows.push_back(Row(1, {{request.GetMethods()[0].mID, "Ann"}, {request.GetMethods()[1].mID, "home"}}));
    EXPECT_FALSE(request.EvaluateRow(0, error));
    EXPECT_EQ(error, QStringLiteral("<PHONE(KIND)> - Error: Methods from sever called repeatedly."));
    // Slot 0 was evaluated before slot 1 failed and keeps its new value.
    EXPECT_EQ(request.GetExpressionText(0), QStringLiteral("Ann"));

    // A slot whose text could not be read keeps its text and is skipped.
    CExportRequest broken;
    EXPECT_FALSE(broken.AddExpression(0, QStringLiteral("\"open"), error, directive));
    EXPECT_TRUE(broken.EvaluateRow(0, error));
    EXPECT_EQ(broken.GetExpressionText(0), QStringLiteral("\"open"));
    // A slot beyond the last reads as an empty text, while a negative slot is refused on adding.
    EXPECT_EQ(broken.GetExpressionText(9), QString());
    EXPECT_FALSE(broken.AddExpression(-1, QStringLiteral("A"), error, directive));
}

} // namespace
