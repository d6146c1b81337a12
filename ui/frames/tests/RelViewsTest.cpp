// The relation views on the module test host: the host's own services,
// pickers and record operations on a scratch database with accounts, groups
// and their memberships (index 10405) written by SQL.
#include "RelViewsFixture.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "host/recordops/CConfirmDeleteDlg.h"
#include "host/views/DialogRunner.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/ModuleTestHost.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/DragRecords.h"

#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>

using namespace zq::relviews;
using namespace zq::frames;
using zq::win::UINT;

namespace {

// Accounts: two persons, a company, three groups (Group C inside Group A).
constexpr std::int64_t Paula = 70001, Quentin = 70002, Acme = 70003;
// Group B starts without links, so a link found from it later was written by the test itself.
constexpr std::int64_t GroupA = 70011, GroupB = 70012, GroupC = 70013;
// Links of index 10405: A holds Paula, Quentin and C; C holds Paula.
constexpr std::int64_t LinkAPaula = 80001, LinkAQuentin = 80002, LinkAC = 80003, LinkCPaula = 80004;
// 1001 persons for drops of full blocks.
constexpr std::int64_t FirstMember = 71000;
// One person more than the 1000 records a drag block holds, so the last one, 72000, shows where a
// full block ends.
constexpr int Members = 1001;
constexpr int DirViewID = 49902;  // the host's directory frame beside a member list

// MakeHost gets this function in SetUp, so the tests start from the same rows. A link runs from
// the group to its member: AddLink(s, LinkAPaula, GroupA, Paula) is the row LinkCount(GroupA,
// Paula) finds. The 1001 persons get no links here; tests that need them as members add the links
// themselves.
void Seed(zq::fb::FbSession& s)
{
    AddAccount(s, Paula, "Paula Person", KindPerson);
    AddAccount(s, Quentin, "Quentin Quill", KindPerson);
    AddAccount(s, Acme, "Acme Ltd", KindCompany);
    AddAccount(s, GroupA, "Group A", KindGroup);
    AddAccount(s, GroupB, "Group B", KindGroup);
    AddAccount(s, GroupC, "Group C", KindGroup);
    AddLink(s, LinkAPaula, GroupA, Paula);
    AddLink(s, LinkAQuentin, GroupA, Quentin);
    AddLink(s, LinkAC, GroupA, GroupC);
    AddLink(s, LinkCPaula, GroupC, Paula);
    AddPersons(s, FirstMember, Members);
}

// What the spied services slots were called with.
struct Calls {
    // The three vectors grow together in Add: entry i of each describes the same call, so a test
    // finds a name's position and reads the list and the value at that position.
    std::vector<std::string> names;
    std::vector<std::vector<std::int64_t>> lists;
    std::vector<std::int64_t> values;
    void Add(const char* slot, const ZqIDList* list, std::int64_t value)
    {
        names.emplace_back(slot);
        // The IDs are copied, as the list belongs to the caller. A call without a list is recorded
        // with an empty one, which keeps the three vectors in step.
        lists.emplace_back(list ? std::vector<std::int64_t>(list->begin(), list->end()) : std::vector<std::int64_t>());
        values.push_back(value);
    }
    int Count(const std::string& slot) const { return static_cast<int>(std::count(names.begin(), names.end(), slot)); }
};
// Global because the service slots are plain function pointers: a lambda that captures the fixture
// would not convert to one. SetUp replaces it, so calls of an earlier test are not counted.
Calls g_calls;

// Base of the tests here. Each test gets its own host and scratch database; what a dialog is
// answered with is chosen through the members `pick` and `removeFromParent`, and what was shown is
// read back from `dialogs` and `pickerTypes`.
class RelViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = MakeHost(Seed);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        RegisterViews(host->Services());
        g_calls = Calls();
        // Every host dialog is answered here: pickers by `pick`, the
        // deletion question by `removeFromParent`; the others are cancelled.
        zq::host::views::SetDialogRunner([this](QDialog& dialog) {
            // Noted before the answer is chosen, so a dialog that ends up cancelled is counted
            // too; Pickers() relies on that.
            dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
            if (auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog)) {
                // Kept even when the picker is cancelled, so a test can check what was offered
                // without choosing a record.
                pickerTypes.assign(picker->types.begin(), picker->types.end());
                if (!pick)
                    return int(QDialog::Rejected);
                picker->selection.assign(pick->begin(), pick->end());
                return int(QDialog::Accepted);
            }
            // With removeFromParent unset the question falls through to the last line and is
            // cancelled like the other dialogs.
            if (auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog); confirm && removeFromParent) {
                confirm->fromDestination->setChecked(true);
                // The button is clicked rather than the dialog accepted from outside, so the
                // dialog's own handling of OK runs and result() returns what it decided. The
                // button is found by its text, ampersand included.
                for (QPushButton* button : confirm->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("&OK"))
                        button->click();
                return confirm->result();
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, so it is taken out before the host goes down
        // and before the fixture is destroyed.
        zq::host::views::SetDialogRunner(nullptr);
        host.reset();
    }

    CDynDatabase& Db() { return host->Facade(); }
    s_Registration Row(std::int64_t rID)
    {
        s_Registration row;
        Db().rID2RElem(rID, row, false);
        return row;
    }
    std::string Query(const std::string& sql) { return host->Scratch().attach().queryValue(sql); }
    // Counts the rows in one direction: `from` is the holder, `to` the member. It asks the
    // database by SQL and not the view, so a test can tell what was written from what is merely
    // shown.
    int LinkCount(std::int64_t from, std::int64_t to)
    {
        return std::stoi(Query("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(from)
                               + " AND LINK_REG_ID = " + std::to_string(to) + " AND REL_INDEX = 10405"));
    }
    int Pickers() const { return static_cast<int>(std::count(dialogs.begin(), dialogs.end(), "CRecordSelectDlg2")); }
    // Counts the SQL statements the host logs while `work` runs. The log is emptied first and
    // logging is switched off again before counting, so statements of the set-up and of later
    // checks stay out of the number.
    int StatementsOf(const std::function<void()>& work)
    {
        host->ClearLog();
        host->Database().logStatements = true;
        work();
        host->Database().logStatements = false;
        return host->CountLogged(QStringLiteral("SQL: "));
    }

    std::unique_ptr<zq::test::ModuleTestHost> host;
    std::vector<QString> dialogs;
    std::vector<s_TypeFilter> pickerTypes;
    // Three cases: unset cancels the picker, a filled vector accepts it with those records, and an
    // empty vector accepts it with nothing chosen. The last is how a test clears the roots of a
    // tree.
    std::optional<std::vector<std::int64_t>> pick;
    bool removeFromParent = false;
};

// ---------------------------------------------------------------- the strip

QMimeData* RidDrop(const QByteArray& block)
{
    // The caller owns the result. In these tests it goes on to DeliverDrag, which deletes it.
    auto* data = new QMimeData;
    data->setData(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()), block);
    return data;
}

// All three actions are offered, so the action that comes back is the target's choice and not a
// limit set by the source.
constexpr Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Drags the data over the widget's point and drops it there (a drop goes
// only where the drag entered); the action the drop was taken with, or none.
Qt::DropAction DeliverDrag(QWidget* widget, const QPoint& at, QMimeData* data, Qt::KeyboardModifiers modifiers)
{
    // Stays IgnoreAction unless both the enter and the move were accepted and the drop itself was
    // too. A refusal at any of the three stages therefore looks the same to the caller.
    Qt::DropAction action = Qt::IgnoreAction;
    QDragEnterEvent enter(at, Offered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, Offered, data, Qt::LeftButton, modifiers);
    if (enter.isAccepted())
        QApplication::sendEvent(widget, &move);
    if (enter.isAccepted() && move.isAccepted()) {
        QDropEvent drop(at, Offered, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(widget, &drop);
        action = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    } else {
        // A refused drag ends with a leave, as a real one would, so the widget can drop any state
        // it set up while the drag was over it.
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget, &leave);
    }
    // The events hold just a pointer to the data, so it is deleted after the last of them. A
    // QMimeData passed in can serve one call and must not be touched afterwards.
    delete data;
    return action;
}

// A drop on the widget; true when it was taken.
bool Drop(QWidget* widget, QMimeData* data)
{
    return DeliverDrag(widget, QPoint(5, 5), data, Qt::NoModifier) != Qt::IgnoreAction;
}

// Texts of consecutive record IDs: Rids(71000, 3) gives those of 71000, 71001 and 71002.
std::vector<QString> Rids(std::int64_t first, int count)
{
    std::vector<QString> out;
    for (int i = 0; i < count; ++i)
        out.push_back(RidOf(first + i));
    return out;
}

// Counts the items instead of looking for one, so a record shown twice makes the test fail where a
// mere search would pass.
int ItemsOf(const CRelListCtrl* strip, std::int64_t rID)
{
    int n = 0;
    for (int i = 0; i < strip->count(); ++i)
        n += strip->GetItemKey(i) == rID ? 1 : 0;
    return n;
}

TEST_F(RelViews, StripInImmediateModeWritesAtOnceAndChecksTheOwnersRights)
{
    TestStripForm form;
    form.show();
    CRelListCtrl* strip = form.strip;
    // Loaded with 1 as the last argument, the strip lists the records that hold Paula: the seed's
    // links from Group A and Group C make the two items. The other tests pass 0 and get the
    // members of a group, in deferred mode.
    strip->Load(Row(Paula), {MemberIndex, 0}, 1);
    EXPECT_TRUE(strip->IsImmediate());
    EXPECT_EQ(strip->count(), 2);  // Group A and Group C
    EXPECT_EQ(ItemsOf(strip, GroupA), 1);
    EXPECT_EQ(strip->item(strip->FindItem(GroupA))->text(), QStringLiteral("Group A;"));
    // The picker offers the kinds that may hold a person: groups and companies.
    ASSERT_EQ(strip->Types().size(), 2u);
    EXPECT_EQ(strip->Types()[0].table, AccountTable);

    ZqIDList add {GroupB};
    strip->AddLinks(add);
    EXPECT_EQ(LinkCount(GroupB, Paula), 1) << "written before AddLinks returned";
    // AddLinks takes the list by reference and hands it back empty, so the tests below build a new
    // list for each call.
    EXPECT_TRUE(add.IsEmpty());
    EXPECT_EQ(form.changes, 0) << "the form is not marked modified";
    EXPECT_EQ(ItemsOf(strip, GroupB), 1);
    // An immediate strip has nothing left over for Save, so an added link must not also stand
    // among the pending ones.
    EXPECT_TRUE(strip->AddedItems().empty());

    // RemoveSelected works on the selection, so whatever AddLinks left selected is cleared first
    // and Group B alone is removed.
    strip->clearSelection();
    strip->item(strip->FindItem(GroupB))->setSelected(true);
    strip->RemoveSelected();
    EXPECT_EQ(LinkCount(GroupB, Paula), 0) << "deleted at once";
    EXPECT_EQ(ItemsOf(strip, GroupB), 0);
    EXPECT_TRUE(strip->RemovedItems().empty());

    // A person cannot hold a person: the message, then the picker.
    host->Answers().Clear();
    ZqIDList person {Quentin};
    strip->AddLinks(person);
    // The first message is the one compared, so further messages after it would not disturb the
    // check.
    ASSERT_GE(host->Answers().Count(), 1);
    EXPECT_EQ(host->Answers().Messages().front().text, QStringLiteral("Record cannot be moved here"));
    EXPECT_EQ(Pickers(), 1);
    EXPECT_EQ(LinkCount(Quentin, Paula), 0);

    // The owner locked, or another user's: the strip writes nothing and says
    // which right is missing and whose record it is, as a refused save does.
    const std::string paula = std::to_string(Paula);
    // The user with the lowest ID is expected as the owner; the same user is written back as the
    // owner at the end of each case. The name is trimmed so that blanks around the stored value do
    // not get into the expected text.
    const QString administrator =
        QString::fromStdString(Query("SELECT NAME FROM AUSER WHERE ID = (SELECT MIN(ID) FROM AUSER)")).trimmed();
    // `change` is the SET part of an UPDATE on Paula's registration row, `refusal` the full
    // message it must lead to. In the second case the expected text has the user's number where
    // the first has a name.
    const struct {
        const char* name;
        std::string change;
        QString refusal;
    } cases[] = {
        {"locked", "UMASK = 0",
         QStringLiteral("The record is locked. It is owned by the user %1; the owner, a member of the owner group or "
                        "the database administrator can unlock it (Change owner, \"Change lock status\").")
             .arg(administrator)},
        {"another user's", "OWNERU = 777001",
         QStringLiteral("You may not change this record. It is owned by the user 777001; you are neither its owner "
                        "nor a member of its group.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->Execute("UPDATE REGISTRATION SET " + c.change + " WHERE ID = " + paula);
        host->Answers().Clear();
        // Group B was unlinked further up, so a count of 0 after this attempt means that nothing
        // was written.
        ZqIDList again {GroupB};
        strip->AddLinks(again);
        EXPECT_EQ(LinkCount(GroupB, Paula), 0);
        EXPECT_EQ(host->Answers().LastText(), c.refusal);
        // Both attempts must give the same text. Without this the message of the refused add would
        // still be the last one and would pass for that of the refused removal.
        host->Answers().Clear();
        strip->clearSelection();
        strip->item(strip->FindItem(GroupA))->setSelected(true);
        strip->RemoveSelected();
        EXPECT_EQ(host->Answers().LastText(), c.refusal);
        EXPECT_EQ(LinkCount(GroupA, Paula), 1) << "a refused owner keeps its links";
        EXPECT_EQ(ItemsOf(strip, GroupA), 1);
        // Puts back both columns, whichever the case changed. Otherwise the lock of the first case
        // would still be on the record in the second, which is about the owner.
        host->Execute("UPDATE REGISTRATION SET UMASK = 1, OWNERU = " + Query("SELECT MIN(ID) FROM AUSER")
                      + " WHERE ID = " + paula);
    }
}

TEST_F(RelViews, StripInDeferredModeWritesAtSave)
{
    TestStripForm form;
    form.show();
    CRelListCtrl* strip = form.strip;
    strip->Load(Row(GroupA), {MemberIndex, 0}, 0);
    EXPECT_FALSE(strip->IsImmediate());
    // Paula, Quentin and Group C, the three links the seed gives Group A.
    ASSERT_EQ(strip->count(), 3);
    // More kinds may be members of a group than may hold a person: four filters here against two
    // for Paula.
    EXPECT_EQ(strip->Types().size(), 4u);

    // Added, then removed again: nothing pending, nothing written.
    ZqIDList add {Acme};
    strip->AddLinks(add);
    EXPECT_EQ(ItemsOf(strip, Acme), 1);
    // The new link waits in AddedItems and the form is told of a change; LinkCount below still
    // finds no row for it.
    EXPECT_EQ(strip->AddedItems().size(), 1u);
    EXPECT_EQ(form.changes, 1);
    EXPECT_EQ(LinkCount(GroupA, Acme), 0);
    strip->clearSelection();
    strip->item(strip->FindItem(Acme))->setSelected(true);
    strip->RemoveSelected();
    EXPECT_TRUE(strip->AddedItems().empty());
    EXPECT_TRUE(strip->RemovedItems().empty());
    // Removing the pending item is reported as a change of its own: the counter goes from 1 to 2
    // although the strip is back where it began.
    EXPECT_EQ(form.changes, 2);
    // Save has nothing to write here and still reports success.
    EXPECT_TRUE(strip->Save());
    EXPECT_EQ(LinkCount(GroupA, Acme), 0);

    // A linked record dropped again is shown once.
    ZqIDList known {Quentin};
    strip->AddLinks(known);
    EXPECT_EQ(ItemsOf(strip, Quentin), 1);

    // Removed, then added again: shown once; Save deletes the old row and writes a new one.
    strip->clearSelection();
    strip->item(strip->FindItem(Paula))->setSelected(true);
    strip->RemoveSelected();
    EXPECT_EQ(ItemsOf(strip, Paula), 0);
    EXPECT_EQ(LinkCount(GroupA, Paula), 1) << "nothing written before Save";
    ZqIDList back {Paula};
    strip->AddLinks(back);
    EXPECT_EQ(ItemsOf(strip, Paula), 1);
    // Duplicates are not folded in this list, so its size can exceed the number of items shown and
    // must not be used as a count of members.
    EXPECT_EQ(strip->GetLinkedRIDs().size(), 4u);  // Quentin and Paula listed twice
    EXPECT_TRUE(strip->Save());
    EXPECT_EQ(LinkCount(GroupA, Paula), 1);
    // A count of 1 alone would also fit a row that was never touched. The old row's ID being gone
    // shows that the link was replaced by a new row.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID = " + std::to_string(LinkAPaula)), "0");

    // Load drops what is pending.
    strip->Load(Row(GroupA), {MemberIndex}, 0);
    EXPECT_TRUE(strip->AddedItems().empty());
    // Paula, now through her new link, Quentin and Group C.
    EXPECT_EQ(strip->count(), 3);
}

TEST_F(RelViews, StripTakesDroppedBlocksThroughTheSharedReaders)
{
    TestStripForm form;
    form.show();
    CRelListCtrl* strip = form.strip;
    // Group B is empty, so whatever appears in the strip came from a drop. The strip is deferred:
    // accepted records end in AddedItems.
    strip->Load(Row(GroupB), {MemberIndex}, 0);
    ASSERT_EQ(strip->count(), 0);
    // Qt delivers the drag events of a scrolling view to its viewport, so that is where they are
    // sent.
    QWidget* target = strip->viewport();

    // Foreign data gets no drop effect; cut and over-long blocks are refused quietly.
    {
        auto* foreign = new QMimeData;
        // The text would be a valid record ID; it is refused because it comes as plain text and
        // not in the format of a record drag.
        foreign->setText(RidOf(Paula));
        // Sent by hand, since DeliverDrag returns just the outcome, and here the refusal must come
        // with the enter event, before any drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_FALSE(enter.isAccepted());
        delete foreign;
    }
    const QByteArray one = zq::grid::BuildRidBlock({RidOf(Paula)});
    EXPECT_FALSE(Drop(target, RidDrop(one.left(one.size() - 10))));
    // A full block of 1000 records with the first slot of another block put behind it. The data is
    // refused as a whole: none of the first 1000 records is taken, and the picker stays closed.
    QByteArray longer = zq::grid::BuildRidBlock(Rids(FirstMember, 1000));
    longer.append(zq::grid::BuildRidBlock({RidOf(FirstMember + 1000)}).left(zq::grid::RidSlotBytes));
    EXPECT_FALSE(Drop(target, RidDrop(longer)));
    EXPECT_EQ(strip->count(), 0);
    EXPECT_EQ(Pickers(), 0);

    // A readable block naming no record: the picker opens.
    QByteArray junk(zq::grid::RidBlockBytes, '\0');
    const char16_t letters[] = u"12ab";
    // Copies the four UTF-16 letters, 4 times 2 bytes, without their terminator. The rest of the
    // block stays zero, so its size is right and its first slot holds text that is no record ID.
    std::memcpy(junk.data(), letters, 8);
    EXPECT_TRUE(Drop(target, RidDrop(junk)));
    EXPECT_EQ(Pickers(), 1);
    // A well-formed number this time, but no such record was seeded. The drop still counts as
    // taken, because it led to the picker; being taken does not mean that an item was added.
    EXPECT_TRUE(Drop(target, RidDrop(zq::grid::BuildRidBlock({QStringLiteral("999999999")}))));
    EXPECT_EQ(Pickers(), 2);
    EXPECT_EQ(strip->count(), 0);

    // 1001 records offered: the block holds 1000, and all 1000 are taken.
    int written = 0;
    // `written` receives how many records went into the block: 1001 are given and 1000 fit.
    const QByteArray full = zq::grid::BuildRidBlock(Rids(FirstMember, Members), &written);
    EXPECT_EQ(written, 1000);
    EXPECT_TRUE(Drop(target, RidDrop(full)));
    EXPECT_EQ(strip->AddedItems().size(), 1000u);
    // The last record taken is 71999; 72000 is the one left out of the block.
    EXPECT_EQ(ItemsOf(strip, FirstMember + 999), 1);
    EXPECT_EQ(ItemsOf(strip, FirstMember + 1000), 0);
    // Still the two pickers from the blocks above: a drop that names records opens none.
    EXPECT_EQ(Pickers(), 2);

    // However many items, at most four lines.
    const int iconH = strip->IconRect().height();
    // Heights follow one rule: n lines take n icon heights and n + 1 gaps of 3 pixels. One line
    // gives iconH + 6, two 2 * iconH + 9, three 3 * iconH + 12, and the limit of four 4 * iconH +
    // 15, which is what 1000 items get here.
    EXPECT_EQ(strip->CalcRect(300).height(), 4 * iconH + 15);
}

TEST_F(RelViews, StripMeasuresTheSeparatorAndArrangesInLines)
{
    TestStripForm form;
    form.show();
    CRelListCtrl* strip = form.strip;
    strip->Load(Row(GroupC), {MemberIndex}, 0);  // Paula
    ZqIDList add {Quentin};
    strip->AddLinks(add);
    ASSERT_EQ(strip->count(), 2);
    const QRect icon = strip->IconRect();
    // The width of a vertical scroll bar is kept free when the items are measured, so it belongs
    // to each width computed below.
    const int sb = strip->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, strip);
    const QFontMetrics fm = strip->fontMetrics();
    // An item measures its text with the separator, the icon and 4 pixels. If the strip's
    // measuring changes, these two formulas must change with it, as the widths tested next are
    // exact to the pixel.
    const int w1 = fm.horizontalAdvance(QStringLiteral("Paula Person;")) + icon.width() + 4;
    const int w2 = fm.horizontalAdvance(QStringLiteral("Quentin Quill;")) + icon.width() + 4;
    // Both fit in one line only when the ";" of each is counted.
    EXPECT_EQ(strip->CalcRect(w1 + w2 + sb + 4).height(), icon.height() + 6);
    // One pixel less than in the line before, and the second item no longer fits. The pair pins
    // the exact width at which the strip breaks a line.
    EXPECT_EQ(strip->CalcRect(w1 + w2 + sb + 3).height(), 2 * icon.height() + 9);
    // An item wider than the room stands alone on its line.
    EXPECT_EQ(strip->CalcRect(10).height(), 2 * icon.height() + 9);

    // The form lays the strip out on its message; the window below moves with it.
    zq::test::HandlePending();
    // Positions are noted after the pending layout has run; otherwise the shift checked below
    // would include the form's first arrangement.
    QLabel* below = form.findChild<QLabel*>(QStringLiteral("below"));
    const int belowY = below->y();
    const int stripH = strip->height();
    // Room for the first item and 10 pixels more, too little for two items side by side. With Acme
    // added there will be three items on three lines. The height is passed unchanged, so stripH
    // still holds.
    strip->resize(w1 + 10 + sb + 4, strip->height());
    // Taken after the resize, so the wait below ends with a layout that came later than this
    // point.
    const int before = form.relayouts;
    ZqIDList company {Acme};
    strip->AddLinks(company);
    // The layout comes by message and need not have run when AddLinks returns, so the test waits
    // for the form's counter to move.
    EXPECT_TRUE(zq::test::WaitFor([&] { return form.relayouts > before; }));
    EXPECT_EQ(strip->height(), strip->CalcRect(strip->width()).height());
    EXPECT_EQ(strip->height(), 3 * icon.height() + 12);
    // The label moves by exactly the height the strip gained, so the gap between them stays as it
    // was.
    EXPECT_EQ(below->y() - belowY, strip->height() - stripH);
    // Items stand in lines with the pitch iconH + 3.
    strip->ArrangeItems();
    std::set<int> tops;
    // Tops are taken relative to the first item, which leaves out the margin above it. As a set
    // they hold one value for each line, however many items stand on it.
    for (int i = 0; i < strip->count(); ++i)
        tops.insert(strip->visualItemRect(strip->item(i)).top() - strip->visualItemRect(strip->item(0)).top());
    EXPECT_TRUE(tops.count(icon.height() + 3)) << "a second line";
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the
    // first row below the lowest child.
    EXPECT_EQ(CRelListCtrl::GetChildWindowsBottom(&form), std::max(below->geometry().bottom(), form.button->geometry().bottom()) + 1);
}

TEST_F(RelViews, StripKeys)
{
    // Static, as the OpenRecord slot is a plain function pointer and its lambda cannot capture a
    // local. A static outlives the test, hence the clear before use.
    static std::vector<std::int64_t> opened;
    opened.clear();
    SlotSwap<QWidget* (*)(std::int64_t)> open(host->Services()->OpenRecord, [](std::int64_t rID) -> QWidget* {
        opened.push_back(rID);
        return nullptr;
    });
    TestStripForm form;
    form.show();
    CRelListCtrl* strip = form.strip;
    strip->Load(Row(GroupA), {MemberIndex}, 0);
    ASSERT_EQ(strip->count(), 3);
    strip->setFocus();
    strip->setCurrentRow(0);
    const auto selectedRows = [strip] {
        std::vector<int> rows;
        for (int i = 0; i < strip->count(); ++i)
            if (strip->item(i)->isSelected())
                rows.push_back(i);
        return rows;
    };
    // A key with its modifiers, then the row that must be current and the rows that must be
    // selected after it.
    struct Step { Qt::Key key; Qt::KeyboardModifiers modifiers; int current; std::vector<int> selected; };
    // The steps build on one another and cannot be reordered. Row 2 is selected in the second
    // step, Ctrl passes over row 1 without touching the selection, and Shift then adds row 0,
    // which gives {0, 2}. A plain arrow clears the selection when it moves, but in the fifth step
    // there is no row to the left and the selection stays.
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, {}},                 // the focus moves, nothing selected
        {Qt::Key_Right, Qt::ShiftModifier, 2, {2}},             // Shift selects the neighbour
        {Qt::Key_Left, Qt::ControlModifier, 1, {2}},            // Ctrl only moves the focus
        {Qt::Key_Left, Qt::ShiftModifier, 0, {0, 2}},
        {Qt::Key_Left, Qt::NoModifier, 0, {0, 2}},              // no neighbour: nothing happens
        {Qt::Key_Right, Qt::NoModifier, 1, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.current);
        QTest::keyClick(strip, s.key, s.modifiers);
        EXPECT_EQ(strip->currentRow(), s.current);
        EXPECT_EQ(selectedRows(), s.selected);
    }
    QTest::keyClick(strip, Qt::Key_Return);
    // The last step left row 1 current and nothing selected, so Return opens the item with the
    // focus and needs no selection.
    EXPECT_EQ(opened, (std::vector<std::int64_t> {strip->GetItemKey(1)}));
    strip->item(2)->setSelected(true);
    // The key is read before the deletion, since afterwards row 2 no longer exists.
    const std::int64_t gone = strip->GetItemKey(2);
    QTest::keyClick(strip, Qt::Key_Delete);
    EXPECT_EQ(strip->count(), 2);
    // Delete goes by the selection: row 2 goes although row 1 is the current one.
    EXPECT_EQ(ItemsOf(strip, gone), 0);
    // The strip is deferred, so the removal is pending until a Save.
    ASSERT_EQ(strip->RemovedItems().size(), 1u);
    QTest::keyClick(strip, Qt::Key_Insert);
    // `pick` is not set, so the picker is counted and cancelled and the strip stays as it is.
    EXPECT_EQ(Pickers(), 1);
    // The form's button opens the picker preset with the current links.
    form.button->click();
    EXPECT_EQ(Pickers(), 2);
}

// ---------------------------------------------------------------- the relation list base

TEST_F(RelViews, RelationListCommandsOnTheSelection)
{
    s_DynServices* s = host->Services();
    using ListFn = void (*)(ZqIDList*, int);
    // The spies stand in for the services the commands call and record in g_calls. Where a call
    // carries a number worth checking, the record, the current one or the refresh flag, it is kept
    // as the value; elsewhere the value is 0.
    SlotSwap<void (*)(ZqIDList*, ZqIDList*, int)> shares(s->ShowShares, [](ZqIDList* l, ZqIDList*, int) { g_calls.Add("ShowShares", l, 0); });
    SlotSwap<ListFn> translations(s->ShowTranslations, [](ZqIDList* l, int) { g_calls.Add("ShowTranslations", l, 0); });
    SlotSwap<void (*)(std::int64_t, int)> details(s->ShowRecordInfo, [](std::int64_t r, int) { g_calls.Add("ShowRecordInfo", nullptr, r); });
    SlotSwap<ListFn> chown(s->RID_Chown, [](ZqIDList* l, int) { g_calls.Add("RID_Chown", l, 0); });
    SlotSwap<ListFn> lang(s->RID_SetLang, [](ZqIDList* l, int) { g_calls.Add("RID_SetLang", l, 0); });
    SlotSwap<void (*)(ZqIDList*, std::int64_t)> open(s->RID_Open, [](ZqIDList* l, std::int64_t c) { g_calls.Add("RID_Open", l, c); });
    SlotSwap<int (*)(ZqIDList*, int)> notify(s->NotifyRecordsChanged, [](ZqIDList* l, int refresh) {
        g_calls.Add("NotifyRecordsChanged", l, refresh);
        return 1;
    });

    TestMemberList list;
    // Nine commands, enabled whatever the selection; with none selected they do nothing.
    for (UINT id : {CmdShares, CmdTranslations, CmdDetails, CmdChangeOwner, CmdFindRid, CmdFindText, CmdSetLanguage,
                    CmdOpen, CmdCloseQuery}) {
        zq::win::CmdState state;
        // Preset to false, so a true afterwards was set by the list and is not a default left
        // alone.
        state.enabled = false;
        EXPECT_TRUE(list.onCommandState(id, state)) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
    // The same commands without the two searches: those ask for a text in a dialog whatever is
    // selected, as the next test shows.
    for (UINT id : {CmdShares, CmdTranslations, CmdDetails, CmdChangeOwner, CmdSetLanguage, CmdOpen, CmdCloseQuery})
        EXPECT_TRUE(list.onCommand(id)) << id;
    // The commands were taken, as the true results show, yet no service was called for an empty
    // selection.
    EXPECT_TRUE(g_calls.names.empty());
    ZqIDList none;
    EXPECT_FALSE(list.GetSelectedRIDs(none));
    // Deleting is the derived view's.
    zq::win::CmdState state;
    // False means that the command is not handled here, which is different from handled but
    // disabled.
    EXPECT_FALSE(list.onCommandState(CmdDelete, state));
    EXPECT_FALSE(list.onCommand(CmdDelete));

    // Open and details without a current row take the first selected one.
    list.selected = {Quentin, Paula};
    list.current = -1;
    EXPECT_TRUE(list.onCommand(CmdOpen));
    EXPECT_TRUE(list.onCommand(CmdDetails));
    // Row 1 is Paula. With a current row the details are hers, although Quentin is still the first
    // one selected.
    list.current = 1;
    EXPECT_TRUE(list.onCommand(CmdDetails));
    EXPECT_TRUE(list.onCommand(CmdChangeOwner));
    EXPECT_TRUE(list.onCommand(CmdShares));
    // One name for each service call, in order. CmdShares makes two: the notice comes before the
    // window with the shares. The positions are the indexes used below: 0 is the open, 1 and 2 the
    // two details, 4 the notice.
    const std::vector<std::string> expected {"RID_Open", "ShowRecordInfo", "ShowRecordInfo", "RID_Chown",
                                             "NotifyRecordsChanged", "ShowShares"};
    EXPECT_EQ(g_calls.names, expected);
    EXPECT_EQ(g_calls.lists[0], (std::vector<std::int64_t> {Quentin, Paula}));
    // The second argument of RID_Open is the current record; with no current row it is the first
    // selected one.
    EXPECT_EQ(g_calls.values[0], Quentin);
    EXPECT_EQ(g_calls.values[1], Quentin);
    EXPECT_EQ(g_calls.values[2], Paula);
    EXPECT_EQ(g_calls.lists[4], (std::vector<std::int64_t> {Quentin, Paula}));
    EXPECT_EQ(g_calls.values[4], 1) << "the caches are refreshed first";
    ZqIDList rIDs;
    EXPECT_TRUE(list.GetSelectedRIDs(rIDs));
    EXPECT_EQ(rIDs, (ZqIDList {Quentin, Paula}));
}

TEST_F(RelViews, RelationListFindsByRidUntilFoundAndReportsAMissingText)
{
    TestMemberList list;
    // What the list's search can find; any other text counts as missing.
    list.findable = {RidOf(Paula), QStringLiteral("Paula")};
    // Each entry: the text typed and whether OK is pressed.
    struct Case { const char* what; std::vector<std::pair<QString, bool>> typed; };
    const Case cases[] = {
        {"found at once", {{RidOf(Paula), true}}},
        {"asked again until found", {{QStringLiteral("123"), true}, {QStringLiteral("456"), true}, {RidOf(Paula), true}}},
        {"asked again until cancelled", {{QStringLiteral("123"), true}, {QString(), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->Answers().Clear();
        std::size_t shown = 0;
        // A std::function and not a plain lambda variable, because the answer has to hand itself
        // on for the next dialog.
        std::function<void(QDialog*)> answer = [&](QDialog* dialog) {
            const auto& [text, ok] = c.typed[shown++];
            // The next answer is set up before the click, since the click is what makes the
            // command ask again. After the last entry none is set up. With three texts typed,
            // `shown` is 1, 2 and 3, and the answer is armed again after the first two.
            if (shown < c.typed.size())
                zq::test::whenModal(answer);
            zq::test::typeInto(dialog->findChild<QLineEdit*>(), text);
            // The dialog's items 1 and 2 are its OK and Cancel buttons.
            qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, ok ? 1 : 2))->click();
        };
        zq::test::whenModal(answer);
        EXPECT_TRUE(list.onCommand(CmdFindRid));
        // Too few dialogs would mean that the search gave up early, too many that it asked on
        // after a hit or a cancel.
        EXPECT_EQ(shown, c.typed.size());
        // A record ID that is not found is answered with a new question, not with a message; that
        // is how this search differs from the text search below.
        EXPECT_EQ(host->Answers().Count(), 0);
    }
    struct Text { QString typed; QString message; };
    // An empty message stands for a text that is found, where no message may come.
    for (const Text& t : {Text {QStringLiteral("Paula"), QString()},
                          Text {QStringLiteral("Nobody"), QStringLiteral("String 'Nobody' was not found")}}) {
        host->Answers().Clear();
        zq::test::whenModal([&](QDialog* dialog) {
            zq::test::typeInto(dialog->findChild<QLineEdit*>(), t.typed);
            qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, 1))->click();
        });
        list.onCommand(CmdFindText);
        EXPECT_EQ(host->Answers().Count(), t.message.isEmpty() ? 0 : 1);
        if (!t.message.isEmpty()) {
            EXPECT_EQ(host->Answers().LastText(), t.message);
        }
    }
}

// ---------------------------------------------------------------- the manager tree

class RelTree : public RelViews {
protected:
    // Must run before Open, because the tree takes its roots, default root and width from these
    // entries when the view is opened. Several roots are joined by ";".
    void WriteSettings(const QString& roots, const QString& def = {}, int width = 0)
    {
        CIniFile ini(host->GuiIni());
        const QString section = QStringLiteral("VIEW-%1").arg(TreeViewID);
        ini.WriteString(QStringLiteral("ROOTELEMENTS"), roots, section);
        ini.WriteString(QStringLiteral("DEFROOT"), def, section);
        ini.WriteString(QStringLiteral("WIDTH"), QString::number(width), section);
    }
    TestAccountFrame* Open()
    {
        window = host->OpenView(TreeViewID);
        if (!window)
            return nullptr;
        // A known width for the splitter tests: the 150 and 450 they set add up to these 600.
        window->resize(600, 400);
        // EXPECT and not ASSERT, as a gtest ASSERT returns without a value and so cannot stand in
        // a function that returns a frame.
        EXPECT_TRUE(zq::test::WaitForLayout(window));
        return window->findChild<TestAccountFrame*>();
    }
    // Without a parent the texts are those of the top level. The order is that of the tree, so a
    // comparison checks the sorting too.
    static QStringList Texts(QTreeWidget* t, QTreeWidgetItem* parent = nullptr)
    {
        QStringList out;
        const int n = parent ? parent->childCount() : t->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (parent ? parent->child(i) : t->topLevelItem(i))->text(0);
        return out;
    }
    // Looks at the direct children and returns null if none has the text. The pointer is good
    // until the item is removed; collapsing a parent removes the items below it, so look them up
    // again after that.
    static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text)
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }
    // Sends the notice through the host's service as a record operation would, after a test has
    // changed a row by SQL. A change made that way is unknown to the views until then.
    void Notify(std::int64_t rID)
    {
        ZqIDList list {rID};
        host->Services()->NotifyRecordsChanged(&list, 1);
    }
    // Becomes null when the window is destroyed, which is how a test sees that a close has
    // finished.
    QPointer<QWidget> window;
};

TEST_F(RelTree, ExpandsLazilySharesNodesAndFreesCollapsedSubtrees)
{
    WriteSettings(RidOf(GroupB) + ";" + RidOf(GroupA), RidOf(GroupA));
    TestAccountFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    TestAccountTree* tree = frame->Tree();
    CTreeEdit* t = tree->TreeCtrl();
    EXPECT_NEAR(frame->Splitter()->sizes().value(0), frame->TreeStartWidth(), 3) << "WIDTH 0 keeps the default";
    // The setting names Group B first and the tree shows Group A first, so the order on screen is
    // not the stored one. The star marks the default root.
    EXPECT_EQ(Texts(t), (QStringList {QStringLiteral("Group A *"), QStringLiteral("Group B")}));
    QTreeWidgetItem* a = t->topLevelItem(0);
    // The root can be expanded although it has no child items yet: the sign comes from the links
    // in the database. Group B has none and shows no sign.
    EXPECT_EQ(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(t->topLevelItem(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(tree->GetSelectedRecord(), GroupA) << "the default root is selected";
    EXPECT_EQ(a->childCount(), 0);
    // Just the two roots; members are not read before a group is expanded.
    EXPECT_EQ(tree->NodeCount(), 2);

    a->setExpanded(true);
    EXPECT_EQ(Texts(t, a), (QStringList {QStringLiteral("Group C"), QStringLiteral("Paula Person"),
                                         QStringLiteral("Quentin Quill")}));
    QTreeWidgetItem* c = Child(a, QStringLiteral("Group C"));
    EXPECT_EQ(c->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(Child(a, QStringLiteral("Paula Person"))->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    c->setExpanded(true);
    ASSERT_NE(tree->Node(Paula), nullptr);
    EXPECT_EQ(tree->Node(Paula)->items.size(), 2) << "one node, two items";
    // Group A, Group B, Group C, Paula and Quentin. Paula stands under A and under C but is one
    // node, so a count of items would give 6.
    EXPECT_EQ(tree->NodeCount(), 5);

    // A change of the record reaches both items.
    host->Execute("UPDATE ACCOUNT SET NAME = 'Paula Renamed' WHERE REG_ID = " + std::to_string(Paula));
    Notify(Paula);
    EXPECT_EQ(Child(a, QStringLiteral("Paula Renamed")) != nullptr, true);
    EXPECT_EQ(Texts(t, c), QStringList {QStringLiteral("Paula Renamed")});

    // A notice of another table is not the tree's.
    host->Execute("UPDATE ACCOUNT SET NAME = 'Paula Other' WHERE REG_ID = " + std::to_string(Paula));
    s_RecordChange change;
    change.registration = Row(Paula);
    // Another table than the accounts. The name in the database has changed by now, so a tree that
    // took this notice would show "Paula Other".
    change.objectType.OID = 35;
    zq::win::sendMsg(tree, zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    EXPECT_EQ(Texts(t, c), QStringList {QStringLiteral("Paula Renamed")});

    // Collapsing frees the nodes below; expanding reads fresh rows.
    a->setExpanded(false);
    // The child items are gone, so `c` must not be used from here on and the children are looked
    // up again after expanding.
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(tree->NodeCount(), 2);
    // Both items of Paula were below Group A, the second by way of Group C, so no item is left to
    // keep her node.
    EXPECT_EQ(tree->Node(Paula), nullptr);
    host->Execute("UPDATE ACCOUNT SET NAME = 'Quentin Fresh' WHERE REG_ID = " + std::to_string(Quentin));
    a->setExpanded(true);
    EXPECT_NE(Child(a, QStringLiteral("Quentin Fresh")), nullptr);
    // The name the foreign notice left unread appears now, because expanding reads the rows again.
    EXPECT_NE(Child(a, QStringLiteral("Paula Other")), nullptr);

    window->resize(520, 320);
    frame->Splitter()->setSizes({200, 320});
    tree->SelectRecord(Quentin);
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("relviews-tree")).isEmpty());
}

TEST_F(RelTree, RefreshCostsTwoStatementsWhateverTheNumberOfNodes)
{
    WriteSettings(RidOf(GroupA) + ";" + RidOf(GroupB));
    TestAccountFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    TestAccountTree* tree = frame->Tree();
    QTreeWidgetItem* a = tree->TreeCtrl()->topLevelItem(0);
    a->setExpanded(true);
    Child(a, QStringLiteral("Group C"))->setExpanded(true);
    // Five nodes: the two roots, Group C, Paula and Quentin.
    const int few = tree->NodeCount();
    const int small = StatementsOf([&] { tree->onCommand(CmdRefresh); });
    // 300 more members of Group A, shown.
    {
        // The inner block ends the extra attachment before the tree is told of the new links.
        auto s = host->Scratch().attach();
        AddLinks(s, 90000, GroupA, FirstMember, 300);
    }
    Notify(GroupA);
    // The five nodes from before and 300 more make 305. Group A is expanded, so its new members
    // are shown at once.
    EXPECT_EQ(tree->NodeCount(), few + 300) << "the notice brought the new members in";
    // Reset after the notice, so nodes filled while the members came in are not held against the
    // refresh.
    TestAccountTree::filled = 0;
    const int large = StatementsOf([&] { tree->onCommand(CmdRefresh); });
    // Two statements for 5 nodes and two for 305. A query for each node or each level would make
    // the second number grow.
    EXPECT_EQ(small, 2);
    EXPECT_EQ(large, small);
    EXPECT_EQ(TestAccountTree::filled, 0) << "nodes are read with their rows, not one by one";
    // The refresh follows links removed behind the tree's back.
    host->Execute("DELETE FROM OBJECT_RELATION2 WHERE ID = " + std::to_string(LinkCPaula));
    tree->onCommand(CmdRefresh);
    EXPECT_EQ(Child(a, QStringLiteral("Group C"))->childCount(), 0);
    EXPECT_EQ(Child(a, QStringLiteral("Group C"))->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // Paula's item under Group C is gone and the one under Group A remains, so her node stays with
    // a single item.
    EXPECT_EQ(tree->Node(Paula)->items.size(), 1);
}

TEST_F(RelTree, DefaultRootRootsAndWidthAreKept)
{
    WriteSettings(RidOf(GroupA) + ";" + RidOf(GroupB), RidOf(GroupA), 180);
    TestAccountFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    TestAccountTree* tree = frame->Tree();
    CTreeEdit* t = tree->TreeCtrl();
    EXPECT_NEAR(frame->Splitter()->sizes().value(0), 180, 3);

    host->Answers().Clear();
    // The command works on the clicked item, not on the current one, so the test sets it directly
    // for each of the three cases: none, a child and a root.
    tree->SetClickedItem(nullptr);
    tree->onCommand(CmdDirDefaultRoot);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("No item selected"));
    t->topLevelItem(0)->setExpanded(true);
    tree->SetClickedItem(t->topLevelItem(0)->child(0));
    tree->onCommand(CmdDirDefaultRoot);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("Selected item is not a root item"));
    tree->SetClickedItem(t->topLevelItem(1));
    tree->onCommand(CmdDirDefaultRoot);
    EXPECT_EQ(Texts(t), (QStringList {QStringLiteral("Group A"), QStringLiteral("Group B *")}));

    const QString section = QStringLiteral("VIEW-%1").arg(TreeViewID);
    frame->Splitter()->setSizes({150, 450});
    // The tree is called directly and not through its window, so what the settings hold afterwards
    // is the tree's own work although it returns false.
    EXPECT_FALSE(tree->onCommand(CmdSaveLayout)) << "the command goes on to the frame";
    QString roots, def;
    const CIniFile ini(host->GuiIni());
    ini.GetString(QStringLiteral("ROOTELEMENTS"), roots, section);
    ini.GetString(QStringLiteral("DEFROOT"), def, section);
    EXPECT_EQ(roots, RidOf(GroupA) + ";" + RidOf(GroupB));
    // The new default is B, as chosen above, and no longer the A the test began with.
    EXPECT_EQ(def, RidOf(GroupB));
    EXPECT_EQ(ini.GetInt(QStringLiteral("WIDTH"), section), 150);

    // Change root: the picker offers the tree's table only and keeps the choice.
    pick = std::vector<std::int64_t> {GroupB, GroupC};
    tree->onCommand(CmdDirChangeRoot);
    ASSERT_EQ(Pickers(), 1);
    // The loop below would pass on an empty list without checking anything, so the list must have
    // entries first.
    ASSERT_FALSE(pickerTypes.empty());
    for (const s_TypeFilter& type : pickerTypes)
        EXPECT_EQ(type.table, AccountTable);
    // Group B is still among the roots and stays the default; Group A is no longer a root.
    EXPECT_EQ(Texts(t), (QStringList {QStringLiteral("Group B *"), QStringLiteral("Group C")}));
    // Read through a new CIniFile, made after the command wrote the setting.
    CIniFile(host->GuiIni()).GetString(QStringLiteral("ROOTELEMENTS"), roots, section);
    EXPECT_EQ(roots, RidOf(GroupB) + ";" + RidOf(GroupC));

    // Opened again: the same roots, default root and width.
    window->close();
    // The window is not destroyed by the time close() returns, so the test waits for the pointer
    // to become null before it opens the view again.
    EXPECT_TRUE(zq::test::WaitFor([&] { return window.isNull(); }));
    // The old frame, its tree and `t` went with the window, so everything below starts from the
    // new frame.
    frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Texts(frame->Tree()->TreeCtrl()), (QStringList {QStringLiteral("Group B *"), QStringLiteral("Group C")}));
    EXPECT_NEAR(frame->Splitter()->sizes().value(0), 150, 3);

    // No roots chosen: an empty tree, kept so.
    pick = std::vector<std::int64_t> {};
    // The picker is accepted with nothing chosen. That empties the roots, while a cancelled picker
    // would be no choice at all.
    frame->Tree()->onCommand(CmdDirChangeRoot);
    EXPECT_EQ(frame->Tree()->TreeCtrl()->topLevelItemCount(), 0);
    EXPECT_EQ(frame->Tree()->NodeCount(), 0);
    CIniFile(host->GuiIni()).GetString(QStringLiteral("ROOTELEMENTS"), roots, section);
    EXPECT_EQ(roots, QString());
}

// The record commands act on the tree's current item: a tree without one
// (after "Reset" in its menu) has them disabled on its window's route, as a
// list without a selected row has; an item chosen enables them again. Both
// trees: the modules' linked-record tree (the account tree) and the host's
// directory tree.
TEST_F(RelTree, WithoutACurrentItemTheRecordCommandsAreDisabled)
{
    WriteSettings(RidOf(GroupA) + ";" + RidOf(GroupB), RidOf(GroupA));
    TestAccountFrame* accounts = Open();
    ASSERT_NE(accounts, nullptr);
    CDirFrame* directory = OpenHostDirectory(*host, DirViewID, GroupA);
    ASSERT_NE(directory, nullptr);
    // The two trees seen through the classes they share, so that the loop can treat them alike.
    struct Tree {
        const char* what;
        CDir4Frame* frame;
        CDirTreeView* tree;
    };
    const Tree trees[] = {{"the account tree", accounts, accounts->Tree()},
                          {"the host's directory tree", directory, directory->Tree()}};
    // Delete is each tree's own (the host's tree has none): it is disabled
    // without an item, like the others.
    const UINT onTheItem[] = {CmdOpen, CmdShares, CmdTranslations, CmdDetails, CmdChangeOwner, CmdSetLanguage};
    // The six commands from above and Delete, which is not expected to be enabled with an item
    // because the host's tree does not offer it.
    const UINT onNoItem[] = {CmdDelete, CmdOpen, CmdShares, CmdTranslations, CmdDetails, CmdChangeOwner, CmdSetLanguage};
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.what);
        CSplitFrame* window = nullptr;
        // Climbs from the tree's frame to the nearest split frame around it, the frame itself
        // included; that window is the one asked for the state of its commands.
        for (QWidget* w = t.frame; w && !window; w = w->parentWidget())
            window = qobject_cast<CSplitFrame*>(w);
        ASSERT_NE(window, nullptr);
        t.frame->SetActiveView(t.tree, false);  // as the tree's focus makes it
        ASSERT_EQ(window->GetActiveView(), t.tree);
        QTreeWidget* control = t.tree->TreeCtrl();
        control->setCurrentItem(control->topLevelItem(0));
        // Group A is the first root of both trees, so one expected key serves for the two.
        ASSERT_EQ(t.tree->GetSelKey(), GroupA);
        for (const UINT id : onTheItem)
            EXPECT_TRUE(window->CommandState(id).enabled) << id;
        ASSERT_TRUE(t.tree->onCommand(CmdDirReset));
        // Confirms that the reset left no current item; without this the disabled commands below
        // could have another reason.
        ASSERT_EQ(control->currentItem(), nullptr);
        for (const UINT id : onNoItem)
            EXPECT_FALSE(window->CommandState(id).enabled) << id;
        // Shows that the window still reaches the tree. If the route were broken, the disabled
        // commands above would prove nothing.
        EXPECT_TRUE(window->CommandState(CmdRefresh).enabled) << "a command that needs no record";
    }
}

// The drag data of one record: the "ZQRID" block and "RIDINFO" as a tree writes them.
QMimeData* TreeDrag(std::int64_t record, const QString& sourceRid, std::int64_t table, std::int64_t relation)
{
    // `sourceRid` is the record the dragged item hung under; a root has none and passes an empty
    // one. DeliverDrag deletes the data in the end.
    auto* data = RidDrop(zq::grid::BuildRidBlock({RidOf(record)}));
    data->setData(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRidInfo()),
                  zq::grid::BuildRidInfo(sourceRid, RidOf(record), table, relation, 0, 1, 1));
    return data;
}

// Drags the data over the item's label and drops it; the action of the drop.
Qt::DropAction DragOnto(CTabDir4View* tree, QTreeWidgetItem* item, QMimeData* data, Qt::KeyboardModifiers modifiers)
{
    // The rectangle is in coordinates of the viewport, which is where the drag goes. The point
    // lies 6 pixels right of the icon and halfway down the row, so it hits the label.
    const QRect r = tree->TreeCtrl()->visualItemRect(item);
    const QPoint at(r.left() + tree->TreeCtrl()->iconSize().width() + 6, r.center().y());
    return DeliverDrag(tree->TreeCtrl()->viewport(), at, data, modifiers);
}

TEST_F(RelTree, DropsMoveOrCopyLinksAndDeleteRemovesThroughTheHost)
{
    WriteSettings(RidOf(GroupA) + ";" + RidOf(GroupB));
    TestAccountFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    TestAccountTree* tree = frame->Tree();
    CTreeEdit* t = tree->TreeCtrl();
    QTreeWidgetItem* a = t->topLevelItem(0);
    QTreeWidgetItem* b = t->topLevelItem(1);
    a->setExpanded(true);
    const QString fromA = RidOf(GroupA);

    // The data is a raw pointer that the drag deletes, so each entry can be used once.
    struct Refused { const char* what; QTreeWidgetItem* onto; QMimeData* data; Qt::KeyboardModifiers modifiers; };
    // One condition is broken at a time: the target is the dragged record's own item, the source
    // list shows another table, or the data does not say where the record came from.
    const Refused refused[] = {
        {"onto its own item", Child(a, QStringLiteral("Paula Person")), TreeDrag(Paula, fromA, AccountTable, MemberIndex),
         Qt::NoModifier},
        {"from a list of another table", b, TreeDrag(Paula, fromA, 35, MemberIndex), Qt::ShiftModifier},
        {"a list's drag without RIDINFO", b, RidDrop(zq::grid::BuildRidBlock({RidOf(Paula)})), Qt::NoModifier},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(DragOnto(tree, r.onto, r.data, r.modifiers), Qt::IgnoreAction);
    }
    // Group B was the target of the last two drags and still holds nobody.
    EXPECT_EQ(LinkCount(GroupB, Paula), 0);

    // Without Shift: a copy; the link to A stays.
    EXPECT_EQ(DragOnto(tree, b, TreeDrag(Paula, fromA, AccountTable, MemberIndex), Qt::NoModifier), Qt::CopyAction);
    // Both links exist now, which tells the copy from a move.
    EXPECT_EQ(LinkCount(GroupB, Paula), 1);
    EXPECT_EQ(LinkCount(GroupA, Paula), 1);
    // With Shift from a tree of the same table, index and direction: a move.
    EXPECT_EQ(DragOnto(tree, b, TreeDrag(Quentin, fromA, AccountTable, MemberIndex), Qt::ShiftModifier),
              Qt::MoveAction);
    EXPECT_EQ(LinkCount(GroupB, Quentin), 1);
    EXPECT_EQ(LinkCount(GroupA, Quentin), 0);
    EXPECT_EQ(Child(a, QStringLiteral("Quentin Quill")), nullptr) << "the source group follows the move";
    // A move from a root item has no link to move: nothing happens.
    EXPECT_EQ(DragOnto(tree, b, TreeDrag(GroupC, QString(), AccountTable, MemberIndex), Qt::ShiftModifier),
              Qt::MoveAction);
    // The action returned was a move, yet no link was added or removed; the action alone does not
    // show that anything was written.
    EXPECT_EQ(LinkCount(GroupB, GroupC), 0);
    EXPECT_EQ(LinkCount(GroupA, GroupC), 1);

    // Delete: the host asks, and removes the link inside its transaction.
    removeFromParent = true;
    // Looked up now, after the drops above have changed the tree.
    QTreeWidgetItem* paula = Child(a, QStringLiteral("Paula Person"));
    ASSERT_NE(paula, nullptr);
    t->setCurrentItem(paula);
    zq::win::CmdState state;
    EXPECT_TRUE(tree->onCommandState(CmdDelete, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(tree->onCommand(CmdDelete));
    // Asked exactly once, and answered with the removal from the parent and not with the deletion
    // of the record.
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "CConfirmDeleteDlg"), 1);
    EXPECT_EQ(LinkCount(GroupA, Paula), 0);
    EXPECT_EQ(Row(Paula).ID, Paula) << "the record itself stays";
    EXPECT_EQ(Child(a, QStringLiteral("Paula Person")), nullptr);
    // The same command without an item: the tree still answers for it, hence the true, but
    // disables it. `state` came in enabled from the check above, so the false was set by this
    // call.
    t->setCurrentItem(nullptr);
    EXPECT_TRUE(tree->onCommandState(CmdDelete, state));
    EXPECT_FALSE(state.enabled);
}

TEST_F(RelViews, HostDirectoryTreeRefreshesInConstantStatements)
{
    // Record facts through the facade's caches and table objects, as the program gives them.
    FacadeFrameData data(*host);
    CDirFrame* dir = OpenHostDirectory(*host, DirViewID, GroupA);
    ASSERT_NE(dir, nullptr);
    const ZqIDList tables {AccountTable};
    // Points the directory at the account table and the member index, which is what gives Group A
    // its three children below.
    ASSERT_EQ(host->Services()->InitDirView(AccountTable, &tables, static_cast<int>(MemberIndex), 0, 0, dir->RightPane()), 1);
    CTabDir3View* tree = dir->Tree();
    QTreeWidgetItem* a = tree->TreeCtrl()->topLevelItem(0);
    a->setExpanded(true);
    ASSERT_EQ(a->childCount(), 3);
    tree->RefreshAll();  // the titles are in the caches from here on
    const int small = StatementsOf([&] { tree->RefreshAll(); });
    {
        auto s = host->Scratch().attach();
        AddLinks(s, 90000, GroupA, FirstMember, 300);
    }
    // The links were written by SQL and no notice was sent, so the node is built again to bring
    // them in: 3 children and 300 new ones.
    tree->BuildNode(a, false);
    ASSERT_EQ(a->childCount(), 303);
    // The first refresh may still have to load the titles of the new members; it runs uncounted so
    // that the next one is measured under the same conditions as `small`.
    tree->RefreshAll();
    const int large = StatementsOf([&] { tree->RefreshAll(); });
    EXPECT_EQ(small, 2);
    EXPECT_EQ(large, small);
}

// ---------------------------------------------------------------- screenshots

TEST_F(RelViews, ScreenshotOfAFormWithAThreeLineStrip)
{
    // Three lines of four, one line below the strip's limit of four.
    constexpr int Shown = 12;
    {
        auto s = host->Scratch().attach();
        AddLinks(s, 90000, GroupB, FirstMember, Shown);
    }
    TestStripForm form;
    CRelListCtrl* strip = form.strip;
    // Four items a line: three lines for twelve. Arranging pads an item by
    // 6 pixels (measuring by 4), so four fit for both at this width.
    int widest = 0;
    // The names of the added persons, with the number padded to four digits: "Member 0000;" to
    // "Member 0011;". The widest decides, so that any four of them fit side by side.
    for (int i = 0; i < Shown; ++i)
        widest = std::max(widest, strip->fontMetrics().horizontalAdvance(QStringLiteral("Member %1;").arg(i, 4, 10, QLatin1Char('0'))));
    const int sb = strip->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, strip);
    // Room for four items at the larger padding, the scroll bar and a margin of 6 pixels.
    const int width = 4 * (widest + strip->IconRect().width() + 6) + sb + 6;
    strip->resize(width, strip->height());
    // The button moves clear of the widened strip, and the form grows with it so that both are in
    // the picture.
    form.button->move(width + 20, form.button->y());
    form.resize(width + 130, 150);
    form.show();
    strip->Load(Row(GroupB), {MemberIndex}, 0);
    ASSERT_EQ(strip->count(), Shown);
    EXPECT_TRUE(zq::test::WaitFor([&] { return form.relayouts > 0; }));
    // Twelve items at four to a line give three lines: three icon heights and four gaps of 3
    // pixels.
    EXPECT_EQ(strip->height(), 3 * strip->IconRect().height() + 12) << "three lines";
    // The items stand in the same three lines, four to a line.
    std::set<int> tops;
    for (int i = 0; i < strip->count(); ++i)
        tops.insert(strip->visualItemRect(strip->item(i)).top());
    // Measuring and arranging are separate steps, so the height alone does not show where the
    // items stand. Exactly three different tops mean that the two agree.
    EXPECT_EQ(tops.size(), 3u);
    EXPECT_FALSE(zq::test::Screenshot(&form, QStringLiteral("relviews-strip")).isEmpty());
}

} // namespace
