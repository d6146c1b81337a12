// Every write of the opportunities module on a record the user may not
// change: the opportunity form's save and owner box, the Opportunities pane
// of an account (a new opportunity for it, deleting one) and the product
// classes' cells, each tried on a record that is writable, in the user's
// group, locked, another user's, another group's, marked deleted or gone
// (tests/support/RefusalTable.h).
#include "DealsTestSupport.h"

#include "tests/support/RecordRefusals.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/RefusalTable.h"

#include "facade/CDynDatabase.h"
#include "host/views/CDynViewWindows.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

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

constexpr RefusalTexts FormSave {"The record is locked. The changes are not saved.",
                                 "You may not change this record. The changes are not saved.",
                                 "The record is marked deleted. The changes are not saved.",
                                 "This record no longer exists !"};
constexpr RefusalTexts OwnerBox {nullptr, "You may not change the owner of this record: access denied",
                                 "Record is marked deleted", "This record no longer exists !"};
constexpr RefusalTexts Batch {"ERROR: Access denied", "ERROR: Access denied", "ERROR: Record is marked deleted",
                              "ERROR: Record no longer exists"};
// The account is the new opportunity's client by its row ID, not by a link:
// only an account that is gone or marked deleted is refused.
constexpr RefusalTexts Client {nullptr, nullptr, "Record is marked deleted", "This record no longer exists !"};
// Product classes have no owner: the database's grant on the table decides.
constexpr RefusalTexts Unowned {nullptr, nullptr, "Record is marked deleted", "This record no longer exists !"};

void Seed(zq::fb::FbSession& s)
{
    zq::test::SeedStranger(s);
    s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK, ACCOUNT_RID) SELECT "
              + std::to_string(Handed) + ", 0, 'HANNA', 'third user', 0, DB_ID, 1, '9" + std::to_string(HandedAccount)
              + "' FROM ABASE WHERE ID = 1010");
}

zq::test::ModuleHostOptions Options()
{
    zq::test::ModuleHostOptions o = DealsOptions(zq::test::ModuleHostOptions::Database::Embedded, Seed);
    o.modules.prepend(QStringLiteral("zqContacts"));
    return o;
}

class OpportunityRefusals : public ::testing::Test
{
protected:
    OpportunityRefusals() : host(Options()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        AddPersonAccount(host, HandedAccount, "Hanna Handed");
    }

    std::int64_t NewAccount()
    {
        const std::int64_t rID = ++next;
        AddPersonAccount(host, rID, "Account " + std::to_string(rID));
        return rID;
    }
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
    bool EditCell(std::int64_t id, const QString& text)
    {
        const int row = grid->Data().FindRow(id);
        if (row < 0)
            return false;
        grid->BeginEdit(row + 1, grid->Column(ColName).position + 1, false, grid->CtrlId(), zq::grid::EditByEnter);
        // Multi-line cells get a plain text editor, the others a line.
        if (auto* line = qobject_cast<QLineEdit*>(grid->Editor()))
            line->setText(text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(grid->Editor()))
            plain->setPlainText(text);
        else
            return false;
        grid->EndEdit();
        grid->CancelEdit();  // an editor a refusal left open
        return true;
    }
    void CloseWindows()
    {
        host.Answers().SetAnswer(IDNO);  // edits a refusal kept are dropped
        zq::host::views::ViewWindows().CloseAllRecords();
        host.Answers().SetAnswer(IDOK);
        if (classes) {
            classes->close();
            classes = nullptr;
        }
        zq::test::Pump(5);
    }

    zq::test::ModuleTestHost host;
    zq::test::RecordDialogAnswers dialogs;
    QWidget* pane = nullptr;
    QWidget* classes = nullptr;
    CExtGrid* grid = nullptr;
    std::int64_t next = 7700000;
};

TEST_F(OpportunityRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    CRecordFormView* form = nullptr;
    const std::vector<WritePath> paths = {
        {"save the opportunity form", FormSave,
         [&] {
             const s_Opportunity o = NewOpportunityRow();
             form = OpenForm(o.REG_ID);
             auto* subject = form ? qobject_cast<QLineEdit*>(zq::win::dlgItem(form, Subject)) : nullptr;
             if (subject)
                 QTest::keyClicks(subject, QStringLiteral(" changed"));
             if (!form || !form->IsModified())
                 return WriteAttempt {};
             return WriteAttempt {o.REG_ID, [&] { form->onCommand(zq::frames::CmdSave); }};
         }},
        {"tick the owner box", OwnerBox,
         [&] {
             const s_Opportunity o = NewOpportunityRow(0, HandedAccount);
             form = OpenForm(o.REG_ID);
             auto* box = form ? qobject_cast<QCheckBox*>(zq::win::dlgItem(form, Owner)) : nullptr;
             if (!box || !box->isEnabled() || box->isChecked())
                 return WriteAttempt {};
             return WriteAttempt {o.REG_ID, [box] { box->click(); }, [&, box](const std::string&) {
                                      // Refused: the box stays clear and the form unchanged.
                                      return box->isChecked() || form->IsRegistrationModified() || form->IsModified();
                                  }};
         }},
        {"new opportunity for the account (its pane)", Client,
         [&] {
             const std::int64_t account = NewAccount();
             return WriteAttempt {OpenPane(account) ? account : 0, [&] { Command(pane, NewOpportunity); }};
         }},
        {"delete an opportunity from the account's pane", Batch,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Opportunity o = NewOpportunityRow(account);
             // The pane's rows are keyed by the opportunity's rID.
             if (!OpenPane(account) || grid->Data().FindRow(o.REG_ID) < 0)
                 return WriteAttempt {};
             grid->SelectRowByKey(o.REG_ID);
             return WriteAttempt {o.REG_ID, [&] { Command(pane, zq::frames::CmdDelete); }};
         }},
        {"edit a product class's name", Unowned,
         [&] {
             const s_ProductCls cls = AddProductClass(host, QStringLiteral("Class"));
             classes = host.OpenView(ProductClassesView);
             QWidget* view = classes ? ViewIn(classes, "productClasses") : nullptr;
             grid = view ? GridOf(view) : nullptr;
             if (!grid || grid->Data().FindRow(cls.ID) < 0)
                 return WriteAttempt {};
             return WriteAttempt {cls.REG_ID, [&, cls] { EditCell(cls.ID, QStringLiteral("Renamed")); }};
         }},
    };
    zq::test::RunRefusalTable(host, paths, [&] { CloseWindows(); });
}

} // namespace
