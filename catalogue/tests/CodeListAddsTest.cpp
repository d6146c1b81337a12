// The writers of the code lists, strings and translations: what each Add
// stores (IDs, registrations, NULL and empty rules), the lookups by domain
// and by table, the language code list and the versions of a text.
#include "CatalogueFixture.h"

#include "catalogue/CDAOTabCurrency.h"
#include "catalogue/CDAOTabLindex.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDAOTabString.h"

#include "core/CMultiString.h"
#include "core/TextUtil.h"

#include <functional>

using namespace zq::cattest;

namespace {

// IDs of LANGUAGE_DOMAIN rows the new database already has. They lie far below the IDs the
// clean-up deletes, so the tests can rely on them throughout.
constexpr std::int64_t English = 1021, German = 1022, French = 1023;

class CodeListAdds : public CatalogueTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it creates the connection, the list and the table
        // objects used below.
        CatalogueTest::SetUp();
        // These three tables are loaded whole into their caches. A change made to them by plain
        // SQL is not seen by the cached rows until DBLoad reads the row again.
        for (CDataAccessObjectBase* t : std::initializer_list<CDataAccessObjectBase*> {
                 &tabs->m_tabATable, &tabs->m_tabLanguageDomain, &tabs->m_tabObjectType})
            Register(*t, 1);
        for (CDataAccessObjectBase* t : std::initializer_list<CDataAccessObjectBase*> {
                 &tabs->m_tabAOption, &tabs->m_tabAUser, &tabs->m_tabAUserObject, &tabs->m_tabRegistration,
                 &tabs->m_tabSpecials, &tabs->m_tabLindex, &tabs->m_tabLindexElem, &tabs->m_tabString,
                 &tabs->m_tabStringLocal, &tabs->m_tabTranslation, &tabs->m_tabTranslationLocal})
            Register(*t, 0);
        // The currency table is made by the fixture itself and registered in the same list, so it
        // has to be released by hand in TearDown.
        currencies = std::make_unique<CDAOTabCurrency>(list.get());
        Register(*currencies, 1);
        // The highest registration before the test starts, or 0 for an empty table. TearDown
        // deletes what lies above it and so leaves the rows of the new database alone.
        firstRegistration = Scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM REGISTRATION"));
    }
    void TearDown() override
    {
        // These tables are emptied completely, which lets the tests expect a count of 0 or 1
        // without regard to earlier tests.
        for (const char* table : {"CURRENCY", "SPECIALS", "LINDEX", "LINDEX_ELEM", "TRANSLATION", "TRANSLATION_LOCAL"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // The next three tables keep the rows the database came with: their IDs lie below the
        // start of the sequence, those of rows added by a test above it.
        Exec(QStringLiteral("DELETE FROM STRING_LOCAL WHERE ID > 50000000000"));
        Exec(QStringLiteral("DELETE FROM STRING WHERE ID > 50000000000"));
        Exec(QStringLiteral("DELETE FROM LANGUAGE_DOMAIN WHERE ID > 50000000000"));
        Exec(QStringLiteral("DELETE FROM REGISTRATION WHERE ID > %1").arg(firstRegistration));
        // Comes after the deletes, because the next test is given the same IDs again and would
        // collide with rows still there.
        Exec(QStringLiteral("ALTER SEQUENCE \"GLOBAL\" RESTART WITH 50000000000"));
        // Fails a test that left a transaction open on its connection.
        EXPECT_TRUE(db->NoTransPending());
        CatalogueTest::TearDown();
        // Released after the base TearDown, since the list destroyed there still holds a pointer
        // to this table.
        currencies.reset();
    }
    QString Text(const QString& sql) { return db->SQL2String(sql, true); }
    // True just when the row exists and its column is NULL; a missing row gives false. The column
    // name is quoted because names such as VALUE and TYPE are used, so it must be passed in upper
    // case.
    bool IsNull(const QString& table, const QString& column, std::int64_t id)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2 AND \"%3\" IS NULL").arg(table).arg(id).arg(column)) == 1;
    }
    // A NULL REG_ID is read as 0, the value the structures hold for a row without a registration.
    std::int64_t RegOf(const QString& table, std::int64_t id)
    {
        return Scalar(QStringLiteral("SELECT COALESCE(REG_ID, 0) FROM %1 WHERE ID = %2").arg(table).arg(id));
    }
    std::int64_t OidOf(std::int64_t rID) { return Scalar(QStringLiteral("SELECT OID FROM REGISTRATION WHERE ID = %1").arg(rID)); }

    std::unique_ptr<CDAOTabCurrency> currencies;
    std::int64_t firstRegistration = 0;
};

} // namespace

// One table of cases over the five writers: a new row gets ID and (unless an
// element) a registration of its table; writing it again keeps both.
TEST_F(CodeListAdds, NewRowsAreRegisteredAndUpdatesKeepTheirRegistration)
{
    CDAOTabCurrency& withList = *currencies;
    s_LanguageDomain language;
    language.NAME = QStringLiteral("Klingon");
    language.DOMAIN = QStringLiteral("tlh");
    s_Specials special;
    s_Currency currency;
    currency.NAME = QStringLiteral("Euro");
    s_Lindex lindex;
    lindex.LINDEX = 7;
    lindex.NAME = QStringLiteral("Sizes");
    lindex.CODING = 1;
    s_LindexElem element;
    element.NAME = QStringLiteral("small");

    // The two pointers lead into the structure that the case's add writes, so the loop sees the
    // IDs as soon as Add has put them there.
    struct Case {
        const char* table;
        std::int64_t oid;  // 0: not registered
        std::function<int()> add;
        std::int64_t* id;
        std::int64_t* regID;
    };
    // The lambdas keep references to the structures above. Calling the same add twice thus passes
    // the ID of the first call back in, which turns the second call from an insert into an update.
    const Case cases[] = {
        {"LANGUAGE_DOMAIN", 30, [&] { return tabs->m_tabLanguageDomain.Add(*db, &language); }, &language.ID, &language.REG_ID},
        {"SPECIALS", 38, [&] { return tabs->m_tabSpecials.Add(*db, &special, English); }, &special.ID, &special.REG_ID},
        {"CURRENCY", 72, [&] { return withList.Add(*db, &currency, English); }, &currency.ID, &currency.REG_ID},
        {"LINDEX", 67, [&] { return tabs->m_tabLindex.Add(*db, &lindex, English); }, &lindex.ID, &lindex.REG_ID},
        {"LINDEX_ELEM", 0, [&] { return tabs->m_tabLindexElem.Add(*db, &element); }, &element.ID, &element.REG_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        ASSERT_EQ(c.add(), 0);
        EXPECT_GT(*c.id, 0);
        // The stored registration must be the one reported to the caller, which for an element
        // means 0 on both sides.
        EXPECT_EQ(RegOf(table, *c.id), *c.regID);
        if (c.oid) {
            EXPECT_GT(*c.regID, 0);
            EXPECT_EQ(OidOf(*c.regID), c.oid);
        } else {
            EXPECT_EQ(*c.regID, 0) << "elements are not registered";
        }
        const std::int64_t id = *c.id, regID = *c.regID;
        // Counted after the insert, so that a second registration made by the update would show as
        // one more.
        const std::int64_t registrations = Scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION"));
        ASSERT_EQ(c.add(), 0);
        EXPECT_EQ(*c.id, id);
        EXPECT_EQ(*c.regID, regID);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION")), registrations);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(table).arg(id)), 1);
    }
    // No message was shown, so none of the ten writes reported an error to the user on the way.
    EXPECT_EQ(answers.Count(), 0);
}

// The NULL and empty rules of each table.
TEST_F(CodeListAdds, EmptyValuesAreStoredAsEachTableWantsThem)
{
    CDAOTabCurrency& withList = *currencies;
    s_LanguageDomain language;
    language.NAME = QStringLiteral("No domain");
    ASSERT_EQ(tabs->m_tabLanguageDomain.Add(*db, &language), 0);
    EXPECT_TRUE(IsNull(QStringLiteral("LANGUAGE_DOMAIN"), QStringLiteral("DOMAIN"), language.ID));

    s_Lindex lindex;
    ASSERT_EQ(tabs->m_tabLindex.Add(*db, &lindex, English), 0);
    EXPECT_FALSE(IsNull(QStringLiteral("LINDEX"), QStringLiteral("NAME"), lindex.ID)) << "an empty text, not NULL";
    // CHAR_LENGTH gives 0 for an empty text but NULL for a NULL column, so together with the check
    // above this pins down the difference.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CHAR_LENGTH(NAME) FROM LINDEX WHERE ID = %1").arg(lindex.ID)), 0);

    s_LindexElem element;
    element.LINDEX = lindex.ID;
    // 0 is a real value here and must not be taken for "not set", unlike the zero IDs elsewhere.
    element.VALUE = 0;
    ASSERT_EQ(tabs->m_tabLindexElem.Add(*db, &element), 0);
    EXPECT_FALSE(IsNull(QStringLiteral("LINDEX_ELEM"), QStringLiteral("VALUE"), element.ID)) << "VALUE 0 is stored";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"VALUE\" FROM LINDEX_ELEM WHERE ID = %1").arg(element.ID)), 0);

    // DESCRIPTION is left unset in both structures below and has to arrive as NULL, in contrast to
    // the empty NAME of LINDEX above.
    s_Currency currency;
    currency.NAME = QStringLiteral("Yen");
    ASSERT_EQ(withList.Add(*db, &currency, English), 0);
    EXPECT_TRUE(IsNull(QStringLiteral("CURRENCY"), QStringLiteral("DESCRIPTION"), currency.ID));
    s_Specials special;
    ASSERT_EQ(tabs->m_tabSpecials.Add(*db, &special, English), 0);
    EXPECT_TRUE(IsNull(QStringLiteral("SPECIALS"), QStringLiteral("DESCRIPTION"), special.ID));
}

// A failed registration stores nothing: no row with REG_ID -1, ID and REG_ID
// given back as 0; a text a plain column cannot hold is refused the same way.
TEST_F(CodeListAdds, AFailedRegistrationOrWriteStoresNothing)
{
    CDAOTabCurrency& withList = *currencies;
    // Compared at the very end, after both failures, so a registration left behind by either of
    // them is found.
    const std::int64_t registrations = Scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION"));
    Exec(QStringLiteral("ALTER SEQUENCE \"GLOBAL\" RESTART WITH -4"));  // no usable RID
    s_Currency currency;
    currency.NAME = QStringLiteral("Euro");
    EXPECT_EQ(withList.Add(*db, &currency, English), -1);
    // Both must be 0 again: a left-over ID would make the next Add of this structure an update of
    // a row that does not exist.
    EXPECT_EQ(currency.ID, 0);
    EXPECT_EQ(currency.REG_ID, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM CURRENCY")), 0);
    // Put right before the second case, which must fail because of its text and not for want of an
    // ID.
    Exec(QStringLiteral("ALTER SEQUENCE \"GLOBAL\" RESTART WITH 50000000000"));

    s_Lindex lindex;
    lindex.NAME = QStringLiteral("Größe \u4E2D");  // U+4E2D has no place in the plain column's code page
    EXPECT_EQ(tabs->m_tabLindex.Add(*db, &lindex, English), -1);
    EXPECT_EQ(lindex.ID, 0);
    EXPECT_EQ(lindex.REG_ID, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LINDEX")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION")), registrations);
    EXPECT_GE(answers.Count(), 2) << "each failure is shown";
}

// FindByDomain answers with the row's ID, or 0 when no row has exactly that code; "EN" therefore
// does not find the row of "en".
TEST_F(CodeListAdds, FindByDomainIsCaseSensitiveAndFindByOIDListsATablesTypes)
{
    EXPECT_EQ(tabs->m_tabLanguageDomain.FindByDomain(*db, QStringLiteral("en")), English);
    EXPECT_EQ(tabs->m_tabLanguageDomain.FindByDomain(*db, QStringLiteral("EN")), 0);
    EXPECT_EQ(tabs->m_tabLanguageDomain.FindByDomain(*db, QStringLiteral("xx")), 0);

    std::vector<s_ObjectType> types;
    // 104 is daoACCOUNT. The number returned is checked against the vector and against the table
    // itself, so a cache that missed a row would show.
    const int n = tabs->m_tabObjectType.FindByOID(104, types);
    EXPECT_EQ(n, static_cast<int>(types.size()));
    EXPECT_EQ(n, Scalar(QStringLiteral("SELECT COUNT(*) FROM OBJECT_TYPE WHERE OID = 104")));
    EXPECT_GE(n, 4) << "the four account kinds";
    for (const s_ObjectType& t : types)
        EXPECT_EQ(t.OID, 104);
    // The vector still holds the n types of the first call. The result is its new size, not the
    // number found: with 4 types the second call returns 8.
    EXPECT_EQ(tabs->m_tabObjectType.FindByOID(104, types), 2 * n) << "appends";
}

// Each code is followed by a semicolon, the last one too, so an empty list gives an empty text.
// Upper case sorts before lower case: "E" is 0x45 and "d" is 0x64, which puts "EN" ahead of "de"
// where an alphabetical order would not.
TEST_F(CodeListAdds, LanguageCodeListsAreSortedByCodeUnit)
{
    struct Case {
        QStringList codes;
        QString stored;
    };
    const Case cases[] = {
        {{"fr", "de", "en"}, "de;en;fr;"},
        {{"de", "EN"}, "EN;de;"},
        {{}, ""},
        {{"de"}, "de;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(LanguageCodeList(c.codes), c.stored);
    }
}

// A special's name goes through the one writer of texts: versions fr, de and
// en of the text give one STRING row and one STRING_LOCAL row per language.
TEST_F(CodeListAdds, SpecialsSaveTheirNameWithAllVersions)
{
    // English is the text's main language: its version goes into the STRING row, the others into
    // STRING_LOCAL.
    CMultiString name(English, 1025);
    name.Set(English, QStringLiteral("Hello"));
    name.Set(French, QStringLiteral("Bonjour"));
    name.Set(German, QStringLiteral("Hallo"));
    s_Specials special;
    ASSERT_EQ(tabs->m_tabSpecials.Add(*db, &special, English, &name), 0);
    // Add puts the ID of the new string into the structure; the column NAME holds this number and
    // not the text.
    ASSERT_GT(special.NAME, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME FROM SPECIALS WHERE ID = %1").arg(special.ID)), special.NAME);
    const QString where = QStringLiteral(" WHERE ID = %1").arg(special.NAME);
    // The list names the languages besides the main one, sorted by code and not in the order they
    // were set. English is missing from it, and three versions therefore give two STRING_LOCAL
    // rows below.
    EXPECT_EQ(Text("SELECT LANGUAGE_LOCAL FROM STRING" + where), QStringLiteral("de;fr;"));
    // The string carries the registration of the special it belongs to.
    EXPECT_EQ(Scalar("SELECT REG_ID FROM STRING" + where), special.REG_ID);
    EXPECT_EQ(Text("SELECT FINGERPRINT_MD5 FROM STRING" + where), FingerprintMD5(QStringLiteral("Hello")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING_LOCAL WHERE STRING = %1").arg(special.NAME)), 2);
}

TEST_F(CodeListAdds, SavingATextAgainLeavesOneVersionPerLanguage)
{
    struct Case {
        std::vector<std::pair<std::int64_t, QString>> versions;  // besides English
        QString languageLocal;
    };
    // With "EN" as French's code the stored list shows the sorting by code unit: French comes
    // before "de", although "fr" would come after it.
    Exec(QStringLiteral("UPDATE LANGUAGE_DOMAIN SET \"DOMAIN\" = 'EN' WHERE ID = 1023"));  // French's code for the case
    // The UPDATE went past the table object, so its cached row would still say "fr" without this.
    tabs->m_tabLanguageDomain.DBLoad(*db, French);
    // The order of the cases matters, since they save the same string one after another: two
    // versions, then French dropped, then none left, then both back with new texts.
    const Case cases[] = {
        {{{French, "Bonjour"}, {German, "Hallo"}}, "EN;de;"},
        {{{German, "Guten Tag"}}, "de;"},
        {{}, ""},
        {{{French, "Salut"}, {German, "Servus"}}, "EN;de;"},
    };
    // 0 makes the first save create the string; the ID written here is passed in again by the
    // later rounds.
    std::int64_t stringID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageLocal.toStdString());
        CMultiString text(English, 1025);
        text.Set(English, QStringLiteral("Hello"));
        for (const auto& [language, version] : c.versions)
            text.Set(language, version);
        const std::int64_t before = stringID;
        ASSERT_EQ(tabs->m_tabString.SaveMultiString(*db, &stringID, 777, &text), 1);
        // In the first round there is no earlier ID to compare with.
        if (before) {
            EXPECT_EQ(stringID, before) << "the same string";
        }
        const QString where = QStringLiteral(" WHERE ID = %1").arg(stringID);
        EXPECT_EQ(Text("SELECT LANGUAGE_LOCAL FROM STRING" + where), c.languageLocal);
        // Matters for the case without versions: the list must then be an empty text and not NULL.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM STRING" + where + " AND LANGUAGE_LOCAL IS NOT NULL"), 1);
        // Catches versions left over from the round before, such as the French row once German
        // alone is saved.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING_LOCAL WHERE STRING = %1").arg(stringID)),
                  static_cast<std::int64_t>(c.versions.size()));
        for (const auto& [language, version] : c.versions) {
            const QString row = QStringLiteral(" FROM STRING_LOCAL WHERE STRING = %1 AND \"LANGUAGE\" = %2").arg(stringID).arg(language);
            EXPECT_EQ(Scalar("SELECT COUNT(*)" + row), 1);
            EXPECT_EQ(Text("SELECT FINGERPRINT_MD5" + row), FingerprintMD5(version));
            // A version keeps two fingerprints, one of its own text and one of the main text it
            // belongs to, here "Hello" in each round.
            EXPECT_EQ(Text("SELECT FINGERPRINT_MD5_SRC" + row), FingerprintMD5(QStringLiteral("Hello")));
        }
    }
    // TearDown leaves this row alone, as its ID is below the range deleted there, so the code has
    // to be put back here for the tests that follow. Their caches are loaded anew in SetUp.
    Exec(QStringLiteral("UPDATE LANGUAGE_DOMAIN SET \"DOMAIN\" = 'fr' WHERE ID = 1023"));
}

TEST_F(CodeListAdds, TranslationsWriteZerosNullsAndLongVersions)
{
    s_Translation translation;
    // This writer takes the registration from the caller and stores the number as given; no
    // REGISTRATION row 5555 is made by the test.
    translation.REG_ID = 5555;
    translation.DESTINATION_LANG.push_back(QStringLiteral("fr"));
    translation.DESTINATION_LANG.push_back(QStringLiteral("de"));
    ASSERT_EQ(tabs->m_tabTranslation.Add(*db, &translation), 0);
    ASSERT_GT(translation.ID, 0);
    const QString t = QStringLiteral("TRANSLATION");
    // A comparison with NULL is not true in SQL, so a count of 1 proves that both columns hold a
    // real 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSLATION WHERE ID = %1 AND CONTEXT = 0 AND \"TYPE\" = 0")
                         .arg(translation.ID)),
              1);
    EXPECT_TRUE(IsNull(t, QStringLiteral("NAME"), translation.ID));
    EXPECT_TRUE(IsNull(t, QStringLiteral("FINGERPRINT_MD5"), translation.ID));
    // The languages were added as fr, de and are stored sorted.
    EXPECT_EQ(Text(QStringLiteral("SELECT DESTINATION_LANG FROM TRANSLATION WHERE ID = %1").arg(translation.ID)),
              QStringLiteral("de;fr;"));
    // An update keeps the row and its REG_ID.
    const std::int64_t id = translation.ID;
    // The structure now carries its ID, so this Add updates the row instead of inserting a second
    // one.
    translation.TYPE = 2;
    ASSERT_EQ(tabs->m_tabTranslation.Add(*db, &translation), 0);
    EXPECT_EQ(translation.ID, id);
    EXPECT_EQ(RegOf(t, id), 5555);

    // A version of 10,000 characters round-trips (the column holds 20050 bytes).
    s_TranslationLocal version;
    version.TRANSLATION = id;
    version.REG_ID = 5555;
    version.LANGUAGE = German;
    version.TYPE = 1;
    // U+0161 takes two bytes in UTF-8, so the text comes to 20,000 bytes and just fits the column,
    // while a limit counted for one byte per character would cut it.
    version.NAME = QString(10000, QChar(0x0161));
    ASSERT_EQ(tabs->m_tabTranslationLocal.Add(*db, &version), 0);
    s_TranslationLocal back;
    // Read into a fresh structure, so that the comparison is with what was stored and not with
    // what was passed to Add.
    ASSERT_TRUE(tabs->m_tabTranslationLocal.DirectAccess(*db, version.ID, back));
    EXPECT_EQ(back.NAME, version.NAME);
    const QString l = QStringLiteral("TRANSLATION_LOCAL");
    EXPECT_TRUE(IsNull(l, QStringLiteral("TRANSLATOR_IN"), version.ID));
    EXPECT_TRUE(IsNull(l, QStringLiteral("TRANSLATOR_IMPORT"), version.ID));
    CTranslationLocalArray versions;
    // Find looks by the ID of the translation, not of the version, and returns how many versions
    // it found.
    EXPECT_EQ(tabs->m_tabTranslationLocal.Find(*db, id, versions), 1);
}
