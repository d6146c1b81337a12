// The cell texts and colours of the user list, and the account column when
// the accounts table is not in the facade's table list.
#include "modules/access/UserListTexts.h"

#include "facade/CDynDatabase.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(UserListTexts, MaskShowsTheWriteBitsOfOwnerGroupAndEverybody)
{
    struct Case { int umask; const char* text; };
    const Case cases[] = {
        {0, "---"}, {16, "-w-"}, {2 | 16 | 128, "www"}, {2, "w--"}, {128, "--w"},
        // Read bits and the record's own write bit (0) do not count.
        {1 | 4 | 8 | 32 | 64 | 256, "---"}, {-1, "www"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zq::guard::NewRecordsMaskText(c.umask), QString::fromLatin1(c.text)) << c.umask;
}

TEST(UserListTexts, CheckedWinsOverDeleted)
{
    using namespace zq::guard;
    EXPECT_EQ(UserRowColor(false, false), 0xFFFFFFu);
    EXPECT_EQ(UserRowColor(true, false), 0x8080FFu);
    EXPECT_EQ(UserRowColor(false, true), 0xFFA0A0u);
    EXPECT_EQ(UserRowColor(true, true), 0xFFA0A0u);
}

TEST(UserListTexts, AccountIsEmptyWithoutTheAccountsTable)
{
    zq::test::ScratchDatabase scratch;
    CDynDatabase facade(CExtDatabase::Firebird);
    facade.Connect(QString::fromStdString(zq::test::odbcConnectString(scratch)));
    ASSERT_FALSE(facade.m_tableList.Exists(104));
    const QString rid = facade.m_database.SQL2String(QStringLiteral("SELECT FIRST 1 ACCOUNT_RID FROM AUSER WHERE "
                                                                    "ACCOUNT_RID IS NOT NULL"),
                                                     true);
    ASSERT_FALSE(rid.isEmpty());
    EXPECT_EQ(zq::guard::AccountText(facade, rid, 1021), QString());
    EXPECT_EQ(zq::guard::AccountText(facade, QString(), 1021), QString());
    facade.Disconnect();
}

} // namespace
