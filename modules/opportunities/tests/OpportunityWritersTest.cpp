// The writers of opportunities, product classes and their links, through the
// table objects the edition registered, on a scratch database: what each
// value becomes in its column, registration of new records, rewrites, the
// rows of an opportunity, and failures in the writer's own transaction and in
// the caller's.
#include "DealsTestSupport.h"

#include "core/JoinStrings.h"
#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"

#include <gtest/gtest.h>

namespace {

using zq::test::ModuleTestHost;
using namespace zq::dealstest;

// The database refuses a STATUS of 90 and more and the CODE "BAD".
void Constraints(zq::fb::FbSession& s)
{
    // The limits sit in the database, so a refusal comes from the insert itself: a STATUS of 95 or
    // 99 fails and 5 passes. The constraint's name appears in the message, and a test recognises
    // it there.
    s.execute("ALTER TABLE OPPORTUNITY ADD CONSTRAINT TEST_STATUS CHECK (STATUS IS NULL OR STATUS < 90)");
    s.execute("ALTER TABLE PRODUCT_CLS ADD CONSTRAINT TEST_CODE CHECK (CODE IS NULL OR CODE <> 'BAD')");
}

// Calls the table objects directly, without any window, and then reads the columns by SQL of its
// own, so that a wrong value in a writer's cache cannot hide a wrong value in the database.
class Writers : public ::testing::Test
{
protected:
    Writers() : host(DealsOptions(zq::test::ModuleHostOptions::Database::Embedded, Constraints)) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The objects are fetched by table number, the same number the registration of a record
        // carries in OID. They are borrowed from the host, and the assertions below stop a test
        // before a missing one is used.
        opportunities = host.Table<CDAOTabOpportunity>(37);
        classes = host.Table<CDAOTabProductCls>(45);
        products = host.Table<CDAOTabOpportunityProduct>(41);
        ASSERT_NE(opportunities, nullptr);
        ASSERT_NE(classes, nullptr);
        ASSERT_NE(products, nullptr);
    }

    // The count keeps its leading "=", which is enough for comparing two counts; arithmetic needs
    // substr(1) first.
    std::string Registrations() { return Value(host, "COUNT(*)", "REGISTRATION"); }
    // The condition travels in the table argument: for the column STATUS of the row 5, Value is
    // given "OPPORTUNITY WHERE ID = 5". The column may be an expression such as EXTRACT.
    std::string Column(const std::string& column, const char* table, std::int64_t id)
    {
        return Value(host, column, std::string(table) + " WHERE ID = " + std::to_string(id));
    }
    QString Text(const char* column, const char* table, std::int64_t id)
    {
        // Reads long text as a QString, so that characters beyond ASCII can be compared with what
        // was written. The first arg call fills %1 and %2 together and the second fills %3.
        return host.Database().SQL2String(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(QLatin1String(column),
                                                                                                QLatin1String(table)).arg(id),
                                          true);
    }

    ModuleTestHost host;
    CDAOTabOpportunity* opportunities = nullptr;
    CDAOTabProductCls* classes = nullptr;
    CDAOTabOpportunityProduct* products = nullptr;
};

// The narrowing to the fields' types is written out; the fields not named here keep the defaults
// of CTimestamp.
CTimestamp At(int year, int month, int day, int hour = 0, int minute = 0)
{
    CTimestamp t;
    t.year = static_cast<std::int16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    return t;
}

// Zero numbers, an empty subject and unset dates become NULL, while an empty TEXT is stored as an
// empty string. Each case also checks the registration that goes with the row.
TEST_F(Writers, OpportunityValuesAndTheirColumns)
{
    s_Opportunity full;
    full.SUBJECT = QStringLiteral("Offer for 'Smith' & Co");
    full.TEXT = QString::fromUtf8("Long text \xE4\xB8\xAD");
    full.SET0 = 1;
    full.RESPONSIBLE = 11;
    full.CLIENT = 12;
    full.STATUS = 2;
    full.DATE = At(2024, 5, 6, 10, 20);
    full.REMIND_DATE = At(2024, 6, 1);
    s_Opportunity noAccounts;
    noAccounts.RESPONSIBLE = -4;  // a user without an account: "not found"
    noAccounts.CLIENT = -1;

    // The pairs hold a column or an SQL expression and what Value gives for it. TEXT has a field
    // of its own because it is read through Text.
    struct Case {
        const char* name;
        s_Opportunity row;
        bool preRegistered;
        std::vector<std::pair<std::string, std::string>> columns;
        QString text;
    };
    const Case cases[] = {
        {"every value", full, false,
         {{"SUBJECT", "=Offer for 'Smith' & Co"}, {"SET0", "=1"}, {"RESPONSIBLE", "=11"}, {"CLIENT", "=12"},
          {"STATUS", "=2"}, {"EXTRACT(YEAR FROM \"DATE\")", "=2024"}, {"EXTRACT(MONTH FROM REMIND_DATE)", "=6"}},
         full.TEXT},
        {"empty values are NULL, an empty text is empty", s_Opportunity {}, false,
         {{"SUBJECT", "<null>"}, {"SET0", "<null>"}, {"RESPONSIBLE", "<null>"}, {"CLIENT", "<null>"},
          {"STATUS", "<null>"}, {"\"DATE\"", "<null>"}, {"REMIND_DATE", "<null>"}, {"TEXT", "="}},
         QString()},
        {"no account is NULL, never a negative reference", noAccounts, false,
         {{"RESPONSIBLE", "<null>"}, {"CLIENT", "<null>"}}, QString()},
        {"a record registered before keeps its REG_ID", full, true, {{"SUBJECT", "=Offer for 'Smith' & Co"}}, full.TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy: Add writes the new ID and REG_ID into the row it is given, and the case
        // itself is constant.
        s_Opportunity row = c.row;
        if (c.preRegistered) {
            // Makes a registration without a row: an empty opportunity is added and its row
            // deleted, which leaves its registration behind. The row under test then has a REG_ID
            // but no ID, so it must be inserted under the existing registration.
            s_Opportunity first;
            ASSERT_EQ(opportunities->Add(host.Database(), &first, Language, 1), 0);
            host.Execute("DELETE FROM OPPORTUNITY WHERE ID = " + std::to_string(first.ID));
            row.REG_ID = first.REG_ID;
        }
        // Counted after the preparation above, so the helper record's registration does not
        // disturb the comparison.
        const std::string before = Registrations();
        ASSERT_EQ(opportunities->Add(host.Database(), &row, Language, 1), 0);
        EXPECT_GT(row.ID, 0);
        ASSERT_GT(row.REG_ID, 0);
        if (c.preRegistered) {
            EXPECT_EQ(Registrations(), before);
        } else {
            // A new record adds exactly one registration, for example from "=7" to "=8"; the sign
            // is cut off before the numbers are compared.
            EXPECT_EQ(std::stoll(Registrations().substr(1)), std::stoll(before.substr(1)) + 1);
        }
        EXPECT_EQ(Column("REG_ID", "OPPORTUNITY", row.ID), "=" + std::to_string(row.REG_ID));
        // REG_ID is the row ID of the registration, so the same number finds it there.
        EXPECT_EQ(Column("OID", "REGISTRATION", row.REG_ID), "=37");
        EXPECT_EQ(Column("OTYPE", "REGISTRATION", row.REG_ID), "=1");
        for (const auto& [column, value] : c.columns)
            EXPECT_EQ(Column(column, "OPPORTUNITY", row.ID), value) << column;
        EXPECT_EQ(Text("TEXT", "OPPORTUNITY", row.ID), c.text);
        // The writer's own cache holds the row at once.
        EXPECT_EQ(opportunities->Get(host.Database(), row.ID).SUBJECT, c.row.SUBJECT);
    }
}

// The ID already set in the row decides for an update. Cleared values must overwrite the old ones,
// by the same rules as on insert: NULL for SUBJECT and SET0, an empty string for TEXT.
TEST_F(Writers, ARewriteChangesTheRowAndKeepsItsRegistration)
{
    s_Opportunity row = AddOpportunity(host, QStringLiteral("First"), QStringLiteral("text"), 1);
    const std::int64_t id = row.ID, rID = row.REG_ID;
    const std::string registrations = Registrations();
    row.SUBJECT.clear();
    row.SET0 = 0;
    row.TEXT.clear();
    row.STATUS = 3;
    ASSERT_EQ(opportunities->Add(host.Database(), &row, Language, 1), 0);
    EXPECT_EQ(row.ID, id);
    EXPECT_EQ(row.REG_ID, rID);
    EXPECT_EQ(Registrations(), registrations);
    EXPECT_EQ(Column("SUBJECT", "OPPORTUNITY", id), "<null>");
    EXPECT_EQ(Column("SET0", "OPPORTUNITY", id), "<null>");
    EXPECT_EQ(Column("TEXT", "OPPORTUNITY", id), "=");
    EXPECT_EQ(Column("STATUS", "OPPORTUNITY", id), "=3");
    // Still one row, so the second Add has not inserted a copy.
    EXPECT_EQ(Value(host, "COUNT(*)", "OPPORTUNITY"), "=1");
}

// The three columns treat empty input differently: an empty NAME becomes NULL, an empty CODE or
// DESCRIPTION an empty string. "<text>" is only a mark in the table for comparing the description
// through Text.
TEST_F(Writers, ProductClassValuesAndTheirColumns)
{
    const struct {
        const char* name;
        QString NAME, CODE, DESCRIPTION;
        std::string name_, code, description;
    } cases[] = {
        {"every value", QStringLiteral("Alpha"), QStringLiteral("A-1"), QStringLiteral("First class"), "=Alpha", "=A-1", "<text>"},
        {"an empty name is NULL, empty code and description are empty", QString(), QString(), QString(), "<null>", "=", "="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_ProductCls row;
        row.NAME = c.NAME;
        row.CODE = c.CODE;
        row.DESCRIPTION = c.DESCRIPTION;
        ASSERT_EQ(classes->Add(host.Database(), &row, Language), 0);
        ASSERT_GT(row.ID, 0);
        ASSERT_GT(row.REG_ID, 0);
        EXPECT_EQ(Column("OID", "REGISTRATION", row.REG_ID), "=45");
        EXPECT_EQ(Column("OTYPE", "REGISTRATION", row.REG_ID), "=1");
        // PRODUCT_CLS has no owners: the database owns its records, which carry no language.
        EXPECT_EQ(Column("UMASK", "REGISTRATION", row.REG_ID), "=0");
        EXPECT_EQ(Column("NAME", "PRODUCT_CLS", row.ID), c.name_);
        EXPECT_EQ(Column("CODE", "PRODUCT_CLS", row.ID), c.code);
        if (c.description == "<text>") {
            EXPECT_EQ(Text("DESCRIPTION", "PRODUCT_CLS", row.ID), c.DESCRIPTION);
        } else {
            EXPECT_EQ(Column("DESCRIPTION", "PRODUCT_CLS", row.ID), c.description);
        }
    }
}

TEST_F(Writers, TheProductsOfAnOpportunity)
{
    // The one without products is stored first: a comparison other than
    // "equal" would give it the later one's products.
    const s_Opportunity without = AddOpportunity(host, QStringLiteral("Without"));
    const s_Opportunity with = AddOpportunity(host, QStringLiteral("With products"));
    const s_ProductCls a = AddProductClass(host, QStringLiteral("A")), b = AddProductClass(host, QStringLiteral("B"));
    // The later class is linked first, so the order of insertion differs from the order of the
    // arguments used below.
    for (const std::int64_t product : {b.ID, a.ID}) {
        s_OpportunityProduct row;
        // A link carries the REG_ID of its opportunity and gets none of its own, which is why the
        // number of registrations must not change.
        row.REG_ID = with.REG_ID;
        row.OPPORTUNITY = with.ID;
        row.PRODUCT = product;
        const std::string registrations = Registrations();
        ASSERT_EQ(products->Add(host.Database(), &row), 0);
        EXPECT_GT(row.ID, 0);
        EXPECT_EQ(Registrations(), registrations) << "the rows have no registration of their own";
    }
    CArrayEx<s_OpportunityProduct> rows;
    EXPECT_EQ(products->Find(host.Database(), with.ID, rows), 2);
    for (const auto& row : rows) {
        EXPECT_EQ(row.OPPORTUNITY, with.ID);
        EXPECT_EQ(row.REG_ID, with.REG_ID);
    }
    // The array starts with an entry of its own to show that GetProducts appends: the 7 stays in
    // front, and the result is the new size of 3, not the 2 products found.
    CExtIDArray ids {7};
    EXPECT_EQ(products->GetProducts(host.Database(), with.ID, ids), 3);
    // The 7 is left out of the sorting; the products may come in either order, so both sides are
    // put in ascending order.
    std::sort(ids.begin() + 1, ids.end());
    EXPECT_EQ(ids, (CExtIDArray {7, std::min(a.ID, b.ID), std::max(a.ID, b.ID)}));

    CArrayEx<s_OpportunityProduct> none;
    EXPECT_EQ(products->Find(host.Database(), without.ID, none), 0);
    EXPECT_TRUE(none.empty());
    CExtIDArray noIDs;
    EXPECT_EQ(products->GetProducts(host.Database(), without.ID, noIDs), 0);
}

// A refused insert in the writer's own transaction: nothing stays, the user
// is told, and the row is as it was, so that the next try inserts.
TEST_F(Writers, AFailedInsertLeavesNothingAndTheNextTryInserts)
{
    const std::string registrations = Registrations();
    s_Opportunity row;
    row.SUBJECT = QStringLiteral("Refused");
    row.STATUS = 95;
    // With no transaction open, the writer uses its own, and the refusal comes back as -1 with a
    // message instead of an exception.
    EXPECT_EQ(opportunities->Add(host.Database(), &row, Language, 1), -1);
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(row.REG_ID, 0);
    EXPECT_EQ(Registrations(), registrations) << "the registration went with the row";
    EXPECT_EQ(Value(host, "COUNT(*)", "OPPORTUNITY"), "=0");
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("TEST_STATUS"))) << host.Answers().LastText().toStdString();
    EXPECT_TRUE(host.Logged(QStringLiteral("CDAOTabOpportunity::Add: ")));
    // A transaction left open here would make the next Add take it for the caller's and throw on
    // failure instead of returning -1.
    EXPECT_TRUE(host.Database().NoTransPending());

    // The same object is used again. Had the failed try left an ID or REG_ID in it, this call
    // would go for a record that does not exist.
    row.STATUS = 5;
    ASSERT_EQ(opportunities->Add(host.Database(), &row, Language, 1), 0);
    EXPECT_GT(row.ID, 0);
    EXPECT_EQ(Column("STATUS", "OPPORTUNITY", row.ID), "=5");

    // Too long for its column: refused before anything is written, the class as it was.
    s_ProductCls cls;
    cls.NAME = QString(256, u'n');
    const std::string before = Registrations();
    EXPECT_EQ(classes->Add(host.Database(), &cls, Language), -1);
    EXPECT_EQ(cls.ID, 0);
    EXPECT_EQ(cls.REG_ID, 0);
    EXPECT_EQ(Registrations(), before);
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("too long"))) << host.Answers().LastText().toStdString();
}

// Inside the caller's transaction the error reaches the caller, who rolls
// back everything the transaction wrote.
TEST_F(Writers, InTheCallersTransactionTheErrorReachesTheCaller)
{
    CExtDatabase& db = host.Database();
    const std::string registrations = Registrations();
    // Counted before the transaction so that the comparison at the end shows whether either
    // failing writer put up a message.
    const int messages = host.Answers().Count();
    s_Opportunity good, bad;
    good.SUBJECT = QStringLiteral("good");
    bad.SUBJECT = QStringLiteral("bad");
    bad.STATUS = 99;
    s_ProductCls badClass;
    badClass.CODE = QStringLiteral("BAD");
    ASSERT_TRUE(db.BeginTrans());
    // A write that succeeds comes first, so that the rollback has something to undo: its row and
    // its registration must both be gone afterwards.
    EXPECT_EQ(opportunities->Add(db, &good, Language, 1), 0);
    EXPECT_THROW(opportunities->Add(db, &bad, Language, 1), CDBException);
    EXPECT_THROW(classes->Add(db, &badClass, Language), CDBException);
    // Two failures have passed through by now, and neither may have committed or rolled back what
    // it did not begin.
    EXPECT_FALSE(db.NoTransPending()) << "the caller's transaction stays the caller's";
    db.Rollback();
    EXPECT_EQ(bad.ID, 0);
    EXPECT_EQ(bad.REG_ID, 0);
    EXPECT_EQ(badClass.ID, 0);
    EXPECT_EQ(badClass.REG_ID, 0);
    EXPECT_EQ(Registrations(), registrations);
    EXPECT_EQ(Value(host, "COUNT(*)", "OPPORTUNITY"), "=0");
    EXPECT_EQ(host.Answers().Count(), messages) << "the caller decides what the user is told";
    // The failure is silent for the user but still written to the log, under the writer's name.
    EXPECT_TRUE(host.Logged(QStringLiteral("CDAOTabProductCls::Add: ")));
}

} // namespace
