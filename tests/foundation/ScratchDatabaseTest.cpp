// The scratch-database fixture against a real Firebird, embedded and on the server.
#include "tests/support/ScratchDatabase.h"

#include "platform/fbcreate/FbDatabaseCreator.h"

#include <gtest/gtest.h>

using zq::test::ScratchDatabase;

namespace {

// Attaches to a scratch database, makes a table, adds two rows and reads them back; the embedded
// and the server test both call it, so both kinds face the same work. The tests around it check
// the life of the database file, from its creation to its removal with the ScratchDatabase object,
// and two creations that must fail.
void checkDatabase(const ScratchDatabase& db)
{
    auto s = db.attach();
    s.execute("CREATE TABLE PROBE (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    // The sequence GLOBAL is not made here, so the insert also needs the database to come with it;
    // its rising values let ORDER BY ID return first before second.
    s.execute("INSERT INTO PROBE (ID, NAME) VALUES (NEXT VALUE FOR \"GLOBAL\", 'first')");
    s.execute("INSERT INTO PROBE (ID, NAME) VALUES (NEXT VALUE FOR \"GLOBAL\", 'second')");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM PROBE"), "2");
    EXPECT_EQ(s.queryColumn("SELECT NAME FROM PROBE ORDER BY ID"),
              (std::vector<std::string>{"first", "second"}));
}

} // namespace

TEST(ScratchDatabase, EmbeddedIsCreatedUsedAndRemoved)
{
    // The path is declared outside the block because db, which removes the file, is destroyed at
    // the block's end.
    std::filesystem::path file;
    {
        ScratchDatabase db(ScratchDatabase::Kind::Embedded);
        file = db.file();
        ASSERT_TRUE(std::filesystem::exists(file));
        checkDatabase(db);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ScratchDatabase, ServerIsCreatedUsedAndRemoved)
{
    ZQ_REQUIRE_SERVER();
    std::filesystem::path file;
    {
        ScratchDatabase db(ScratchDatabase::Kind::Server);
        file = db.file();
        EXPECT_EQ(db.connectName(), "localhost:" + file.string());
        checkDatabase(db);
        auto s = db.attach();
        // Firebird reports no remote protocol for an embedded attachment, so TCPv4 shows that this
        // one went over the network to the server.
        EXPECT_EQ(s.queryValue("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
                  "TCPv4");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ScratchDatabase, CreationRefusesAnExistingFile)
{
    ScratchDatabase db;
    zq::fb::Target t = db.target();
    EXPECT_THROW(zq::fb::createDatabase(t, zq::test::schemaDir()), zq::fb::FbError);
    // A refused creation must also leave the existing database file in place.
    EXPECT_TRUE(std::filesystem::exists(db.file()));
}

TEST(ScratchDatabase, CreationReportsAMissingFolder)
{
    zq::fb::Target t;
    t.database = "/nonexistent-folder-zq/x.fdb";
    try {
        zq::fb::createDatabase(t, zq::test::schemaDir());
        FAIL() << "no error";
    } catch (const zq::fb::FbError& e) {
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    }
}
