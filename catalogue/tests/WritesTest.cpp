// What the table objects' writes leave behind: texts fill their column to
// the last character and one more is refused; a plain column refuses
// characters it cannot store. Nothing is written when a write is refused.
#include "CatalogueFixture.h"

#include "catalogue/CDAOTabAUser.h"
#include "catalogue/CDAOTabObjectRelation2.h"

using namespace zq::cattest;

TEST_F(CatalogueTest, LinkTextsFillTheirColumnAndLongerOnesAreRefused)
{
    CDAOTabObjectRelation2& links = tabs->m_tabObjectRelation2;
    Register(links, 1);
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
