// The fixture of the export worker tests.
#include "modules/export/workers/tests/XferTestSupport.h"

#include "core/db/CoreBridge.h"

namespace zq::xfertest {

namespace {

// Fills a scratch database by SQL and sends export requests to a host running on it. The
// constructor hands SeedFixture to the host as its seed and SetUp starts the host; after that Run,
// Value and Ask can be used. In the seed, records go through Insert, which writes the registration
// and then the record row, both numbered from one rID. Column values are pasted into the
// statements as they stand, so callers pass finished SQL literals, quotes included. The tests
// compare against these exact values, so a change to a seeded row can break them.
const std::string ThisDatabase = "(SELECT CAST(\"VALUE\" AS INTEGER) FROM AOPTION WHERE NAME = 'DBID')";

using Columns = std::vector<std::pair<std::string, std::string>>;

// A literal of a column in the stored text encoding (TEXT, REMIND_TEXT).
std::string Stored(const QString& text)
{
    // A hexadecimal literal carries the encoded bytes unchanged, with no quotes or control
    // characters to escape.
    return "x'" + zq::db::bridge::EncodeStored(text).toHex().toStdString() + "'";
}

// Account(s, 3, ...) writes rID 9100003 and row ID 100003, with OID 104 and OTYPE 1.
void Account(zq::fb::FbSession& s, int n, const Columns& columns)
{
    Insert(s, "ACCOUNT", 104, 1, AccountRID + n, columns);
}

} // namespace

// Written as INSERT ... SELECT so that the owner can be looked up in AOPTION within the same
// statement; RDB$DATABASE has exactly one row, so exactly one registration results. The rID serves
// twice: 9100001 becomes the ID 9100001 and the text REG_ID '9100001'.
void Register(zq::fb::FbSession& s, std::int64_t rID, const std::string& table, int oid, int otype)
{
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT " +
              std::to_string(rID) + ", '" + std::to_string(rID) + "', '" + table + "', " + ThisDatabase + ", " +
              std::to_string(otype) + ", " + std::to_string(oid) + ", 1, 0 FROM RDB$DATABASE");
}

// Registers the record first, then writes its row. For task 3 the second statement is INSERT INTO
// TASK (ID, REG_ID, "TYPE", "PRIORITY") VALUES (200003, 9200003, 1, 0). Columns that are not given
// are left to the table.
void Insert(zq::fb::FbSession& s, const std::string& table, int oid, int otype, std::int64_t rID, const Columns& columns)
{
    Register(s, rID, table, oid, otype);
    std::string names = "ID, REG_ID";
    std::string values = std::to_string(RowID(rID)) + ", " + std::to_string(rID);
    for (const auto& [name, value] : columns) {
        // Quoted because names such as DATE are reserved words. Quoted names are case sensitive in
        // Firebird, so callers must spell them as the table does.
        names += ", \"" + name + "\"";
        values += ", " + value;
    }
    s.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
}

void SeedFixture(zq::fb::FbSession& s)
{
    // Index list 5, the legal forms, is that of a new database.
    // Two countries (their names are strings) and a long string.
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (8101, 0, 1021, " + Stored("Ruritania") + ")");
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (8102, 0, 1021, " + Stored("Freedonia") + ")");
    // NAME holds the ID of a STRING row, not a text. Account 1 therefore reaches its citizenship
    // in two steps: 8201 gives 8101, and that gives "Ruritania".
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, REG_ID, NAME, CODE) VALUES (8201, 0, 8101, 'RU')");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, REG_ID, NAME, CODE) VALUES (8202, 0, 8102, 'FR')");
    // Account 1 refers to this text by its ID 8301 in OTHER.
    s.execute("INSERT INTO STRING2 (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (8301, 0, 1021, " + Stored("Prefers mail.") + ")");

    // Accounts, one per case of the account table.
    Account(s, 1, {{"NAME", "'Ann Smith'"}, {"RESIDENCE_STREET", "'Main'"}, {"RESIDENCE_NUMBER", "'5'"},
                   {"RESIDENCE_APP", "'2'"}, {"RESIDENCE_ZIP", "'10000'"}, {"RESIDENCE_CITY", "'Town'"},
                   {"SET0", "0"}, {"MARITAL_STATUS", "0"}, {"COMPANY_FORM", "2"}, {"CITIZENSHIP", "8201"},
                   {"OTHER", "8301"}, {"CONTACT_MAIL", "'a@x.example'"}, {"CONTACT_MAIL2", "'b@x.example'"},
                   {"CONTACT_MAIL3", "'c@x.example'"}, {"CONTACT_URL", "'www.a.example'"},
                   {"CONTACT_URL2", "'www.b.example'"}, {"DATEOFBIRTH", "'1980-04-07 08:09:10'"}});
    // A street without a house number or postcode; account 3 has an apartment and a postcode but
    // no street. Address tests need these gaps, so do not fill them in.
    Account(s, 2, {{"NAME", "'Bob'"}, {"RESIDENCE_STREET", "'High Street'"}, {"RESIDENCE_APP", "'7b'"},
                   {"RESIDENCE_CITY", "'Ville'"}, {"RESIDENCE_COUNTRY", "8202"}, {"RESIDENCE_STATE", "'North'"},
                   {"CONTACT_FAX", "'+1 555 0100'"}, {"SET0", "1"}, {"MARITAL_STATUS", "1"}});
    Account(s, 3, {{"NAME", "'Cy'"}, {"RESIDENCE_APP", "'12'"}, {"RESIDENCE_ZIP", "'99'"}, {"MARITAL_STATUS", "2"},
                   {"COMPANY_FORM", "77"}, {"RESIDENCE_COUNTRY", "8201"}});
    Account(s, 4, {{"NAME", "'Dee'"}, {"CONTACT_TEL", "'1'"}, {"CONTACT_MOBILE", "'2'"}, {"CONTACT_PHONE3", "'3'"},
                   {"NAME_DETAIL", "'Sales'"}});

    // Tasks.
    Insert(s, "TASK", 35, 2, TaskRID + 1,
           {{"TEXT", Stored("Call the supplier about the late delivery")}, {"TYPE", "4"}, {"PRIORITY", "2"},
            {"DATE", "'2026-03-05 14:30:00'"}, {"DURATION", "90"}, {"SUBJECT", "'Supplier'"}});
    Insert(s, "TASK", 35, 2, TaskRID + 2,
           {{"TYPE", "2"}, {"PRIORITY", "7"}, {"DATE", "'2026-12-31 23:00:00'"}, {"DURATION", "120"}});
    // Has no text, date, duration or subject, for answers about columns that were never set.
    Insert(s, "TASK", 35, 1, TaskRID + 3, {{"TYPE", "1"}, {"PRIORITY", "0"}});

    // Notes: reminder bits 1 (2), 3 (8) and both (10).
    const std::string hundred = Stored(QString(100, QLatin1Char('x')));
    Insert(s, "NOTE", 103, 3, NoteRID + 1,
           {{"TEXT", Stored("abcdefghijklmnopqrstuvwxy")}, {"SET0", "2"}, {"DATE", "'2026-02-01 09:15:00'"},
            {"SUBJECT", "'Call back'"}, {"REMIND_DATE", "'2026-02-02 10:00:00'"}, {"REMIND_TEXT", Stored("again")}});
    // The subjects run against the rIDs: by subject the notes come as 3, 2, 4, 1. Rows that merely
    // kept the order of insertion would fail the ordering test.
    Insert(s, "NOTE", 103, 1, NoteRID + 2, {{"TEXT", hundred}, {"SET0", "8"}, {"SUBJECT", "'B'"}});
    Insert(s, "NOTE", 103, 4, NoteRID + 3, {{"SET0", "10"}, {"SUBJECT", "'A'"}});
    Insert(s, "NOTE", 103, 1, NoteRID + 4, {{"SET0", "0"}, {"SUBJECT", "'C'"}, {"TEXT", Stored("line one\r\nline\ttwo")}});

    // Documents: an empty file and a folder.
    Insert(s, "JFILE3", 101, 1, FileRID + 1, {{"NAME", "'empty.txt'"}, {"SIZE", "0"}});
    Insert(s, "JFILE3", 101, 2, FileRID + 2, {{"NAME", "'Letters'"}, {"SIZE", "12345"}});

    // Opportunities: a client account (ID of the ACCOUNT row) and none.
    Insert(s, "OPPORTUNITY", 37, 1, OpportunityRID + 1,
           {{"SUBJECT", "'Big deal'"}, {"STATUS", "3"}, {"CLIENT", std::to_string(RowID(AccountRID + 4))},
            {"RESPONSIBLE", std::to_string(RowID(AccountRID + 1))}, {"DATE", "'2026-05-06 07:08:09'"},
            {"TEXT", Stored("Twelve chars")}});
    // CLIENT and RESPONSIBLE hold row IDs, not rIDs: opportunity 1 stores 9100004 - 9000000 =
    // 100004 as its client. The 0 here names no account.
    Insert(s, "OPPORTUNITY", 37, 1, OpportunityRID + 2, {{"SUBJECT", "'Small'"}, {"STATUS", "0"}, {"CLIENT", "0"}});
}

// The options are built in a lambda because the host takes them when it is constructed, before the
// constructor's body could fill them in.
XferConnected::XferConnected()
    : host([] {
          zq::test::ModuleHostOptions o;
          o.modules = {QStringLiteral("zqAdminXfer")};
          o.seed = SeedFixture;
          return o;
      }())
{}

void XferConnected::SetUp()
{
    // Started here and not in the constructor, because ASSERT_TRUE cannot be used in a
    // constructor. A fatal failure in SetUp also keeps gtest from running the test body on a host
    // that did not start.
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
}

// Methods are added to those the request already has, and their order in calls becomes the index
// that Value expects. Settings Run does not touch, such as SetOrder1, can be made on the request
// beforehand.
bool XferConnected::Run(CExportRequest& request, const QString& translator, const std::vector<std::int64_t>& ids,
                        const std::vector<Call>& calls, QString& error)
{
    request.SetTranslator(translator);
    request.SetIDs(ids);
    for (const Call& c : calls)
        request.AddMethod(c.name, c.parameters);
    return request.Execute(error, false);
}

// The response finds a value by the method's mID, so the index is first turned into that ID
// through the request's own methods; it must be below their number. "<no row>" means the record
// was not answered, "<no column>" that its row lacks this method's value.
QString XferConnected::Value(const CExportRequest& request, std::int64_t rID, std::size_t call)
{
    const auto& rows = request.GetResponse().rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].rID == rID) {
            const QString* v = request.GetResponse().FindValue(static_cast<int>(r), request.GetMethods()[call].mID);
            return v ? *v : QStringLiteral("<no column>");
        }
    return QStringLiteral("<no row>");
}

// Uses a request of its own, so the single method has index 0. A failure comes back as text and
// shows up in the caller's comparison.
QString XferConnected::Ask(const QString& translator, std::int64_t rID, const Call& call)
{
    CExportRequest request(host.Services());
    QString error;
    if (!Run(request, translator, {rID}, {call}, error))
        return QStringLiteral("<error: %1>").arg(error);
    return Value(request, rID, 0);
}

} // namespace zq::xfertest
