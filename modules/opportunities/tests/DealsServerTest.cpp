// Two clients of one database on the local server: what another client does
// to opportunities and product classes reaches the lists of this one through
// the journal (the watchdog's notices).
#include "DealsTestSupport.h"

#include "ui/grid/CExtGrid.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "platform/qtlayer/ControlIds.h"

namespace {

using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;
using namespace zq::dealstest;

ModuleHostOptions ServerOptions()
{
    ModuleHostOptions o = DealsOptions(ModuleHostOptions::Database::Server);
    o.watchdog = true;
    return o;
}

TEST(DealsServer, AnotherClientsChangesReachTheLists)
{
    ZQ_REQUIRE_SERVER();
    ModuleTestHost host(ServerOptions());
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    SetGridMax(host, 100);
    const s_Opportunity kept = AddOpportunity(host, QStringLiteral("server kept"));
    const s_Opportunity gone = AddOpportunity(host, QStringLiteral("server gone"));
    const s_ProductCls cls = AddProductClass(host, QStringLiteral("server class"));

    QWidget* manager = ViewIn(host.OpenView(ManagerView), "opportunityManager");
    QWidget* classes = ViewIn(host.OpenView(ProductClassesView), "productClasses");
    ASSERT_TRUE(manager && classes);
    CExtGrid* managerGrid = GridOf(manager);
    CExtGrid* classGrid = GridOf(classes);
    qobject_cast<QLineEdit*>(zq::win::dlgItem(manager, 1706))->setText(QStringLiteral("server"));
    qobject_cast<QPushButton*>(zq::win::dlgItem(manager, 11016))->click();
    ASSERT_EQ(managerGrid->Data().RowCount(), 2);
    ASSERT_EQ(classGrid->Data().RowCount(), 1);

    // The other client: one opportunity's owner is gone, the other
    // opportunity and the class are deleted with their registrations.
    auto other = host.Scratch().attach();
    other.execute("UPDATE REGISTRATION SET \"TYPE\" = 2 WHERE ID = " + std::to_string(kept.REG_ID));
    other.execute("DELETE FROM OPPORTUNITY WHERE ID = " + std::to_string(gone.ID));
    other.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(gone.REG_ID));
    other.execute("DELETE FROM PRODUCT_CLS WHERE ID = " + std::to_string(cls.ID));
    other.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(cls.REG_ID));

    EXPECT_TRUE(zq::test::WaitFor([&] { return managerGrid->Data().RowCount() == 1; }, 20000));
    EXPECT_EQ(RowKeys(*managerGrid), std::vector<std::int64_t> {kept.REG_ID});
    EXPECT_TRUE(zq::test::WaitFor([&] { return managerGrid->Data().GetRow(0).backColor == 0x8080FFu; }, 20000));
    EXPECT_TRUE(zq::test::WaitFor([&] { return classGrid->Data().RowCount() == 0; }, 20000));
}

} // namespace
