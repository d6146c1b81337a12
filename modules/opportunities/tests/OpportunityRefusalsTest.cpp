// Every write of the opportunities module on a record the user may not
// change: the opportunity form's save and owner box, the Opportunities pane
// of an account (a new opportunity for it, deleting one) and the product
// classes' cells, each tried on a record that is writable, in the user's
// group, locked, another user's, another group's, marked deleted or gone
// (tests/support/RefusalTable.h).
#include "DealsTestSupport.h"

#include "tests/support/RecordGoneOnce.h"
#include "tests/support/RefusalTable.h"
#include "tests/support/GridCells.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::dealstest;
using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

constexpr int Subject = 10119, Owner = 10139, NewOpportunity = 42503;
enum { ColCheck = 0, ColName = 4 };
// A third user with an account of his own: the owner box hands records to him.
constexpr std::int64_t Handed = 77050, HandedAccount = 77051;

// The account is the new opportunity's client by its row ID, not by a link:
// only an account that is gone or marked deleted is refused.
constexpr RefusalTexts Client {nullptr, nullptr, "Record is marked deleted", "This record no longer exists !"};
// Product classes have no owner: they are the administrator's, an ordinary
// user is refused them.
constexpr RefusalTexts Unowned {nullptr, nullptr, "Record is marked deleted", "This record no longer exists !",
                                zq::test::AdministratorsRecord};

void Seed(zq::fb::FbSession& s)
{
    zq::test::SeedStranger(s);
    zq::test::SeedHandedUser(s, Handed, HandedAccount);
}

zq::test::ModuleHostOptions Options()
{
    zq::test::ModuleHostOptions o = DealsOptions(zq::test::ModuleHostOptions::Database::Embedded, Seed);
    o.modules.prepend(QStringLiteral("zqContacts"));
    return o;
}

class OpportunityRefusals : public zq::test::RefusalTableTest
{
protected:
    OpportunityRefusals() : RefusalTableTest(Options(), 7700000) {}

    s_Opportunity NewOpportunityRow(std::int64_t client = 0, std::int64_t responsible = 0)
    {
        s_Opportunity row;
        row.SUBJECT = QStringLiteral("Deal");
        row.CLIENT = client ? AccountOf(client) : 0;
        row.RESPONSIBLE = responsible ? AccountOf(responsible) : 0;
        EXPECT_EQ(host.Table<CDAOTabOpportunity>(37)->Add(host.Database(), &row, Language, 1), 0);
        UpdateCacheNow(host.Facade());
        return row;
    }
    CRecordFormView* OpenForm(std::int64_t rID)
    {
        return zq::test::OpenRecordView<CRecordFormView>(host, rID, QStringLiteral("opportunityForm"));
    }
    QWidget* OpenPane(std::int64_t account)
    {
        pane = zq::test::OpenRecordView(host, account, QStringLiteral("accountOpportunities"), RelatedView);
        grid = pane ? GridOf(pane) : nullptr;
        return grid ? pane : nullptr;
    }
    // A new product class in the classes' list, and its name typed over.
    WriteAttempt RenameProductClass()
    {
        const s_ProductCls cls = AddProductClass(host, QStringLiteral("Class"));
        const OpenedList list = OpenList(host, ProductClassesView, "productClasses");
        classes = list.window;
        grid = list.grid;
        if (!grid || grid->Data().FindRow(cls.ID) < 0)
            return WriteAttempt {};
        return WriteAttempt {cls.REG_ID, [this, cls] {
                                 zq::test::TypeInCell(*grid, grid->Data().FindRow(cls.ID), ColName,
                                                      QStringLiteral("Renamed"));
                             }};
    }

    QWidget* pane = nullptr;
    QWidget* classes = nullptr;
};

TEST_F(OpportunityRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    const std::vector<WritePath> paths = {
        {"save the opportunity form", zq::test::FormSaveRefusals,
         [&] {
             const s_Opportunity o = NewOpportunityRow();
             return zq::test::SaveAttempt(OpenForm(o.REG_ID), o.REG_ID, Subject);
         }},
        {"tick the owner box", zq::test::OwnerBoxRefusals,
         [&] {
             const s_Opportunity o = NewOpportunityRow(0, HandedAccount);
             return zq::test::OwnerBoxAttempt(OpenForm(o.REG_ID), o.REG_ID, Owner);
         }},
        {"new opportunity for the account (its pane)", Client,
         [&] {
             const std::int64_t account = NewAccount();
             return WriteAttempt {OpenPane(account) ? account : 0, [&] { Command(pane, NewOpportunity); }};
         }},
        {"delete an opportunity from the account's pane", zq::test::BatchDeletionRefusals,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Opportunity o = NewOpportunityRow(account);
             // The pane's rows are keyed by the opportunity's rID.
             if (!OpenPane(account) || grid->Data().FindRow(o.REG_ID) < 0)
                 return WriteAttempt {};
             grid->SelectRowByKey(o.REG_ID);
             return WriteAttempt {o.REG_ID, [&] { Command(pane, zq::frames::CmdDelete); }};
         }},
        {"edit a product class's name", Unowned, [&] { return RenameProductClass(); }},
    };
    zq::test::RunRefusalTable(host, paths, [&] { zq::test::CloseRecordWindows(host, {&classes}); });
}

// A product class a colleague removes while the list shows it: typing its
// name over says it is gone once, in the one box, and the notices of the
// removal say nothing more.
TEST_F(OpportunityRefusals, ACellOfARemovedClassSaysItIsGoneOnce)
{
    zq::test::RunGoneOnceTable(host, {{"edit a product class's name", [&] { return RenameProductClass(); }}},
                               [&] { zq::test::CloseRecordWindows(host, {&classes}); });
}

} // namespace
