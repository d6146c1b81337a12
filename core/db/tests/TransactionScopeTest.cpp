// The transaction scope on a real connection: whatever ends the block (a
// database error, an exception of another kind, an early return) rolls the
// write back and leaves no transaction open; a committed write stays; a
// joined scope leaves the end to the caller, and one of its own inside a
// caller's transaction is refused; the rollback runs the work kept for the
// transaction's end. Work kept for an owner that is gone never runs, and a
// new owner at its address is another owner.
#include "DbTestFixture.h"

#include "core/db/TransactionScope.h"

#include "core/CException.h"

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

namespace zq::dbtest {
namespace {

using TransactionScopeTest = DbTest;
using zq::db::TransactionScope;

// Rows of T_PARENT with this ID, as another session sees them.
std::string CommittedRows(const zq::test::ScratchDatabase& scratch, int id)
{
    auto s = scratch.attach();
    return s.queryValue("SELECT COUNT(*) FROM T_PARENT WHERE ID = " + std::to_string(id));
}

QString Insert(int id) { return QStringLiteral("INSERT INTO T_PARENT (ID) VALUES (%1)").arg(id); }

TEST_F(TransactionScopeTest, AnyExceptionInsideTheWriteLeavesNothingWrittenAndNoTransaction)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"std::runtime_error", [] { throw std::runtime_error("helper failed"); }},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }},
        {"CUserException", [] { throw CUserException(QStringLiteral("told already")); }},
        {"CDBException", [] { throw CDBException(SQL_ERROR); }},
        {"an int", [] { throw 7; }},
    };
    int id = 3100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        bool thrown = false;
        try {
            TransactionScope transaction(*db);
            ASSERT_TRUE(transaction.Owns());
            db->ExecuteSQL(Insert(id));
            c.fail();
            transaction.Commit();
        } catch (...) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_TRUE(db->NoTransPending());
        EXPECT_EQ(db->SQL(QStringLiteral("SELECT COUNT(*) FROM T_PARENT WHERE ID = %1").arg(id), true), 0);
        EXPECT_EQ(CommittedRows(*s_scratch, id), "0");
    }
}

TEST_F(TransactionScopeTest, CommitKeepsTheWriteAndAnEarlyReturnRollsBack)
{
    {
        TransactionScope transaction(*db);
        db->ExecuteSQL(Insert(3201));
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_TRUE(db->NoTransPending());
    EXPECT_EQ(CommittedRows(*s_scratch, 3201), "1");

    const auto writeAndLeave = [this] {
        TransactionScope transaction(*db);
        db->ExecuteSQL(Insert(3202));
        return;  // no commit
    };
    writeAndLeave();
    EXPECT_TRUE(db->NoTransPending());
    EXPECT_EQ(CommittedRows(*s_scratch, 3202), "0");
}

TEST_F(TransactionScopeTest, AJoinedScopeLeavesCommitAndRollbackToTheCaller)
{
    {
        TransactionScope outer(*db);
        {
            TransactionScope inner(*db, TransactionScope::Mode::JoinOpen);
            EXPECT_FALSE(inner.Owns());
            EXPECT_TRUE(inner.Begun());
            db->ExecuteSQL(Insert(3301));
            EXPECT_TRUE(inner.Commit());
            EXPECT_TRUE(db->InTransaction()) << "the joined commit ends nothing";
        }
        try {
            TransactionScope inner(*db, TransactionScope::Mode::JoinOpen);
            db->ExecuteSQL(Insert(3302));
            throw std::runtime_error("inner failure");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(db->InTransaction()) << "the joined scope does not roll the caller's work back";
        EXPECT_EQ(db->SQL(QStringLiteral("SELECT COUNT(*) FROM T_PARENT WHERE ID IN (3301, 3302)"), true), 2);
    }
    EXPECT_TRUE(db->NoTransPending());
    EXPECT_EQ(CommittedRows(*s_scratch, 3301), "0");
    EXPECT_EQ(CommittedRows(*s_scratch, 3302), "0");

    // Without a caller's transaction the joining scope has one of its own.
    {
        TransactionScope alone(*db, TransactionScope::Mode::JoinOpen);
        EXPECT_TRUE(alone.Owns());
        db->ExecuteSQL(Insert(3303));
    }
    EXPECT_TRUE(db->NoTransPending());
    EXPECT_EQ(CommittedRows(*s_scratch, 3303), "0");
}

// A scope of its own inside a caller's transaction would commit the caller's
// half-done work: it is refused, and the caller's work stays the caller's.
TEST_F(TransactionScopeTest, AScopeOfItsOwnInsideAnOpenTransactionIsRefusedAndCommitsNothing)
{
    {
        TransactionScope outer(*db);
        db->ExecuteSQL(Insert(3401));
        EXPECT_THROW(
            {
                TransactionScope inner(*db);
                db->ExecuteSQL(Insert(3402));
                inner.Commit();
            },
            std::logic_error);
        EXPECT_TRUE(db->InTransaction()) << "the refused scope ends nothing";
        EXPECT_EQ(CommittedRows(*s_scratch, 3401), "0");
        EXPECT_EQ(db->SQL(QStringLiteral("SELECT COUNT(*) FROM T_PARENT WHERE ID IN (3401, 3402)"), true), 1);
    }
    EXPECT_TRUE(db->NoTransPending());
    EXPECT_EQ(CommittedRows(*s_scratch, 3401), "0");
    EXPECT_EQ(CommittedRows(*s_scratch, 3402), "0");
}

TEST_F(TransactionScopeTest, TheScopesRollbackRunsTheWorkKeptForTheTransactionsEnd)
{
    const auto owner = std::make_shared<const bool>(true);
    std::vector<bool> ends;
    try {
        TransactionScope transaction(*db);
        db->ExecuteSQL(Insert(3401));
        ASSERT_TRUE(db->AfterTransaction(owner, 1, [&ends](CExtDatabase& d, bool committed) {
            EXPECT_TRUE(d.NoTransPending());
            ends.push_back(committed);
        }));
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0]) << "told of a rollback";
}

// An object that keeps work for the end of the transaction under its own
// token, as the caches and lists do.
struct WorkOwner {
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
    int* runs = nullptr;
    void Keep(CExtDatabase& db)
    {
        int* counter = runs;
        db.AfterTransaction(alive, 0, [counter](CExtDatabase&, bool) { ++*counter; });
    }
};

TEST_F(TransactionScopeTest, WorkOfAnOwnerThatIsGoneDoesNotRunAndANewOwnerAtItsAddressGetsItsOwn)
{
    alignas(WorkOwner) unsigned char place[sizeof(WorkOwner)];
    int firstRuns = 0, secondRuns = 0;
    ASSERT_TRUE(db->BeginTrans());
    auto* first = new (place) WorkOwner {};
    first->runs = &firstRuns;
    first->Keep(*db);
    first->~WorkOwner();
    auto* second = new (place) WorkOwner {};
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    second->runs = &secondRuns;
    second->Keep(*db);
    second->Keep(*db);  // the same owner and key again adds nothing
    ASSERT_TRUE(db->CommitTrans());
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
    second->~WorkOwner();
}

TEST(ExtDatabaseSession, NoOtherConnectionAndNoLaterSessionHasTheSameNumber)
{
    std::optional<CExtDatabase> db;
    db.emplace(CExtDatabase::Firebird);
    const void* address = &*db;
    const std::uint64_t first = db->SessionId();
    db->Close();
    const std::uint64_t reconnected = db->SessionId();
    db.reset();
    db.emplace(CExtDatabase::Firebird);
    ASSERT_EQ(static_cast<const void*>(&*db), address);
    EXPECT_NE(reconnected, first);
    EXPECT_NE(db->SessionId(), first);
    EXPECT_NE(db->SessionId(), reconnected);
}

} // namespace
} // namespace zq::dbtest
