// The rights rule in the record operations: records of tables without owners
// (languages, index lists, the classification, currencies) are deleted by
// whoever may write the table; records of owned tables only by their owner;
// a record marked deleted by nobody.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordDeletion.h"
#include "host/recordops/RecordLock.h"

#include "facade/CDynDatabase.h"

#include <string>

using namespace zq::recopstest;

namespace {

// Checks who may delete or lock a record, using real tables with and without owners. Register
// writes the registration, the test adds the data row, and UpdateCacheNow must follow before the
// record operations are called. Those take a list and change it in place: records that were
// handled stay in it, refused ones are taken out. The tests then compare the list, the questions
// shown and the rows left.
class RightsTest : public RecordOpsTest {
protected:
    // A registered record of a table as its module registers it: owners only
    // for owned tables (`owner` 0: none, UMASK 0).
    std::int64_t Register(const std::string& table, int oid, int otype, std::int64_t owner = 0, int type = 0)
    {
        // Gives the RID 1000000000 + rID, so record 97001 is registered as 1000097001. An owner of
        // 0 becomes a NULL OWNERU with UMASK 0; any other owner gets UMASK 1.
        const std::int64_t rID = ++m_next;
        const std::string id = std::to_string(rID);
        Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                "UMASK, \"TYPE\") VALUES (" + id + ", '" + std::to_string(1000000000 + rID) + "', '" + table + "', 1021, "
                + std::to_string(Facade().m_DBID) + ", " + std::to_string(otype) + ", " + std::to_string(oid) + ", "
                + (owner ? std::to_string(owner) : std::string("NULL")) + ", 0, " + (owner ? "1" : "0") + ", "
                + std::to_string(type) + ")");
        return rID;
    }
    std::int64_t Rows(const std::string& table, const std::string& where)
    {
        return Count("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    bool Registered(std::int64_t rID) { return Rows("REGISTRATION", "ID = " + std::to_string(rID)) > 0; }

    // AddItem counts from 95000 in the same REGISTRATION table, so the two ranges stay apart for
    // its first 2000 numbers.
    static inline std::int64_t m_next = 97000;  // rows stay in the shared database between tests
};

TEST_F(RightsTest, RecordsOfTablesWithoutOwnersAreDeletedThroughTheRecordOperations)
{
    struct Case {
        const char* what;
        std::string table;   // data table
        int oid;
        std::string insert;  // the data row, %R the rID, %I a fresh ID
        std::string kept;    // rows that go with the record (a condition on STRING2), or empty
    };
    const Case cases[] = {
        {"language", "LANGUAGE_DOMAIN", 30,
         "INSERT INTO LANGUAGE_DOMAIN (ID, \"DOMAIN\", NAME, REG_ID, ACTIVE) VALUES (%I, 'xx', 'Testish', %R, 1)", ""},
        {"index list", "LINDEX", 67, "INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (%I, %R, 977, 'x', 1)",
         ""},
        {"classification", "GEOGRAPHIC_CLASSIFICATION", 81,
         "INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, REG_ID, CODE) VALUES (%I, %R, '')", ""},
        {"currency", "CURRENCY", 72, "INSERT INTO CURRENCY (ID, REG_ID, NAME, DESCRIPTION) VALUES (%I, %R, 'EUR', %D)",
         "with its description"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Registered without an owner, so UMASK is 0. In a table without owners that does not
        // prevent deletion, while the same mask on an owned record does, as the lock test shows.
        const std::int64_t rID = Register(c.table, c.oid, 1);
        // The data row gets a number of its own, so deleting it by mistake through the rID would
        // not find it.
        const std::int64_t dataID = ++m_next;
        const std::int64_t description = ++m_next;
        // Only the currency has such a row. It carries the record's rID, and the currency row
        // points to it through %D, so its number is fixed before either insert.
        if (!c.kept.empty())
            Execute("INSERT INTO STRING2 (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (" + std::to_string(description) + ", "
                    + std::to_string(rID) + ", 1021, NULL)");
        std::string sql = c.insert;
        // Puts the numbers in place of the marks. Each search starts again at the front and ends
        // because digits cannot form a new mark; a statement without %D passes unchanged.
        for (const auto& [key, value] : {std::pair<std::string, std::int64_t> {"%R", rID}, {"%I", dataID},
                                         {"%D", description}})
            for (std::size_t at = sql.find(key); at != std::string::npos; at = sql.find(key))
                sql.replace(at, key.size(), std::to_string(value));
        Execute(sql);
        UpdateCacheNow(Facade());
        // The script lives for the whole test, so it is emptied for each case; otherwise the
        // questions of an earlier case would be counted again.
        progress = ScriptedProgress();

        ZqIDList list = List({rID});
        zq::host::Services()->RID_Delete(&list, 0);

        // The rID still in the list reports the record as deleted; the row counts below confirm it
        // in the database.
        EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {rID}));
        EXPECT_TRUE(progress.Questions().empty())
            << qPrintable(progress.Questions().empty() ? QString() : progress.Questions()[0].text);
        EXPECT_EQ(Rows(c.table, "ID = " + std::to_string(dataID)), 0);
        // Checks something only for the currency; in the other cases no row with this number was
        // ever written.
        EXPECT_EQ(Rows("STRING2", "ID = " + std::to_string(description)), 0);
    }
}

TEST_F(RightsTest, OwnedRecordsStayWithTheirOwnerAndDeletedOnesWithNobody)
{
    // A number with no user behind it, so the message has to fall back on the number itself.
    const std::int64_t other = Facade().m_currentUserID + 5000;
    struct Case {
        const char* what;
        std::int64_t owner;
        int type;        // REGISTRATION.TYPE (1: marked deleted)
        const char* error;
    };
    // Each case has one reason for refusal: a foreign owner with type 0, the user's own record
    // with type 1, and a table without owners with type 2. The last two show that either mark
    // stops a deletion the user could otherwise make.
    const Case cases[] = {
        // A user row that is gone is named by its number.
        {"another user's account", other, 0,
         "ERROR: Access denied. You may not delete this record. It is owned by the user %1; you are neither its "
         "owner nor a member of its group."},
        {"own account marked deleted", Facade().m_currentUserID, 1, "ERROR: Record is marked deleted"},
        {"language marked deleted", 0, 2, "ERROR: Record is marked deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The owner also picks the table: any owner means ACCOUNT, 0 means LANGUAGE_DOMAIN.
        const bool account = c.owner != 0;
        const std::int64_t rID = account ? Register("ACCOUNT", 104, 2, c.owner, c.type)
                                         : Register("LANGUAGE_DOMAIN", 30, 1, 0, c.type);
        const std::int64_t dataID = ++m_next;
        Execute(account ? "INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(dataID) + ", "
                              + std::to_string(rID) + ", 'Someone')"
                        : "INSERT INTO LANGUAGE_DOMAIN (ID, \"DOMAIN\", NAME, REG_ID, ACTIVE) VALUES ("
                              + std::to_string(dataID) + ", 'zz', 'Gone', " + std::to_string(rID) + ", 1)");
        UpdateCacheNow(Facade());
        progress = ScriptedProgress();

        ZqIDList list = List({rID});
        zq::host::Services()->RID_Delete(&list, 0);
        EXPECT_TRUE(list.empty());
        // Must stop the test on failure, because the next line reads the first question.
        ASSERT_EQ(progress.Questions().size(), 1u);
        // Only the first text contains %1; for the other two the replacement changes nothing.
        EXPECT_EQ(progress.Questions()[0].text, QString::fromLatin1(c.error).replace(QStringLiteral("%1"), QString::number(other)));
        // A refusal must leave both halves of the record, its registration and its data row.
        EXPECT_TRUE(Registered(rID));
        EXPECT_EQ(Rows(account ? "ACCOUNT" : "LANGUAGE_DOMAIN", "ID = " + std::to_string(dataID)), 1);
    }
}

TEST_F(RightsTest, TheLockKeepsTheDataButNotTheLockFromItsOwner)
{
    const std::int64_t rID = Register("ACCOUNT", 104, 2, Facade().m_currentUserID);
    Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(++m_next) + ", " + std::to_string(rID)
            + ", 'Mine')");
    UpdateCacheNow(Facade());

    ZqIDList lock = List({rID});
    // The second argument chooses the direction: 1 locks, 0 unlocks. Locking sets UMASK to 0 and
    // leaves OWNERU alone, which is why the owner can still undo it.
    zq::host::recordops::RID_Lock(&lock, 1, 0);
    ASSERT_EQ(Ids(lock), (std::vector<std::int64_t> {rID}));
    EXPECT_EQ(Rows("REGISTRATION", "ID = " + std::to_string(rID) + " AND UMASK = 0"), 1);
    // Lets the caches learn of the new mask before the deletion is tried.
    UpdateCacheNow(Facade());

    ZqIDList remove = List({rID});
    zq::host::Services()->RID_Delete(&remove, 0);
    EXPECT_TRUE(remove.empty()) << "a locked record keeps its data";
    EXPECT_EQ(Rows("ACCOUNT", "REG_ID = " + std::to_string(rID)), 1);

    // Uses a fresh list, since the refused deletion emptied the other one.
    ZqIDList unlock = List({rID});
    zq::host::recordops::RID_Lock(&unlock, 0, 0);
    EXPECT_EQ(Ids(unlock), (std::vector<std::int64_t> {rID})) << "its owner unlocks it";
    // Unlocking restores the 1 that Register wrote for an owned record.
    EXPECT_EQ(Rows("REGISTRATION", "ID = " + std::to_string(rID) + " AND UMASK = 1"), 1);
}

} // namespace
