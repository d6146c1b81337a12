// The record link control on the module test host: the host's own picker
// and drop readers, the allowed kinds of the relations 3591 (a task's
// responsible account) and 3505 (an override's recurrent task), accounts
// written by SQL.
#include "RelViewsFixture.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "host/views/DialogRunner.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/ModuleTestHost.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/grid/DragRecords.h"

#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace zq::relviews;

namespace {

constexpr std::int64_t Paula = 72001, Acme = 72002, OtherTask = 72003;
constexpr int LinkControl = 11043;
constexpr std::int64_t TaskTable = 35, Responsible = 3591, RecurrentParent = 3505;

void Seed(zq::fb::FbSession& s)
{
    AddAccount(s, Paula, "Paula Person", KindPerson);
    AddAccount(s, Acme, "Acme Ltd", KindCompany);
    // A task's registration: a record of another table than ACCOUNT.
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (" + std::to_string(OtherTask) + ", '" + Rid(OtherTask) + "', 'TASK', 1021, "
              "(SELECT CAST(\"VALUE\" AS INTEGER) FROM AOPTION WHERE NAME = 'DBID'), 1, 35, (SELECT MIN(ID) FROM AUSER), "
              "0, 1, 0)");
}

// A form that counts the control's EN_CHANGE notices.
class LinkForm : public CFrameView {
public:
    LinkForm()
    {
        resize(300, 60);
        link = new CRecordLinkCtrl(this);
        zq::win::setCtrlId(link, LinkControl);
        link->setGeometry(10, 10, 200, 24);
    }
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override
    {
        if (msg == zq::win::WM_COMMAND_ID && (wParam >> 16) == CRecordLinkCtrl::NotifyChange
            && (wParam & 0xFFFF) == LinkControl) {
            ++changes;
            return 0;
        }
        return CFrameView::windowProc(msg, wParam, lParam);
    }
    CRecordLinkCtrl* link = nullptr;
    int changes = 0;
};

s_Registration Owner(int otype)
{
    s_Registration owner;
    owner.ID = 72100;
    owner.OID = TaskTable;
    owner.OTYPE = otype;
    return owner;
}

// Drops the RID block on the control's window; true when it was taken.
bool DropRids(QWidget* target, const std::vector<QString>& rids)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock(rids));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(QPoint(5, 5), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!enter.isAccepted() || !move.isAccepted())
        return false;
    QDropEvent drop(QPoint(5, 5), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

class RecordLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = MakeHost(Seed);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        zq::host::views::SetDialogRunner([this](QDialog& dialog) {
            auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            ++pickers;
            pickerTypes.assign(picker->types.begin(), picker->types.end());
            pickerPreset.assign(picker->selection.begin(), picker->selection.end());
            if (!pick)
                return int(QDialog::Rejected);
            picker->selection.assign(1, *pick);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        zq::host::views::SetDialogRunner(nullptr);
        host.reset();
    }

    std::unique_ptr<zq::test::ModuleTestHost> host;
    int pickers = 0;
    std::vector<s_TypeFilter> pickerTypes;
    std::vector<std::int64_t> pickerPreset;
    std::optional<std::int64_t> pick;
};

} // namespace

TEST_F(RecordLink, ShowsTheLinkAndKeepsTheKindsTheRelationAllows)
{
    LinkForm form;
    form.show();
    const s_Registration owner = Owner(1);
    form.link->Init(&owner, Paula, Responsible, 0, 0, 1);
    EXPECT_EQ(form.link->TargetTable(), 104);
    std::vector<std::int32_t> types = form.link->AllowedTypes();
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::int32_t> {1, 2, 3, 4}));
    ASSERT_EQ(form.link->count(), 1);
    EXPECT_EQ(form.link->GetItemKey(0), Paula);
    EXPECT_EQ(form.link->item(0)->text(), QStringLiteral("Paula Person"));
    EXPECT_EQ(form.changes, 0);

    // No link: an empty control.
    form.link->Init(&owner, 0, Responsible, 0, 0, 1);
    EXPECT_EQ(form.link->count(), 0);

    // An owner type the relation does not name allows nothing: every pick is refused.
    s_Registration account;
    account.OID = 104;
    account.OTYPE = KindPerson;
    form.link->Init(&account, 0, Responsible, 0, 1, 1);
    EXPECT_TRUE(form.link->AllowedTypes().empty());
    zq::MessageAnswerer answers;
    form.link->SelectRecord(Acme);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Record cannot be moved here"));
    EXPECT_EQ(form.link->m_rID, 0);

    // Direction 1: the owner on the second side (an override task and its recurrent task).
    const s_Registration overrideTask = Owner(2);
    form.link->Init(&overrideTask, 0, RecurrentParent, 1, 1, 0);
    EXPECT_EQ(form.link->TargetTable(), TaskTable);
    EXPECT_EQ(form.link->AllowedTypes(), (std::vector<std::int32_t> {3}));
}

TEST_F(RecordLink, DeleteClearsOnlyAClearableEnabledLink)
{
    LinkForm form;
    form.show();
    const s_Registration owner = Owner(1);
    struct Case { int clearable; int enabled; std::int64_t after; int changes; };
    const Case cases[] = {
        {0, 1, Paula, 0},  // the responsible: not clearable
        {1, 0, Paula, 0},  // disabled
        {1, 1, 0, 1},      // the supervisor: cleared, the form hears of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clearable * 10 + c.enabled);
        form.changes = 0;
        form.link->Init(&owner, Paula, Responsible, 0, c.clearable, c.enabled);
        form.link->setFocus();
        QTest::keyClick(form.link, Qt::Key_Delete);
        EXPECT_EQ(form.link->m_rID, c.after);
        EXPECT_EQ(form.link->count(), c.after ? 1 : 0);
        EXPECT_EQ(form.changes, c.changes);
    }
}

TEST_F(RecordLink, InsertOpensThePickerOverTheAllowedKinds)
{
    LinkForm form;
    form.show();
    const s_Registration owner = Owner(1);
    form.link->Init(&owner, Paula, Responsible, 0, 1, 1);
    form.link->setFocus();

    // Cancelled: nothing changes.
    QTest::keyClick(form.link, Qt::Key_Insert);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(pickerPreset, (std::vector<std::int64_t> {Paula}));
    ASSERT_EQ(pickerTypes.size(), 4u);
    for (const s_TypeFilter& t : pickerTypes)
        EXPECT_EQ(t.table, 104);
    EXPECT_EQ(form.link->m_rID, Paula);
    EXPECT_EQ(form.changes, 0);

    // Chosen: the link and its display follow, the form hears of it.
    pick = Acme;
    QTest::keyClick(form.link, Qt::Key_Insert);
    EXPECT_EQ(form.link->m_rID, Acme);
    ASSERT_EQ(form.link->count(), 1);
    EXPECT_EQ(form.link->item(0)->text(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(form.changes, 1);

    // A disabled link opens nothing.
    form.link->Init(&owner, Paula, Responsible, 0, 1, 0);
    QTest::keyClick(form.link, Qt::Key_Insert);
    EXPECT_EQ(pickers, 2);
}

TEST_F(RecordLink, DropsTakeTheFirstAllowedRecordAndRefuseOthers)
{
    LinkForm form;
    form.show();
    const s_Registration owner = Owner(1);
    form.link->Init(&owner, Paula, Responsible, 0, 0, 1);
    QWidget* target = form.link->viewport();
    zq::MessageAnswerer answers;

    // A record of another table: refused with a message, the link stays.
    EXPECT_TRUE(DropRids(target, {RidOf(OtherTask)}));
    EXPECT_EQ(answers.LastText(), QStringLiteral("Record cannot be moved here"));
    EXPECT_EQ(form.link->m_rID, Paula);
    EXPECT_EQ(form.changes, 0);

    // Unknown RIDs do nothing (no picker); the first record of several is taken.
    answers.Clear();
    EXPECT_TRUE(DropRids(target, {QStringLiteral("999999999")}));
    EXPECT_EQ(pickers, 0);
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_TRUE(DropRids(target, {RidOf(Acme), RidOf(Paula)}));
    EXPECT_EQ(form.link->m_rID, Acme);
    EXPECT_EQ(form.changes, 1);

    // A disabled link ignores drops.
    form.link->Init(&owner, Paula, Responsible, 0, 0, 0);
    EXPECT_TRUE(DropRids(target, {RidOf(Acme)}));
    EXPECT_EQ(form.link->m_rID, Paula);
}
