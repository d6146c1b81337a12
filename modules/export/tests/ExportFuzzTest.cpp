// Fuzz test: 100,000 random and mutated expressions and documents. Every one
// either works or fails with the protocol's own errors; nothing crashes,
// hangs or throws anything else. The cases are pseudo-random from a fixed
// seed (ZQ_FUZZ_SEED chooses another), so a failure repeats.
#include "modules/export/tests/ExportTestSupport.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CExprParser.h"
#include "modules/export/CParserError.h"
#include "modules/export/CXMLException.h"

#include "protocol/DynProtocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

using namespace zq::test;

namespace {

constexpr int ExpressionCases = 50000;
constexpr int DocumentCases = 50000;

// An unset or empty variable selects the built-in seed. Text that is not a number converts to 0,
// so it runs with seed 0 and not with the default.
std::uint32_t Seed()
{
    const QByteArray chosen = qgetenv("ZQ_FUZZ_SEED");
    return chosen.isEmpty() ? 20240611u : static_cast<std::uint32_t>(chosen.toULong());
}

// All choices draw from one engine, so adding, dropping or reordering a draw changes every case
// after it. The C++ standard fixes the engine's sequence but not how uniform_int_distribution maps
// it, so a seed may give other cases with another standard library.
class Random
{
public:
    explicit Random(std::uint32_t seed) : m_engine(seed) {}
    // Yields 0 to n - 1. n must be at least 1, since the distribution needs a range that is not
    // reversed; for the same reason Pick needs a vector that is not empty.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    // Below(100) gives 0 to 99, of which percent values lie under the limit: Chance(70) is true
    // for 0 to 69.
    bool Chance(int percent) { return Below(100) < percent; }
    // An item listed twice in an array is drawn twice as often, which is how the tables below give
    // weight to blanks, parentheses and operators.
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }
    template <class T>
    const T& Pick(const std::vector<T>& items) { return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))]; }

private:
    std::mt19937 m_engine;
};

// ---------------------------------------------------------------- expressions

const char* const g_fragments[] = {
    "NAME", "CITY", "x_1", "\xc3\x84rger", "TABLE1", "table2", "REMOVE", "trimL", "TRIMR", "FOO", "PHONE",
    "0", "1", "42", "2147483647", "99999999999", "3.5", ".5", "1e5", "1e", ".", "1.5e-3", "7.0", "0.0",
    "\"a b\"", "\"x;y\"", "\"q\\\"q\"", "\"bad\\q\"", "\"open", "\xe2\x80\x9etypo\xe2\x80\x9c", "\"\"",
    "' '", "'x'", "'ab'", "'\\n'", "'", "'\xf0\x9d\x90\x80'",
    "(", "(", ")", ")", ",", "+", "-", "*", "/", ";", "(", ")", "+", "-",
    "\t", "\n", "#", "\\", "\xf0\x9d\x90\x80", " ",
};

// Starting points for mutation, well formed so that a small change gets past the first token. The
// one with 2147483647 computes -2147483648 / -1, whose quotient 2147483648 does not fit a 32-bit
// int.
const char* const g_seeds[] = {
    "REMOVE(NAME, ' ')", "TRIML(NAME, \"0 \") + \", \" + CITY", "10 - 4 - 3", "8 / 4 / 2", "7.0 / 2",
    "TABLE1(1, \"ACCOUNT\", 5, 2)", "TABLE2(0)", "PHONE(KIND)", "FOO(1 + 2, \"a\", 'b', 2.5) * BAR",
    "NAME;CITY;ZIP", "(0 - 2147483647 - 1) / (0 - 1)", "ADDRESS(\", \", 0)", "\"x\" + \"y\" + \"z\"",
};

// 0xD835 and 0xDC00 are the two halves of a UTF-16 surrogate pair, listed separately so that a
// mutation can leave one without the other. The zero puts a terminator in the middle of a text,
// where length and termination disagree.
const char16_t g_characters[] = {
    u' ', u' ', u'(', u')', u',', u'+', u'-', u'*', u'/', u';', u'.', u'e', u'E', u'0', u'9', u'A', u'z', u'_',
    u'"', u'\'', u'\\', u'\t', u'\n', u'#', 0x201C, 0x201E, 0x2019, 0x0093, 0x00C4, 0xD835, 0xDC00, 0x0000, 0xFFFF,
};

// Joins 1 to 12 fragments. In about three of ten places the blank is missing, so neighbours run
// together into new tokens: "1" and ".5" become "1.5".
QString RandomExpression(Random& random)
{
    QString text;
    const int count = 1 + random.Below(12);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && random.Chance(70))
            text += QLatin1Char(' ');
        text += QString::fromUtf8(random.Pick(g_fragments));
    }
    return text;
}

QString MutatedExpression(Random& random)
{
    QString text = QString::fromUtf8(random.Pick(g_seeds));
    const int mutations = 1 + random.Below(4);
    for (int i = 0; i < mutations; ++i) {
        // The range includes the position behind the last character, so insertions can append. The
        // + 1 also keeps the argument of Below at 1 when an earlier truncation has emptied the
        // text.
        const int at = random.Below(static_cast<int>(text.size()) + 1);
        const QChar c(random.Pick(g_characters));
        switch (random.Below(5)) {
        case 0: text.insert(at, c); break;
        case 1: text.remove(at, 1); break;
        // Overwriting needs an existing character, hence the check; inserting at the end is
        // allowed, and removing there does nothing.
        case 2: if (at < text.size()) text[at] = c; break;
        // Repeats a piece of up to 7 characters from the text itself, which doubles operators,
        // quotes or parentheses that already occur in it.
        case 3: text.insert(at, text.mid(random.Below(static_cast<int>(text.size()) + 1), random.Below(8))); break;
        default: text.truncate(at); break;
        }
    }
    return text;
}

// The position may equal the length of the text, which is where an error about a missing
// continuation lies.
void ExpectParserError(const CParserError& e, const QString& text)
{
    EXPECT_GE(e.GetCode(), 0);
    EXPECT_LE(e.GetCode(), 9);
    EXPECT_FALSE(e.GetMessage().isEmpty());
    EXPECT_GE(e.GetPosition(), 0);
    EXPECT_LE(e.GetPosition(), text.size());
}

// Answers every method of the request in row 0 and some in row 1.
void AnswerSome(CExportRequest& request, Random& random)
{
    const QString values[] = {"", "abc", "1 2", "0", " x "};
    CXmlRow first, second;
    for (const CXmlMethod& method : request.GetMethods()) {
        first.values.emplace_back(method.mID, random.Pick(values));
        if (random.Chance(50))
            second.values.emplace_back(method.mID, random.Pick(values));
    }
    // Puts the rows in place directly, without an exchange. Row 0 then has a value for each method
    // known at this point, while row 1 has gaps.
    request.GetResponse().rows = {first, second};
}

// Takes one text through the request, the directive parser and the bare expression parser. The
// answer must be set after AddExpression, because the methods to answer are known only then.
void ExerciseExpression(const QString& text, Random& random)
{
    SCOPED_TRACE(text.toStdString());
    CExportRequest request;
    QString error;
    bool directive = false;
    // Starts at -1 so that the check for 0 or more proves AddExpression set it, also when the text
    // was refused.
    qsizetype consumed = -1;
    const bool ordinary = request.AddExpression(random.Below(3), text, error, directive, &consumed);
    EXPECT_GE(consumed, 0);
    EXPECT_LE(consumed, text.size());
    // There are three outcomes: an ordinary expression, a directive, or an error. Only the last
    // has to leave a message.
    if (!ordinary && !directive) {
        EXPECT_TRUE(error.startsWith(QLatin1Char('<')));
    }
    AnswerSome(request, random);
    // Row 0 is fully answered, row 1 in part, and row 2 does not exist.
    for (int row = 0; row < 3; ++row) {
        // Otherwise the message of an earlier row could satisfy the check for this one.
        error.clear();
        if (!request.EvaluateRow(row, error)) {
            EXPECT_TRUE(error.contains(QStringLiteral("> - Error: ")));
        }
    }

    // A second request, so that a directive has no influence on the expression checks. Whatever
    // the text, the offset must end up as 1 or 2.
    CExportRequest table;
    table.ParseDirective(text, error);
    EXPECT_TRUE(table.GetTableRowOffset() == 1 || table.GetTableRowOffset() == 2);

    // Used directly, the parser reports errors by throwing CParserError. Another exception type is
    // not caught here and fails the test.
    CExprParser parser(&request);
    try {
        parser.Parse(text);
        // First without a response, as before an exchange, then with the rows set above. An
        // exception skips the remaining calls.
        parser.Evaluate(nullptr, random.Chance(50));
        parser.Evaluate(&request.GetResponse(), false);
    } catch (const CParserError& e) {
        ExpectParserError(e, text);
    }
}

TEST(ExportFuzz, RandomAndMutatedExpressionsFailOnlyAsParserErrors)
{
    const std::uint32_t seed = Seed();
    RecordProperty("seed", static_cast<int>(seed));
    std::printf("expression seed %u\n", seed);
    Random random(seed);
    for (int i = 0; i < ExpressionCases; ++i) {
        const QString text = random.Chance(50) ? RandomExpression(random) : MutatedExpression(random);
        ExerciseExpression(text, random);
        // The EXPECT checks in the helpers do not stop the run, so this ends it at the first
        // failing case. The case number is reached again by running from the start with the
        // printed seed.
        if (HasFailure())
            FAIL() << "case " << i;
    }
}

// ---------------------------------------------------------------- documents

const char* const g_names[] = {
    "SOAP-BODY", "export_request", "COUNT", "START", "METHODS", "METHOD", "mID", "NAME", "PARAMETERS",
    "PARAMETER", "TRANSLATOR", "IDS", "ID", "ORDER1", "ORDER2", "export_response", "ROWS", "ROW", "rID",
    "VALUES", "COLUMN", "VALUE", "error", "TEXT", "row", "x",
};

// Contents for leaves that may be read as numbers: signs, blanks, trailing letters and values
// beyond 64 bits. 3000000000 fits 64 bits but not a signed 32-bit field.
const char* const g_leafTexts[] = {
    "", " ", "+12", " -7", "-", "abc", "12abc", "99999999999999999999", "-99999999999999999999", "3000000000", "\t1",
};

void BuildRequest(CExportRequest& request, Random& random)
{
    request.SetTranslator(QStringLiteral("ACCOUNT"));
    request.SetCount(random.Below(3) - 1);
    std::vector<std::int64_t> ids;
    // The count is drawn once, in the loop's initialiser, giving 0 to 3 IDs. The shift takes
    // nearly all of them past 32 bits: a draw of 5 with i = 2 gives 42949672962.
    for (int i = random.Below(4); i > 0; --i)
        ids.push_back((std::int64_t(random.Below(1000)) << 33) + i);
    request.SetIDs(ids);
    for (int i = random.Below(4); i > 0; --i) {
        std::vector<QString> parameters(static_cast<std::size_t>(random.Below(3)), QStringLiteral(" p "));
        request.AddMethod(QStringLiteral("M") + QString::number(i), parameters);
    }
}

// Zero to three rows with zero to three columns each, numbered downwards: three rows carry the
// rIDs 3, 2, 1.
void BuildAnswer(CExportResponse& answer, Random& random)
{
    for (int r = random.Below(4); r > 0; --r) {
        CXmlRow row;
        row.rID = r;
        for (int c = random.Below(4); c > 0; --c)
            row.values.emplace_back(c, QStringLiteral("v") + QString::number(c));
        answer.rows.push_back(row);
    }
}

// Collects top and its whole subtree with an explicit stack instead of recursion. top is part of
// the result, so the list is never empty, as Pick requires. Children are popped in reverse, so the
// last child comes first.
std::vector<zq::xml::XmlNode> NodesBelow(const zq::xml::XmlNode& top)
{
    std::vector<zq::xml::XmlNode> nodes;
    std::vector<zq::xml::XmlNode> stack {top};
    while (!stack.empty()) {
        zq::xml::XmlNode node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        for (zq::xml::XmlNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            stack.push_back(child);
    }
    return nodes;
}

// Walks up through the parents and counts a node as lying within itself.
bool IsWithin(zq::xml::XmlNode node, const zq::xml::XmlNode& ancestor)
{
    for (; !node.isNull(); node = node.parentNode()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// Makes one random change to the tree. The node list is taken before the change and used for that
// single change, so nodes that a removal has detached are not picked afterwards. A draw that does
// not suit the node leaves the document as it was.
void Mutate(const zq::xml::XmlNode& body, Random& random)
{
    const std::vector<zq::xml::XmlNode> nodes = NodesBelow(body);
    zq::xml::XmlNode node = random.Pick(nodes);
    zq::xml::XmlNode parent = node.parentNode();
    switch (random.Below(8)) {
    // The body itself is not removed, duplicated or moved, but case 1 can rename it, and then the
    // readers have to cope with a document that lacks it.
    case 0:
        if (node != body)
            parent.removeChild(node);
        break;
    case 1:
        if (node.isElement())
            node.setName(QString::fromLatin1(random.Pick(g_names)));
        break;
    // Repeats the whole subtree directly behind the original, as with two rID elements in one ROW.
    case 2:
        if (node != body)
            parent.insertCopyAfter(node, node);
        break;
    // Swaps the node with its next sibling, which breaks the order the strict readers ask for.
    case 3:
        if (!node.nextSibling().isNull())
            parent.insertAfter(node, node.nextSibling());
        break;
    case 4:
        if (node.isElement())
            node.insertTextBefore(u"junk", node.firstChild());
        break;
    case 5:
        // Drops whole subtrees if the node is a container, so a text may also stand where elements
        // are expected.
        if (node.isElement()) {
            node.removeChildren();
            node.appendText(QString::fromLatin1(random.Pick(g_leafTexts)));
        }
        break;
    case 6: {
        zq::xml::XmlNode target = random.Pick(nodes);
        // The target must lie outside the node's own subtree, or the node would become its own
        // ancestor. The current parent is a valid target; the node then moves to the end.
        if (node != body && target.isElement() && !IsWithin(target, node))
            target.appendChild(node);
        break;
    }
    default:
        if (node.isElement())
            node.appendElement(QString::fromLatin1(random.Pick(g_names)));
        break;
    }
}

// The answer a fake slot 83 hands back: a copy of the mutated document's body.
const zq::xml::XmlDocument* g_answer = nullptr;

// Has the signature of the Translate slot, which leaves no parameter for the test's document, so
// that arrives through g_answer. It must be set before Execute is called.
void CopyAnswer(zq::xml::XmlDocument*, zq::xml::XmlDocument* response, int)
{
    zq::xml::XmlNode body = CSoapDocument::FindSoapBody(*response);
    const zq::xml::XmlNode source = CSoapDocument::FindSoapBody(*g_answer);
    for (zq::xml::XmlNode n = source.firstChild(); !n.isNull(); n = n.nextSibling())
        body.appendCopy(n);
}

// A successful read is fine too, as many mutations leave a document valid for its reader.
// Exceptions other than CXMLException are not caught and fail the test.
template <class Object>
void ExpectReadOrStructuralError(const zq::xml::XmlDocument& document)
{
    Object object;
    try {
        XmlReadBody(CSoapDocument::FindSoapBody(document), object);
    } catch (const CXMLException& e) {
        EXPECT_EQ(e.GetCode(), -2);
        EXPECT_TRUE(e.GetMessage().startsWith(QStringLiteral("XML serialization error near: "))
                    || e.GetMessage() == QStringLiteral("Empty SOAP body"))
            << e.GetMessage().toStdString();
    }
}

TEST(ExportFuzz, MutatedDocumentsFailOnlyWithStructuralErrors)
{
    // One higher than the seed of the expression test, so the two tests do not draw the same
    // sequence.
    const std::uint32_t seed = Seed() + 1;
    std::printf("document seed %u\n", seed);
    Random random(seed);
    // Translate is the one entry the test fills in, so the exchange has to get by with it.
    s_DynServices services {};
    services.Translate = CopyAnswer;
    for (int i = 0; i < DocumentCases; ++i) {
        CSoapDocument document;
        const int kind = random.Below(3);
        if (kind == 0) {
            CExportRequest request;
            BuildRequest(request, random);
            XmlWriteBody(document.GetSoapBody(), request);
        } else if (kind == 1) {
            CExportResponse answer;
            BuildAnswer(answer, random);
            XmlWriteBody(document.GetSoapBody(), answer);
        } else {
            CXmlError error;
            error.text = QStringLiteral("refused");
            XmlWriteBody(document.GetSoapBody(), error);
        }
        // One to three changes, each working on the result of the one before.
        for (int m = 1 + random.Below(3); m > 0; --m)
            Mutate(document.GetSoapBody(), random);

        // Read as both types, whichever was written: an intact answer read as a request must also
        // end in a structural error.
        ExpectReadOrStructuralError<CExportRequest>(*document.GetDocument());
        ExpectReadOrStructuralError<CExportResponse>(*document.GetDocument());

        // The same document as the answer of an exchange.
        g_answer = document.GetDocument();
        CExportRequest request(&services);
        request.SetTranslator(QStringLiteral("ACCOUNT"));
        QString error;
        bool directive = false;
        request.AddExpression(0, QStringLiteral("M1"), error, directive);
        // True if the mutated document still reads as an answer. Otherwise the message begins with
        // the translator in angle brackets and no row may remain, even if some were read before
        // the error.
        if (!request.Execute(error, random.Chance(50))) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("<")));
            EXPECT_EQ(request.GetRowCount(), 0);
        }
        if (HasFailure())
            FAIL() << "case " << i << ": " << ToText(*document.GetDocument()).toStdString();
    }
    // The last document ended with its loop pass, so the pointer must not outlive the loop.
    g_answer = nullptr;
}

} // namespace
