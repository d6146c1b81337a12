// The template expression language: values and errors of the grammar and the
// built-ins, the methods an expression puts into its request, the limits, and
// numbers under a process locale that writes decimal commas.
#include "modules/export/tests/ExportTestSupport.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CExprParser.h"
#include "modules/export/CParserError.h"

#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace zq::test;

namespace {

// What an expression gives when it is read and reduced without an answer.
struct Outcome {
    // Stays empty when an error was thrown, a directive was found, or a method still lacks its
    // answer.
    std::optional<s_ExprValue> value;
    bool directive = false;
    // -1 means no error was thrown; 0 cannot serve, as it is the code for an unexpected end of
    // text.
    int code = -1;
    QString message;
    qsizetype position = -1;
};

// Methods go into the owner if one is given, so the caller can look at them afterwards; otherwise
// into a request that ends with the call. The limits are set before Parse so that they cover the
// reading of the text as well as its value. A CParserError from either step becomes code, message
// and position, and other exceptions reach the test.
Outcome Evaluate(const QString& text, CExportRequest* owner = nullptr, const s_ExprLimits& limits = {})
{
    CExportRequest request;
    CExprParser parser(owner ? owner : &request);
    parser.SetLimits(limits);
    Outcome outcome;
    try {
        parser.Parse(text);
        outcome.value = parser.Evaluate(nullptr, false);
        outcome.directive = parser.DirectiveFound();
    } catch (const CParserError& e) {
        outcome.code = e.GetCode();
        outcome.message = e.GetMessage();
        outcome.position = e.GetPosition();
    }
    return outcome;
}

// The type is compared besides the text because ToText alone cannot tell the integer 3 from a text
// "3".
struct ValueCase {
    QString text;
    int type;
    QString shown;
};

TEST(Expression, LiteralsOperatorsAndFunctionsGiveTheirValues)
{
    using V = s_ExprValue;
    // Two integers divide to an integer, so 0 - 7 / 2 is 0 - 3; one real operand makes the result
    // real. Reals show six significant digits, as 1234567.0 gives 1.23457e+06. A literal too large
    // for 32 bits stops at 2147483647, whereas sums wrap: 2147483647 + 1 gives -2147483648.
    // Dividing that smallest value by -1 would give 2147483648, which does not fit, and yields the
    // smallest value again.
    const ValueCase cases[] = {
        {"1 + 2", V::Integer, "3"},
        {"7 / 2", V::Integer, "3"},
        {"0 - 7 / 2", V::Integer, "-3"},
        {"7.0 / 2", V::Real, "3.5"},
        {"7 / 2.0", V::Real, "3.5"},
        {"1 / 3.0", V::Real, "0.333333"},
        {"1 + 2.5", V::Real, "3.5"},
        {"3.0 * 1.5", V::Real, "4.5"},
        {"1e3", V::Real, "1000"},
        {"1.5e-3 * 2", V::Real, "0.003"},
        {"1234567.0", V::Real, "1.23457e+06"},
        {"1e400", V::Real, "inf"},
        {"1e-400", V::Real, "0"},
        {".5", V::Real, "0.5"},
        {"5.", V::Real, "5"},
        // Chains group from the left as arithmetic does.
        {"10 - 4 - 3", V::Integer, "3"},
        {"8 / 4 / 2", V::Integer, "1"},
        {"8 - 2 + 1", V::Integer, "7"},
        {"2 * 3 + 4 * 5", V::Integer, "26"},
        {"2 * (3 + 4)", V::Integer, "14"},
        {"100 / 10 * 2", V::Integer, "20"},
        {"( ( 1 ) )", V::Integer, "1"},
        // 32-bit integers wrap.
        {"2147483647 + 1", V::Integer, "-2147483648"},
        {"0 - 2147483647 - 2", V::Integer, "2147483647"},
        {"65536 * 65536", V::Integer, "0"},
        {"(0 - 2147483647 - 1) / (0 - 1)", V::Integer, "-2147483648"},
        {"99999999999", V::Integer, "2147483647"},
        // Texts and characters.
        {"\"ab\" + \"cd\"", V::Text, "abcd"},
        {"\xe2\x80\x9e" "abc" "\xe2\x80\x9c", V::Text, "abc"},  // typographic quotes 8222 ... 8220
        {"\"a;b\"", V::Text, "a;b"},
        {"\"say \\\"hi\\\"\\n\"", V::Text, "say \"hi\"\n"},
        {"\"it\\'s\"", V::Text, "it's"},
        {"'x'", V::Character, "x"},
        {"'''", V::Character, "'"},
        {"'\\n'", V::Character, "\n"},
        {"REMOVE(\"a b c\", ' ')", V::Text, "abc"},
        {"remove(\"xAxBx\", 'x')", V::Text, "AB"},
        {"TRIML(\"0 0012 0\", \"0 \")", V::Text, "12 0"},
        {"TRIML(\"xxa\", 'x')", V::Text, "a"},
        {"TRIMR(\"12.500\", '0')", V::Text, "12.5"},
        {"trimr(\"a-+-\", \"+-\")", V::Text, "a"},
        {"TRIML(\"\", 'x')", V::Text, ""},
        {"TRIMR(\"a\", \"\")", V::Text, "a"},
        // A text made only of what is trimmed leaves nothing, from either side.
        {"TRIMR(\"000\", '0')", V::Text, ""},
        {"TRIMR(\"+-+\", \"+-\")", V::Text, ""},
        {"TRIML(\"000\", '0')", V::Text, ""},
        {"TRIMR(\"0\", '0')", V::Text, ""},
        // Any character of the set, wherever it lies in the code range; its
        // neighbours stay ('?' and 'A' around '@', U+00FF and U+0101 around U+0100).
        {"TRIML(\"\xc3\x84\xc4\x80\xef\xbf\xbdx\xc3\x84\", \"\xef\xbf\xbd\xc4\x80\xc3\x84\")", V::Text, "x\xc3\x84"},
        {"TRIMR(\"?A@\", '@')", V::Text, "?A"},
        {"TRIML(\"?A@\", '@')", V::Text, "?A@"},
        {"TRIMR(\"\xc3\xbf\xc4\x81\xc4\x80\", \"\xc4\x80\")", V::Text, "\xc3\xbf\xc4\x81"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Outcome outcome = Evaluate(c.text);
        ASSERT_EQ(outcome.code, -1) << outcome.message.toStdString();
        ASSERT_TRUE(outcome.value);
        EXPECT_EQ(outcome.value->type, c.type);
        EXPECT_EQ(outcome.value->ToText(), c.shown);
    }
}

// The position counts UTF-16 units from the start of the text; missing operands and invalid
// parameters are expected at 0, wherever they lie.
struct ErrorCase {
    QString text;
    int code;
    QString message;
    qsizetype position;
};

TEST(Expression, BadTextsFailWithCodeMessageAndPosition)
{
    const QString number = QStringLiteral("Error in number literal.");
    const QString literal = QStringLiteral("Error in character or string literal.");
    const QString operand = QStringLiteral("Expected identifier or literal.");
    const QString end = QStringLiteral("Unexpected end of text.");
    const QString illegal = QStringLiteral("Illegal character.");
    // A number must end at a blank, a comma, a right bracket or the end of the text, so "1+2"
    // fails at the plus, position 1. There is no sign operator: "0 - -1" lacks an operand, which
    // is why negative numbers are written as differences in these tests. In "(NAME;" the
    // terminator ends the expression, so the open bracket meets the end at 6.
    const ErrorCase cases[] = {
        {"1+2", 4, number, 1},
        {"1;", 4, number, 1},
        {"12ab", 4, number, 2},
        {"1e", 4, number, 2},
        {"1e+x", 4, number, 3},
        {".", 4, number, 1},
        {". 5", 4, number, 1},
        {"1 +\t2", 1, illegal, 3},
        {"NAME\n", 1, illegal, 4},
        {"a # b", 1, illegal, 2},
        {"\"abc", 0, end, 4},
        {"\"abc\\", 0, end, 5},
        {"'ab'", 3, literal, 2},
        {"'a", 3, literal, 2},
        {"'", 3, literal, 1},
        {"\"a\\\\b\"", 3, literal, 3},
        {"'\\t'", 3, literal, 2},
        {"'\xf0\x9d\x90\x80'", 3, literal, 2},  // outside the BMP: two UTF-16 units
        {"NAME()", 5, "Expected end of text.", 4},
        {"1 2", 5, "Expected end of text.", 2},
        {"(1 + 2 3)", 5, "Expected right parenthesis ')'.", 7},
        {"F(1 2)", 5, "Expected right parenthesis ')'.", 4},
        {"(1 + 2", 0, end, 6},
        {"F(1, 2", 0, end, 6},
        {"(NAME;", 0, end, 6},
        {"1 +", 2, operand, 0},
        {"", 2, operand, 0},
        {"   ", 2, operand, 0},
        {";", 2, operand, 0},
        {"F(,1)", 2, operand, 0},
        {"* 2", 2, operand, 0},
        {"0 - -1", 2, operand, 0},
        {"7 / 0", 6, "\"/\" - invalid parameters", 0},
        {"7 / 0.0", 6, "\"/\" - invalid parameters", 0},
        {"7.5 / (0 - 0.0)", 6, "\"/\" - invalid parameters", 0},
        {"\"ab\" + 1", 6, "\"+\" - invalid parameters", 0},
        {"'a' + 'b'", 6, "\"+\" - invalid parameters", 0},
        {"\"a\" - \"b\"", 6, "\"-\" - invalid parameters", 0},
        {"'a' * 2", 6, "\"*\" - invalid parameters", 0},
        {"REMOVE(\"abc\")", 6, "REMOVE - invalid parameters", 0},
        {"REMOVE(\"abc\", \"b\")", 6, "REMOVE - invalid parameters", 0},
        {"REMOVE", 6, "REMOVE - invalid parameters", 0},
        {"TRIML('a', 'a')", 6, "TRIML - invalid parameters", 0},
        {"TRIMR(\"a\", 1, 2)", 6, "TRIMR - invalid parameters", 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Outcome outcome = Evaluate(c.text);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.position, c.position);
    }
}

// A directive that ran would set the count to -1, and the second text would replace the translator
// by TASK; both staying as they were shows that the directive was reported and not carried out.
// The third text has it as an operand.
TEST(Expression, DirectivesAreFoundButNotRunWithoutExecute)
{
    for (const char* text : {"TABLE1", "table2(1, \"TASK\")", "NAME + TABLE1"}) {
        SCOPED_TRACE(text);
        CExportRequest request;
        request.SetTranslator(QStringLiteral("ACCOUNT"));
        const Outcome outcome = Evaluate(QString::fromUtf8(text), &request);
        EXPECT_EQ(outcome.code, -1);
        EXPECT_TRUE(outcome.directive);
        EXPECT_FALSE(outcome.value);
        EXPECT_EQ(request.GetCount(), 0);
        EXPECT_EQ(request.GetTranslator(), QStringLiteral("ACCOUNT"));
    }
}

struct Method {
    QString name;
    std::vector<QString> parameters;
};

// The size check leaves this function on a mismatch, before the loop could index past the end; the
// calling test goes on. IDs must rise by one from method to method, while the first ID is left
// open.
void ExpectMethods(const CExportRequest& request, const std::vector<Method>& expected)
{
    ASSERT_EQ(request.GetMethods().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(request.GetMethods()[i].name, expected[i].name);
        EXPECT_EQ(request.GetMethods()[i].parameters, expected[i].parameters);
        if (i > 0) {
            EXPECT_EQ(request.GetMethods()[i].mID, request.GetMethods()[i - 1].mID + 1);
        }
    }
}

TEST(Expression, IdentifiersAndCallsOfOtherNamesBecomeMethodsInTextOrder)
{
    struct Case {
        const char* text;
        std::vector<Method> methods;
    };
    // Arguments are reduced before the call is entered, so FOO(1 + 2) asks with "3". A call whose
    // argument waits for a value is not entered yet: PHONE(KIND) gives KIND alone and
    // OUTER(INNER(1)) gives INNER alone. Built-ins are recognised in either case and stay out of
    // the list, while other names keep their spelling, as Name does.
    const Case cases[] = {
        {"REMOVE(NAME, ' ')", {{"NAME", {}}}},
        {"remove(Name, 'x')", {{"Name", {}}}},
        {"Name + FOO(1, \"a b\", 2.5, 'c')", {{"Name", {}}, {"FOO", {"1", "a b", "2.5", "c"}}}},
        {"FOO(1 + 2) + NAME", {{"FOO", {"3"}}, {"NAME", {}}}},
        {"ADDRESS(\", \", 0) + CITY", {{"ADDRESS", {", ", "0"}}, {"CITY", {}}}},
        {"PHONE(KIND)", {{"KIND", {}}}},
        {"OUTER(INNER(1))", {{"INNER", {"1"}}}},
        {"A;B", {{"A", {}}}},
        {"TRIML(NAME, \"0 \") + TRIMR(CITY, ' ')", {{"NAME", {}}, {"CITY", {}}}},
        {"\"x\" + \"y\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CExportRequest request;
        const Outcome outcome = Evaluate(QString::fromUtf8(c.text), &request);
        EXPECT_EQ(outcome.code, -1) << outcome.message.toStdString();
        ExpectMethods(request, c.methods);
    }
}

TEST(Expression, ValuesComeFromTheAnswerRowAndLateMethodsFail)
{
    CExportRequest request;
    // Both parsers put their methods into one request, so NAME is found at index 0 and KIND at
    // index 1.
    CExprParser remove(&request);
    remove.Parse(QStringLiteral("REMOVE(NAME, ' ')"));
    remove.Evaluate(nullptr, false);
    CExprParser phone(&request);
    phone.Parse(QStringLiteral("PHONE(KIND)"));
    phone.Evaluate(nullptr, false);
    const std::int64_t name = request.GetMethods()[0].mID;
    const std::int64_t kind = request.GetMethods()[1].mID;

    CExportResponse answer;
    answer.rows.push_back(Row(1, {{name, "J o h n"}, {kind, "home"}}));
    answer.rows.push_back(Row(2, {{kind, "work"}}));
    // A copy per row: row 1 has no NAME, so no value, and nothing fails.
    CExprParser second;
    second.CopyFrom(remove);
    second.SetRowIndex(1);
    EXPECT_FALSE(second.Evaluate(&answer, false));
    second.CopyFrom(remove);
    // An index past the two rows behaves like a row without the column: no value and no exception.
    second.SetRowIndex(5);
    EXPECT_FALSE(second.Evaluate(&answer, false));

    // The row index was set on the copy, so this parser still reads row 0 and takes the blanks out
    // of "J o h n".
    const auto value = remove.Evaluate(&answer, false);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->ToText(), QStringLiteral("John"));
    EXPECT_FALSE(Evaluate(QStringLiteral("NAME")).value);

    // Row 0 supplies KIND "home", so PHONE could now be entered with that argument; such a late
    // method is refused with code 8.
    try {
        phone.Evaluate(&answer, false);
        ADD_FAILURE() << "no failure";
    } catch (const CParserError& e) {
        EXPECT_EQ(e.GetCode(), 8);
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Methods from sever called repeatedly."));
        EXPECT_EQ(e.GetPosition(), 0);
    }
    EXPECT_EQ(request.GetMethods().size(), 2u);
}

TEST(Expression, DeepNestingFailsCleanlyAndLongTextsWork)
{
    const int limit = CExprParser::MaxDepth;
    // The opening text must end with its own bracket, since one ")" is added per level: depth 2
    // with "F(" and "1" gives "F(F(1))".
    auto nested = [](int depth, const QString& open, const QString& inner) {
        return open.repeated(depth) + inner + QStringLiteral(")").repeated(depth);
    };
    Outcome outcome = Evaluate(nested(limit, QStringLiteral("("), QStringLiteral("1")));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->ToText(), QStringLiteral("1"));
    // The innermost call trims "xxab" to "ab", and the outer ones find nothing more to trim.
    outcome = Evaluate(QStringLiteral("TRIML(").repeated(limit) + QStringLiteral("\"xxab\"") + QStringLiteral(", 'x')").repeated(limit));
    ASSERT_TRUE(outcome.value) << outcome.message.toStdString();
    EXPECT_EQ(outcome.value->ToText(), QStringLiteral("ab"));

    for (const QString& open : {QStringLiteral("("), QStringLiteral("F("), QStringLiteral("REMOVE(")}) {
        SCOPED_TRACE(open.toStdString());
        // REMOVE of a number would be code 6, so code 9 shows that the depth is checked before the
        // arguments are.
        outcome = Evaluate(nested(limit + 1, open, QStringLiteral("1")));
        EXPECT_EQ(outcome.code, 9);
        EXPECT_EQ(outcome.message, QStringLiteral("Expression nested too deeply."));
        // With 100000 levels, a reader that recursed into each before checking could exhaust the
        // stack.
        outcome = Evaluate(nested(100000, open, QStringLiteral("1")));
        EXPECT_EQ(outcome.code, 9);
    }

    // Long chains are no nesting.
    outcome = Evaluate(QStringLiteral("1") + QStringLiteral(" + 1").repeated(100000));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->ToText(), QStringLiteral("100001"));
    outcome = Evaluate(QStringLiteral("\"") + QStringLiteral("x").repeated(1000000) + QStringLiteral("\" + \"y\""));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->text.size(), 1000001);
}

TEST(Expression, LongChainsKeepOnlyTheRunningValue)
{
    // 20,000 additions of texts: each step appends to the one running text.
    const int additions = 20000;
    const QString chain = QStringLiteral("\"ab\"") + QStringLiteral(" + \"ab\"").repeated(additions);
    // Set up once the chain text exists, so that building the text comes before the measured part.
    zq::test::PeakMemory peak;
    const Outcome outcome = Evaluate(chain);
    ASSERT_TRUE(outcome.value) << outcome.message.toStdString();
    EXPECT_EQ(outcome.value->text, QStringLiteral("ab").repeated(additions + 1));
    // Every node keeping its value took 750 MB here; the nodes alone take a few.
    if (peak.measured()) {
        // A value kept at each addition would average 20,000 characters, 40 KB in UTF-16, or about
        // 800 MB for 20,000 of them; the bound lies far below that.
        EXPECT_LT(peak.growthMb(), 64);
    }

    // The same with a method in the middle, per answer row: the literals
    // before it are reduced at once, the rest once the row is there.
    CExportRequest request;
    const QString half = QStringLiteral(" + \"ab\"").repeated(additions / 2);
    QString error;
    bool directive = false;
    ASSERT_TRUE(request.AddExpression(0, QStringLiteral("\"ab\"") + half + QStringLiteral(" + NAME") + half, error, directive))
        << error.toStdString();
    ASSERT_EQ(request.GetMethods().size(), 1u);
    const std::int64_t name = request.GetMethods()[0].mID;
    request.GetResponse().rows.push_back(Row(1, {{name, "x"}}));
    request.GetResponse().rows.push_back(Row(2, {{name, "yz"}}));
    // Row 0 is evaluated again after row 1, so the part reduced beforehand must survive each
    // evaluation unchanged.
    for (int row : {0, 1, 0}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(request.EvaluateRow(row, error)) << error.toStdString();
        const QString abs = QStringLiteral("ab").repeated(additions / 2);
        // The text holds 10,001 pieces before NAME and 10,000 after it; the middle alone differs
        // from row to row.
        EXPECT_EQ(request.GetExpressionText(0), QStringLiteral("ab") + abs + (row == 0 ? "x" : "yz") + abs);
    }
}

TEST(Expression, LimitsRefuseLongTextsAndLongValues)
{
    const s_ExprLimits small {20, 8};
    const QString tooLong = QStringLiteral("Expression too long.");
    const QString valueTooLong = QStringLiteral("Expression value too long.");
    struct Case {
        QString text;
        int code;  // -1: a value
        QString message;
        qsizetype position;
    };
    // The two limits are checked apart: "abcdefghi" in quotes is 11 characters of text, within 20,
    // but its value of 9 exceeds 8. Seven ones joined by plus signs are 25 characters, though the
    // value would be just 7. Long texts are reported at position 20, the limit itself, and long
    // values at 0.
    const Case cases[] = {
        {"\"abcd\" + \"efgh\"", -1, {}, -1},                   // 15 characters, a value of 8
        {"\"abcdefgh\" + \"\" + \"\"", -1, {}, -1},              // 20 characters
        {"\"abcdefgh\" + \"\" + \"\";", 10, tooLong, 20},         // its ";" is read as well
        {"\"ab\";" + QString(100, u'x'), -1, {}, -1},             // the next expressions do not count
        {"1 + 1 + 1 + 1 + 1 + 1 + 1", 10, tooLong, 20},
        {"\"" + QString(30, u'a'), 10, tooLong, 20},               // cut, not "Unexpected end"
        {"12345678901234567890123", 10, tooLong, 20},
        {"((((((((((((((((((((((1", 10, tooLong, 20},
        {"\"abcdefghi\"", 11, valueTooLong, 0},
        {"\"abcde\" + \"fghi\"", 11, valueTooLong, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Outcome outcome = Evaluate(c.text, nullptr, small);
        EXPECT_EQ(outcome.code, c.code) << outcome.message.toStdString();
        EXPECT_EQ(outcome.message, c.message);
        if (c.code >= 0) {
            EXPECT_EQ(outcome.position, c.position);
        } else {
            EXPECT_TRUE(outcome.value);
        }
    }

    // An answer longer than a value may be fails as well.
    CExportRequest request;
    CExprParser parser(&request);
    parser.SetLimits(small);
    parser.Parse(QStringLiteral("NAME"));
    parser.Evaluate(nullptr, false);
    CExportResponse answer;
    // The expression has 4 characters and passes when read; the nine characters of the answer
    // exceed the value limit of 8 once the row is there.
    answer.rows.push_back(Row(1, {{request.GetMethods()[0].mID, "123456789"}}));
    try {
        parser.Evaluate(&answer, false);
        ADD_FAILURE() << "no failure";
    } catch (const CParserError& e) {
        EXPECT_EQ(e.GetCode(), 11);
        EXPECT_EQ(e.GetMessage(), valueTooLong);
    }

    // The default: a megabyte of characters, the report showing the start.
    const qsizetype limit = s_ExprLimits {}.maxLength;
    // The quotes count towards the text length, so limit - 2 letters fill it exactly; the text
    // called over is 6 characters longer.
    const QString fits = QStringLiteral("\"") + QString(limit - 2, u'x') + QStringLiteral("\"");
    ASSERT_EQ(fits.size(), limit);
    EXPECT_EQ(Evaluate(fits).value->text.size(), limit - 2);
    const QString over = fits + QStringLiteral(" + \"y\"");
    EXPECT_EQ(Evaluate(over).code, 10);
    CExportRequest shown;
    QString error;
    bool directive = false;
    qsizetype consumed = 0;
    EXPECT_FALSE(shown.AddExpression(0, over, error, directive, &consumed));
    // The report cuts the expression after 200 characters: the opening quote and 199 letters, then
    // "...".
    EXPECT_EQ(error, QStringLiteral("<\"") + QString(199, u'x') + QStringLiteral("...> - Error: Expression too long."));
}

// ---------------------------------------------------------------- locale

// Switches the process to a German locale (decimal comma) for one test,
// compiling it into a temporary folder when the system has none.
class GermanLocale
{
public:
    // setlocale with a null pointer just names the current locale. The name is copied because a
    // later setlocale call may overwrite the returned string, and it must be taken before Switch
    // changes the locale.
    GermanLocale() : m_saved(std::setlocale(LC_ALL, nullptr))
    {
        if (Switch())
            return;
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        // Leaving here keeps m_active false, and the test skips itself.
        if (localedef.isEmpty() || !m_dir.isValid())
            return;
        const QString target = m_dir.filePath(QStringLiteral("de_DE.UTF-8"));
        // The target is a path, so localedef writes the locale into the temporary folder. Its exit
        // code is not used; whether Switch then succeeds decides.
        QProcess::execute(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
        // The C library must know the folder before Switch is tried again; it looks below LOCPATH
        // for a directory with the locale's name.
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
        m_locpath = true;
        Switch();
    }
    // The locale goes back before the members are destroyed, so the temporary folder still exists
    // until then.
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_saved.c_str());
        if (m_locpath)
            qunsetenv("LOCPATH");
    }
    bool Active() const { return m_active; }

private:
    bool Switch()
    {
        // On failure setlocale returns null and leaves the locale as it was, so a failed try needs
        // no undoing.
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        return m_active;
    }

    std::string m_saved;
    QTemporaryDir m_dir;
    bool m_locpath = false;
    bool m_active = false;
};

TEST(Expression, NumbersIgnoreTheProcessLocale)
{
    GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German locale can be had on this system";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%g", 3.5);
    // Without this check the comparisons below could pass simply because the switch had no effect
    // on number formatting.
    ASSERT_STREQ(printed, "3,5");  // the C library now writes decimal commas

    // Reading and writing are both covered: a locale-bound reader would stop at the point in
    // "7.0", and a locale-bound writer would give "3,5".
    const Outcome outcome = Evaluate(QStringLiteral("7.0 / 2"));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->ToText(), QStringLiteral("3.5"));
    EXPECT_EQ(Evaluate(QStringLiteral("0.25 + 1e1")).value->ToText(), QStringLiteral("10.25"));
    CExportRequest request;
    Evaluate(QStringLiteral("F(2.5)"), &request);
    // A real parameter is turned into text for the request, and that text needs the point as well.
    EXPECT_EQ(request.GetMethods().at(0).parameters, std::vector<QString> {QStringLiteral("2.5")});
}

} // namespace
