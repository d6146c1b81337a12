// The finders through the module's exports on the host: addresses in any of
// the EMAIL_COLUMNS without regard to case, values with quotes bound, wrong
// column names skipped, no columns reported; documents by CRC and size;
// notes by entry ID.
#include "MailHostSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::mailtest;

// Calls the three exported finders on a running host and checks both the answer and the pair of
// IDs they fill in: first the row's ID, second its registration. Before a test runs, the fixture
// stores three accounts whose addresses lie in three different mail columns; notes and documents
// are added by the tests that look for them. In these tests 1 stands for a search that ran, with
// or without a match, and 0 for an address search left without a usable column.
constexpr std::int64_t Anna = 76001, Quote = 76002, Bert = 76003;

class MailFinders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        AddAccount(host, Anna, "Anna Account", "CONTACT_MAIL2", "Anna.Bell@Example.com");
        AddAccount(host, Quote, "Quote Account", "CONTACT_MAIL", "o''brien@example.com");
        AddAccount(host, Bert, "Bert Account", "CONTACT_MAIL3", "bert@example.org");
    }

    zq::test::ModuleTestHost host {MailHost()};
};

TEST_F(MailFinders, AddressesMatchAnyMailColumnWithoutRegardToCase)
{
    struct Case
    {
        const char* address;
        std::int64_t account;  // 0: none
    };
    const Case cases[] = {
        {"anna.bell@example.com", Anna},
        {"ANNA.BELL@EXAMPLE.COM", Anna},
        {"o'brien@example.com", Quote},
        {"O'BRIEN@example.com", Quote},
        {"bert@example.org", Bert},
        {" bert@example.org", 0},  // no trimming
        {"%@example.org", 0},      // no wildcard
        {"x' OR '1'='1", 0},
        {"Dora Green", 0},         // a name without address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // A new pair for each case, so an ID found by the case before cannot pass for this one's
        // result.
        s_IDPair out;
        EXPECT_EQ(CallResolveAddress(QString::fromUtf8(c.address), &out), 1);
        // For Anna the pair is 576001 and 76001; without a match both are 0.
        EXPECT_EQ(out.first, c.account ? AccountID(c.account) : 0);
        EXPECT_EQ(out.second, c.account);
    }
    EXPECT_EQ(host.Answers().Count(), 0);
}

TEST_F(MailFinders, MailColumnsAreCheckedAndAnEmptyListIsReported)
{
    struct Case
    {
        const char* columns;
        int answer;
        std::int64_t found;
        const char* logged;  // a wrong name, reported
        bool message;
    };
    // Names are split at semicolons, spaces around them are dropped and empty parts ignored. A
    // wrong name is logged and the search goes on with the rest; with no name left, the answer is
    // 0 and the user gets a message. The third value would widen the condition if it were pasted
    // into the query, so it has to be refused as a column name.
    const Case cases[] = {
        {"CONTACT_MAIL2", 1, Anna, nullptr, false},
        {" CONTACT_MAIL ; CONTACT_MAIL2 ;", 1, Anna, nullptr, false},
        {"NAME\" = NAME OR \"ID;CONTACT_MAIL2", 1, Anna, "is not a column of table 'ACCOUNT'", false},
        {"NO_SUCH_COLUMN;CONTACT_MAIL2", 1, Anna, "column 'NO_SUCH_COLUMN' is not a column", false},
        {"", 0, 0, nullptr, true},
        {" ; ", 0, 0, nullptr, true},
        {"NO_SUCH_COLUMN", 0, 0, "column 'NO_SUCH_COLUMN' is not a column", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        std::string value = c.columns;
        // Quotes are doubled because SetOption pastes the value into SQL. The search resumes two
        // places on, behind both quotes: a'b becomes a''b and goes on at 3. One place on, it would
        // meet the inserted pair again and never end.
        for (std::size_t at = value.find('\''); at != std::string::npos; at = value.find('\'', at + 2))
            value.insert(at, 1, '\'');
        SetOption(host, "EMAIL_COLUMNS", value);
        // Two cases expect the same log text, so what an earlier one left behind has to go first.
        host.ClearLog();
        host.Answers().Clear();
        s_IDPair out;
        EXPECT_EQ(CallResolveAddress(QStringLiteral("anna.bell@example.com"), &out), c.answer);
        EXPECT_EQ(out.second, c.found);
        if (c.logged) {
            EXPECT_TRUE(host.Logged(QString::fromLatin1(c.logged)));
        }
        EXPECT_EQ(host.Answers().Count(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No mail columns set. Check 'EMAIL_COLUMNS' in the options table"));
        }
    }
}

TEST_F(MailFinders, DocumentsMatchByCrcAndSize)
{
    // The CRC lies above 2147483647, the largest signed 32-bit number, so a finder that treated it
    // as signed would look for a negative number and miss the row.
    AddFileRow(host, 86001, "3735928559", 1200);
    struct Case
    {
        std::uint32_t crc;
        std::int64_t size;
        std::int64_t found;
    };
    const Case cases[] = {
        {3735928559u, 1200, 86001},
        {3735928559u, 1201, 0},  // the same CRC, another size: another file
        {3735928558u, 1200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        s_IDPair out;
        EXPECT_EQ(CallResolveAttachment(c.crc, c.size, &out), 1);
        EXPECT_EQ(out.first, c.found);
        // AddFileRow gives the row the registration ID + 1000, here 87001.
        EXPECT_EQ(out.second, c.found ? c.found + 1000 : 0);
    }
}

TEST_F(MailFinders, NotesAreFoundByTheirEntryIdBound)
{
    // AddNoteRow doubles quotes itself, so entry IDs are given here as they are stored.
    AddNoteRow(host, 96001, QStringLiteral("plain-1@example.com"));
    AddNoteRow(host, 96002, QStringLiteral("o'quote@example.com"));
    const std::pair<const char*, std::int64_t> cases[] = {
        {"plain-1@example.com", 96001},
        {"o'quote@example.com", 96002},
        {"PLAIN-1@example.com", 0},
        {"x' OR '1'='1", 0},
    };
    // Unlike addresses, entry IDs are compared with regard to case: PLAIN-1 does not find plain-1.
    for (const auto& [entryID, found] : cases) {
        SCOPED_TRACE(entryID);
        s_IDPair out;
        EXPECT_EQ(CallFindOldMessage(QString::fromLatin1(entryID), &out), 1);
        EXPECT_EQ(out.first, found);
    }
    // Longer than the column: never a match, whether refused or not found.
    s_IDPair out;
    // Both 0 and 1 are accepted, but not the -1 of a missing export.
    EXPECT_GE(CallFindOldMessage(QString(300, u'x'), &out), 0);
    EXPECT_EQ(out.first, 0);
}

} // namespace
