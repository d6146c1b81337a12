// What the table objects' writes leave behind: after a rolled-back
// transaction the caches hold what the database holds, whatever the cache
// type; texts fill their column to the last character and one more is
// refused; a plain column refuses characters it cannot store. Nothing is
// written when a write is refused.
#include "CatalogueFixture.h"

#include "catalogue/CDAOTabAUser.h"
#include "catalogue/CDAOTabObjectRelation2.h"

#include <optional>

using namespace zq::cattest;

namespace {

// The option row the cache holds for an ID, if any (the cache itself, not
// the database).
std::optional<s_AOption> Cached(CDAOTabAOption& table, std::int64_t id)
{
    std::optional<s_AOption> found;
    table.ForEachCached([&](std::int64_t rowID, const s_AOption& row) {
        if (rowID == id)
            found = row;
        return !found;
    });
    return found;
}

} // namespace

TEST_F(CatalogueTest, RolledBackWritesLeaveNoTraceInAnyCacheType)
{
    CDAOTabAOption& options = tabs->m_tabAOption;
    list->Add(&options, false);
    std::int64_t next = 71000;
    for (const int type : {1, 2, 3, 0, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "cache type " << type);
        const std::int64_t kept = ++next, deleted = ++next;
        Exec(QStringLiteral("INSERT INTO AOPTION (ID, NAME, \"VALUE\") VALUES (%1, 'KEPT%1', 'old')").arg(kept));
        Exec(QStringLiteral("INSERT INTO AOPTION (ID, NAME, \"VALUE\") VALUES (%1, 'GONE%1', 'old')").arg(deleted));
        options.SetCacheType(type, 17);
        options.DBLoad(*db, QStringLiteral("1 = 1"));
        s_AOption row;
        options.GetElement(*db, kept, row); // type 3 holds what it was asked for
        options.GetElement(*db, deleted, row);

        ASSERT_TRUE(db->BeginTrans());
        s_AOption changed = options.Get(*db, kept);
        changed.ID = kept;
        changed.VALUE = QStringLiteral("new");
        ASSERT_EQ(options.Add(*db, &changed), 0);
        s_AOption added;
        added.NAME = QStringLiteral("ADDED%1").arg(type);
        added.VALUE = QStringLiteral("x");
        ASSERT_EQ(options.Add(*db, &added), 0);
        ASSERT_TRUE(options.Delete(*db, deleted));
        // Inside the transaction the writer sees its own writes.
        if (type == 1 || type == 2 || type == 3) {
            ASSERT_TRUE(options.GetElement(*db, added.ID, row));
            EXPECT_EQ(options.Get(*db, kept).VALUE, "new");
        }
        ASSERT_TRUE(db->Rollback());

        // The cache agrees with the database again; fully cached types hold
        // every row the database has.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM AOPTION WHERE ID = %1").arg(added.ID)), 0);
        EXPECT_FALSE(Cached(options, added.ID));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM AOPTION WHERE ID IN (%1, %2)").arg(kept).arg(deleted)), 2);
        for (const std::int64_t id : {kept, deleted}) {
            SCOPED_TRACE(id);
            const auto cached = Cached(options, id);
            if (type == 1 || type == 2) {
                ASSERT_TRUE(cached);
            }
            if (cached) {
                EXPECT_EQ(cached->VALUE, "old");
            }
            if (type != 5) {
                ASSERT_TRUE(options.GetElement(*db, id, row));
                EXPECT_EQ(row.VALUE, "old");
            }
        }
        // A committed transaction keeps its writes in the cache.
        ASSERT_TRUE(db->BeginTrans());
        changed = options.Get(*db, kept);
        changed.ID = kept;
        changed.VALUE = QStringLiteral("committed");
        ASSERT_EQ(options.Add(*db, &changed), 0);
        ASSERT_TRUE(db->CommitTrans());
        if (type == 1 || type == 2 || type == 3) {
            EXPECT_EQ(Cached(options, kept).value_or(s_AOption()).VALUE, "committed");
        }
    }
}

TEST_F(CatalogueTest, LinkTextsFillTheirColumnAndLongerOnesAreRefused)
{
    CDAOTabObjectRelation2& links = tabs->m_tabObjectRelation2;
    Register(links, 1);
    Exec(QString::fromStdString(zq::test::RegisterIfMissing(43)));  // a link names a registered record
    // TEXT holds 125 characters in the stored encoding, whatever they are.
    for (const char16_t c : {u'a', u'\u0159', u'\u0100'}) {
        SCOPED_TRACE(int(c));
        s_ObjectRelation2 link;
        link.REG_ID = 42;
        link.LINK_REG_ID = 43;
        link.REL_INDEX = 77;
        link.TEXT = QString(125, QChar(c));
        ASSERT_EQ(links.Add(*db, &link), 0);
        EXPECT_EQ(links.Get(*db, link.ID).TEXT, link.TEXT);
        s_ObjectRelation2 back;
        ASSERT_TRUE(links.DirectAccess(*db, link.ID, back));
        EXPECT_EQ(back.TEXT, link.TEXT);

        const std::int64_t rows = Scalar(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2"));
        s_ObjectRelation2 longer = link;
        longer.ID = 0;
        longer.TEXT += QChar(c);
        const int boxes = answers.Count();
        EXPECT_EQ(links.Add(*db, &longer), -1);
        EXPECT_EQ(longer.ID, 0);
        ASSERT_EQ(answers.Count(), boxes + 1);
        EXPECT_EQ(answers.LastText(), "The text for column TEXT is too long: 126 characters, the column holds 125");
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2")), rows);
    }
}

TEST_F(CatalogueTest, PlainColumnsRefuseCharactersTheyCannotStore)
{
    CDAOTabAOption& options = tabs->m_tabAOption;
    Register(options, 1);
    ASSERT_TRUE(options.SetValue(*db, QStringLiteral("COMPOSER"), QString::fromUtf8("Müller")));
    const int boxes = answers.Count();
    EXPECT_FALSE(options.SetValue(*db, QStringLiteral("COMPOSER"), QString::fromUtf8("Dvořák")));
    ASSERT_EQ(answers.Count(), boxes + 1);
    EXPECT_EQ(answers.LastText(), QString::fromUtf8("The text for column VALUE holds 'ř' (U+0159), a character the column "
                                                   "cannot store"));
    // Nothing was written, nothing cached; reading is as before.
    QString value;
    EXPECT_EQ(options.GetValue(value, *db, QStringLiteral("COMPOSER"), true), QString::fromUtf8("Müller"));
    EXPECT_EQ(db->SQL2String(QStringLiteral("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'COMPOSER'"), true),
              QString::fromUtf8("Müller"));
    Exec(QStringLiteral("UPDATE AOPTION SET \"VALUE\" = 'Dvo?' WHERE NAME = 'COMPOSER'"));
    s_AOption row;
    ASSERT_TRUE(options.DirectAccess(*db, options.Find(*db, QStringLiteral("COMPOSER"), true, &row) ? row.ID : 0, row));
    EXPECT_EQ(row.VALUE, "Dvo?");
}
