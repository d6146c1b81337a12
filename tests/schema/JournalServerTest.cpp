// The journal with several writers on one server: concurrent writers of the
// same table never meet an update conflict and every commit is counted.
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::test::ScratchDatabase;

TEST(JournalServer, TwoConnectionsWriteOneTableWithoutConflicts)
{
    ZQ_REQUIRE_SERVER();
    ScratchDatabase db(ScratchDatabase::Kind::Server);
    auto probe = db.attach();
    const long long before = std::stoll(probe.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 73"));
    const long long rowsBefore =
        std::stoll(probe.queryValue("SELECT COUNT(*) FROM JCOUNT WHERE ATABLE_ID = 73 AND TRANS_ID > 0"));

    constexpr int kWrites = 1000; // per connection: inserts and updates of its own rows, each its own commit
    std::atomic<int> ready{0};
    std::vector<std::string> errors(2);
    auto writer = [&](int w) {
        try {
            auto s = db.attach();
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            const std::string list = std::to_string(1000 + w);
            for (int i = 0; i < kWrites; ++i) {
                if (i % 2 == 0)
                    s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('w', " + std::to_string(i)
                              + ", " + list + ")");
                else
                    s.execute("UPDATE LINDEX_ELEM SET NOTE = 'n" + std::to_string(i) + "' WHERE LINDEX = " + list
                              + " AND \"VALUE\" = " + std::to_string(i - 1));
            }
        } catch (const FbError& e) {
            errors[w] = e.what();
        }
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");

    EXPECT_EQ(probe.queryValue("SELECT COUNT(*) FROM LINDEX_ELEM WHERE NOTE IS NOT NULL"), std::to_string(kWrites));
    EXPECT_EQ(std::stoll(probe.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 73")), before + 2 * kWrites);
    // Each transaction counted in its own row (here every write committed alone).
    EXPECT_EQ(std::stoll(probe.queryValue("SELECT COUNT(*) FROM JCOUNT WHERE ATABLE_ID = 73 AND TRANS_ID > 0")),
              rowsBefore + 2 * kWrites);
}

TEST(JournalServer, ACounterMovesOnlyWithTheCommit)
{
    ZQ_REQUIRE_SERVER();
    ScratchDatabase db(ScratchDatabase::Kind::Server);
    auto writer = db.attach();
    auto reader = db.attach();
    const std::string before = reader.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 111");
    // A failing statement rolls its transaction back: no count, no row.
    EXPECT_THROW(writer.execute("INSERT INTO AGROUP (ID, NAME) VALUES (NULL, NULL)"), FbError);
    EXPECT_EQ(reader.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 111"), before);
    writer.execute("INSERT INTO AGROUP (ID, NAME) VALUES (NULL, 'ok')");
    EXPECT_EQ(std::stoll(reader.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 111")), std::stoll(before) + 1);
}

TEST(JournalServer, AnOrdinaryUserWritesThroughTheJournalWithTheGrantedRights)
{
    ZQ_REQUIRE_SERVER();
    ScratchDatabase db(ScratchDatabase::Kind::Server);
    auto admin = db.attach();
    const std::string user = "ZQU_" + std::to_string(::getpid());
    const std::string password = "pw" + std::to_string(::getpid());
    admin.executeLoginStatement("CREATE USER \"" + user + "\" PASSWORD '" + password + "'", "creating the login " + user);
    struct DropUser {
        ScratchDatabase& db;
        std::string user;
        ~DropUser()
        {
            try { db.attach().executeLoginStatement("DROP USER \"" + user + "\"", "removing the login " + user); } catch (...) {}
        }
    } dropUser{db, user};

    // What the permission scripts grant: full rights on user-space tables,
    // reading on the rest, EXECUTE on the administrator's procedures and
    // functions, reading the journal and using CONNTMP.
    for (const auto& row : admin.queryColumn("SELECT TRIM(NAME) || ':' || \"TYPE\" FROM ATABLE")) {
        const std::string name = row.substr(0, row.find(':'));
        const bool userSpace = (std::stoi(row.substr(row.find(':') + 1)) & 64) != 0;
        admin.execute(std::string("GRANT ") + (userSpace ? "SELECT, INSERT, UPDATE, DELETE" : "SELECT") + " ON \"" + name
                      + "\" TO " + user);
    }
    for (const auto& proc : admin.queryColumn("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES"
                                              " WHERE RDB$OWNER_NAME = 'SYSDBA' AND RDB$PROCEDURE_NAME NOT STARTING 'ZQ_'"))
        admin.execute("GRANT EXECUTE ON PROCEDURE " + proc + " TO " + user);
    for (const auto& function : admin.queryColumn("SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS WHERE RDB$OWNER_NAME"
                                                  " = 'SYSDBA' AND RDB$FUNCTION_NAME NOT STARTING 'ZQ_'"))
        admin.execute("GRANT EXECUTE ON FUNCTION " + function + " TO " + user);
    for (const char* journal : {"JTABLE", "JCOUNT", "JSTATE", "JDELETE"})
        admin.execute(std::string("GRANT SELECT ON ") + journal + " TO " + user);
    admin.execute("GRANT SELECT, INSERT, DELETE ON CONNTMP TO " + user);
    // He is a user of the database, and the record he links to exists.
    admin.execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (41, '" + user + "', 0, 1, 1)");
    admin.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK) VALUES "
                  "(42, '142', 'ACCOUNT', 1, 2, 104, 1)");

    zq::fb::Target t = db.target();
    t.user = user;
    t.password = password;
    auto s = FbSession::attach(t);
    const std::string id = s.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    // A new record of his, as the program registers it: created and owned by him.
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK) VALUES (" + id
              + ", CAST(1000000000 + MOD(" + id + ", 1000000000) AS VARCHAR(40)), 'NOTE', 1, 1, 103, 41, 41, 1)");
    s.execute("INSERT INTO NOTE (REG_ID, SUBJECT) VALUES (" + id + ", 's')");
    s.execute("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + id + ", 42, 10301)");
    EXPECT_EQ(s.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 103"), "1");
    s.execute("DELETE FROM NOTE WHERE REG_ID = " + id);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM JDELETE WHERE DELETE_TABLE_ID = 103"), "1");
    s.execute("EXECUTE PROCEDURE URELTMPFILL(" + id + ", 10301, 0)");
    EXPECT_EQ(s.queryValue("SELECT ID FROM CONNTMP"), "42");
    EXPECT_EQ(s.queryValue("SELECT RET FROM HASCHILD(" + id + ", 10301, 0)"), "1");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM STRING WHERE STRINGLIKE(ID, 1, '%') > 0"), "0");
    // Reading only: a table outside the user space refuses writes.
    EXPECT_THROW(s.execute("INSERT INTO AOPTION (NAME, \"VALUE\") VALUES ('X', 'Y')"), FbError);
    // The journal itself is not the user's to write.
    EXPECT_THROW(s.execute("UPDATE JCOUNT SET CNT = 0"), FbError);
    EXPECT_THROW(s.execute("INSERT INTO JDELETE (ID, DELETE_ID, DELETE_TABLE_ID) VALUES (-1, 1, 103)"), FbError);
}
