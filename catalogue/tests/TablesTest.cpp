// Every system table object reads its rows by ID under each cache type; the
// Add operations insert and update; registration identity lookups; links;
// users, bases and options.
#include "CatalogueFixture.h"

using namespace zq::cattest;

namespace {

// A row each table accepts: its NOT NULL columns filled.
QString InsertFor(const QString& table, std::int64_t id)
{
    const QString n = QString::number(id);
    // REG_ID is the ID with a 9 in front, so it differs for each ID: 60001 gives '960001'.
    if (table == "REGISTRATION")
        return "INSERT INTO REGISTRATION (ID, REG_ID, OTYPE) VALUES (" + n + ", '9" + n + "', 0)";
    if (table == "AUSER" || table == "AGROUP" || table == "ATABLE")
        return "INSERT INTO " + table + " (ID, NAME) VALUES (" + n + ", 'N" + n + "')";
    if (table == "ABASE")
        return "INSERT INTO ABASE (ID, NAME, DB_ID) VALUES (" + n + ", 'N" + n + "', " + n + ")";
    // The quotes let a table name that is also an SQL keyword through.
    return "INSERT INTO \"" + table + "\" (ID) VALUES (" + n + ")";
}

} // namespace

// Each table gets one row of its own, which is then read under six cache types in turn. The two
// traces name the table and the type when a check fails.
TEST_F(CatalogueTest, EveryTableReadsByIdUnderEachCacheType)
{
    auto all = tabs->All();
    ASSERT_EQ(all.size(), 30u);
    std::int64_t id = 60000;
    for (CDataAccessObjectBase* t : all) {
        SCOPED_TRACE(t->GetTableName().toStdString());
        // Counted up before use: the first table gets 60001 and the thirtieth 60030, so no two
        // tables share an ID.
        ++id;
        Exec(InsertFor(t->GetTableName(), id));
        for (int type : {0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(type);
            // This empties the cache and sets the counters to zero, so the counts below belong to
            // one type alone.
            t->SetCacheType(type, 17);
            // Types 1 and 2 answer from the map without asking the database, so the row has to be
            // loaded first. The condition brings in just this row.
            if (type == 1 || type == 2)
                t->DBLoad(*db, QStringLiteral("ID = %1").arg(id));
            // A separate variable, so that id stays as it is for the checks below whatever the
            // call does with its argument.
            std::int64_t asked = id;
            t->CheckElement(*db, asked); // reads through GetElement; answers FALSE for every table
            const bool found = type != 5;
            EXPECT_EQ(t->IsCached(id), type == 1 || type == 2 || type == 3);
            CExtIDArray ids;
            t->GetIDs(*db, ids);
            // Types 0 and 4 hold no row, yet the ID is listed, so for them the list comes from the
            // database. Type 5 lists nothing although the row exists.
            EXPECT_EQ(ids.Find(id) >= 0, found);
            s_DAOUsage u;
            t->GetUsage(*db, u);
            EXPECT_EQ(u.cacheType, type);
            EXPECT_EQ(u.dbRows > 0, type != 5);
            // The one read above costs a query under types 0 and 4, which go to the database each
            // time, and under type 3, whose cache is still empty. Types 1, 2 and 5 look in the map
            // alone.
            EXPECT_EQ(u.directAccessCount, (type == 0 || type == 3 || type == 4) ? 1 : 0);
            // Types 0 and 4 leave this counter at 0. Type 5 counts the call even though it finds
            // nothing.
            EXPECT_EQ(u.getElementCount, (type == 0 || type == 4) ? 0 : 1);
        }
    }
    // A failed read is logged and answered as not found instead of thrown, so the log is where a
    // wrong column name shows. One look at the end covers all the tables.
    EXPECT_FALSE(LogHas("CDAODynamicTable<D>::")) << "every row reader read its columns";
    EXPECT_FALSE(LogHas("CDataAccessObjectBase::DBLoad")) << "every row reader read its columns";
}

TEST_F(CatalogueTest, RowReadersFillTheirFields)
{
    // Neighbouring columns get different numbers, such as OID 35, CREATOR 7 and OWNERG 9, so a
    // reader that takes them in the wrong order fails here.
    Exec("INSERT INTO REGISTRATION (ID, REG_ID, LINK_REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
         "OWNERU, OWNERG, UMASK, \"TYPE\", OWNER_PENDING, DATA_CHANGE) VALUES (61001, '761001', '5', 'TASK', 3001, 12, -1, "
         "35, 7, 8, 9, 1, 2, '2026-03-05 07:08:09.250', '2001-01-01 00:00:00')");
    const s_Registration r = tabs->m_tabRegistration.Get(*db, 61001);
    EXPECT_EQ(r.REG_ID, "761001");
    EXPECT_EQ(r.LINK_REG_ID, "5");
    EXPECT_EQ(r.TABLE, "TASK");
    EXPECT_EQ(r.DEFAULT_LANGUAGE, 3001);
    EXPECT_EQ(r.OWNER, 12) << "OWNER arrives as text and is parsed";
    EXPECT_EQ(r.OTYPE, -1);
    EXPECT_EQ(r.OID, 35);
    EXPECT_EQ(r.CREATOR, 7);
    EXPECT_EQ(r.OWNERG, 9);
    EXPECT_EQ(r.UMASK, 1);
    // TYPE is 2, so the lowest bit is clear and the next one is set. The rID2ID test further down
    // shows the other side: it still resolves a row with TYPE 2 and refuses one with TYPE 1.
    EXPECT_TRUE(r.IsDeleted()) << "bit 1 alone counts as deleted";
    // The fraction counts nanoseconds: .250 seconds are 250000000.
    EXPECT_EQ(r.OWNER_PENDING.fraction, 250000000u);
    // DATA_CHANGE is the server's time (the value written is replaced), read to the millisecond.
    EXPECT_NE(r.DATA_CHANGE.year, 2001);
    // Firebird gives the milliseconds with one decimal. Times 10 this is a whole number of tenths
    // of a millisecond, and each tenth is 100000 nanoseconds: 123.4 becomes 1234 and then
    // 123400000.
    EXPECT_EQ(r.DATA_CHANGE.fraction,
              db->SQL2String(QStringLiteral("SELECT CAST(EXTRACT(MILLISECOND FROM DATA_CHANGE) * 10 AS INTEGER) FROM "
                                            "REGISTRATION WHERE ID = 61001"),
                             true)
                      .toUInt()
                  * 100000u);
    EXPECT_EQ(tabs->m_tabRegistration.GetDisplayValue(*db, 61001, 0, 0).GetText(), "761001");
    // An ID without a row gives an empty text, not an error.
    EXPECT_EQ(tabs->m_tabRegistration.GetDisplayValue(*db, 69999, 0, 0).GetText(), "");

    Exec("INSERT INTO OBJECT_RELATION (ID, NOTE, \"UNIQUE\", ICON, NAME) VALUES (61002, 'n', 2, 4, 'rel')");
    // UNIQUE is left out and so is NULL, which has to read as 0.
    Exec("INSERT INTO OBJECT_RELATION (ID, NAME) VALUES (61003, 'null unique')");
    EXPECT_EQ(tabs->m_tabObjectRelation.Get(*db, 61002).UNIQUE, 1) << "a short 2 reads as TRUE";
    EXPECT_EQ(tabs->m_tabObjectRelation.Get(*db, 61003).UNIQUE, 0);
    EXPECT_EQ(tabs->m_tabObjectRelation.GetDisplayValue(*db, 61002, 0, 0).GetText(), "rel");

    Exec("INSERT INTO AUSER (ID, NAME, ABASE, UMASK, ACCOUNT_RID) VALUES (61004, 'Admin', 7, 3, '44')");
    const s_AUser u = tabs->m_tabAUser.Get(*db, 61004);
    EXPECT_EQ(u.ABASE, 7);
    EXPECT_EQ(u.ACCOUNT_RID, "44");

    Exec("INSERT INTO EXPORT_COLUMN (ID, ATABLE, COLUMN_NAME, \"TYPE\") VALUES (61005, 104, 'NAME', 1)");
    // The text is built from ATABLE, a dot and COLUMN_NAME. A missing row goes through the same
    // steps with its default values, 0 and an empty name, which leaves "0." in the next check.
    EXPECT_EQ(tabs->m_tabExportColumn.GetDisplayValue(*db, 61005, 0, 0).GetText(), "104.NAME");
    EXPECT_EQ(tabs->m_tabExportColumn.GetDisplayValue(*db, 69999, 0, 0).GetText(), "0.");

    Exec("INSERT INTO RID_TRANSLATION (ID, REG_ID, LANGUAGES) VALUES (61006, 5, 'de;en')");
    // The separator at the end must not add an empty third language: 'de;en;' still counts 2. The
    // NULL in the next row gives an empty list.
    Exec("INSERT INTO RID_TRANSLATION (ID, REG_ID, LANGUAGES) VALUES (61007, 6, 'de;en;')");
    Exec("INSERT INTO RID_TRANSLATION (ID, REG_ID) VALUES (61008, 7)");
    // The element type is deduced from the one entry that spells out std::pair; the bare braces
    // are then converted to it.
    for (auto [rid, count] : {std::pair{61006, 2}, {61007, 2}, {61008, 0}}) {
        SCOPED_TRACE(rid);
        EXPECT_EQ(tabs->m_tabRIDTranslation.Get(*db, rid).LANGUAGES.GetSize(), count);
    }
}

TEST_F(CatalogueTest, SearchColumnsAndEmptyDisplayValues)
{
    int withColumns = 0;
    for (CDataAccessObjectBase* t : tabs->All())
        if (const s_SearchColumn* c = t->GetSearchColumns()) {
            ++withColumns;
            EXPECT_EQ(c[0].id, 1);
            EXPECT_EQ(QString::fromUtf16(c[0].column), "NAME");
            EXPECT_EQ(QString::fromUtf16(c[0].label), "Name");
            // The array carries no length; an entry with ID 0 marks its end, so a loop over it
            // must stop there.
            EXPECT_EQ(c[1].id, 0);
        }
    EXPECT_EQ(withColumns, 2);
    EXPECT_EQ(tabs->m_tabString2.GetTableID(), 69);
    EXPECT_EQ(tabs->m_tabString2.GetTableName(), "STRING2");
    EXPECT_EQ(tabs->m_tabStringLocal2.GetTableID(), 70);
    // STRING2 reads the same columns as STRING and differs in its name and table ID.
    EXPECT_EQ(tabs->m_tabString2.GetColumns(), tabs->m_tabString.GetColumns());
}

TEST_F(CatalogueTest, RegistrationAddInsertsUpdatesAndHoldsTheRowAtOnce)
{
    auto& reg = tabs->m_tabRegistration;
    // Under type 1 Get answers from the map, so the Get calls below show that Add brought the
    // cache up to date as well as the database.
    Register(reg, 1);
    s_Registration r;
    r.REG_ID = "1234567";
    r.TABLE = "TASK";
    r.OID = 35;
    r.OTYPE = 0;
    r.OWNERU = 5;
    // ID is still 0, which makes this an insert. Add returns 0 on success and writes the generated
    // ID into the caller's row.
    ASSERT_EQ(reg.Add(*db, &r), 0);
    ASSERT_NE(r.ID, 0);
    EXPECT_TRUE(reg.IsCached(r.ID)) << "the writer's own cache holds the row at once";
    // OTYPE 0 is a real value and is stored as 0, while the unset CREATOR and OWNERG below become
    // NULL.
    EXPECT_EQ(Scalar("SELECT OTYPE FROM REGISTRATION WHERE ID = " + QString::number(r.ID)), 0);
    // Empty values are stored as NULL; "Last changed" is the database's own
    // (a new record shows its creation time).
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REGISTRATION WHERE CREATOR IS NULL AND OWNERG IS NULL AND LINK_REG_ID IS "
                     "NULL AND DATA_CHANGE = CREATE_TIME AND ID = " + QString::number(r.ID)), 1);
    r.LINK_REG_ID = "77";
    r.TYPE = 1;
    // The row now carries its ID, so the same call updates it.
    ASSERT_EQ(reg.Add(*db, &r), 0);
    EXPECT_EQ(reg.Get(*db, r.ID).LINK_REG_ID, "77");
    EXPECT_EQ(reg.Get(*db, r.ID).TYPE, 1);

    // A second row with the same RID breaks the unique index: rolled back,
    // shown, and the generated ID taken back so that the caller may retry.
    s_Registration dup;
    dup.REG_ID = "1234567";
    dup.OTYPE = 1;
    EXPECT_EQ(reg.Add(*db, &dup), -1);
    // With an ID left in the row, the retry below would be taken for a change to an existing
    // record and not for an insert.
    EXPECT_EQ(dup.ID, 0);
    EXPECT_EQ(answers.Count(), 1);
    EXPECT_TRUE(LogHas("CDAOTabRegistration::Add: "));
    dup.REG_ID = "1234568";
    EXPECT_EQ(reg.Add(*db, &dup), 0);

    // Inside the caller's transaction the error goes to the caller.
    s_Registration again;
    again.REG_ID = "1234567";
    // With a transaction already open, Add leaves the rollback to whoever began it, so the test
    // does it after the exception.
    db->BeginTrans();
    EXPECT_THROW(reg.Add(*db, &again), CDBException);
    db->Rollback();
}

TEST_F(CatalogueTest, RidLookupsShareOneEntryPerNumberAndCheckTheirInput)
{
    Exec("INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, \"TABLE\") VALUES (62001, '42', 0, 'AOPTION')");
    auto& reg = tabs->m_tabRegistration;
    reg.SetCacheType(3, 17);
    // mapCount is the running total after each case, not what the case adds, so the order of the
    // rows matters: "0042" has to follow "42" to show that it finds the entry already there.
    struct Case {
        const char* rid;
        std::int64_t rID;
        int mapCount;
    } cases[] = {
        {"", 0, 0},
        {"4x2", 0, 0},          // not a RID: no query
        {"42' OR '1'='1", 0, 0}, // outside text never becomes SQL
        {"42", 62001, 1},
        {"0042", 62001, 1},      // the same number: the same entry
        {"43", 0, 1},            // unknown: nothing stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rid);
        EXPECT_EQ(reg.RID2rID(*db, c.rid), c.rID);
        EXPECT_EQ(reg.GetRIDMapCount(), c.mapCount);
    }
    // Changing the cache type has to drop the lookup map together with the rows; otherwise numbers
    // found earlier would still be answered.
    reg.SetCacheType(3, 5);
    EXPECT_EQ(reg.GetRIDMapCount(), 0);
    EXPECT_EQ(reg.GetBucketCount(), 5);
}

// rID2ID takes the table name from the registration and looks there for the row whose REG_ID is
// the registration's ID: 62101 leads to T_CAT_DATA and from there to row 62102.
TEST_F(CatalogueTest, RidToIdFollowsTheDeletedBit)
{
    auto& reg = tabs->m_tabRegistration;
    reg.SetCacheType(0, 17);
    // AOPTION row 1001 plays the data row of registration 62101.
    Exec("UPDATE AOPTION SET NOTE = NOTE WHERE ID = 1001");
    Exec("CREATE TABLE T_CAT_DATA (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, REG_ID NUMERIC(18,0))");
    Exec("INSERT INTO T_CAT_DATA (ID, REG_ID) VALUES (62102, 62101)");
    Exec("INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, \"TABLE\", \"TYPE\") VALUES (62101, '862101', 0, 'T_CAT_DATA', 2)");
    Exec("INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, \"TABLE\") VALUES (62103, '862103', 0, 'T_CAT_DATA')");
    // The stored name would become part of an SQL statement, so a text that is not a plain table
    // name has to be answered with 0 before any query is built from it.
    Exec("INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, \"TABLE\") VALUES (62104, '862104', 0, 'T_CAT_DATA; DROP TABLE X')");
    EXPECT_EQ(reg.rID2ID(*db, 62101), 62102) << "owner-deleted alone still resolves";
    EXPECT_EQ(reg.GetIDMapCount(), 1);
    EXPECT_EQ(reg.rID2ID(*db, 62103), 0) << "a missing data row";
    // Still 1: a lookup that finds no data row is not remembered, so it can succeed later once the
    // row exists.
    EXPECT_EQ(reg.GetIDMapCount(), 1);
    EXPECT_EQ(reg.rID2ID(*db, 62104), 0) << "a stored table name that is no name";
    EXPECT_EQ(reg.rID2ID(*db, 69999), 0);
    // This goes straight to the database, past the table object, so the map still holds the old
    // pair until the row is loaded again.
    Exec("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = 62101");
    reg.DBLoad(*db, std::int64_t(62101)); // the row is seen deleted
    // Loading a deleted registration takes its pair out of the map, even under type 0, where no
    // rows are cached.
    EXPECT_EQ(reg.GetIDMapCount(), 0);
    EXPECT_EQ(reg.rID2ID(*db, 62101), 0);
    Exec("DROP TABLE T_CAT_DATA");
}

TEST_F(CatalogueTest, ObjectTypeFindReadsTheCacheOnly)
{
    Exec("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE) VALUES (63001, 'minus one', 9035, -1)");
    auto& t = tabs->m_tabObjectType;
    s_ObjectType out;
    t.SetCacheType(0, 17);
    // Type 0 holds no rows, and unlike GetElement this lookup does not turn to the database for
    // them.
    EXPECT_EQ(t.Find(*db, 9035, -1, &out), 0) << "nothing cached: not found";
    Register(t, 1);
    EXPECT_EQ(t.Find(*db, 9035, -1, &out), 1);
    EXPECT_EQ(out.NAME, "minus one");
    // 4294967295 has the same low 32 bits as -1. The comparison must use the full value, or this
    // would match the row stored with -1.
    EXPECT_EQ(t.Find(*db, 9035, 4294967295LL, &out), 0);
    EXPECT_EQ(t.GetDisplayValue(*db, 63001, 0, 0).GetText(), "minus one");
}

TEST_F(CatalogueTest, LinksAreWrittenAndFoundFromBothEnds)
{
    auto& rel = tabs->m_tabObjectRelation2;
    // A link names a registered record.
    for (const std::int64_t rID : {std::int64_t(64002), std::int64_t(64105)})
        Exec(QString::fromStdString(zq::test::RegisterIfMissing(rID)));
    // The range 64100 to 64129 includes 64105, which is registered above already; hence a
    // statement that leaves an existing record alone.
    for (int i = 0; i < 30; ++i)
        Exec(QString::fromStdString(zq::test::RegisterIfMissing(64100 + i)));
    s_ObjectRelation2 link;
    link.REG_ID = 64001;
    link.LINK_REG_ID = 64002;
    link.REL_INDEX = 0;
    // The literal is split because d is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    link.TEXT = QString::fromUtf8("\xC5\x81\xC3\xB3" "d" "\xC5\xBA");
    ASSERT_EQ(rel.Add(*db, &link), 0);
    // REL_INDEX 0 and the unset DATE are both stored as NULL. The Find with REL_INDEX 0 further
    // down depends on this.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REL_INDEX IS NULL AND \"DATE\" IS NULL AND ID = " +
                     QString::number(link.ID)), 1);
    for (int i = 0; i < 30; ++i) { // more than one rowset of 25
        s_ObjectRelation2 l;
        l.REG_ID = 64001;
        l.LINK_REG_ID = 64100 + i;
        l.REL_INDEX = 3501;
        l.DATE = CTimestamp(2026, 1, 2);
        // SET0 tells the links apart: the one to 64105 is written with i = 5, and Find below must
        // return that 5.
        l.SET0 = i;
        ASSERT_EQ(rel.Add(*db, &l), 0);
    }
    CObjectRelation2Array links(2); // holds rows already: appended to
    // The result is the size of the whole array: 2 rows held before plus 30 found. The first link
    // has no REL_INDEX and is not among them.
    EXPECT_EQ(rel.FindAdd(*db, 64001, 3501, links), 32);
    CExtIDArray ids;
    EXPECT_EQ(rel.FindAddIDs(*db, 64001, 3501, ids), 30);
    // This goes from the other end: given the linked record 64105, it yields 64001, the record
    // that holds the link.
    EXPECT_EQ(rel.FindLinkIDs(*db, 64105, 3501, ids), 1);
    EXPECT_EQ(ids.back(), 64001);
    s_ObjectRelation2 found;
    EXPECT_EQ(rel.Find(*db, 64001, 64002, 0, &found), 0) << "REL_INDEX NULL does not equal 0";
    EXPECT_EQ(rel.Find(*db, 64001, 64105, 3501, &found), 1);
    EXPECT_EQ(found.SET0, 5);
    EXPECT_EQ(found.DATE.day, 2);
    EXPECT_EQ(rel.Get(*db, link.ID).TEXT, link.TEXT);
    // 99 is not a default value, so a Find that wrote to the row without a match would show.
    s_ObjectRelation2 untouched;
    untouched.SET0 = 99;
    EXPECT_EQ(rel.Find(*db, 1, 2, 3, &untouched), 0);
    EXPECT_EQ(untouched.SET0, 99);
    EXPECT_EQ(rel.GetDisplayValue(*db, link.ID, 0, 0).GetText(), "");
    // Rewriting a link keeps its ID.
    const std::int64_t linkID = link.ID;
    link.REL_INDEX = 3502;
    link.TEXT = "moved";
    // The link has its ID from the first Add, so this updates the row. Its REL_INDEX goes from
    // NULL to 3502, and Find reaches it from now on.
    ASSERT_EQ(rel.Add(*db, &link), 0);
    EXPECT_EQ(link.ID, linkID);
    EXPECT_EQ(rel.Find(*db, 64001, 64002, 3502, &found), 1);
    EXPECT_EQ(found.TEXT, "moved");

    Exec("INSERT INTO OBJECT_RELATION_ALLOW (ID, OID, OTYPE, LINK_OID, LINK_OTYPE, REL_INDEX) VALUES (64201, 35, 0, "
         "37, -2, 93501)");
    CObjectRelationAllowArray allowed;
    EXPECT_EQ(tabs->m_tabObjectRelationAllow.Find(*db, 93501, allowed), 1);
    EXPECT_EQ(allowed[0].LINK_OTYPE, -2);
    // Exists asks for the one pair, in its direction.
    const struct {
        std::int64_t oid;
        int otype;
        std::int64_t relIndex;
        std::int64_t linkOid;
        int linkOtype;
        bool exists;
    } pairs[] = {
        {35, 0, 93501, 37, -2, true},
        {37, -2, 93501, 35, 0, false},  // the reverse direction
        {35, 1, 93501, 37, -2, false},
        {35, 0, 93502, 37, -2, false},
        {35, 0, 93501, 37, 2, false},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(tabs->m_tabObjectRelationAllow.Exists(*db, p.oid, p.otype, p.relIndex, p.linkOid, p.linkOtype),
                  p.exists) << p.oid << " " << p.otype << " " << p.linkOid << " " << p.linkOtype;
    }
}

// ROUTING_DB names the DB_ID of the next base on the way, not its row ID. The rows form the chain
// 303 to 302 to 301, with 304 also leading to 301, and a circle of 311 and 312.
TEST_F(CatalogueTest, RoutingDistances)
{
    Exec("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (65001, 'one', 301, 1, 0)");
    Exec("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (65002, 'two', 302, 0, 301)");
    Exec("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (65003, 'three', 303, 1, 302)");
    Exec("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (65004, 'four', 304, 1, 301)");
    Exec("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (65011, 'c1', 311, 1, 312)");
    Exec("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (65012, 'c2', 312, 1, 311)");
    Exec("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (65019, 'nine', 319, 1, 0)");
    auto& b = tabs->m_tabABase;
    Register(b, 1);
    // The distance counts the steps from one base to the other along ROUTING_DB. It is positive
    // when b leads to a: 303 reaches 301 over 302, so (301, 303) gives 2 and the reverse -2.
    // Without a way, as between 303 and 304, the answer is -999. Within the circle 311 and 312
    // each lead to the other, and the positive answer wins.
    const struct {
        int a, b, distance;
    } cases[] = {
        {305, 305, 0},  // equal, even without a row
        {301, 303, 2},  {303, 301, -2}, {302, 303, 1},
        {303, 304, -999}, {301, 399, -999}, {399, 301, -999},
        {311, 319, -999}, // a routing cycle ends after 30 steps
        {311, 312, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        EXPECT_EQ(b.GetRouteDistance(*db, c.a, c.b), c.distance);
    }
    // The 7 shows that the call appends. What it adds are row IDs, here 65004 for base 304. Base
    // 303 is left out because it leads to 302, not directly to 301.
    CExtIDArray routed {7};
    b.GetRoutedDBs(*db, 301, routed, true);
    EXPECT_EQ(routed, (CExtIDArray {7, 65004})) << "302 is not active";
    EXPECT_EQ(b.GetRoutingDB(*db, 303), 302);
}

TEST_F(CatalogueTest, UsersAndOptions)
{
    // Two users share one name, so a name identifies a user only together with the base.
    Exec("INSERT INTO AUSER (ID, NAME, ABASE) VALUES (66001, 'Admin', 717)");
    Exec("INSERT INTO AUSER (ID, NAME, ABASE) VALUES (66002, 'Admin', 1)");
    Register(tabs->m_tabABase, 1);
    auto& users = tabs->m_tabAUser;
    users.SetCacheType(0, 17);
    // User names are compared without regard to case. Table names further down are not: "TASK" is
    // found and "task" is not.
    EXPECT_EQ(users.FindByName(*db, "ADMIN", 717), 66001);
    EXPECT_EQ(users.FindByName(*db, "ADMIN", 1), 66002);
    EXPECT_EQ(users.FindByName(*db, "ADMIN", 9), 0);
    EXPECT_EQ(users.GetDisplayValue(*db, 66001, 0, 0).GetText(), "Admin");
    // With 1 as the last argument the user's base follows in brackets: as a number for 717, as a
    // name for base 1.
    EXPECT_EQ(users.GetDisplayValue(*db, 66001, 0, 1).GetText(), "Admin (717)");
    EXPECT_EQ(users.GetDisplayValue(*db, 66002, 0, 1).GetText(), "Admin (Local database)");
    EXPECT_EQ(tabs->m_tabATable.FindByName(*db, "TASK"), 35);
    EXPECT_EQ(tabs->m_tabATable.FindByName(*db, "task"), 0);

    auto& opt = tabs->m_tabAOption;
    Register(opt, 1);
    QString value;
    // The last argument asks for an exact match of case. Row 1001 is named DBID, so "dbid" finds
    // it with false and not with true.
    EXPECT_EQ(opt.GetValue(value, *db, "dbid", false), "1");
    EXPECT_EQ(opt.GetValue(value, *db, "dbid", true), "");
    // SetValue finds the existing row without regard to case and gives it the new spelling. The
    // exact lookup that failed just above succeeds afterwards.
    ASSERT_TRUE(opt.SetValue(*db, "dbid", "1"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AOPTION WHERE NAME = 'dbid' AND ID = 1001"), 1) << "renamed, not added";
    EXPECT_EQ(opt.GetValue(value, *db, "dbid", true), "1") << "the cache holds the new row at once";
    ASSERT_TRUE(opt.SetValue(*db, "NEW_OPTION", ""));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AOPTION WHERE NAME = 'NEW_OPTION' AND \"VALUE\" = ''"), 1)
        << "an empty VALUE is an empty text, not NULL";
    s_AOption o;
    o.NAME = QString::fromUtf8("Pr\xC3\xBC" "fung");
    o.VALUE = "v";
    ASSERT_EQ(opt.Add(*db, &o), 0);
    EXPECT_EQ(opt.Get(*db, o.ID).NAME, o.NAME);
}

TEST_F(CatalogueTest, ExportLookupsAndTransfers)
{
    Exec("INSERT INTO EXPORT_COLUMN (ID, ATABLE, COLUMN_NAME) VALUES (67001, 9104, 'NAME')");
    // This column name itself ends in a comma. At the end of the list it is trimmed together with
    // the separator, giving "NAME,CODE"; in front it stays, giving "CODE,,NAME". The order of the
    // rows is not fixed, so both are accepted below.
    Exec("INSERT INTO EXPORT_COLUMN (ID, ATABLE, COLUMN_NAME) VALUES (67002, 9104, 'CODE,')");
    auto& cols = tabs->m_tabExportColumn;
    // Type 0 looks in the database and type 1 in the loaded rows; both ways must give the same
    // answers.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        cols.SetCacheType(type, 17);
        if (type == 1)
            cols.DBLoad(*db, QStringLiteral("1 = 1"));
        s_ExportColumn c;
        EXPECT_EQ(cols.Find(*db, 9104, "name", &c), 1);
        EXPECT_EQ(c.ID, 67001);
        QString list;
        cols.GetColumnList(list, *db, 9104, "", ",");
        EXPECT_FALSE(list.endsWith(',')) << list.toStdString();
        EXPECT_TRUE(list == "NAME,CODE" || list == "CODE,,NAME") << list.toStdString();
        // The list still holds the names from the call before; a table without columns must leave
        // it empty.
        cols.GetColumnList(list, *db, 9999, "\"", ", ");
        EXPECT_EQ(list, "");
        CExportColumnArray rows(1);
        EXPECT_TRUE(cols.FindByTable(*db, 9999, rows)) << "rows held before count";
    }

    // TYPE holds a character code: 68 is 'D', which the filtered search below asks for, and 82 is
    // 'R'.
    Exec("INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"_COLUMN\", \"TYPE\") VALUES (67101, 9104, 9105, 'X', 68)");
    Exec("INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"_COLUMN\", \"TYPE\") VALUES (67102, 9104, 9106, 'Y', 82)");
    auto& pairs = tabs->m_tabExportPair;
    for (int type : {0, 2, 5}) {
        SCOPED_TRACE(type);
        pairs.SetCacheType(type, 300);
        if (type == 2)
            pairs.DBLoad(*db, QStringLiteral("1 = 1"));
        CExportPairArray found;
        // A type of 0 means no filter, so both pairs of table 9104 are found. Type 5 finds none,
        // since it neither keeps rows nor asks the database.
        pairs.FindByATable0(*db, 9104, 0, found);
        EXPECT_EQ(found.GetSize(), type == 5 ? 0 : 2);
        // Emptied before each search, so that the size counts the rows of one call.
        found.clear();
        pairs.FindByATable0(*db, 9104, 'D', found);
        EXPECT_EQ(found.GetSize(), type == 5 ? 0 : 1);
        found.clear();
        pairs.FindByATable1(*db, 9106, 0, found);
        EXPECT_EQ(found.GetSize(), type == 5 ? 0 : 1);
    }

    Exec("INSERT INTO TRANSFER (ID, REG_ID, REMOTE_DB, OPERATION, EXPORT_TRANS_ID) VALUES (67201, 5001, 2, 83, 99)");
    auto& tr = tabs->m_tabTransfer;
    // From the database, then from the cache of every row.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        tr.SetCacheType(type, 17);
        if (type == 1)
            tr.DBLoad(*db, QStringLiteral("1 = 1"));
        CTransferArray rows;
        EXPECT_EQ(tr.Find(*db, 5001, rows), 1);
        ASSERT_EQ(rows.GetSize(), 1);
        EXPECT_EQ(rows[0].EXPORT_TRANS_ID, 99);
        // This Find replaces what the array holds: the row found before is gone although nothing
        // matches 5002.
        EXPECT_EQ(tr.Find(*db, 5002, rows), 0);
        EXPECT_TRUE(rows.empty());
        s_Transfer one;
        EXPECT_EQ(tr.Find(*db, 5001, 2, &one), 1);
        EXPECT_EQ(one.OPERATION, 83);
        // The same record with another REMOTE_DB: both values have to match.
        EXPECT_EQ(tr.Find(*db, 5001, 3, &one), 0);
    }
}

TEST_F(CatalogueTest, UserGroupFindCopiesTheMatchingRow)
{
    // One user in two groups: the search has to compare the group as well, or it could stop at
    // 11301. Find takes the user first and then the group.
    Exec("INSERT INTO AUSER_GROUP (ID, REG_ID, AGROUP, AUSER) VALUES (11301, 0, 11101, 11001)");
    Exec("INSERT INTO AUSER_GROUP (ID, REG_ID, AGROUP, AUSER) VALUES (11302, 0, 11102, 11001)");
    auto& t = tabs->m_tabAUserGroup;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Register(t, type);
        s_AUserGroup row;
        EXPECT_EQ(t.Find(*db, 11001, 11102, &row), 1);
        EXPECT_EQ(row.ID, 11302);
        s_AUserGroup untouched;
        untouched.ID = 7;
        EXPECT_EQ(t.Find(*db, 11002, 11102, &untouched), 0);
        EXPECT_EQ(untouched.ID, 7) << "no match leaves the caller's row alone";
        // Takes the table off the list again, because the next pass registers it once more and a
        // table already there is refused.
        list->Reset(true);
    }
}
