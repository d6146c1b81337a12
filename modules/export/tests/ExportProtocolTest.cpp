// The export documents: the request as written (every element, in order,
// leaves preserving their text), and the strict readers of both documents.
#include "modules/export/tests/ExportTestSupport.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CXMLException.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zq::test;

namespace {

// The expected form of a leaf; without text it is a self-closing element. The text goes in
// unescaped, so callers pass it as it appears in the XML. arg with two arguments replaces in one
// pass, so a "%1" inside the text would stay as it is.
QString Leaf(const char* name, const QString& text)
{
    const QString n = QString::fromLatin1(name);
    if (text.isEmpty())
        return QStringLiteral("<%1 xml:space=\"preserve\"/>").arg(n);
    return QStringLiteral("<%1 xml:space=\"preserve\">%2</%1>").arg(n, text);
}

// Uses a new document per call, so that writing a request twice compares two independent results.
QString Written(CExportRequest& request)
{
    CSoapDocument document;
    XmlWriteBody(document.GetSoapBody(), request);
    return ToText(*document.GetDocument());
}

TEST(ExportRequestDocument, AnEmptyRequestIsWrittenWithEveryElement)
{
    CExportRequest request;
    // Unset numbers are written as 0 and an unset translator as an empty leaf. METHODS and IDS
    // appear even without entries, and as containers they carry no xml:space attribute.
    const QString expected = InSoapBody(QStringLiteral("<export_request>") + Leaf("COUNT", "0") + Leaf("START", "0")
                                        + QStringLiteral("<METHODS/>") + Leaf("TRANSLATOR", {}) + QStringLiteral("<IDS/>")
                                        + Leaf("ORDER1", "0") + Leaf("ORDER2", "0") + QStringLiteral("</export_request>"));
    EXPECT_EQ(Written(request), expected);
}

TEST(ExportRequestDocument, LargeIdentitiesNegativeCountsAndTextsAreWrittenWhole)
{
    CExportRequest request;
    request.SetTranslator(QStringLiteral("ACCOUNT"));
    request.SetCount(-1);
    request.SetOrder1(1);
    request.SetOrder2(2);
    // One ID beyond 32 bits, one negative, and the largest 64-bit value, 9223372036854775807.
    request.SetIDs({5000000000123LL, -7, std::numeric_limits<std::int64_t>::max()});
    // AddMethod returns the mID it assigned. The expected text is built from the returned numbers,
    // so the test does not depend on where numbering starts, only on the second being one higher
    // than the first.
    const std::int64_t address = request.AddMethod(QStringLiteral("ADDRESS"), {QStringLiteral(" , "), QStringLiteral("0")});
    const std::int64_t name = request.AddMethod(QStringLiteral("NAME"));
    const QString expected = InSoapBody(
        QStringLiteral("<export_request>") + Leaf("COUNT", "-1") + Leaf("START", "0") + QStringLiteral("<METHODS><METHOD>")
        + Leaf("mID", QString::number(address)) + Leaf("NAME", "ADDRESS") + QStringLiteral("<PARAMETERS>")
        + Leaf("PARAMETER", " , ") + Leaf("PARAMETER", "0") + QStringLiteral("</PARAMETERS></METHOD><METHOD>")
        + Leaf("mID", QString::number(name)) + Leaf("NAME", "NAME") + QStringLiteral("<PARAMETERS/></METHOD></METHODS>")
        + Leaf("TRANSLATOR", "ACCOUNT") + QStringLiteral("<IDS>") + Leaf("ID", "5000000000123") + Leaf("ID", "-7")
        + Leaf("ID", "9223372036854775807") + QStringLiteral("</IDS>") + Leaf("ORDER1", "1") + Leaf("ORDER2", "2")
        + QStringLiteral("</export_request>"));
    EXPECT_EQ(Written(request), expected);
    EXPECT_EQ(name, address + 1);
}

// The IDs are chosen by their distance: 5, 69, 133 and -59 differ by multiples of 64, and so do -1
// and 63. 5, 69 and -1 also return after other values have been written in between.
TEST(ExportRequestDocument, NumbersWrittenAgainKeepTheirOwnText)
{
    // Written numbers reuse their texts: values that meet in that reuse, and
    // values written again after others, each keep their own text.
    const std::vector<std::int64_t> ids = {5, 69, 5, -59, 133, 0, 69, -1, 63, -1, 5};
    CExportRequest request;
    request.SetIDs(ids);
    QString items;
    for (const std::int64_t id : ids)
        items += Leaf("ID", QString::number(id));
    const QString expected = InSoapBody(QStringLiteral("<export_request>") + Leaf("COUNT", "0") + Leaf("START", "0")
                                        + QStringLiteral("<METHODS/>") + Leaf("TRANSLATOR", {}) + QStringLiteral("<IDS>")
                                        + items + QStringLiteral("</IDS>") + Leaf("ORDER1", "0") + Leaf("ORDER2", "0")
                                        + QStringLiteral("</export_request>"));
    EXPECT_EQ(Written(request), expected);
    // The second writing meets texts left by the first and must still give the same document.
    EXPECT_EQ(Written(request), expected);
}

TEST(ExportRequestDocument, TheAnsweringSideReadsBackWhatWasWritten)
{
    CExportRequest request;
    // The reader gets the document tree directly, without a detour through XML text, so the
    // carriage return is not subject to a parser's line-end handling.
    request.SetTranslator(QStringLiteral(" note \r\n"));
    // The ends of the 32-bit range, here and in ORDER2, show that the fields come back without
    // loss.
    request.SetCount(std::numeric_limits<std::int32_t>::min());
    request.SetStart(3);
    request.SetOrder1(-4);
    request.SetOrder2(std::numeric_limits<std::int32_t>::max());
    request.SetIDs({1, 1LL << 40});
    // A blank-only and an empty parameter must both survive in their places; dropping one would
    // shift the parameters behind it. The third holds characters that are special in XML.
    request.AddMethod(QStringLiteral("TEXT"), {QStringLiteral("  "), QString(), QStringLiteral("<&>\"'\t")});
    request.AddMethod(QStringLiteral("SUBJECT"));

    CSoapDocument document;
    // Reads from the finished document by searching for the body, as an answering side does, and
    // not from the node it was written to.
    XmlWriteBody(document.GetSoapBody(), request);
    CExportRequest read;
    XmlReadBody(CSoapDocument::FindSoapBody(*document.GetDocument()), read);

    EXPECT_EQ(read.GetTranslator(), request.GetTranslator());
    EXPECT_EQ(read.GetCount(), request.GetCount());
    EXPECT_EQ(read.GetStart(), 3);
    EXPECT_EQ(read.GetOrder1(), -4);
    EXPECT_EQ(read.GetOrder2(), request.GetOrder2());
    EXPECT_EQ(read.GetIDs(), request.GetIDs());
    ASSERT_EQ(read.GetMethods().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.GetMethods()[i].mID, request.GetMethods()[i].mID);
        EXPECT_EQ(read.GetMethods()[i].name, request.GetMethods()[i].name);
        EXPECT_EQ(read.GetMethods()[i].parameters, request.GetMethods()[i].parameters);
    }
}

// ---------------------------------------------------------------- reading answers

struct AnswerCase {
    const char* name;
    QString body;           // inside SOAP-BODY
    QString failure;        // empty: the read succeeds
};

// Both arguments go in as raw XML, so a value may contain markup such as CDATA sections, nested
// elements or comments.
QString Column(const QString& mID, const QString& value)
{
    return QStringLiteral("<COLUMN><mID>%1</mID><VALUE>%2</VALUE></COLUMN>").arg(mID, value);
}

QString Answer(const QString& rows)
{
    return QStringLiteral("<export_response><ROWS>") + rows + QStringLiteral("</ROWS></export_response>");
}

TEST(ExportResponseDocument, RowsAndColumnsAreReadInDocumentOrder)
{
    // The first row has the mID 7 twice, the second is empty down to its rID, and the third has a
    // column with an empty mID.
    const QString rows = QStringLiteral("<ROW><rID>5000000000001</rID><VALUES>") + Column("7", "Main 5") + Column("3", "")
                         + Column("7", "second") + QStringLiteral("</VALUES></ROW>")
                         + QStringLiteral("<ROW><rID/><VALUES/></ROW><ROW><rID>-2</rID><VALUES>") + Column("", "x")
                         + QStringLiteral("</VALUES></ROW>");
    const zq::xml::XmlDocument document = FromText(InSoapBody(Answer(rows)));
    CExportResponse answer;
    XmlReadBody(CSoapDocument::FindSoapBody(document), answer);

    ASSERT_EQ(answer.rows.size(), 3u);
    EXPECT_EQ(answer.rows[0].rID, 5000000000001LL);
    ASSERT_EQ(answer.rows[0].values.size(), 3u);
    EXPECT_EQ(answer.rows[0].values[0].mID, 7);
    EXPECT_EQ(answer.rows[0].values[0].value, QStringLiteral("Main 5"));
    EXPECT_EQ(answer.rows[0].values[1].mID, 3);
    EXPECT_EQ(answer.rows[0].values[1].value, QString());
    EXPECT_EQ(answer.rows[1].rID, 0);  // an empty leaf reads 0
    EXPECT_TRUE(answer.rows[1].values.empty());
    EXPECT_EQ(answer.rows[2].rID, -2);
    // An empty mID reads 0 in the same way as an empty rID.
    EXPECT_EQ(answer.rows[2].values[0].mID, 0);
    // The first column of an mID answers it.
    EXPECT_EQ(*answer.FindValue(0, 7), QStringLiteral("Main 5"));
    // A null result covers both an mID without a column and a row outside the answer: with three
    // rows, index 3 is one past the end and -1 lies before the start.
    EXPECT_EQ(answer.FindValue(0, 8), nullptr);
    EXPECT_EQ(answer.FindValue(3, 7), nullptr);
    EXPECT_EQ(answer.FindValue(-1, 7), nullptr);

    CExportResponse empty;
    // The parsed document is a temporary that lives until the end of this full expression, so the
    // read is finished before it goes. An answer with no rows is valid, unlike one without ROWS.
    XmlReadBody(CSoapDocument::FindSoapBody(FromText(InSoapBody(QStringLiteral("<export_response><ROWS/></export_response>")))), empty);
    EXPECT_TRUE(empty.rows.empty());
}

TEST(ExportResponseDocument, AValueReadsTheWholeTextOfItsLeaf)
{
    // The value is the text of the leaf and its descendants joined in document order: CDATA counts
    // as text, comments add nothing, and the tags of nested elements drop out.
    const struct {
        const char* name;
        const char* leaf;      // the VALUE element's content
        const char* expected;
    } cases[] = {
        {"one text", "plain", "plain"},
        {"blanks kept", "  two  words ", "  two  words "},
        {"one CDATA section", "<![CDATA[a<b]]>", "a<b"},
        {"text and CDATA", "a<![CDATA[b]]>c", "abc"},
        {"nested element", "<b>x</b>y", "xy"},
        {"comment between texts", "x<!--note-->y", "xy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString rows = QStringLiteral("<ROW><rID>1</rID><VALUES>") + Column("4", QString::fromUtf8(c.leaf))
                             + QStringLiteral("</VALUES></ROW>");
        CExportResponse answer;
        XmlReadBody(CSoapDocument::FindSoapBody(FromText(InSoapBody(Answer(rows)))), answer);
        // ASSERT and not EXPECT, because the checks below index into the vectors.
        ASSERT_EQ(answer.rows.size(), 1u);
        ASSERT_EQ(answer.rows[0].values.size(), 1u);
        EXPECT_EQ(answer.rows[0].values[0].value, QString::fromUtf8(c.expected));
    }
}

TEST(ExportResponseDocument, BadDocumentsFailWithTheStructuralError)
{
    const QString row = QStringLiteral("<ROW><rID>1</rID><VALUES>") + Column("1", "a") + QStringLiteral("</VALUES></ROW>");
    // A message names the element found and then the one expected. If there is no node at all, the
    // expected name stands alone, as for the empty ROW. After the last child the reader stands on
    // the parent again, so a ROW without VALUES reports "ROW <> VALUES", and an extra element is
    // compared with the ROW that should close.
    const AnswerCase cases[] = {
        {"empty body", {}, "Empty SOAP body"},
        {"empty answer", "<export_response/>", "XML serialization error near: ROWS"},
        {"foreign element", "<export_reply><ROWS/></export_reply>", "XML serialization error near: export_reply <> export_response"},
        {"VALUE before mID", Answer("<ROW><rID>1</rID><VALUES><COLUMN><VALUE>a</VALUE><mID>1</mID></COLUMN></VALUES></ROW>"),
         "XML serialization error near: VALUE <> mID"},
        {"missing VALUES", Answer("<ROW><rID>1</rID></ROW>"), "XML serialization error near: ROW <> VALUES"},
        {"missing VALUE", Answer("<ROW><rID>1</rID><VALUES><COLUMN><mID>1</mID></COLUMN></VALUES></ROW>"),
         "XML serialization error near: COLUMN <> VALUE"},
        {"repeated rID", Answer("<ROW><rID>1</rID><rID>2</rID><VALUES/></ROW>"), "XML serialization error near: rID <> VALUES"},
        {"extra element", Answer("<ROW><rID>1</rID><VALUES/><NOTE/></ROW>"), "XML serialization error near: NOTE <> ROW"},
        {"foreign row", Answer(row + "<LINE/>"), "XML serialization error near: LINE <> ROW"},
        {"text for rows", Answer("some text"), "XML serialization error near: #text <> ROW"},
        {"text for a row", Answer("<ROW>1</ROW>"), "XML serialization error near: #text <> rID"},
        {"empty row", Answer("<ROW/>"), "XML serialization error near: rID"},
        {"name case", Answer("<row><rID>1</rID><VALUES/></row>"), "XML serialization error near: row <> ROW"},
        // A row nested at the end of a row would close it early and be read forever.
        {"row in a row", Answer("<ROW><rID>1</rID><VALUES/><ROW><rID>2</rID><VALUES/></ROW></ROW>"),
         "XML serialization error near: ROW"},
        {"column in a column", Answer("<ROW><rID>1</rID><VALUES><COLUMN><mID>1</mID><VALUE>a</VALUE><COLUMN><mID>2</mID>"
                                      "<VALUE>b</VALUE></COLUMN></COLUMN></VALUES></ROW>"),
         "XML serialization error near: COLUMN"},
        {"second answer ignored", Answer(row) + "<error><TEXT>x</TEXT></error>", {}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zq::xml::XmlDocument document = FromText(InSoapBody(c.body));
        CExportResponse answer;
        // Marks a body that must be read without an exception: the reader takes the first answer
        // and leaves what follows it alone.
        if (c.failure.isEmpty()) {
            EXPECT_NO_THROW(XmlReadBody(CSoapDocument::FindSoapBody(document), answer));
            continue;
        }
        try {
            XmlReadBody(CSoapDocument::FindSoapBody(document), answer);
            // Reached only if the read went through, which is wrong for the remaining cases.
            ADD_FAILURE() << "no failure";
        } catch (const CXMLException& e) {
            EXPECT_EQ(e.GetCode(), -2);
            EXPECT_EQ(e.GetMessage(), c.failure);
        }
    }
}

// Leading blanks are skipped, a sign is accepted, digits count up to the first other character,
// and text without a number gives 0. In "- 5" the blank after the sign ends the number before it
// starts. Values out of range stop at the limit of the field's type, so 3000000000 is kept as an
// ID but becomes 2147483647 as a COUNT.
TEST(ExportResponseDocument, IntegerLeavesReadAsTheWideTextConversions)
{
    struct Case {
        QString text;
        std::int64_t id;
        std::int32_t count;
    };
    const Case cases[] = {
        {"42", 42, 42},
        {"  +42", 42, 42},
        {"\t-7x", -7, -7},
        {"- 5", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"12 34", 12, 12},
        {"3000000000", 3000000000LL, std::numeric_limits<std::int32_t>::max()},
        {"-3000000000", -3000000000LL, std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999999", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        zq::xml::XmlDocument document;
        // ID and COUNT are siblings under P and hold the same text, so one pass compares the
        // 64-bit and the 32-bit reading.
        zq::xml::XmlNode parent = document.root().appendElement(u"P");
        zq::xml::XmlNode id = parent.appendElement(u"ID");
        id.appendText(c.text);
        zq::xml::XmlNode count = parent.appendElement(u"COUNT");
        count.appendText(c.text);

        zq::xml::XmlNode node = id;
        // No case expects 1, so a reader that left the variable untouched would be noticed, also
        // where the result is 0.
        std::int64_t readID = 1;
        std::int32_t readCount = 1;
        // The two reads depend on their order: reading ID moves node on to COUNT, and reading
        // COUNT, which has no next sibling, moves it up to P.
        XmlInt64Element(node, XML_READ, QStringLiteral("ID"), readID);
        XmlIntElement(node, XML_READ, QStringLiteral("COUNT"), readCount);
        EXPECT_EQ(readID, c.id);
        EXPECT_EQ(readCount, c.count);
        EXPECT_EQ(node, zq::xml::XmlNode(parent));  // the last leaf hands over to its parent
    }
}

TEST(ExportResponseDocument, WritingChecksTheElementItCloses)
{
    CSoapDocument document;
    zq::xml::XmlNode node = document.GetSoapBody();
    // Moves node into the new ROWS element, so the end call below compares its name with ROWS and
    // must refuse ROW.
    XmlBeginElement(node, XML_WRITE, QStringLiteral("ROWS"));
    try {
        XmlEndElement(node, XML_WRITE, QStringLiteral("ROW"));
        ADD_FAILURE() << "no failure";
    } catch (const CXMLException& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("XML serialization error near: ROWS <> ROW"));
    }
    // A null node has nothing to read from and nothing to write into, and both directions must
    // answer with the exception.
    zq::xml::XmlNode none;
    std::int32_t value = 0;
    EXPECT_THROW(XmlIntElement(none, XML_WRITE, QStringLiteral("COUNT"), value), CXMLException);
    EXPECT_THROW(XmlIntElement(none, XML_READ, QStringLiteral("COUNT"), value), CXMLException);
}

// Covers a document without a body, one with two, and one with no content at all; the first and
// the last give a null node.
TEST(ExportResponseDocument, TheBodyIsFoundAnywhereInDocumentOrder)
{
    EXPECT_TRUE(CSoapDocument::FindSoapBody(FromText(QStringLiteral("<a><b/></a>"))).isNull());
    const zq::xml::XmlDocument document =
        FromText(QStringLiteral("<a><b><c/></b><d><SOAP-BODY id=\"1\"/></d><SOAP-BODY id=\"2\"/></a>"));
    // The body with id 1 lies deeper than the one with id 2 but comes earlier in the document, so
    // a search level by level would find the wrong one.
    const zq::xml::XmlNode body = CSoapDocument::FindSoapBody(document);
    EXPECT_EQ(body.attribute(QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_TRUE(CSoapDocument::FindSoapBody(zq::xml::XmlDocument()).isNull());
}

} // namespace
