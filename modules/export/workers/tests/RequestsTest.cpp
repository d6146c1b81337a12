// Whole requests: the registered workers, how many rows a request gives,
// the note ordering, and every failure answered as an error element.
#include "modules/export/workers/tests/XferTestSupport.h"

#include "modules/export/CSoapDocument.h"

#include "core/ExtArrays.h"

#include "platform/xmldom/XmlDocument.h"

#include <algorithm>

using namespace zq::xfertest;

namespace {

// Sends export requests to a started test host and checks the row counts, values, log lines and
// error texts that come back. The request tests fill a CExportRequest through the fixture's Run
// and then read its response. The registration test works on the service table with broadcast
// messages, and the damaged-document test hands over a document built by hand. Lists of rIDs are
// sorted before they are compared, so these tests do not depend on row order; the note test keeps
// the order, which is what it checks. gtest builds a new fixture, and with it a new host, for
// every test.
TEST_F(XferConnected, ZqAdminsRequestsRegisterTheFiveWorkers)
{
    s_DynServices* s = host.Services();
    CExtStringArray names;
    ASSERT_EQ(s->ListTranslators(&names), 5);
    std::vector<QString> listed(names.begin(), names.end());
    // Sorted so that the comparison does not depend on the order in which the registry lists its
    // workers.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<QString> {"ACCOUNT", "FILE", "NOTE", "OPPORTUNITY", "TASK"}));
    EXPECT_EQ(s->GetTranslatorTable(u"ACCOUNT"), 104);
    EXPECT_EQ(s->GetTranslatorTable(u"TASK"), 35);
    EXPECT_EQ(s->GetTranslatorTable(u"NOTE"), 103);
    EXPECT_EQ(s->GetTranslatorTable(u"FILE"), 101);
    EXPECT_EQ(s->GetTranslatorTable(u"OPPORTUNITY"), 37);

    // Other IDs and other message types register nothing; a second request
    // for a registered worker is refused by the registry and changes nothing.
    struct Case {
        std::uint16_t type;
        std::int32_t id;
    };
    // The last case repeats a registration that already stands, and the log check after the loop
    // waits for its refusal. DYNMSG_FUNCTION uses that same ID 44000, so there it is the message
    // type alone that must keep it from registering.
    for (const Case c : {Case {DYNMSG_TRANSLATOR, 44005}, Case {DYNMSG_TRANSLATOR, 43999}, Case {DYNMSG_FUNCTION, 44000},
                         Case {DYNMSG_VIEW, 44001}, Case {DYNMSG_TRANSLATOR, 44000}}) {
        s_DynMessage m {};
        m.type = c.type;
        m.key.id = c.id;
        host.Broadcast(m);
        CExtStringArray again;
        EXPECT_EQ(s->ListTranslators(&again), 5) << c.type << " " << c.id;
    }
    EXPECT_TRUE(host.Logged(QStringLiteral("Translator 'ACCOUNT' already exists")));
}

TEST_F(XferConnected, ARequestAnswersOneRowPerExistingRecordOfItsTable)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> ids;
        std::vector<std::int64_t> rows;
    };
    // The expected rows are in ascending order because the answer is sorted before the comparison.
    // "duplicates" sends four rIDs and expects two rows. In the last case TaskRID + 1 and NoteRID
    // + 1 do exist, but in other tables, so they test the table and not just the existence of the
    // record.
    const Case cases[] = {
        {"none", {}, {}},
        {"three", {AccountRID + 1, AccountRID + 2, AccountRID + 3}, {AccountRID + 1, AccountRID + 2, AccountRID + 3}},
        {"duplicates", {AccountRID + 2, AccountRID + 2, AccountRID + 1, AccountRID + 2}, {AccountRID + 1, AccountRID + 2}},
        {"missing and other tables", {AccountRID + 99, TaskRID + 1, NoteRID + 1, 0, -5, AccountRID + 4}, {AccountRID + 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run adds its methods to the request it is given, so every case starts with a new one.
        CExportRequest request(host.Services());
        QString error;
        ASSERT_TRUE(Run(request, QStringLiteral("ACCOUNT"), c.ids, {{"FULL_NAME", {}}}, error)) << error.toStdString();
        std::vector<std::int64_t> got;
        for (const CXmlRow& row : request.GetResponse().rows)
            got.push_back(row.rID);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.rows);
    }
}

TEST_F(XferConnected, ThousandsOfRecordsAreReadInChunksOnceEach)
{
    // 3,000 accounts beyond the fixture, asked for with each rID twice and
    // rIDs that name nothing between them.
    constexpr int Count = 3000;
    // The row IDs follow the fixture's rule: rID 9600001 less 9000000 is row 600001. The loop
    // bound is written out in the SQL and has to match Count.
    host.Execute("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 3000) DO BEGIN "
                 "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                 "VALUES (9600000 + :i, '' || (9600000 + :i), 'ACCOUNT', 1, 1, 104, 1, 0); "
                 "INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (600000 + :i, 9600000 + :i, 'Bulk ' || :i); "
                 "i = i + 1; END END");
    std::vector<std::int64_t> ids;
    // The rIDs go in from the highest down, each followed by one from the 9700000 range that has
    // no record, so the list is neither sorted nor dense.
    for (int i = Count; i >= 1; --i) {
        ids.push_back(9600000 + i);
        ids.push_back(9700000 + i);  // nothing
    }
    ids.insert(ids.end(), ids.begin(), ids.begin() + 100);
    CExportRequest request(host.Services());
    QString error;
    ASSERT_TRUE(Run(request, QStringLiteral("ACCOUNT"), ids, {{"FULL_NAME", {}}}, error)) << error.toStdString();
    // Neither a repeated rID nor one without a record may add a row, so the count equals the
    // number of inserted accounts.
    ASSERT_EQ(request.GetRowCount(), Count);
    std::vector<std::int64_t> got;
    for (const CXmlRow& row : request.GetResponse().rows)
        got.push_back(row.rID);
    std::sort(got.begin(), got.end());
    // unique only finds equal neighbours, so it relies on the sort above. 3,000 different rIDs
    // from 9600001 to 9603000 leave no gap, so the count, this line and the two ends together
    // prove that no account is missing or doubled.
    EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());
    EXPECT_EQ(got.front(), 9600001);
    EXPECT_EQ(got.back(), 9600000 + Count);
    // Account i is named 'Bulk i', so a value taken from the wrong row would show here although
    // the rIDs are right.
    EXPECT_EQ(Value(request, 9601234, 0), QStringLiteral("Bulk 1234"));
}

TEST_F(XferConnected, NotesComeOrderedOnlyByAColumnPosition)
{
    // Position 12 of NOTE's columns is SUBJECT: notes 3 (A), 2 (B), 4 (C), 1.
    const std::vector<std::int64_t> ids = {NoteRID + 1, NoteRID + 2, NoteRID + 3, NoteRID + 4};
    // None of these is taken as a column position. The request must still succeed with its four
    // rows; their order is not checked.
    for (const int order : {0, -1, 99}) {
        CExportRequest request(host.Services());
        request.SetOrder1(order);
        QString error;
        ASSERT_TRUE(Run(request, QStringLiteral("NOTE"), ids, {{"SUBJECT", {}}}, error)) << error.toStdString();
        EXPECT_EQ(request.GetRowCount(), 4) << order;
    }
    CExportRequest ordered(host.Services());
    ordered.SetOrder1(12);
    QString error;
    ASSERT_TRUE(Run(ordered, QStringLiteral("NOTE"), ids, {{"SUBJECT", {}}}, error)) << error.toStdString();
    std::vector<QString> subjects;
    // Collected in the order of the response and not sorted, unlike the rIDs in the other tests.
    for (const CXmlRow& row : ordered.GetResponse().rows)
        subjects.push_back(row.values.at(0).value);
    // "C" comes before "Call back" because it is a prefix of it.
    EXPECT_EQ(subjects, (std::vector<QString> {"A", "B", "C", "Call back"}));
}

TEST_F(XferConnected, FailuresAnswerAnErrorThatTheRequesterReportsWordForWord)
{
    CExportRequest unknown(host.Services());
    QString error;
    // START is known and comes first, yet the unknown method after it fails the whole request: no
    // row is left over from the part that could have been answered.
    EXPECT_FALSE(Run(unknown, QStringLiteral("TASK"), {TaskRID + 1}, {{"START", {}}, {"NO_SUCH", {"1"}}}, error));
    EXPECT_EQ(error, QStringLiteral("<TASK> - Error: Unknown server export operation called: NO_SUCH"));
    EXPECT_EQ(host.CountLogged(QStringLiteral("Unknown server export operation called: NO_SUCH")), 1);
    EXPECT_EQ(unknown.GetRowCount(), 0);

    // A column the statement names no longer exists: the database's own text.
    host.Execute("ALTER TABLE OPPORTUNITY ALTER COLUMN REMIND_DATE TO REMIND_WHEN");
    CExportRequest broken(host.Services());
    // Only SUBJECT is asked for, but the error names REMIND_DATE: the worker's statement names
    // that column whatever methods the request holds.
    EXPECT_FALSE(Run(broken, QStringLiteral("OPPORTUNITY"), {OpportunityRID + 1}, {{"SUBJECT", {}}}, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("<OPPORTUNITY> - Error: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("REMIND_DATE"))) << error.toStdString();
    // One log line with the error and the statement.
    EXPECT_EQ(host.CountLogged(QStringLiteral("Column unknown")), 1);
    // The closing bracket ends the error text; the statement follows after a line break within the
    // same log entry.
    EXPECT_TRUE(host.Logged(QStringLiteral(")\r\nSELECT \"ID\", ")));

    // The other workers go on answering.
    EXPECT_EQ(Ask(QStringLiteral("FILE"), FileRID + 1, {"NAME", {}}), QStringLiteral("empty.txt"));
}

TEST_F(XferConnected, ADamagedRequestDocumentIsAnsweredWithAnError)
{
    struct Case {
        const char* what;
        QString body;  // the request's SOAP-BODY content
        QString error;
    };
    // The end of the document with a registered translator's name, so the cases fail over what
    // comes before it and not over an unknown worker.
    const QString tail = QStringLiteral("<TRANSLATOR>ACCOUNT</TRANSLATOR></export_request>");
    const Case cases[] = {
        {"no fields", "<export_request>" + tail, "XML serialization error near: "},
        {"broken methods", "<export_request><COUNT>0</COUNT><START>0</START><METHODS><METHOD/></METHODS>" + tail,
         "XML serialization error near: "},
        {"comment first", "<!-- x --><export_request>" + tail, "XML serialization error near: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSoapDocument request;
        zq::xml::XmlDocument parsed;
        // The wrapper element gives the parser a single root, which the case with a comment beside
        // export_request would not have by itself. The loop below then copies the children without
        // the wrapper, comment nodes included.
        ASSERT_TRUE(static_cast<bool>(parsed.setContent(QStringLiteral("<x>") + c.body + QStringLiteral("</x>"))));
        zq::xml::XmlNode body = request.GetSoapBody();
        for (zq::xml::XmlNode n = parsed.documentElement().firstChild(); !n.isNull(); n = n.nextSibling())
            body.appendCopy(n);

        CSoapDocument response;
        // Called directly because CExportRequest writes its document itself and would not produce
        // these damaged ones.
        host.Services()->Translate(request.GetDocument(), response.GetDocument(), 0);
        const zq::xml::XmlNode answer = response.GetSoapBody().firstChildElement();
        ASSERT_EQ(answer.nodeName(), QStringLiteral("error"));
        CXmlError read;
        zq::xml::XmlNode node = answer;
        read.Serialize(node, XML_READ);
        // Only the start is compared; the text after "near: " depends on where reading stopped.
        EXPECT_TRUE(read.text.startsWith(c.error)) << read.text.toStdString();
    }
}

} // namespace
