// The edition module against a connected facade: the loaded module's start
// cache and phase 3, and the "Defaults" page reading and storing its options,
// also on a database as zqCreateDb makes it.
#include "modules/edition/COptionsDlgGeneral.h"
#include "modules/edition/EditionModule.h"
#include "modules/edition/EditionTables.h"

#include "tests/support/ModuleTestHost.h"
#include "tests/support/TempDir.h"

#include "platform/fbcreate/FbDatabaseCreator.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "host/HostContext.h"

#include "core/CIniFile.h"
#include "ui/CExtCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

namespace {

using zq::host::Context;
using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

void Seed(zq::fb::FbSession& s)
{
    for (int i = 1; i <= 2; ++i)
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES (95010" +
                  std::to_string(i) + ", '100095010" + std::to_string(i) + "', 'GEOGRAPHIC_CLASSIFICATION', 1, 1, 81, 0, 0)");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960001, '01', NULL)");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960002, '0101', 950101)");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960003, '0102', 950102)");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, REG_ID) VALUES (960004, '010203', NULL)");
    s.execute("UPDATE LANGUAGE_DOMAIN SET ACTIVE = 0 WHERE ID = 1023");
}

// The "Defaults" page the module registered in answer to its own request,
// as the preference sheet shows it; null when there is none.
QWidget* DefaultsPage()
{
    const int index = Reg().preferences.Find(zq::edition::DefaultsPageID);
    return index < 0 ? nullptr : Reg().preferences.GetPage(index);
}

// One of its steps called as the sheet calls it (by name).
bool Ask(QWidget* page, const char* step)
{
    bool answer = false;
    QMetaObject::invokeMethod(page, step, Qt::DirectConnection, Q_RETURN_ARG(bool, answer));
    return answer;
}

// The edition after the stand-in of the feature modules, on a seeded database.
class EditionConnected : public ::testing::Test
{
protected:
    EditionConnected() : host(Options()) {}
    static ModuleHostOptions Options()
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqEditionStubFeatures")};
        o.seed = Seed;
        return o;
    }
    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Error().toStdString(); }
    void TearDown() override
    {
        // The test's own copy of the edition's state (the module has its own).
        zq::edition::State() = {};
    }

    ModuleTestHost host;
};

TEST_F(EditionConnected, LoadedModuleCachesTablesAndPassesPhaseThree)
{
    CDynDatabase& facade = host.Facade();
    EXPECT_EQ(facade.m_updater.entries.size(), 33u);
    EXPECT_TRUE(host.Logged(QStringLiteral("Module 'ZQ Manager, version 1' succesfully loaded")));
    // The classification table is whole in memory and reads its rows.
    CDataAccessObjectBase* geo = facade.m_tableList.GetBase(81);
    EXPECT_EQ(geo->GetCacheType(), 1);
    EXPECT_EQ(geo->GetCachedCount(), 4);
    EXPECT_EQ(facade.m_tableList.GetBase(35)->GetCacheType(), 3);
    // The module made it; the test program sees it as its class.
    EXPECT_NE(host.Table<CDAOTabGeographicClassification>(81), nullptr);
}

TEST_F(EditionConnected, DefaultsPageShowsAndStoresItsOptions)
{
    CDynDatabase& facade = host.Facade();
    s_String name;
    name.NAME = QStringLiteral("Austria");
    name.LANGUAGE = 1021;
    ASSERT_EQ(facade.m_tabString.Add(facade.m_database, &name), 0);
    host.Execute("UPDATE GEOGRAPHIC_CLASSIFICATION SET NAME = " + std::to_string(name.ID) + " WHERE ID = 960003");
    facade.m_updater.RefreshBlocking(facade.m_database);

    int relabels = 0;
    Context().updateLanguageBar = [&] { ++relabels; };
    Reg().options.Set(QStringLiteral("gridmax"), 120);
    Reg().options.Set(QStringLiteral("deflang1"), QStringLiteral("1000001122"));
    Reg().options.Set(QStringLiteral("deflang2"), QStringLiteral("1000001123"));  // an inactive language
    Reg().options.Set(QStringLiteral("deflang3"), QStringLiteral("1000001121"));
    Reg().options.Set(QStringLiteral("defcountry"), QStringLiteral("1000950102"));

    // The page the module registered in answer to its own request, as the
    // preference sheet shows it and calls it (by name).
    const int index = Reg().preferences.Find(zq::edition::DefaultsPageID);
    ASSERT_GE(index, 0);
    QWidget* page = Reg().preferences.GetPage(index);
    auto* gridMax = page->findChild<QLineEdit*>(QStringLiteral("10705"));
    auto* country = page->findChild<CExtCombo*>(QStringLiteral("10217"));
    CExtCombo* languages[3] = {page->findChild<CExtCombo*>(QStringLiteral("10272")),
                               page->findChild<CExtCombo*>(QStringLiteral("10273")),
                               page->findChild<CExtCombo*>(QStringLiteral("10274"))};
    ASSERT_TRUE(gridMax && country && languages[0] && languages[1] && languages[2]);
    const auto ask = [page](const char* name) { return Ask(page, name); };
    EXPECT_TRUE(ask("OnSetActive"));
    page->show();
    EXPECT_EQ(gridMax->text(), QStringLiteral("120"));
    // Only level 1 of the classification (codes of 3 or 4 characters).
    ASSERT_EQ(country->count(), 2);
    EXPECT_EQ(country->GetSelKey(), 960003);
    EXPECT_EQ(country->currentText(), QStringLiteral("Austria"));
    // Active languages only; an option naming none selects nothing.
    EXPECT_EQ(languages[0]->count(), 2);
    EXPECT_EQ(languages[0]->GetSelKey(), 1022);
    EXPECT_EQ(languages[1]->GetSelKey(), -1);
    EXPECT_EQ(languages[2]->GetSelKey(), 1021);

    gridMax->setText(QStringLiteral("250x"));
    country->SelectItem(960002);
    languages[2]->SelectItem(1022);
    // Leaving the page stores nothing; only OK of the sheet does.
    EXPECT_TRUE(ask("OnKillActive"));
    page->hide();
    EXPECT_EQ(relabels, 0);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("gridmax")).toInt(), 120);
    QMetaObject::invokeMethod(page, "OnOK", Qt::DirectConnection);
    Context().updateLanguageBar = nullptr;
    EXPECT_EQ(relabels, 1);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("gridmax")).toInt(), 250);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("defcountry")).toString(), QStringLiteral("1000950101"));
    EXPECT_EQ(Reg().options.Get(QStringLiteral("deflang1")).toString(), QStringLiteral("1000001122"));
    EXPECT_EQ(Reg().options.Get(QStringLiteral("deflang2")).toString(), QString());
    EXPECT_EQ(Reg().options.Get(QStringLiteral("deflang3")).toString(), QStringLiteral("1000001122"));
    // Written back to the layout file at once.
    CIniFile ini(host.GuiIni());
    QString storedCountry, storedGridMax;
    EXPECT_TRUE(ini.GetString(QStringLiteral("defcountry"), storedCountry, QStringLiteral("DYNOPTIONS")));
    EXPECT_TRUE(ini.GetString(QStringLiteral("gridmax"), storedGridMax, QStringLiteral("DYNOPTIONS")));
    EXPECT_EQ(storedCountry, QStringLiteral("1000950101"));
    EXPECT_EQ(storedGridMax, QStringLiteral("250"));
}

// A new profile stores no row limit: the page shows the one in force, and a
// value the lists cannot use keeps the user on the page with a message.
TEST_F(EditionConnected, DefaultsPageShowsTheRowLimitInForceAndRefusesOneItCannotUse)
{
    QWidget* page = DefaultsPage();
    ASSERT_NE(page, nullptr);
    auto* gridMax = page->findChild<QLineEdit*>(QStringLiteral("10705"));
    ASSERT_NE(gridMax, nullptr);
    const auto ask = [page](const char* name) { return Ask(page, name); };
    EXPECT_TRUE(ask("OnSetActive"));
    EXPECT_EQ(gridMax->text(), QStringLiteral("1000"));
    const struct {
        const char* typed;
        bool leaves;
    } cases[] = {{"", false}, {"0", false}, {"1000001", false}, {"99999999999", false}, {"1000000", true}, {"25", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host.Answers().Clear();
        gridMax->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(ask("OnKillActive"), c.leaves);
        EXPECT_EQ(host.Answers().Count(), c.leaves ? 0 : 1);
        if (!c.leaves) {
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Max. records per grid must be a whole number from 1 to 1000000."));
        }
    }
    QMetaObject::invokeMethod(page, "OnOK", Qt::DirectConnection);
    EXPECT_EQ(host.Services()->GetOptionInt(u"gridmax"), 25);
}

TEST_F(EditionConnected, DefaultsPageLeavesNoWaitCursorWhenReadingFails)
{
    // A page of the test's own copy of the edition, over the host's services.
    auto& state = zq::edition::State();
    state.services = host.Services();
    state.facade = &host.Facade();
    // Its options are gone: reading the first one fails.
    Reg().options.RemoveAll();
    zq::edition::COptionsDlgGeneral page;
    EXPECT_ANY_THROW(page.OnInitDialog());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A new database as zqCreateDb makes it: the page offers every country it
// was given (not the regions they are under) and, once the user has chosen
// one and confirmed the sheet, shows it chosen when the page is opened again.
TEST(EditionNewDatabase, DefaultsPageOffersTheCountriesAndShowsTheOneChosen)
{
    zq::test::TempDir dir(std::filesystem::temp_directory_path(), "zqdefaults");
    const zq::fb::Target target{(dir.path() / "new.fdb").string(), "SYSDBA", ""};
    const zq::fb::CreateReport made = zq::fb::createDatabase(target, zq::test::schemaDir());
    ASSERT_GT(made.countries, 240u) << "iso-codes is not installed (scripts/setup.sh installs it)";
    {
        ModuleHostOptions options;
        options.modules = {QStringLiteral("zqEditionStubFeatures")};
        options.connectTo = QString::fromStdString(zq::test::odbcConnectString(target.database, target.user, ""));
        ModuleTestHost host(options);
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();

        QWidget* page = DefaultsPage();
        ASSERT_NE(page, nullptr);
        auto* country = page->findChild<CExtCombo*>(QStringLiteral("10217"));
        ASSERT_NE(country, nullptr);
        const auto ask = [page](const char* name) { return Ask(page, name); };
        EXPECT_TRUE(ask("OnSetActive"));
        page->show();
        EXPECT_EQ(country->count(), static_cast<int>(made.countries));
        EXPECT_EQ(country->GetSelKey(), -1) << "a new profile names no country";
        EXPECT_LT(country->findText(QStringLiteral("Europe")), 0) << "a country, not its region";
        const int austria = country->findText(QStringLiteral("Austria"));
        ASSERT_GE(austria, 0);
        const std::int64_t austriaID = country->GetItemKey(austria);
        const std::string austriaRid = zq::fb::FbSession::attach(target).queryValue(
            "SELECT r.REG_ID FROM GEOGRAPHIC_CLASSIFICATION g JOIN REGISTRATION r ON r.ID = g.REG_ID WHERE g.ID = "
            + std::to_string(austriaID));

        // Chosen, the page left and the sheet confirmed.
        country->setCurrentIndex(austria);
        EXPECT_TRUE(ask("OnKillActive"));
        page->hide();
        QMetaObject::invokeMethod(page, "OnOK", Qt::DirectConnection);
        EXPECT_EQ(Reg().options.Get(QStringLiteral("defcountry")).toString().toStdString(), austriaRid);

        // The sheet opened again.
        country->setCurrentIndex(-1);
        EXPECT_TRUE(ask("OnSetActive"));
        page->show();
        EXPECT_EQ(country->count(), static_cast<int>(made.countries));
        EXPECT_EQ(country->GetSelKey(), austriaID);
        EXPECT_EQ(country->currentText(), QStringLiteral("Austria"));
        QMetaObject::invokeMethod(page, "OnCancel", Qt::DirectConnection);
        page->hide();
    }
    zq::edition::State() = {};
}

} // namespace
