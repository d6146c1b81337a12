// Strings in several languages: writes, the display in a chosen language with
// its fallbacks, language lists and translation finds.
#include "CatalogueFixture.h"

using namespace zq::cattest;

namespace {

// L1 is the language of the original, L2 and L3 have versions, and L4 has none, so that it leads
// to the fallback.
constexpr std::int64_t L1 = 3001, L2 = 3002, L3 = 3003, L4 = 3004;

// MakeString stores one original with two versions, and the tests then read them by display value,
// by language or by cache type. The tables are parameters, so the same data can go into STRING
// with STRING_LOCAL or into STRING2 with STRING_LOCAL2. It leaves the new IDs in stringID and
// versionIDs for the test that called it.
class StringTables : public CatalogueTest
{
protected:
    // One string (original L1) with versions in L2 ("zwei") and L3 (empty).
    void MakeString(CDAOTabString& strings, CDAOTabStringLocal& versions)
    {
        s_String s;
        s.NAME = "original";
        s.LANGUAGE = L1;
        // Add fills in s.ID, which both versions need as their STRING. A failed ASSERT here only
        // leaves MakeString, and the calling test goes on.
        ASSERT_EQ(strings.Add(*db, &s), 0);
        stringID = s.ID;
        s_StringLocal two;
        two.STRING = s.ID;
        two.LANGUAGE = L2;
        two.NAME = "zwei";
        two.FINGERPRINT_MD5 = "abc";
        ASSERT_EQ(versions.Add(*db, &two), 0);
        s_StringLocal three;
        three.STRING = s.ID;
        three.LANGUAGE = L3;
        three.CHECK = true;
        ASSERT_EQ(versions.Add(*db, &three), 0);
        // The order matters: index 0 is the L2 version and index 1 the L3 version, and the cached
        // display test picks them by index.
        versionIDs = {two.ID, three.ID};
    }
    std::int64_t stringID = 0;
    std::vector<std::int64_t> versionIDs;
};

} // namespace

TEST_F(StringTables, AddWritesWhatTheReadersExpect)
{
    s_String s;
    s.LANGUAGE = 0;
    ASSERT_EQ(tabs->m_tabString.Add(*db, &s), 0);
    const QString where = " WHERE ID = " + QString::number(s.ID);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM STRING" + where + " AND NAME = '' AND \"LANGUAGE\" = 0"), 1)
        << "an empty NAME is an empty text; LANGUAGE 0 is written as 0";
    s_StringLocal v;
    v.STRING = s.ID;
    v.LANGUAGE = L2;
    ASSERT_EQ(tabs->m_tabStringLocal.Add(*db, &v), 0);
    // An empty NAME is stored differently here: STRING gets an empty text, STRING_LOCAL gets NULL.
    // Reading turns the NULL back into an empty text, so callers see no difference.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM STRING_LOCAL WHERE NAME IS NULL AND ID = " + QString::number(v.ID)), 1);
    EXPECT_EQ(tabs->m_tabStringLocal.Get(*db, v.ID).NAME, "");

    // The character takes three bytes in UTF-8, so 10025 of them make 30075 bytes. A limit counted
    // in bytes would show up here sooner than with plain letters.
    const QString longText(10025, QChar(0x4E2D));
    s_String s2;
    s2.NAME = longText;
    s2.LANGUAGE = L1;
    s2.REG_ID = 77;
    ASSERT_EQ(tabs->m_tabString2.Add(*db, &s2), 0);
    EXPECT_EQ(tabs->m_tabString2.Get(*db, s2.ID).NAME, longText);
    EXPECT_EQ(tabs->m_tabString2.Get(*db, s2.ID).REG_ID, 77);
    EXPECT_EQ(tabs->m_tabString.Get(*db, s2.ID).ID, 0) << "STRING2 rows live in their own table";
    // The row now goes in with the ID from the first Add, and reading that ID must give the new
    // text alone, with nothing left of the long one.
    s2.NAME = "short again";
    ASSERT_EQ(tabs->m_tabString2.Add(*db, &s2), 0);
    EXPECT_EQ(tabs->m_tabString2.Get(*db, s2.ID).NAME, "short again");

    s_StringLocal v2;
    v2.STRING = s2.ID;
    v2.LANGUAGE = L2;
    v2.NAME = longText;
    v2.CHECK = true;
    ASSERT_EQ(tabs->m_tabStringLocal2.Add(*db, &v2), 0);
    const s_StringLocal back = tabs->m_tabStringLocal2.Get(*db, v2.ID);
    EXPECT_EQ(back.NAME, longText);
    EXPECT_TRUE(back.CHECK);
    v2.NAME = "kurz";
    // Going from true to false shows that a cleared flag is written as well, and not left out like
    // an unset value.
    v2.CHECK = false;
    ASSERT_EQ(tabs->m_tabStringLocal2.Add(*db, &v2), 0);
    EXPECT_EQ(tabs->m_tabStringLocal2.Get(*db, v2.ID).NAME, "kurz");
    EXPECT_FALSE(tabs->m_tabStringLocal2.Get(*db, v2.ID).CHECK);

    // A failing insert in its own transaction: -1, the log line, the ID taken back.
    s_StringLocal bad;
    bad.FINGERPRINT_MD5 = QString(300, 'x'); // longer than the column
    bad.STRING = s.ID;
    EXPECT_EQ(tabs->m_tabStringLocal.Add(*db, &bad), -1);
    EXPECT_EQ(bad.ID, 0);
    EXPECT_TRUE(LogHas("CDAOTabStringLocal::Add: "));
}

TEST_F(StringTables, DisplayInAChosenLanguageWithItsFallbacks)
{
    MakeString(tabs->m_tabString, tabs->m_tabStringLocal);
    Register(tabs->m_tabStringLocal, 3);
    struct Case {
        std::int64_t language;
        const char* shown;
    } cases[] = {
        {L1, "original"}, // its own language: no look-up at all
        {L2, "zwei"},
        {L3, ""},         // an empty version is shown empty, not the original
        {L4, "original"}, // no version: the original
    };
    // Without the string-local cache the versions are read from the database;
    // with it, the cache names the version row.
    for (bool cached : {false, true}) {
        // The first pass needs the cache empty, so that the versions can come only from the
        // database. The second pass enters the rows for L2 and L3 but none for L4, which must
        // still end at the original.
        stringLocal.rows.clear();
        stringLocal.followed.clear();
        if (cached) {
            stringLocal.followed.insert(40);
            stringLocal.rows[{40, stringID, L2}] = versionIDs[0];
            stringLocal.rows[{40, stringID, L3}] = versionIDs[1];
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (cached ? "cached " : "direct ") << c.language);
            // Counted anew for each case, because only L1 has to do without a look-up; the other
            // languages may use the cache.
            stringLocal.calls = 0;
            EXPECT_EQ(tabs->m_tabString.GetDisplayValue(*db, stringID, c.language, 0).GetText(), c.shown);
            if (c.language == L1) {
                EXPECT_EQ(stringLocal.calls, 0);
            }
        }
    }
    // An unknown string gives an empty text, not an exception.
    EXPECT_EQ(tabs->m_tabString.GetDisplayValue(*db, 999999, L2, 0).GetText(), "");
}

TEST_F(StringTables, LongStringsShowTheirOwnVersions)
{
    MakeString(tabs->m_tabString2, tabs->m_tabStringLocal2);
    Register(tabs->m_tabStringLocal, 3);
    Register(tabs->m_tabStringLocal2, 3);
    // MakeString wrote the versions to STRING_LOCAL2 only, so this text shows that m_tabString2
    // looks there and not in STRING_LOCAL, although both tables are registered.
    EXPECT_EQ(tabs->m_tabString2.GetDisplayValue(*db, stringID, L2, 0).GetText(), "zwei");
    EXPECT_EQ(tabs->m_tabString2.GetDisplayValue(*db, stringID, L4, 0).GetText(), "original");
}

TEST_F(StringTables, VersionsAreFoundUnderEveryCacheType)
{
    MakeString(tabs->m_tabString, tabs->m_tabStringLocal);
    auto& v = tabs->m_tabStringLocal;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        v.SetCacheType(type, 17);
        if (type == 1)
            v.DBLoad(*db, QStringLiteral("1 = 1"));
        // The array starts with three elements while the string has two versions. A Find that only
        // appended would end with five.
        CStringLocalArray rows(3);
        v.Find(*db, stringID, rows);
        EXPECT_EQ(rows.GetSize(), 2) << "emptied first";
        s_StringLocal out;
        EXPECT_TRUE(v.FindLanguage(*db, stringID, L2, &out));
        EXPECT_EQ(out.NAME, "zwei");
        EXPECT_EQ(out.FINGERPRINT_MD5, "abc");
        // The marker shows that a miss leaves the caller's row as it was. A caller must therefore
        // go by the result and not by the content of the row.
        out.NAME = "kept";
        EXPECT_FALSE(v.FindLanguage(*db, stringID, L4, &out));
        EXPECT_EQ(out.NAME, "kept");
    }
}

TEST_F(StringTables, LanguagesAndTranslations)
{
    Exec("INSERT INTO LANGUAGE_DOMAIN (ID, \"DOMAIN\", NAME, ACTIVE) VALUES (72001, 'xx', 'Inactive', 0)");
    auto& langs = tabs->m_tabLanguageDomain;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        langs.SetCacheType(type, 17);
        if (type == 1)
            langs.DBLoad(*db, QStringLiteral("1 = 1"));
        CExtIDArray all, active;
        langs.GetIDs(*db, all, false);
        langs.GetIDs(*db, active, true);
        EXPECT_GE(all.Find(72001), 0);
        EXPECT_LT(active.Find(72001), 0);
        // The difference of one holds only while 72001 is the only inactive language in the table,
        // so another inactive row in the base data would change it.
        EXPECT_EQ(active.GetSize(), all.GetSize() - 1);
    }
    EXPECT_EQ(langs.GetDomain(*db, 72001), "xx");
    EXPECT_EQ(langs.GetDomain(*db, 79999), "");
    EXPECT_EQ(langs.GetDisplayValue(*db, 72001, 0, 0).GetText(), "Inactive");

    Exec("INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, DEFAULT_LANGUAGE) VALUES (72101, '972101', 0, 3001)");
    Exec("INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, DEFAULT_LANGUAGE) VALUES (72102, '972102', 0, 3002)");
    // Both translations carry the fingerprint f1, but their records differ in DEFAULT_LANGUAGE,
    // 3001 for 72201 and 3002 for 72202. The finds below tell them apart by that alone.
    Exec("INSERT INTO TRANSLATION (ID, REG_ID, NAME, FINGERPRINT_MD5, DESTINATION_LANG) VALUES (72201, 72101, 'a', "
         "'f1', 'de;en')");
    Exec("INSERT INTO TRANSLATION (ID, REG_ID, NAME, FINGERPRINT_MD5) VALUES (72202, 72102, 'b', 'f1')");
    Exec("INSERT INTO TRANSLATION_LOCAL (ID, TRANSLATION, \"LANGUAGE\", NAME) VALUES (72301, 72201, 3002, 'x')");
    auto& tr = tabs->m_tabTranslation;
    CTranslationArray found;
    tr.SetCacheType(0, 17);
    EXPECT_EQ(tr.Find(*db, 3001, "f1", found), 2) << "from the database every language";
    EXPECT_EQ(tr.Find(*db, 3001, "f1' OR 'a'='a", found), 0) << "the fingerprint is bound, not SQL";
    // The language stands in REGISTRATION and not in TRANSLATION, so that table is registered
    // along with it. With language 3001 only 72201 is left, as the record of 72202 has 3002.
    Register(tabs->m_tabRegistration, 1);
    Register(tr, 1);
    EXPECT_EQ(tr.Find(*db, 3001, "f1", found), 1) << "from the cache the record's language counts";
    EXPECT_EQ(found[0].ID, 72201);
    // The stored text de;en is split at the semicolon into two entries.
    EXPECT_EQ(found[0].DESTINATION_LANG.GetSize(), 2);
    CTranslationLocalArray locals;
    EXPECT_EQ(tabs->m_tabTranslationLocal.Find(*db, 72201, locals), 1);
    EXPECT_EQ(locals[0].LANGUAGE, 3002);
    s_RIDTranslation rt;
    EXPECT_FALSE(tabs->m_tabRIDTranslation.Find(*db, 72101, &rt));
}
