// What a new database holds for the modules, read through the table objects:
// the allowed links of every relation index, the currencies' table object
// and the long descriptions of shares and translation entries; the named
// table IDs against the tables the database lists.
#include "CatalogueFixture.h"

#include "catalogue/CDAOTabCurrency.h"

#include "core/StoredText.h"

#include <map>
#include <set>
#include <string>
#include <tuple>

using namespace zq::cattest;

namespace {

using Kind = std::pair<std::int64_t, int>;  // (table, object type)
using Pair = std::tuple<std::int64_t, int, std::int64_t, int>;

// Compares what a newly created database holds with lists written out here, and checks that rows
// read through the table objects keep their values and full length. The small builders produce
// kinds of records as (table, object type), and the first test multiplies them out into the links
// it expects. Sets and maps are compared in both directions, so a missing row is noticed as well
// as an extra one. The tests for links and table IDs each create a database of their own, while
// those for currencies and long texts add rows to the suite's database.
std::vector<Kind> KindsOf(std::int64_t table, int first, int last)
{
    std::vector<Kind> out;
    for (int t = first; t <= last; ++t)
        out.push_back({table, t});
    return out;
}

// Puts the lists one after the other without sorting or removing duplicates. The size of Every is
// compared with a row count below, so a kind may not be passed in twice.
std::vector<Kind> Join(std::initializer_list<std::vector<Kind>> parts)
{
    std::vector<Kind> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The constants from here on build on one another and are initialised in the order they are
// written, so each must stand below those it uses. KindsOf(104, 1, 4) gives (104, 1) to (104, 4).
const std::vector<Kind> Accounts = KindsOf(104, 1, 4);
const std::vector<Kind> Notes = KindsOf(103, 1, 5);
const std::vector<Kind> Tasks = KindsOf(35, 1, 3);
const std::vector<Kind> Documents = KindsOf(101, 1, 2);
const std::vector<Kind> Opportunity = {{37, 1}};
const std::vector<Kind> Entries = KindsOf(102, 1, 2);
// Every kind of record a new database knows.
const std::vector<Kind> NotEntries = Join({{{30, 1}}, Tasks, Opportunity, {{38, 1}}, {{45, 1}}, {{67, 1}}, {{72, 1}},
                                           {{81, 1}}, {{88, 1}}, Documents, Notes, Accounts, {{110, 1}}, {{111, 1}}});
// These are 24 kinds from NotEntries and 2 from Entries, 26 in all.
const std::vector<Kind> Every = Join({NotEntries, Entries});

// Within a group each kind of the first side may link to each of the second, and the groups of an
// index are added up. Index 10405 allows 1 x 4 links from its first group and 1 x 1 from its
// second, so 5 rows.
struct Allowed {
    std::int64_t relIndex;
    std::vector<std::pair<std::vector<Kind>, std::vector<Kind>>> groups;  // first side x second side
};

std::string Text(const Pair& p)
{
    return "(" + std::to_string(std::get<0>(p)) + ", " + std::to_string(std::get<1>(p)) + ") -> ("
           + std::to_string(std::get<2>(p)) + ", " + std::to_string(std::get<3>(p)) + ")";
}

// Bytes of a text in the two-byte stored form.
std::string Stored(const QString& text)
{
    std::string out;
    for (const QChar c : text) {
        // The low byte is written before the high one, and each character takes two bytes, so
        // 1,025 characters become 2,050 bytes.
        const std::uint16_t pair = EncodeDBChar(c.unicode());
        out.push_back(static_cast<char>(pair & 0xFF));
        out.push_back(static_cast<char>(pair >> 8));
    }
    return out;
}

} // namespace

TEST_F(CatalogueTest, ANewDatabaseAllowsTheLinksOfTheModules)
{
    // A database of its own, as the creation step leaves it (the suite's
    // database holds rows the other tests add).
    const zq::test::ScratchDatabase fresh;
    // Declared after fresh, so the connection is destroyed before the database it is open on.
    CExtDatabase conn(CExtDatabase::Firebird);
    ASSERT_TRUE(conn.OpenEx(ConnectString(fresh)));
    CDAODynamicTableList tables;
    zq::catalogue::CSystemTables t(&tables, &stringLocal);

    const Allowed table[] = {
        {4, {{Entries, NotEntries}}},
        {3501, {{Tasks, Join({Accounts, Notes, Opportunity, Documents})}}},
        {3505, {{{{35, 3}}, {{35, 2}}}}},
        {3591, {{Tasks, Accounts}}},
        {3592, {{Tasks, Accounts}}},
        {3791, {{Opportunity, Accounts}}},
        {3792, {{Opportunity, Accounts}}},
        {10101, {{Documents, Join({Accounts, Tasks, Opportunity, Notes})}}},
        {10105, {{{{101, 2}}, Documents}}},
        {10301, {{Notes, Every}}},
        {10303, {{KindsOf(103, 2, 5), Accounts}}},
        {10304, {{KindsOf(103, 2, 5), Accounts}}},
        {10391, {{Notes, Accounts}}},
        {10392, {{Notes, Accounts}}},
        {10405, {{{{104, 4}}, Accounts}, {{{104, 3}}, {{104, 2}}}}},
        {11002, {{{{110, 1}}, Accounts}}},
    };
    std::set<std::int64_t> known;
    for (const Allowed& a : table) {
        SCOPED_TRACE(a.relIndex);
        known.insert(a.relIndex);
        // Expands the groups into single links. For index 3501 these are 3 kinds of tasks times 4
        // + 5 + 1 + 2 = 12 targets, so 36 rows.
        std::set<Pair> expected;
        for (const auto& [from, to] : a.groups)
            for (const Kind& f : from)
                for (const Kind& k : to)
                    expected.insert({f.first, f.second, k.first, k.second});

        CObjectRelationAllowArray rows;
        // The count is compared before the rows are put into a set, because the set would hide a
        // link that is stored twice.
        EXPECT_EQ(t.m_tabObjectRelationAllow.Find(conn, a.relIndex, rows), int(expected.size()));
        std::set<Pair> found;
        for (const s_ObjectRelationAllow& r : rows) {
            const Pair p {r.OID, r.OTYPE, r.LINK_OID, r.LINK_OTYPE};
            EXPECT_TRUE(found.insert(p).second) << "listed twice: " << Text(p);
            EXPECT_EQ(r.REL_INDEX, a.relIndex);
        }
        // The two loops name each link that differs, where comparing the sets as a whole would
        // only say that they are unequal.
        for (const Pair& p : expected)
            EXPECT_TRUE(found.count(p)) << "missing: " << Text(p);
        for (const Pair& p : found)
            EXPECT_TRUE(expected.count(p)) << "not expected: " << Text(p);
    }
    // No other index is seeded, and the kinds named are the kinds of the database.
    CExtIDArray indexes;
    conn.SQL(indexes, QStringLiteral("SELECT DISTINCT REL_INDEX FROM OBJECT_RELATION_ALLOW"), true);
    EXPECT_EQ(std::set<std::int64_t>(indexes.begin(), indexes.end()), known);
    // The equal count and the lookup of each kind below belong together: all 26 are found and
    // there are 26 rows, so no unknown kind can be left over.
    EXPECT_EQ(conn.SQL(QStringLiteral("SELECT COUNT(*) FROM OBJECT_TYPE"), true), std::int64_t(Every.size()));
    tables.Add(&t.m_tabObjectType, false);
    t.m_tabObjectType.SetCacheType(1, 17);
    // The condition holds for each row, so the whole table is loaded before the lookups start.
    t.m_tabObjectType.DBLoad(conn, QStringLiteral("1 = 1"));
    for (const Kind& k : Every) {
        s_ObjectType type;
        EXPECT_GT(t.m_tabObjectType.Find(conn, k.first, k.second, &type), 0) << k.first << ":" << k.second;
        EXPECT_GT(type.ICON, 0) << "every kind has its picture: " << k.first << ":" << k.second;
    }
    // NULL is asked for separately because in SQL the comparison NULL <= 0 is not true, and such
    // rows would be missed.
    EXPECT_EQ(conn.SQL(QStringLiteral("SELECT COUNT(*) FROM OBJECT WHERE ICON IS NULL OR ICON <= 0"), true), 0);
    tables.Reset(true);
    conn.Close();
}

TEST_F(CatalogueTest, CurrenciesAreReadLikeTheOtherCodeLists)
{
    // The three IDs differ, so a mix-up of ID, REG_ID and DESCRIPTION would show when the row is
    // read back.
    Exec("INSERT INTO CURRENCY (ID, REG_ID, NAME, DESCRIPTION) VALUES (76001, 76002, 'EUR', 76003)");
    CDAOTabCurrency currencies;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        list->Reset(true);
        Register(currencies, type);
        const s_Currency row = currencies.Get(*db, 76001);
        EXPECT_EQ(row.REG_ID, 76002);
        EXPECT_EQ(row.NAME, "EUR");
        EXPECT_EQ(row.DESCRIPTION, 76003);
        // The INSERT gives no UPDATE_TIME, so the database itself has to fill it in.
        EXPECT_FALSE(row.UPDATE_TIME.IsNull());
        EXPECT_EQ(currencies.GetDisplayValue(*db, 76001, 0, 0).GetText(), "EUR");
    }
    // currencies is local to this test while list belongs to the fixture, so its registration is
    // cleared before the object goes out of scope.
    list->Reset(true);
    // A currency's description belongs to it: deleting the currency deletes it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM EXPORT_PAIR WHERE ATABLE0 = 72 AND ATABLE1 = 69 AND \"_COLUMN\" = "
                     "'DESCRIPTION' AND \"TYPE\" = 68"),
              1);
    EXPECT_EQ(Scalar("SELECT \"TYPE\" FROM ATABLE WHERE ID = 72 AND NAME = 'CURRENCY'"), 4);
}

TEST_F(CatalogueTest, AnEntryDescriptionHoldsItsFullLength)
{
    QString longest;
    // Repeats a character beyond Latin-1, an ASCII one and one from the upper half of Latin-1. A
    // lost or shifted character, or one cut to a single byte, therefore changes the text.
    for (int i = 0; i < 1025; ++i)
        longest.append(QChar(i % 3 == 0 ? u'\u010D' : i % 3 == 1 ? u'a' : u'\u00DF'));
    auto s = s_scratch->attach();
    // The bytes are written directly in the stored form, so reading them through the table object
    // has to decode them.
    s.execute("INSERT INTO COMMON (ID, NAME, TEXT, WHAT) VALUES (77001, 'long', '" + Stored(longest) + "', '')");
    const s_Common row = tabs->m_tabCommon.Get(*db, 77001);
    EXPECT_EQ(row.TEXT.size(), 1025);
    EXPECT_EQ(row.TEXT, longest);
    EXPECT_EQ(tabs->m_tabCommon.GetDisplayValue(*db, 77001, 0, 0).GetText(), longest);

    // One character more is refused by the database and nothing is written.
    try {
        s.execute("INSERT INTO COMMON (ID, NAME, TEXT, WHAT) VALUES (77002, 'too long', '"
                  + Stored(longest + QStringLiteral("x")) + "', '')");
        ADD_FAILURE() << "a text of 1,026 characters was stored";
    } catch (const zq::fb::FbError& e) {
        // The message is checked so that another failure, such as a broken statement, does not
        // pass for the length limit.
        EXPECT_NE(std::string(e.what()).find("truncation"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMMON WHERE ID = 77002"), 0);
}

TEST_F(CatalogueTest, TheNamedTableIdsAreTheTablesOfANewDatabase)
{
    const zq::test::ScratchDatabase fresh;
    CExtDatabase conn(CExtDatabase::Firebird);
    ASSERT_TRUE(conn.OpenEx(ConnectString(fresh)));
    const std::map<std::string, std::int64_t> named = {
        {"OBJECT", daoOBJECT}, {"OBJECT_TYPE", daoOBJECT_TYPE}, {"LANGUAGE_DOMAIN", daoLANGUAGE_DOMAIN},
        {"TASK", daoTASK}, {"OPPORTUNITY", daoOPPORTUNITY}, {"SPECIALS", daoSPECIALS}, {"STRING", daoSTRING},
        {"STRING_LOCAL", daoSTRING_LOCAL}, {"OPPORTUNITY_PRODUCT", daoOPPORTUNITY_PRODUCT},
        {"PRODUCT_CLS", daoPRODUCT_CLS}, {"RID_TRANSLATION", daoRID_TRANSLATION},
        {"TRANSLATION_CONTEXT", daoTRANSLATION_CONTEXT}, {"EXPORT_PAIR", daoEXPORT_PAIR}, {"TRANSFER", daoTRANSFER},
        {"REGISTRATION", daoREGISTRATION}, {"TRANSFER_IMPORT", daoTRANSFER_IMPORT}, {"LINDEX", daoLINDEX},
        {"STRING2", daoSTRING2}, {"STRING_LOCAL2", daoSTRING_LOCAL2}, {"CURRENCY", daoCURRENCY},
        {"LINDEX_ELEM", daoLINDEX_ELEM}, {"GEOGRAPHIC_CLASSIFICATION", daoGEOGRAPHIC_CLASSIFICATION},
        {"TRANSLATION", daoTRANSLATION}, {"TRANSLATION_LOCAL", daoTRANSLATION_LOCAL},
        {"EXPORT_COLUMN", daoEXPORT_COLUMN}, {"JFILE3", daoJFILE3}, {"COMMON", daoCOMMON}, {"NOTE", daoNOTE},
        {"ACCOUNT", daoACCOUNT}, {"AUSER", daoAUSER}, {"AGROUP", daoAGROUP}, {"ABASE", daoABASE},
        {"AUSER_GROUP", daoAUSER_GROUP}, {"AOPTION", daoAOPTION}, {"ATABLE", daoATABLE},
        {"TASK_RECURRENCE", daoTASK_RECURRENCE}, {"AUSER_OBJECT", daoAUSER_OBJECT},
        {"OBJECT_RELATION", daoOBJECT_RELATION}, {"OBJECT_RELATION_ALLOW", daoOBJECT_RELATION_ALLOW},
        {"OBJECT_RELATION2", daoOBJECT_RELATION2},
    };
    CExtStringArray rows;
    // Name and ID are joined into one text so that a row fits a single string, for example
    // CURRENCY=72. TRIM removes blanks that would otherwise stand before the equals sign.
    ASSERT_TRUE(conn.SQL(rows, QStringLiteral("SELECT TRIM(NAME) || '=' || ID FROM ATABLE"), true));
    std::map<std::string, std::int64_t> atable;
    for (const QString& row : rows) {
        // The split is at the last equals sign, since the ID after it consists of digits only.
        const qsizetype at = row.lastIndexOf(u'=');
        // emplace returns false for a name already present, so a table listed twice is reported
        // instead of being dropped by the map.
        EXPECT_TRUE(atable.emplace(row.left(at).toStdString(), row.mid(at + 1).toLongLong()).second) << row.toStdString();
    }
    EXPECT_EQ(atable, named);

    // Every system table object carries the ID of its table's row.
    CDAODynamicTableList tables;
    zq::catalogue::CSystemTables t(&tables, &stringLocal);
    // Goes from the table objects to the rows only: a table listed in ATABLE without a system
    // table object is no failure here.
    for (CDataAccessObjectBase* table : t.All()) {
        const std::string name = table->GetTableName().toStdString();
        SCOPED_TRACE(name);
        // Ends the test for an unknown name, because at() below would throw for it.
        ASSERT_TRUE(atable.count(name));
        EXPECT_EQ(table->GetTableID(), atable.at(name));
    }
    conn.Close();
}
