// The pane "Opportunities" in an account's record window on the module test
// host (zqContacts, zqDeals and zqAdmin on a scratch database): the
// opportunities whose client or responsible is the account, the row limit,
// change notices, a new opportunity for the account and deletion through the
// host.
#include "DealsTestSupport.h"

#include "facade/CDynDatabase.h"
#include "host/recordops/CConfirmDeleteDlg.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <set>

namespace {

using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;
using namespace zq::dealstest;

// These ids open an account's record window; the opportunity's CLIENT and RESPONSIBLE hold a
// different number, the ID of the ACCOUNT row, which AccountOf gives for one of them. Mixing the
// two would link an opportunity to the wrong account or to none.
constexpr std::int64_t Anna = 75001, Bert = 75002;
constexpr unsigned NewOpportunity = 42503;
constexpr int ColSubject = 7;

ModuleHostOptions WithAccounts()
{
    ModuleHostOptions o = DealsOptions();
    // The assignment replaces the module list that DealsOptions set, so both names are needed
    // here: the account window and the opportunities come from different modules.
    o.modules = {QStringLiteral("zqContacts"), QStringLiteral("zqDeals")};
    return o;
}

// Fixture for an account window with the opportunities pane. SetUp starts the host and makes both
// accounts; a test then stores its rows, calls Open, and reads the pane through `view` and `grid`,
// which are null until Open has found them.
class RelatedOpportunities : public ::testing::Test
{
protected:
    RelatedOpportunities() : host(WithAccounts()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The limit is asked for here and not in the constructor, where a virtual call would not
        // reach the override of a derived fixture.
        if (const std::optional<int> rows = StoredGridMax())
            SetGridMax(host, *rows);
        AddPersonAccount(host, Anna, "Anna Account");
        AddPersonAccount(host, Bert, "Bert Account");
        // The host's delete question: remove the records completely.
        zq::host::views::SetDialogRunner([](QDialog& dialog) {
            // A dialog other than the delete question is rejected, so an unexpected one neither
            // blocks the test nor gets agreed to.
            auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog);
            if (!confirm)
                return int(QDialog::Rejected);
            // Ticked before OK is clicked, because the click ends the question with the choice as
            // it then stands.
            confirm->complete->setChecked(true);
            for (QPushButton* button : confirm->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&OK"))
                    button->click();
            return confirm->result();
        });
    }
    // The runner is set for the whole process, not for this host, so it is taken back before the
    // next test.
    void TearDown() override { zq::host::views::SetDialogRunner(nullptr); }
    // The row limit stored before a pane opens; none: as a new profile has it.
    virtual std::optional<int> StoredGridMax() const { return 100; }

    CDAOTabOpportunity* Opportunities() { return host.Table<CDAOTabOpportunity>(37); }

    // Account 0 leaves that side of the opportunity empty. Add fills in the row through the
    // pointer, so the returned copy carries the ID and REG_ID that tests use later. The check is
    // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    s_Opportunity Store(const QString& subject, std::int64_t client, std::int64_t responsible)
    {
        s_Opportunity row;
        row.SUBJECT = subject;
        row.CLIENT = client ? AccountOf(client) : 0;
        row.RESPONSIBLE = responsible ? AccountOf(responsible) : 0;
        EXPECT_EQ(Opportunities()->Add(host.Database(), &row, Language, 1), 0);
        return row;
    }
    // Rewritten elsewhere and announced as the program does.
    void ChangeElsewhere(s_Opportunity row)
    {
        // The row already has its ID, so Add rewrites the stored record. The cache is brought up
        // to date before the notice goes out, and pending events are run last, so the caller can
        // read the grid straight afterwards.
        ASSERT_EQ(Opportunities()->Add(host.Database(), &row, Language, 1), 0);
        UpdateCacheNow(host.Facade());
        host.Services()->NotifyRecordChanged(row.REG_ID, nullptr);
        zq::test::HandlePending();
    }

    // The account's window with the pane shown.
    bool Open(std::int64_t account = Anna)
    {
        window = host.OpenRecord(account);
        if (!window)
            return false;
        // The pane lives in the lower folder, so a window without one is told to show it before
        // the pages are looked through.
        if (auto* frame = qobject_cast<CRecordSplitFrame*>(window); frame && !frame->LowerFolder())
            frame->RouteCommand(zq::frames::CmdChildWindow);
        for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
            if (folder->viewIDs.contains(RelatedView))
                folder->ShowPage(RelatedView, true);
        // `view` is looked up afresh on each try, so a second Open in the same test does not keep
        // the pane of a window closed before.
        zq::test::WaitFor([&] {
            view = window->findChild<CItemFormView*>(QStringLiteral("accountOpportunities"));
            return view && view->isVisible();
        });
        grid = view ? GridOf(view) : nullptr;
        return grid != nullptr;
    }
    // A set ignores the grid's row order, but it also merges equal subjects; where the number of
    // rows matters, tests check RowCount.
    std::set<QString> Subjects() const
    {
        std::set<QString> out;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            out.insert(CellText(*grid, r, ColSubject));
        return out;
    }
    // False both when the view does not know the command and when it knows it but has it switched
    // off.
    bool Enabled(unsigned id)
    {
        zq::win::CmdState state;
        return view->onCommandState(id, state) && state.enabled;
    }

    ModuleTestHost host;
    QWidget* window = nullptr;
    CItemFormView* view = nullptr;
    CExtGrid* grid = nullptr;
};

TEST_F(RelatedOpportunities, ListsWhereTheAccountIsClientOrResponsibleAndFollowsNotices)
{
    s_Opportunity asClient = Store(QStringLiteral("As client"), Anna, Bert);
    Store(QStringLiteral("As responsible"), Bert, Anna);
    s_Opportunity other = Store(QStringLiteral("Not hers"), Bert, Bert);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Subjects(), (std::set<QString> {QStringLiteral("As client"), QStringLiteral("As responsible")}));

    // Bert is already the responsible, so with him as client too nothing links the row to Anna and
    // it must leave. The next change is the reverse: a row not listed so far gets Anna as
    // responsible and must appear.
    asClient.CLIENT = AccountOf(Bert);
    ChangeElsewhere(asClient);
    EXPECT_EQ(Subjects(), (std::set<QString> {QStringLiteral("As responsible")}));
    other.RESPONSIBLE = AccountOf(Anna);
    ChangeElsewhere(other);
    EXPECT_EQ(Subjects(), (std::set<QString> {QStringLiteral("As responsible"), QStringLiteral("Not hers")}));
}

// Exactly gridmax matches are all listed without a word; one more lists
// gridmax with the message.
TEST_F(RelatedOpportunities, RowLimitTellsOnlyWhenThereAreMore)
{
    const struct {
        int matches;
        bool message;
    } cases[] = {{100, false}, {101, true}};
    // Kept across the rounds: the first stores Deal 0 to Deal 99, the second adds just Deal 100 to
    // make 101 matches.
    int stored = 0;
    for (const auto& c : cases) {
        for (; stored < c.matches; ++stored)
            Store(QStringLiteral("Deal %1").arg(stored), Anna, 0);
        host.Answers().Clear();
        ASSERT_TRUE(Open()) << c.matches;
        EXPECT_EQ(grid->Data().RowCount(), 100) << c.matches;
        EXPECT_EQ(host.Answers().Count() > 0, c.message) << c.matches;
        if (c.message) {
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("More than 100 records found. Result is truncated"));
        }
        // Closed, with its events run, so that the next round opens the window anew and reads the
        // list with the added row.
        window->close();
        zq::test::HandlePending();
    }
}

// With no value given, SetUp skips SetGridMax, and the pane opens without a stored limit.
class RelatedOpportunitiesNewProfile : public RelatedOpportunities
{
protected:
    std::optional<int> StoredGridMax() const override { return std::nullopt; }
};

TEST_F(RelatedOpportunitiesNewProfile, ListsEveryOpportunityUnasked)
{
    for (int i = 0; i < 3; ++i)
        Store(QStringLiteral("Deal %1").arg(i), Anna, 0);
    host.Answers().Clear();
    ASSERT_TRUE(Open());
    EXPECT_EQ(grid->Data().RowCount(), 3);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
}

TEST_F(RelatedOpportunities, AnAccountWithoutItsDataRowListsNothing)
{
    Store(QStringLiteral("Orphan"), Anna, Anna);
    ASSERT_TRUE(Open());
    // Anna is both client and responsible here, yet the opportunity is listed once.
    ASSERT_EQ(grid->Data().RowCount(), 1);
    // The account's data row goes; its registration stays.
    host.Execute("DELETE FROM ACCOUNT WHERE ID = " + std::to_string(AccountOf(Anna)));
    UpdateCacheNow(host.Facade());
    // The row was deleted by plain SQL and no change notice was sent, so the pane is told to read
    // again.
    ASSERT_TRUE(view->onCommand(zq::frames::CmdRefresh));
    EXPECT_EQ(grid->Data().RowCount(), 0);
}

TEST_F(RelatedOpportunities, NewOpportunityHasTheAccountAsClientWhereAllowed)
{
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Enabled(NewOpportunity));
    ASSERT_TRUE(view->onCommand(NewOpportunity));
    // The test stored no opportunity itself, so the highest REG_ID with Anna as client is the one
    // the command made.
    const std::int64_t rID = host.Database().SQL(
        QStringLiteral("SELECT MAX(REG_ID) FROM OPPORTUNITY WHERE CLIENT = %1").arg(AccountOf(Anna)), true);
    ASSERT_GT(rID, 0);
    EXPECT_GE(grid->Data().FindRow(rID), 0);
    // Its record window opened.
    EXPECT_TRUE(zq::test::WaitFor([&] {
        // The new window is not looked for under the account's window but among all top-level
        // ones, and recognised by the opportunity form inside it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<CRecordFormView*>(QStringLiteral("opportunityForm")))
                return true;
        return false;
    }));

    // Without a row allowing the account's type as client the command is off.
    host.Execute("DELETE FROM OBJECT_RELATION_ALLOW WHERE OID = 37 AND REL_INDEX = 3792");
    // The same open pane is asked again after the cache update, so the command's state must follow
    // the changed rule without reopening.
    UpdateCacheNow(host.Facade());
    EXPECT_FALSE(Enabled(NewOpportunity));
}

TEST_F(RelatedOpportunities, DeleteRemovesTheSelectedRecordsThroughTheHost)
{
    const s_Opportunity gone = Store(QStringLiteral("To delete"), Anna, 0);
    Store(QStringLiteral("To keep"), Anna, 0);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Enabled(zq::frames::CmdDelete));
    ASSERT_TRUE(grid->SelectRowByKey(gone.REG_ID));
    ASSERT_TRUE(view->onCommand(zq::frames::CmdDelete));
    // Leaving the grid would not prove a deletion, so the table is counted as well: a record
    // merely marked deleted would still be there.
    zq::test::WaitFor([&] { return grid->Data().FindRow(gone.REG_ID) < 0; });
    EXPECT_EQ(host.Database().SQL(QStringLiteral("SELECT COUNT(*) FROM OPPORTUNITY WHERE ID = %1").arg(gone.ID), true),
              0);
    EXPECT_EQ(Subjects(), (std::set<QString> {QStringLiteral("To keep")}));
}

TEST_F(RelatedOpportunities, Screenshot)
{
    Store(QStringLiteral("Spring order"), Anna, Bert);
    Store(QStringLiteral("Service contract"), Bert, Anna);
    s_Opportunity closed = Store(QStringLiteral("Old offer"), Anna, Anna);
    // Stored a second time with SET0 at 1; the row is still expected in the pane.
    closed.SET0 = 1;
    ASSERT_EQ(Opportunities()->Add(host.Database(), &closed, Language, 1), 0);
    ASSERT_TRUE(Open());
    window->resize(900, 620);
    ASSERT_TRUE(zq::test::WaitForLayout(window));
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("opportunities-account")).isEmpty());
    // The picture shows the account's three opportunities.
    EXPECT_EQ(Subjects(), (std::set<QString> {QStringLiteral("Spring order"), QStringLiteral("Service contract"),
                                              QStringLiteral("Old offer")}));
}

} // namespace
