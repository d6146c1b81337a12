// The facade's caches and open transactions: a rolled-back transaction
// leaves the caches as the database is (whichever object wrote), a refresh
// asked for inside a transaction waits for its end without a word, IDs of
// every size come back exact, and records of a table no object serves have
// an empty display text.
#include "FacadeFixture.h"

#include "facade/CDBObject.h"

namespace zq::facadetest {
namespace {

using Transactions = FacadeTest;

// A literal of an ASCII text in the stored two-byte encoding.
std::string Stored(const std::string& ascii)
{
    // Each character becomes the byte E1 followed by its own code in hex, so "Gr" (47 and 72)
    // gives x'E147E172'. The closing quote is added on return.
    static const char* digits = "0123456789ABCDEF";
    std::string literal = "x'";
    for (const char c : ascii) {
        literal += "E1";
        literal += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        literal += digits[static_cast<unsigned char>(c) & 15];
    }
    return literal + "'";
}

QString OptionValue(CDynDatabase& f, const QString& name)
{
    QString value;
    return f.m_tabAOption.GetValue(value, f.m_database, name, true);
}

TEST_F(Transactions, OptionSetInARolledBackTransactionIsNotKept)
{
    CDynDatabase& f = F();
    CExtDatabase& db = f.m_database;
    const QString before = OptionValue(f, QStringLiteral("DBSTATUS"));
    // If the status were 7 already, the last checks would pass even with the rolled-back write
    // still in the cache.
    ASSERT_NE(before, "7");
    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(f.m_tabAOption.SetValue(db, QStringLiteral("DBSTATUS"), QStringLiteral("7")));
    EXPECT_EQ(OptionValue(f, QStringLiteral("DBSTATUS")), "7"); // the writer sees its write
    ASSERT_TRUE(db.Rollback());
    f.m_updater.RefreshBlocking(db);
    EXPECT_EQ(OptionValue(f, QStringLiteral("DBSTATUS")), before);
    EXPECT_EQ(f.GetDBStatus(), before.toInt());
}

TEST_F(Transactions, RecordDeletedInACallersRolledBackTransactionIsCachedAgain)
{
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38);
    const std::int64_t dataID = NextID(s);
    s.execute("INSERT INTO SPECIALS (ID, REG_ID) VALUES (" + std::to_string(dataID) + ", " + std::to_string(rID) + ")");
    UpdateCacheNow(F());
    ASSERT_TRUE(F().m_tabRegistration.IsCached(rID));
    ASSERT_TRUE(F().m_tabSpecials.IsCached(dataID));
    // Taken while the record still exists: after the rollback, the lookup from this text must lead
    // back to the same rID.
    const QString rid = F().rID2RID(rID, true);

    CExtDatabase& db = F().m_database;
    ASSERT_TRUE(db.BeginTrans());
    CDBObject graph(&F());
    ASSERT_EQ(graph.DeleteObject(rID, true, false), 0);
    // The deletion has to empty the cache first. Without this check the last ones could pass on an
    // entry that was never removed.
    EXPECT_FALSE(F().m_tabSpecials.IsCached(dataID));
    ASSERT_TRUE(db.Rollback());

    // No refresh is asked for after the rollback, so the rollback itself has to put the caches
    // right. The session s reads the database and confirms that the row survived.
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(rID)), 1);
    EXPECT_TRUE(F().m_tabRegistration.IsCached(rID));
    EXPECT_TRUE(F().m_tabSpecials.IsCached(dataID));
    EXPECT_EQ(F().RID2rID(rid, true), rID);
}

TEST_F(Transactions, RegistrationAddedInARolledBackTransactionLeavesNoRid)
{
    CExtDatabase& db = F().m_database;
    ASSERT_TRUE(db.BeginTrans());
    s_Registration reg;
    reg.REG_ID = QStringLiteral("7770000000001");
    reg.TABLE = QStringLiteral("SPECIALS");
    reg.OTYPE = 1;
    reg.OID = 38;
    ASSERT_EQ(F().m_tabRegistration.Add(db, &reg), 0);
    // Add has filled in reg.ID, and inside the transaction the new text already leads to it. After
    // the rollback the same lookup has to give 0, the answer for a text with no registration.
    EXPECT_EQ(F().RID2rID(reg.REG_ID, true), reg.ID);
    ASSERT_TRUE(db.Rollback());
    EXPECT_FALSE(F().m_tabRegistration.IsCached(reg.ID));
    EXPECT_EQ(F().RID2rID(reg.REG_ID, true), 0);
}

TEST_F(Transactions, StringVersionLookedUpInARolledBackTransactionIsNotRemembered)
{
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38, 1021);
    UpdateCacheNow(F());
    CMultiString text(1021, 1025);
    text.Set(1021, QStringLiteral("Hello"));
    // Saved before the transaction with the 1021 text alone, so that a version for 1022 can come
    // only from the transaction that is rolled back.
    const std::int64_t stringID = F().SaveMultiString(0, rID, 1025, text, true);
    ASSERT_GT(stringID, 0);

    CExtDatabase& db = F().m_database;
    ASSERT_TRUE(db.BeginTrans());
    text.Set(1022, QStringLiteral("Hallo"));
    ASSERT_EQ(F().SaveMultiString(stringID, rID, 1025, text, true), stringID);
    // This lookup finds the uncommitted row, whose ID could then stay in the lookup cache. The
    // same call after the rollback has to return 0, or callers would get the ID of a row that no
    // longer exists.
    const std::int64_t inside =
        F().m_stringLocalCache.Lookup(db, QStringLiteral("STRING_LOCAL"), 40, stringID, 1022);
    EXPECT_GT(inside, 0);
    ASSERT_TRUE(db.Rollback());
    EXPECT_EQ(F().m_stringLocalCache.Lookup(db, QStringLiteral("STRING_LOCAL"), 40, stringID, 1022), 0);
    EXPECT_FALSE(F().m_tabStringLocal.IsCached(inside));
}

TEST_F(Transactions, RefreshAskedForInsideATransactionRunsAfterItWithoutAMessage)
{
    auto s = Session();
    CExtDatabase& db = F().m_database;
    ASSERT_TRUE(db.BeginTrans());
    // Another client's changes to two tables (each would have said so).
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38);
    s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('t', 1, 4711)");
    // The call has to return without loading the other client's rows: no message is counted, and
    // rID stays out of the cache until CommitTrans runs the postponed refresh.
    F().m_updater.RefreshBlocking(db);
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_FALSE(F().m_tabRegistration.IsCached(rID));
    ASSERT_TRUE(db.CommitTrans());
    EXPECT_TRUE(F().m_tabRegistration.IsCached(rID));
    EXPECT_EQ(listener.CountFor(63, rID, 5), 1);

    // Also after a rollback.
    ASSERT_TRUE(db.BeginTrans());
    // Added through s, so the rollback on db does not undo it. The refresh asked for in between
    // still has to run and bring it in.
    const std::int64_t second = AddRegistration(s, "SPECIALS", 38);
    UpdateCacheNow(F());
    ASSERT_TRUE(db.Rollback());
    EXPECT_TRUE(F().m_tabRegistration.IsCached(second));
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(Transactions, IdsAboveTwoToTheFiftyThirdComeBackExactly)
{
    auto s = Session();
    // REGISTRATION is read in rowsets of 500 by the refresh.
    for (const std::int64_t id : {9007199254740993LL, 9223372036854775807LL}) {
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: read through
        // one, it would come back as 9007199254740992. The second ID is the largest signed 64-bit
        // value, which a double would round up to 2^63.
        SCOPED_TRACE(id);
        // Replacing the leading 9 by 1 makes the text differ from the ID (9223372036854775807
        // gives 1223372036854775807), so a lookup that mixed up the two could not pass.
        const std::string rid = "1" + std::to_string(id).substr(1); // 19 digits
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES (" +
                  std::to_string(id) + ", '" + rid + "', 'SPECIALS', 1, 1, 38, 1, 0)");
        UpdateCacheNow(F());
        EXPECT_TRUE(F().m_tabRegistration.IsCached(id));
        EXPECT_EQ(F().m_tabRegistration.Get(F().m_database, id).ID, id);
        EXPECT_EQ(F().RID2rID(QString::fromStdString(rid), true), id);
        EXPECT_EQ(F().RID2rID(QString::fromStdString(rid), false), id);
        EXPECT_EQ(F().rID2RID(id, true), QString::fromStdString(rid));
        EXPECT_EQ(listener.CountFor(63, id, 5), 1);
        s.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(id));
        UpdateCacheNow(F());
        EXPECT_FALSE(F().m_tabRegistration.IsCached(id));
    }
}

TEST_F(Transactions, RecordsOfTablesWithoutObjectHaveAnEmptyTextSaidOnce)
{
    auto s = Session();
    // Translations are served by the facade's own objects.
    const std::int64_t rID = AddRegistration(s, "TRANSLATION", 88);
    const std::int64_t translation = NextID(s);
    s.execute("INSERT INTO TRANSLATION (ID, REG_ID, NAME) VALUES (" + std::to_string(translation) + ", " +
              std::to_string(rID) + ", " + Stored("Gruss") + ")");
    const std::int64_t localRID = AddRegistration(s, "TRANSLATION_LOCAL", 89);
    s.execute("INSERT INTO TRANSLATION_LOCAL (ID, REG_ID, TRANSLATION, \"LANGUAGE\", NAME) VALUES (" +
              std::to_string(NextID(s)) + ", " + std::to_string(localRID) + ", " + std::to_string(translation) +
              ", 1022, " + Stored("Greeting") + ")");
    // A table no object serves (a module not loaded).
    const std::int64_t orphan = AddRegistration(s, "TASK", 35);
    s.execute("INSERT INTO TASK (ID, REG_ID) VALUES (" + std::to_string(NextID(s)) + ", " + std::to_string(orphan) + ")");
    UpdateCacheNow(F());
    EXPECT_TRUE(F().m_tableList.Exists(88));
    EXPECT_TRUE(F().m_tableList.Exists(89));
    EXPECT_EQ(F().m_tabTranslation.GetCacheType(), 0);

    // The log position before the first text is asked for: only entries made from here on are
    // counted below.
    const int logStart = zq::RootLog().GetCount();
    EXPECT_EQ(F().rID2Text(rID, 1021, 0).GetText(), "Gruss");
    EXPECT_EQ(F().rID2Text(localRID, 1021, 0).GetText(), "Greeting");
    // Three rounds of a text and a title make six requests for the unserved table, which together
    // may log only one line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(EXPECT_TRUE(F().rID2Text(orphan, 1021, 0).GetText().isEmpty()));
        EXPECT_NO_THROW(EXPECT_TRUE(F().rID2Title(orphan, 1021, 0, 32).isEmpty()));
    }
    int said = 0;
    const auto entries = zq::RootLog().GetEntries();
    for (std::size_t i = static_cast<std::size_t>(logStart); i < entries.size(); ++i)
        if (entries[i].text.contains(QStringLiteral("No table object serves table 35")))
            ++said;
    EXPECT_EQ(said, 1);
    EXPECT_EQ(answers.Count(), 0);
}

} // namespace
} // namespace zq::facadetest
