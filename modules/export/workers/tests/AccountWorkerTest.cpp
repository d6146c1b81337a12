// The account worker's methods against the fixture accounts, through the
// host's slot 83.
#include "modules/export/workers/tests/XferTestSupport.h"

using namespace zq::xfertest;

namespace {

// Sends one method for one account per case, so a wrong value points at a single column function
// and its parameters. The order of rows and of several methods is left to the next test.
TEST_F(XferConnected, AccountMethodsGiveTheirColumns)
{
    struct Case {
        int account;
        Call call;
        QString expected;
    };
    // Several rows differ in one parameter to pin down its effect. For account 2, ADDRESS ends
    // with the country by default and loses it with "0", and "x" counts as 0 because it has no
    // digits. A surplus third parameter changes nothing. For EMAILS the second parameter limits
    // the number of addresses: "2" gives two, "5" gives the three there are, and "0" still gives
    // one. Method names match in any case, as "full_name" shows.
    const Case cases[] = {
        {1, {"ADDRESS", {}}, "Main 5/2\r\n10000 Town"},
        {1, {"ADDRESS", {", "}}, "Main 5/2, 10000 Town"},
        {2, {"ADDRESS", {" | "}}, "High Street 7b | Ville | North | Freedonia"},
        {2, {"ADDRESS", {" | ", "0"}}, "High Street 7b | Ville | North"},
        {2, {"ADDRESS", {" | ", "x"}}, "High Street 7b | Ville | North"},  // no number: 0
        {3, {"ADDRESS", {"; "}}, "12; 99; Ruritania"},
        {3, {"ADDRESS", {"; ", "1", "extra"}}, "12; 99; Ruritania"},
        {2, {"PHONES", {}}, "+1 555 0100"},
        {4, {"PHONES", {"/"}}, "1/2/3"},
        {1, {"EMAILS", {", ", "0"}}, "a@x.example"},
        {1, {"EMAILS", {", ", "5"}}, "a@x.example, b@x.example, c@x.example"},
        {1, {"EMAILS", {", ", "2"}}, "a@x.example, b@x.example"},
        {1, {"EMAILS", {}}, "a@x.example"},
        {1, {"WWW", {" ", "3"}}, "www.a.example www.b.example"},
        {2, {"WWW", {}}, ""},
        {1, {"SEX", {}}, "male"},
        {2, {"SEX", {}}, "female"},
        {1, {"MARITAL_STATUS", {}}, ""},
        {2, {"MARITAL_STATUS", {}}, "no"},
        {3, {"MARITAL_STATUS", {}}, "yes"},
        {1, {"LEGAL_FORM", {}}, "General partnership"},
        {3, {"LEGAL_FORM", {}}, ""},  // no such element
        {2, {"LEGAL_FORM", {}}, ""},  // NULL form
        {1, {"CITIZENSHIP", {}}, "Ruritania"},
        {2, {"CITIZENSHIP", {}}, ""},
        {1, {"NOTICE", {}}, "Prefers mail."},
        {2, {"NOTICE", {}}, ""},
        {1, {"BIRTH_DATE", {}}, "07.04.1980 08:09:10"},
        {2, {"BIRTH_DATE", {}}, ""},
        {1, {"full_name", {}}, "Ann Smith"},
        {4, {"Company_AddName", {}}, "Sales"},
        {4, {"PHONE_ALTERNATIVE", {}}, "3"},
        {2, {"FAX", {}}, "+1 555 0100"},
        {3, {"FIRST_NAME", {}}, ""},
    };
    for (const Case& c : cases) {
        // The cases share one expectation line, so the trace has to say which method and account
        // failed.
        SCOPED_TRACE((c.call.name + QStringLiteral(" of account ") + QString::number(c.account)).toStdString());
        EXPECT_EQ(Ask(QStringLiteral("ACCOUNT"), AccountRID + c.account, c.call), c.expected);
    }
}

// The IDs are asked out of numeric order and FULL_NAME appears twice, so the values have to be
// matched to their methods by position and mID; the name alone would be ambiguous.
TEST_F(XferConnected, OneRequestAnswersEveryAccountWithEveryMethodInOrder)
{
    CExportRequest request(host.Services());
    QString error;
    const std::vector<Call> calls = {{"FULL_NAME", {}}, {"SEX", {}}, {"ADDRESS", {", ", "0"}}, {"FULL_NAME", {}}};
    // Fatal on failure, since everything below reads the answer.
    ASSERT_TRUE(Run(request, QStringLiteral("account"), {AccountRID + 2, AccountRID + 1, AccountRID + 4}, calls, error))
        << error.toStdString();
    ASSERT_EQ(request.GetRowCount(), 3);
    for (const CXmlRow& row : request.GetResponse().rows) {
        // Must come before the loop, which indexes the row's values by the position of the call.
        ASSERT_EQ(row.values.size(), calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(row.values[i].mID, request.GetMethods()[i].mID);
    }
    // The last argument is the position in calls: 2 is ADDRESS with "0", hence no country, and 3
    // is the repeated FULL_NAME.
    EXPECT_EQ(Value(request, AccountRID + 2, 0), QStringLiteral("Bob"));
    EXPECT_EQ(Value(request, AccountRID + 2, 2), QStringLiteral("High Street 7b, Ville, North"));
    EXPECT_EQ(Value(request, AccountRID + 4, 3), QStringLiteral("Dee"));

    // The same request again: the same rows in the same order.
    CExportRequest again(host.Services());
    // The two answers are compared with each other and not with the order of the IDs, so the test
    // demands a repeatable row order without fixing which one.
    ASSERT_TRUE(Run(again, QStringLiteral("ACCOUNT"), request.GetIDs(), calls, error));
    ASSERT_EQ(again.GetRowCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.GetResponse().rows[static_cast<std::size_t>(i)].rID,
                  request.GetResponse().rows[static_cast<std::size_t>(i)].rID);
}

} // namespace
