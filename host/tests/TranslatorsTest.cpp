// Translators: lookup without regard to case, refusal of a second name, and
// routing of export requests by their TRANSLATOR node.
#include "host/tests/HostTestSupport.h"

#include "host/HostErrors.h"

#include "platform/xmldom/XmlDocument.h"

using namespace zq::host;
using namespace zq::test;

namespace {

// Checks how export requests find their translator, using a translator that counts its calls and
// answers with its own name as the response's root element. One test covers registration and
// lookup by name, the other sends small XML documents through the services and compares the call
// count after each. The two errors differ in meaning: a request without the expected nodes raises
// a pointer error, while a well-formed request for an unregistered name raises a resource error.
class TestTranslator : public CDynTranslator
{
public:
    TestTranslator(std::u16string name, std::int64_t table) : m_name(std::move(name)), m_table(table) {}
    void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response) override
    {
        ++calls;
        response->root().appendElement(QString::fromStdU16String(m_name));
        (void)request;
    }
    const char16_t* GetName() override { return m_name.c_str(); }
    std::int64_t GetTable() override { return m_table; }
    int calls = 0;

private:
    std::u16string m_name;
    std::int64_t m_table;
};

class TranslatorsTest : public HostTest
{
};

TEST_F(TranslatorsTest, NamesAreFoundWithoutCaseAndASecondOneIsRefused)
{
    // The array starts with one entry to show that listing an empty registry returns 0 and leaves
    // the caller's contents alone.
    CExtStringArray names {QStringLiteral("kept")};
    EXPECT_EQ(Services()->ListTranslators(&names), 0);
    EXPECT_EQ(names.GetSize(), 1);

    Services()->AddTranslator(new TestTranslator(u"ACCOUNT", 104));
    EXPECT_EQ(Reg().translators.Find(QStringLiteral("account")), 0);
    EXPECT_EQ(Services()->GetTranslatorTable(u"Account"), 104);

    // The refused object stays with the caller, so the unique_ptr frees it after AddTranslator
    // throws.
    auto second = std::make_unique<TestTranslator>(u"Account", 1);
    EXPECT_THROW(Services()->AddTranslator(second.get()), CResourceException);
    EXPECT_EQ(Reg().translators.GetSize(), 1);
    EXPECT_THROW(Services()->GetTranslatorTable(u"TASK"), CResourceException);
}

TEST_F(TranslatorsTest, RequestsGoToTheTranslatorTheyName)
{
    auto* account = new TestTranslator(u"ACCOUNT", 104);
    Reg().translators.Add(account);
    struct Case {
        const char* xml;
        enum { Ok, Pointer, Unknown } outcome;
    };
    // The second row shows that the outer element names and an earlier sibling do not matter. The
    // sixth has a TRANSLATOR, but directly under SOAP-BODY instead of inside export_request, so it
    // counts as missing.
    const Case cases[] = {
        {"<SOAP-ENV><SOAP-BODY><export_request><TRANSLATOR>account</TRANSLATOR></export_request></SOAP-BODY></SOAP-ENV>", Case::Ok},
        {"<r><a><SOAP-BODY><export_request><x/><TRANSLATOR>ACCOUNT</TRANSLATOR></export_request></SOAP-BODY></a></r>", Case::Ok},
        {"<SOAP-ENV><BODY/></SOAP-ENV>", Case::Pointer},
        {"<SOAP-ENV><SOAP-BODY/></SOAP-ENV>", Case::Pointer},
        {"<SOAP-ENV><SOAP-BODY><export_request/></SOAP-BODY></SOAP-ENV>", Case::Pointer},
        {"<SOAP-ENV><SOAP-BODY><TRANSLATOR>ACCOUNT</TRANSLATOR></SOAP-BODY></SOAP-ENV>", Case::Pointer},
        {"<SOAP-ENV><SOAP-BODY><export_request><TRANSLATOR>TASK</TRANSLATOR></export_request></SOAP-BODY></SOAP-ENV>", Case::Unknown},
    };
    int expectedCalls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        zq::xml::XmlDocument request;
        ASSERT_TRUE(static_cast<bool>(request.setContent(QByteArray(c.xml))));
        zq::xml::XmlDocument response;
        switch (c.outcome) {
        case Case::Ok:
            Services()->Translate(&request, &response, 0);
            ++expectedCalls;
            // The first request says "account", yet the root reads "ACCOUNT", because the
            // translator writes its stored name and not the requested text.
            EXPECT_EQ(response.documentElement().nodeName(), QStringLiteral("ACCOUNT"));
            break;
        case Case::Pointer:
            EXPECT_THROW(Services()->Translate(&request, &response, 0), CComPointerError);
            break;
        case Case::Unknown:
            EXPECT_THROW(Services()->Translate(&request, &response, 0), CResourceException);
            break;
        }
        // Checked after refusals too, so a request that threw but still reached the translator
        // would be noticed.
        EXPECT_EQ(account->calls, expectedCalls);
    }
    // A missing document is refused, not followed.
    zq::xml::XmlDocument request;
    // A request that is known to work leaves the null argument as the sole reason for the errors
    // below.
    ASSERT_TRUE(request.setContent(QByteArray(cases[0].xml)));
    zq::xml::XmlDocument response;
    EXPECT_THROW(Services()->Translate(nullptr, &response, 0), CComPointerError);
    EXPECT_THROW(Services()->Translate(&request, nullptr, 0), CComPointerError);
    EXPECT_EQ(account->calls, expectedCalls);
}

} // namespace
