// The exchange through the real host: requests go out through slot 83 to a
// translator registered in the host's registry, which reads them with the
// protocol classes and answers with a scripted document.
#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"

#include "host/tests/HostTestSupport.h"

#include "core/db/CDBException.h"

#include <functional>
#include <memory>
#include <stdexcept>

using namespace zq::host;
using namespace zq::test;

namespace {

// Writes its answer into the response's SOAP-BODY.
using Script = std::function<void(const CExportRequest& request, zq::xml::XmlNode body)>;

// Takes the place of a real translator: it reads the request out of the exchanged document exactly
// as a translator would, keeps it for the test to inspect, and leaves the answer to the script.
// Nothing is caught here, so an exception thrown by a script leaves Translate and reaches the
// host; the failure cases build on that.
class ScriptTranslator : public CDynTranslator
{
public:
    explicit ScriptTranslator(Script script) : m_script(std::move(script)) {}

    void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response) override
    {
        // A new object per call, because reading into a used one could mix two requests. It is
        // filled before the script runs, so it is set even when the script throws, and after
        // several exchanges it holds the last request.
        received = std::make_unique<CExportRequest>();
        XmlReadBody(CSoapDocument::FindSoapBody(*request), *received);
        m_script(*received, CSoapDocument::FindSoapBody(*response));
    }
    const char16_t* GetName() override { return u"SCRIPT"; }
    std::int64_t GetTable() override { return 104; }

    // Null until the first Translate, which is why a test asserts it before dereferencing.
    std::unique_ptr<CExportRequest> received;

private:
    Script m_script;
};

// Appends the elements of an XML fragment to body.
void AppendXml(zq::xml::XmlNode body, const QString& fragment)
{
    // A fragment may be bare text, such as "rows", or several elements side by side, neither of
    // which is a document on its own. The <x> wrapper gives the parser a single root, and the loop
    // then copies the children without the wrapper.
    zq::xml::XmlDocument parsed;
    ASSERT_TRUE(static_cast<bool>(parsed.setContent(QStringLiteral("<x>") + fragment + QStringLiteral("</x>"))));
    // The nodes belong to parsed, which ends with this function, so body receives copies.
    for (zq::xml::XmlNode n = parsed.documentElement().firstChild(); !n.isNull(); n = n.nextSibling())
        body.appendCopy(n);
}

// One row per rID, in reverse order, answering every method with
// "<NAME> of <rID>", except CITY, which only the first rID has.
void AnswerEveryMethod(const CExportRequest& request, zq::xml::XmlNode body)
{
    CExportResponse answer;
    // With the IDs 5000000000001 and 7 the rows come out as 7, then 5000000000001. The reversal
    // lets a test tell the order of the answer from the order of the request.
    for (auto id = request.GetIDs().rbegin(); id != request.GetIDs().rend(); ++id) {
        CXmlRow row;
        row.rID = *id;
        for (const CXmlMethod& method : request.GetMethods()) {
            // The CITY value is left out of the row altogether, not written as an empty text, so
            // evaluation meets a missing value. A request with a single ID still gets its CITY,
            // since that ID is the front one.
            if (method.name != QStringLiteral("CITY") || *id == request.GetIDs().front())
                row.values.emplace_back(method.mID, method.name + QStringLiteral(" of ") + QString::number(*id));
        }
        answer.rows.push_back(std::move(row));
    }
    XmlWriteBody(body, answer);
}

class ExportExchangeTest : public HostTest
{
protected:
    // The returned pointer gives the test access to the received request once the exchange has
    // run.
    ScriptTranslator* Register(Script script)
    {
        auto* translator = new ScriptTranslator(std::move(script));
        Services()->AddTranslator(translator);
        return translator;
    }

    // For ordinary expressions: AddExpression also returns false for a directive, which would fail
    // the assertion. A failed ASSERT leaves this helper but not the calling test, which runs on.
    static void Add(CExportRequest& request, int slot, const QString& text)
    {
        QString error;
        bool directive = false;
        ASSERT_TRUE(request.AddExpression(slot, text, error, directive)) << error.toStdString();
    }
};

TEST_F(ExportExchangeTest, TheNamedTranslatorReadsTheRequestAndItsRowsComeBackInOrder)
{
    ScriptTranslator* translator = Register(AnswerEveryMethod);
    CExportRequest request(Services());
    // Written in lower case although the translator calls itself SCRIPT: the registry lookup must
    // ignore case, while the request still has to carry the name as it was given, which is checked
    // on the received side below.
    request.SetTranslator(QStringLiteral("script"));
    // The first ID does not fit 32 bits, so a narrowing anywhere on the way would show up.
    request.SetIDs({5000000000001LL, 7});
    Add(request, 0, QStringLiteral("NAME"));
    Add(request, 1, QStringLiteral("CITY"));
    Add(request, 2, QStringLiteral("ADDRESS(\", \", 0)"));

    QString error;
    // With false the answer is only stored; the slots are filled later by EvaluateRow, one chosen
    // row at a time.
    ASSERT_TRUE(request.Execute(error, false)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    ASSERT_TRUE(translator->received);
    const CExportRequest& got = *translator->received;
    EXPECT_EQ(got.GetTranslator(), QStringLiteral("script"));
    EXPECT_EQ(got.GetIDs(), request.GetIDs());
    EXPECT_EQ(got.GetCount(), 0);
    ASSERT_EQ(got.GetMethods().size(), 3u);
    EXPECT_EQ(got.GetMethods()[2].name, QStringLiteral("ADDRESS"));
    EXPECT_EQ(got.GetMethods()[2].parameters, (std::vector<QString> {", ", "0"}));
    // Values are matched to methods by mID, so the translator must see the same number the request
    // assigned.
    EXPECT_EQ(got.GetMethods()[2].mID, request.GetMethods()[2].mID);

    ASSERT_EQ(request.GetRowCount(), 2);
    const CExportResponse& answer = request.GetResponse();
    EXPECT_EQ(answer.rows[0].rID, 7);
    EXPECT_EQ(answer.rows[1].rID, 5000000000001LL);
    // The row of ID 7 has NAME and ADDRESS; the row of 5000000000001, the front ID, has CITY as
    // well.
    EXPECT_EQ(answer.rows[0].values.size(), 2u);
    ASSERT_EQ(answer.rows[1].values.size(), 3u);
    EXPECT_EQ(answer.rows[1].values[1].value, QStringLiteral("CITY of 5000000000001"));

    // Row 0 has no CITY: its slot shows the expression, not row 1's city.
    ASSERT_TRUE(request.EvaluateRow(1, error));
    EXPECT_EQ(request.GetExpressionText(1), QStringLiteral("CITY of 5000000000001"));
    ASSERT_TRUE(request.EvaluateRow(0, error));
    EXPECT_EQ(request.GetExpressionText(0), QStringLiteral("NAME of 7"));
    EXPECT_EQ(request.GetExpressionText(1), QStringLiteral("CITY"));
    EXPECT_EQ(request.GetExpressionText(2), QStringLiteral("ADDRESS of 7"));
}

TEST_F(ExportExchangeTest, EvaluationAfterTheAnswerFillsTheSlotsFromTheFirstRow)
{
    Register(AnswerEveryMethod);
    CExportRequest request(Services());
    request.SetTranslator(QStringLiteral("SCRIPT"));
    request.SetIDs({3});
    // The value "NAME of 3" loses its leading "NA" and becomes "ME of 3", which shows that the
    // function works on the answered value and not on the method's name.
    Add(request, 0, QStringLiteral("TRIML(NAME, \"NA\")"));
    Add(request, 1, QStringLiteral("CITY"));
    // Slot 2 is skipped on purpose and must read as an empty text. The expression in slot 3 is
    // built from constants alone and needs no value from the translator.
    Add(request, 3, QStringLiteral("\"x\" + \"y\""));
    QString error;
    ASSERT_TRUE(request.Execute(error, true)) << error.toStdString();
    EXPECT_EQ(request.GetExpressionText(0), QStringLiteral("ME of 3"));
    EXPECT_EQ(request.GetExpressionText(1), QStringLiteral("CITY of 3"));
    EXPECT_EQ(request.GetExpressionText(2), QString());
    EXPECT_EQ(request.GetExpressionText(3), QStringLiteral("xy"));

    // A row without the value keeps the expression.
    CExportRequest second(Services());
    second.SetTranslator(QStringLiteral("SCRIPT"));
    // The answer's first row belongs to ID 3, because rows come back reversed, while CITY exists
    // for the front ID 4. Evaluation uses the first row, finds no value and shows "CITY".
    second.SetIDs({4, 3});
    Add(second, 0, QStringLiteral("CITY"));
    ASSERT_TRUE(second.Execute(error, true));
    EXPECT_EQ(second.GetExpressionText(0), QStringLiteral("CITY"));

    CExportRequest late(Services());
    late.SetTranslator(QStringLiteral("SCRIPT"));
    late.SetIDs({1});
    Add(late, 0, QStringLiteral("NAME"));
    // KIND is itself a method, used here as the parameter of another. The expression can be added,
    // but Execute with evaluation returns false.
    Add(late, 1, QStringLiteral("PHONE(KIND)"));
    EXPECT_FALSE(late.Execute(error, true));
    EXPECT_EQ(error, QStringLiteral("<PHONE(KIND)> - Error: Methods from sever called repeatedly."));
}

TEST_F(ExportExchangeTest, AFailedExchangeReportsItsOwnMessage)
{
    // The translator field is the name the request asks for. The registered one is called SCRIPT
    // in all cases, so "NOPE" finds nothing and its script does not run.
    struct Case {
        const char* name;
        QString translator;
        Script script;
        QString error;
    };
    // Outer blanks, quotes, markup characters and a line break must all reach the caller
    // unchanged, through both the writing and the reading of the error document.
    const QString text = QStringLiteral("  Database error: \"x\" <y> & z\n");
    const Case cases[] = {
        {"error answer", "SCRIPT",
         [&](const CExportRequest&, zq::xml::XmlNode body) {
             CXmlError e;
             e.text = text;
             XmlWriteBody(body, e);
         },
         QStringLiteral("<SCRIPT> - Error: ") + text},
        {"unknown translator", "NOPE", AnswerEveryMethod, "<NOPE> - Error: Translator 'NOPE' does not exist"},
        {"empty body", "SCRIPT", [](const CExportRequest&, zq::xml::XmlNode) {}, "<SCRIPT> - Error: Empty SOAP body"},
        {"foreign answer", "SCRIPT", [](const CExportRequest&, zq::xml::XmlNode body) { AppendXml(body, "<answer/>"); },
         "<SCRIPT> - Error: Wrong SOAP response 'answer' (should be 'export_response' or 'error')"},
        {"text answer", "SCRIPT", [](const CExportRequest&, zq::xml::XmlNode body) { AppendXml(body, "rows"); },
         "<SCRIPT> - Error: Wrong SOAP response '#text' (should be 'export_response' or 'error')"},
        {"VALUE before mID", "SCRIPT",
         [](const CExportRequest&, zq::xml::XmlNode body) {
             AppendXml(body, "<export_response><ROWS><ROW><rID>1</rID><VALUES><COLUMN><VALUE>v</VALUE><mID>1</mID>"
                             "</COLUMN></VALUES></ROW></ROWS></export_response>");
         },
         "<SCRIPT> - Error: XML serialization error near: VALUE <> mID"},
        {"second row broken", "SCRIPT",
         [](const CExportRequest&, zq::xml::XmlNode body) {
             // The first row is complete and the second lacks VALUES. The row count of 0 expected
             // below shows that rows read before the error are not kept.
             AppendXml(body, "<export_response><ROWS><ROW><rID>1</rID><VALUES/></ROW><ROW><rID>2</rID></ROW>"
                             "</ROWS></export_response>");
         },
         "<SCRIPT> - Error: XML serialization error near: ROW <> VALUES"},
        {"error without text", "SCRIPT", [](const CExportRequest&, zq::xml::XmlNode body) { AppendXml(body, "<error/>"); },
         "<SCRIPT> - Error: XML serialization error near: TEXT"},
        {"body removed", "SCRIPT",
         [](const CExportRequest&, zq::xml::XmlNode body) { body.parentNode().removeChild(body); },
         "<SCRIPT> - Error: XML serialization error near: SOAP-BODY"},
        {"database error", "SCRIPT",
         [](const CExportRequest&, zq::xml::XmlNode) {
             // The message is taken from m_strError and, like the runtime_error below, gets the
             // same translator prefix as errors found in the document.
             CDBException e;
             e.m_strError = QStringLiteral("Dynamic SQL Error\nColumn unknown REG_ID");
             throw e;
         },
         "<SCRIPT> - Error: Dynamic SQL Error\nColumn unknown REG_ID"},
        {"other failure", "SCRIPT", [](const CExportRequest&, zq::xml::XmlNode) { throw std::runtime_error("out of range"); },
         "<SCRIPT> - Error: out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before Services() is used for the new request, and the case then
        // registers its own script under the same name as the case before.
        ResetHost();
        Register(c.script);
        CExportRequest request(Services());
        request.SetTranslator(c.translator);
        request.SetIDs({1, 2});
        Add(request, 0, QStringLiteral("NAME"));
        QString error;
        EXPECT_FALSE(request.Execute(error, true));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(request.GetRowCount(), 0);
        // Evaluation was asked for, yet after a failed exchange the slot shows its expression.
        EXPECT_EQ(request.GetExpressionText(0), QStringLiteral("NAME"));
    }
}

} // namespace
