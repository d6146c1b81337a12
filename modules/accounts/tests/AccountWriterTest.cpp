// CDAOTabAccount::Add through the host's real facade: registration and row in
// one transaction, the NULL rules, updates, a failure that leaves nothing, the
// display text and the prefixed column list.
#include "AccountsTestSupport.h"

#include "moduletables/CDAOTabAccount.h"
#include "modules/accounts/CJpegImage.h"

#include "core/CGlobalMem.h"
#include "core/db/CDBBinary.h"

#include "core/db/CExtDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using namespace zq::accountstest;

class AccountWriter : public HostSuite
{
protected:
    CDAOTabAccount& Accounts()
    {
        auto* table = Host().Table<CDAOTabAccount>(104);
        EXPECT_NE(table, nullptr);
        return *table;
    }
    std::string Column(const s_Account& row, const std::string& column)
    {
        return Value(Host(), column, "ACCOUNT WHERE ID = " + std::to_string(row.ID));
    }
    int Registrations() { return Count(Host(), "REGISTRATION"); }
};

TEST_F(AccountWriter, ANewAccountIsRegisteredWithItsKindAndWrittenWithTheNullRules)
{
    const struct {
        int kind;
        const char* name;
        const char* detail;
        CTimestamp birth;
        std::int64_t country;
        const char* storedBirth;
        const char* storedCountry;
    } cases[] = {
        {2, "Ann Smith", "", CTimestamp(), 0, "<null>", "<null>"},  // a person without date of birth
        {2, "Bob Brown", "", CTimestamp(1980, 5, 17), 0, "=1980-05-17 00:00:00.0000", "<null>"},
        {3, "Acme", "Ltd.", CTimestamp(), 0, "<null>", "<null>"},  // a company without country: NULL, not 0
        {3, "Widgets", "", CTimestamp(), 4711, "<null>", "=4711"},
        {1, "", "", CTimestamp(), 0, "<null>", "<null>"},  // an empty name stays an empty text
        {4, "Friends", "", CTimestamp(), 0, "<null>", "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Registrations();
        s_Account row;
        row.NAME = QString::fromUtf8(c.name);
        row.NAME_DETAIL = QString::fromUtf8(c.detail);
        row.DATEOFBIRTH = c.birth;
        row.RESIDENCE_COUNTRY = c.country;
        row.CONTACT_MAIL = QStringLiteral("mail@example.org");
        row.SET0 = 16;
        ASSERT_EQ(Accounts().Add(Host().Database(), &row, Language, c.kind), 0);
        ASSERT_GT(row.ID, 0);
        ASSERT_GT(row.REG_ID, 0);
        EXPECT_EQ(Registrations(), before + 1);
        const std::string reg = "REGISTRATION WHERE ID = " + std::to_string(row.REG_ID);
        EXPECT_EQ(Value(Host(), "OTYPE", reg), "=" + std::to_string(c.kind));
        EXPECT_EQ(Value(Host(), "OID", reg), "=104");
        EXPECT_EQ(Value(Host(), "DEFAULT_LANGUAGE", reg), "=1021");
        EXPECT_EQ(Column(row, "REG_ID"), "=" + std::to_string(row.REG_ID));
        EXPECT_EQ(Column(row, "NAME"), "=" + std::string(c.name));
        EXPECT_EQ(Column(row, "CAST(DATEOFBIRTH AS VARCHAR(30))").substr(0, 11), std::string(c.storedBirth).substr(0, 11));
        EXPECT_EQ(Column(row, "RESIDENCE_COUNTRY"), c.storedCountry);
        for (const char* reference : {"NATIONALITY", "EXP_OTHER", "EXP_IND_OTHER", "EXP_LANG_OTHER", "OTHER", "CITIZENSHIP"})
            EXPECT_EQ(Column(row, reference), "<null>") << reference;
        EXPECT_EQ(Column(row, "EXP_DATE"), "<null>");
        EXPECT_EQ(Column(row, "TITLE_BEFORE"), "=");  // empty texts are written as they are
        EXPECT_EQ(Column(row, "CONTACT_MAIL"), "=mail@example.org");
        EXPECT_EQ(Column(row, "SET0"), "=16");
        EXPECT_EQ(Column(row, "IIF(PICTURE IS NULL, NULL, 1)"), "<null>");

        // Read back through the table object, and shown by name and detail.
        s_Account stored;
        ASSERT_TRUE(Accounts().GetElement(Host().Database(), row.ID, stored));
        EXPECT_EQ(stored.NAME, row.NAME);
        EXPECT_EQ(stored.RESIDENCE_COUNTRY, c.country);
        EXPECT_EQ(stored.PICTURE, 0);
        const QString shown = Accounts().GetDisplayValue(Host().Database(), row.ID, Language, 0).GetText();
        EXPECT_EQ(shown, row.NAME_DETAIL.isEmpty() ? row.NAME : row.NAME + QStringLiteral(", ") + row.NAME_DETAIL);
    }
}

TEST_F(AccountWriter, ARegisteredAccountIsUpdatedInPlaceWithoutTouchingItsRegistration)
{
    s_Account row;
    row.NAME = QStringLiteral("Carla");
    ASSERT_EQ(Accounts().Add(Host().Database(), &row, Language, 2), 0);
    const std::int64_t id = row.ID, regID = row.REG_ID;
    const int registrations = Registrations();
    // The registration's own columns; its "Last changed" moves with the row.
    const std::string regColumns = "OID || ':' || OTYPE || ':' || COALESCE(OWNERU, 0) || ':' || COALESCE(OWNERG, 0) || "
                                   "':' || COALESCE(UMASK, 0) || ':' || COALESCE(DEFAULT_LANGUAGE, 0) || ':' || \"TYPE\"";
    const std::string regBefore = Value(Host(), regColumns, "REGISTRATION WHERE ID = " + std::to_string(regID));
    const std::string changedBefore = Value(Host(), "CAST(DATA_CHANGE AS VARCHAR(30))", "REGISTRATION WHERE ID = " + std::to_string(regID));

    row.NAME = QStringLiteral("Carla Diaz");
    row.DATEOFBIRTH = CTimestamp(1990, 1, 2);
    // The column holds the stored-text encoding, two bytes a character.
    row.BANK_ACCOUNTS = QString(1025, QLatin1Char('9'));
    ASSERT_EQ(Accounts().Add(Host().Database(), &row, Language, 0), 0);
    EXPECT_EQ(row.ID, id);
    EXPECT_EQ(row.REG_ID, regID);
    EXPECT_EQ(Registrations(), registrations);
    EXPECT_EQ(Value(Host(), regColumns, "REGISTRATION WHERE ID = " + std::to_string(regID)), regBefore);
    EXPECT_GT(Value(Host(), "CAST(DATA_CHANGE AS VARCHAR(30))", "REGISTRATION WHERE ID = " + std::to_string(regID)),
              changedBefore);
    EXPECT_EQ(Column(row, "NAME"), "=Carla Diaz");
    EXPECT_EQ(Column(row, "CHAR_LENGTH(BANK_ACCOUNTS)"), "=2050");  // 1,025 characters encoded
    EXPECT_EQ(Count(Host(), "ACCOUNT WHERE REG_ID = " + std::to_string(regID)), 1);

    // A new row for a registration made elsewhere, kind 0: no REGISTRATION row is written.
    s_Account second;
    second.NAME = QStringLiteral("Second");
    second.REG_ID = regID;
    ASSERT_EQ(Accounts().Add(Host().Database(), &second, Language, 0), 0);
    EXPECT_NE(second.ID, id);
    EXPECT_EQ(Registrations(), registrations);
}

// A write the database refuses leaves neither the registration nor the row,
// and gives ID and REG_ID back as 0 so that nothing points at a lost
// registration; the log names the writer. Bad text is refused the same way.
TEST_F(AccountWriter, ARefusedWriteLeavesNothingAndSaysSo)
{
    Host().Execute("CREATE EXCEPTION ZQT_NO_ACCOUNT 'account refused'");
    Host().Execute("CREATE TRIGGER ZQT_NO_ACCOUNT FOR ACCOUNT BEFORE INSERT AS BEGIN "
                   "IF (NEW.NAME = 'Refused') THEN EXCEPTION ZQT_NO_ACCOUNT; END");
    const struct {
        QString name, street;
        const char* logged;
    } cases[] = {
        {QStringLiteral("Refused"), QString(), "account refused"},
        {QStringLiteral("Too long"), QString(256, QLatin1Char('x')), "RESIDENCE_STREET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const int registrations = Registrations();
        const int accounts = Count(Host(), "ACCOUNT");
        Host().ClearLog();
        s_Account row;
        row.NAME = c.name;
        row.RESIDENCE_STREET = c.street;
        EXPECT_EQ(Accounts().Add(Host().Database(), &row, Language, 2), -1);
        EXPECT_EQ(row.ID, 0);
        EXPECT_EQ(row.REG_ID, 0);
        EXPECT_EQ(Registrations(), registrations);
        EXPECT_EQ(Count(Host(), "ACCOUNT"), accounts);
        EXPECT_TRUE(Host().Logged(QStringLiteral("CDAOTabAccount::Add: ")));
        EXPECT_TRUE(Host().Logged(QString::fromUtf8(c.logged)));
        EXPECT_TRUE(Host().Database().NoTransPending());
    }
    // Inside the caller's transaction the error goes on to the caller, who rolls back.
    s_Account row;
    row.NAME = QStringLiteral("Refused");
    ASSERT_TRUE(Host().Database().BeginTrans());
    EXPECT_THROW(Accounts().Add(Host().Database(), &row, Language, 2), CDBException);
    Host().Database().Rollback();
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(row.REG_ID, 0);
}

TEST_F(AccountWriter, PrefixedColumnsKeepThePictureTestWhole)
{
    const QString columns = Accounts().PrefixedColumns(QStringLiteral("n."));
    EXPECT_TRUE(columns.startsWith(QStringLiteral("n.ID,n.CREATE_TIME,n.UPDATE_TIME,n.REG_ID,n.NAME,")));
    EXPECT_TRUE(columns.contains(QStringLiteral(",IFNULL(n.PICTURE,0,1),n.MARITAL_STATUS,")));
    EXPECT_FALSE(columns.contains(QStringLiteral("n.0")));
    EXPECT_TRUE(columns.endsWith(QStringLiteral(",n.BANK_ACCOUNTS")));
    // The same list selects one row with the account's picture flag.
    s_Account row;
    row.NAME = QStringLiteral("Prefixed");
    ASSERT_EQ(Accounts().Add(Host().Database(), &row, Language, 1), 0);
    const std::string picture = "(SELECT FIRST 1 IFNULL(n.PICTURE,0,1) FROM ACCOUNT n WHERE n.ID = "
                                + std::to_string(row.ID) + ")";
    EXPECT_EQ(Value(Host(), picture, "RDB$DATABASE"), "=0");
    EXPECT_EQ(Host().Database().SQL(QStringLiteral("SELECT %1 FROM ACCOUNT n WHERE n.ID = %2").arg(columns).arg(row.ID), true),
              row.ID);
}

} // namespace

namespace {

using namespace zq::accountstest;

class AccountPictureStore : public HostSuite
{
};

// A picture written into ACCOUNT.PICTURE inside the form's transaction and
// read back: bytes, size and quality kept, the stored first byte the quality,
// the row's picture flag set; an empty picture stores NULL.
TEST_F(AccountPictureStore, APictureRoundTripsThroughTheAccountRow)
{
    auto* accounts = Host().Table<CDAOTabAccount>(104);
    ASSERT_NE(accounts, nullptr);
    s_Account row;
    row.NAME = QStringLiteral("Pictured");
    ASSERT_EQ(accounts->Add(Host().Database(), &row, Language, 2), 0);

    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    CJpegImage picture;
    QString message;
    ASSERT_TRUE(picture.PasteImage(image, message));
    CLongBinary blob;
    ASSERT_EQ(picture.SaveToBlob(blob), 0);
    CDBBinary pictures(&Host().Database(), QStringLiteral("ACCOUNT"), QStringLiteral("PICTURE"));
    ASSERT_TRUE(Host().Database().BeginTrans());
    EXPECT_EQ(pictures.SaveBinaryData(row.ID, blob), 1);
    ASSERT_TRUE(Host().Database().CommitTrans());
    const std::string where = "ACCOUNT WHERE ID = " + std::to_string(row.ID);
    EXPECT_EQ(Value(Host(), "IFNULL(PICTURE,0,1)", where), "=1");
    EXPECT_EQ(Value(Host(), "OCTET_LENGTH(PICTURE)", where), "=" + std::to_string(picture.Size()));

    CLongBinary loaded;
    ASSERT_EQ(pictures.LoadBinaryData(row.ID, loaded), 1);
    ASSERT_EQ(loaded.m_dwDataLength, static_cast<std::size_t>(picture.Size()));
    EXPECT_EQ(static_cast<const std::uint8_t*>(zq::GlobalLock(loaded.m_hData))[0], 60);  // the quality
    zq::GlobalUnlock(loaded.m_hData);
    CJpegImage reloaded;
    ASSERT_EQ(reloaded.LoadFromBlob(loaded), 0);
    EXPECT_EQ(reloaded.Bytes(), picture.Bytes());
    EXPECT_EQ(reloaded.Quality(), 60);
    EXPECT_EQ(reloaded.Width(), 120);

    CLongBinary none;
    ASSERT_EQ(CJpegImage().SaveToBlob(none), 0);
    EXPECT_EQ(pictures.SaveBinaryData(row.ID, none), 1);
    EXPECT_EQ(Value(Host(), "IFNULL(PICTURE,0,1)", where), "=0");
}

} // namespace
