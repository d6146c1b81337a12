// The edition module against a connected facade: the loaded module's start
// cache and phase 3, and the "Defaults" page reading and storing its options.
#include "host/tests/HostTestSupport.h"

#include "modules/edition/CDAOTabGeographicClassification.h"
#include "modules/edition/COptionsDlgGeneral.h"
#include "modules/edition/EditionModule.h"
#include "modules/edition/InitStartCache.h"

#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"

#include "tests/support/ScratchDatabase.h"

#include "ui/CExtCombo.h"

#include <QApplication>
#include <QLineEdit>

namespace {

using namespace zq::test;
using zq::host::Context;
using zq::host::Reg;

QString ConnectString(const ScratchDatabase& scratch)
{
    const zq::fb::Target t = scratch.target();
    return QString::fromStdString(zq::test::odbcConnectString(scratch));
}

class EditionConnected : public HostTest
{
protected:
    static void SetUpTestSuite()
    {
        s_scratch = new ScratchDatabase();
        auto s = s_scratch->attach();
        for (int i = 1; i <= 2; ++i)
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES (95010" +
                      std::to_string(i) + ", '100095010" + std::to_string(i) +
                      "', 'GEOGRAPHIC_CLASSIFICATION', 1, 1, 81, 0, 0)");
        s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960001, '01', NULL)");
        s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960002, '0101', 950101)");
        s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960003, '0102', 950102)");
        s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960004, '010203', NULL)");
        s.execute("UPDATE LANGUAGE_DOMAIN SET ACTIVE = 0 WHERE ID = 1023");
    }
    static void TearDownTestSuite()
    {
        delete s_scratch;
        s_scratch = nullptr;
    }
    void SetUp() override
    {
        HostTest::SetUp();
        m_gui = m_temp.filePath(QStringLiteral("gui.ini"));
        Reg().options.Set(QStringLiteral("guipath"), m_gui);
        Context().guiIniPath = m_gui;
        Context().startCache = 0;
        m_facade = std::make_unique<CDynDatabase>(CExtDatabase::Firebird);
        m_facade->Connect(ConnectString(*s_scratch));
    }
    void TearDown() override
    {
        zq::edition::State() = {};
        Context().database = nullptr;
        Context().updateLanguageBar = nullptr;
        Context().actualLanguage = nullptr;
        // The table list holds objects made by a module: they go before it.
        if (m_facade)
            m_facade->m_tableList.Reset(true);
        HostTest::TearDown();
        m_facade.reset();
    }

    static ScratchDatabase* s_scratch;
    std::unique_ptr<CDynDatabase> m_facade;
    QString m_gui;
};

ScratchDatabase* EditionConnected::s_scratch = nullptr;

TEST_F(EditionConnected, LoadedModuleCachesTablesAndPassesPhaseThree)
{
    Context().database = m_facade.get();
    ASSERT_TRUE(Reg().modules.Load(FixturePath(QStringLiteral("zqEditionStubFeatures"))));
    ASSERT_TRUE(Reg().modules.Load(FixturePath(QStringLiteral("zqAdmin"))));
    ASSERT_EQ(m_facade->m_updater.entries.size(), 33u);
    m_facade->m_updater.Init(m_facade->m_database);
    EXPECT_TRUE(Reg().modules.SignalAll(DYNPHASE_CONNECT, true));
    // The classification table is whole in memory and reads its rows.
    CDataAccessObjectBase* geo = m_facade->m_tableList.GetBase(81);
    EXPECT_EQ(geo->GetCacheType(), 1);
    EXPECT_EQ(geo->GetCachedCount(), 4);
    EXPECT_EQ(m_facade->m_tableList.GetBase(35)->GetCacheType(), 3);
    Reg().modules.SignalAll(DYNPHASE_DISCONNECT, false);
    m_facade->m_tableList.Reset(true);
    zq::host::ShutdownModules();
}

TEST_F(EditionConnected, DefaultsPageShowsAndStoresItsOptions)
{
    // The page as the module makes it, with this process's services.
    zq::edition::InitStartCache(*m_facade, 0);
    m_facade->m_updater.Init(m_facade->m_database);
    s_String name;
    name.NAME = QStringLiteral("Austria");
    name.LANGUAGE = 1021;
    ASSERT_EQ(m_facade->m_tabString.Add(m_facade->m_database, &name), 0);
    s_scratch->attach().execute("UPDATE GEOGRAPHIC_CLASSIFICATION SET NAME = " + std::to_string(name.ID) +
                                " WHERE ID = 960003");
    m_facade->m_updater.RefreshBlocking(m_facade->m_database);

    auto& state = zq::edition::State();
    state.services = zq::host::Services();
    state.facade = m_facade.get();
    state.geographic = m_facade->m_tableList.Get<zq::edition::CDAOTabGeographicClassification>(81);
    ASSERT_NE(state.geographic, nullptr);
    int relabels = 0;
    Context().updateLanguageBar = [&] { ++relabels; };
    Context().actualLanguage = [] { return std::int64_t(1021); };
    for (const char* option : {"gridmax", "deflang1", "deflang2", "deflang3", "defcountry"})
        Reg().options.InitOption(QString::fromLatin1(option), &m_gui, nullptr);
    Reg().options.Set(QStringLiteral("gridmax"), 120);
    Reg().options.Set(QStringLiteral("deflang1"), QStringLiteral("1000001122"));
    Reg().options.Set(QStringLiteral("deflang2"), QStringLiteral("1000001123"));  // an inactive language
    Reg().options.Set(QStringLiteral("deflang3"), QStringLiteral("1000001121"));
    Reg().options.Set(QStringLiteral("defcountry"), QStringLiteral("1000950102"));

    zq::edition::COptionsDlgGeneral page;
    EXPECT_TRUE(page.OnSetActive());
    EXPECT_EQ(page.gridMaxEdit()->text(), QStringLiteral("120"));
    // Only level 1 of the classification (codes of 3 or 4 characters).
    ASSERT_EQ(page.countryCombo()->count(), 2);
    EXPECT_EQ(page.countryCombo()->GetSelKey(), 960003);
    EXPECT_EQ(page.countryCombo()->currentText(), QStringLiteral("Austria"));
    // Active languages only; an option naming none selects nothing.
    EXPECT_EQ(page.languageCombo(0)->count(), 2);
    EXPECT_EQ(page.languageCombo(0)->GetSelKey(), 1022);
    EXPECT_EQ(page.languageCombo(1)->GetSelKey(), -1);
    EXPECT_EQ(page.languageCombo(2)->GetSelKey(), 1021);

    page.gridMaxEdit()->setText(QStringLiteral("250x"));
    page.countryCombo()->SelectItem(960002);
    page.languageCombo(2)->SelectItem(1022);
    // Leaving the page stores nothing; only OK of the sheet does.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(relabels, 0);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("gridmax")).toInt(), 120);
    page.OnOK();
    EXPECT_EQ(relabels, 1);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("gridmax")).toInt(), 250);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("defcountry")).toString(), QStringLiteral("1000950101"));
    EXPECT_EQ(Reg().options.Get(QStringLiteral("deflang1")).toString(), QStringLiteral("1000001122"));
    EXPECT_EQ(Reg().options.Get(QStringLiteral("deflang2")).toString(), QString());
    EXPECT_EQ(Reg().options.Get(QStringLiteral("deflang3")).toString(), QStringLiteral("1000001122"));
    // Written back to the layout file at once.
    CIniFile ini(m_gui);
    QString country, gridMax;
    EXPECT_TRUE(ini.GetString(QStringLiteral("defcountry"), country, QStringLiteral("DYNOPTIONS")));
    EXPECT_TRUE(ini.GetString(QStringLiteral("gridmax"), gridMax, QStringLiteral("DYNOPTIONS")));
    EXPECT_EQ(country, QStringLiteral("1000950101"));
    EXPECT_EQ(gridMax, QStringLiteral("250"));
}

TEST_F(EditionConnected, DefaultsPageLeavesNoWaitCursorWhenReadingFails)
{
    auto& state = zq::edition::State();
    state.services = zq::host::Services();
    state.facade = m_facade.get();
    // The languages are read from the database, which is gone.
    m_facade->m_database.Close();
    zq::edition::COptionsDlgGeneral page;
    EXPECT_ANY_THROW(page.OnInitDialog());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
