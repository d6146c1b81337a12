// Shares and translation requests of records on the module test host with a
// scratch database: the COMMON writer and its text forms, the share and
// translation edit dialogs (check boxes clicked and toggled with Space), the
// list of all entries (view 39009), the entries pane of a record window
// (view 39008) and the screenshots.
#include "tests/support/CommandButtons.h"
#include "tests/support/GridCells.h"
#include "tests/support/ModuleTestHost.h"

#include "catalogue/CDAOTabLindex.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "protocol/DynMessageTables.h"
#include "ui/CExtList.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using zq::test::ModuleTestHost;
using zq::test::WaitFor;
using zq::test::whenModal;

// Ids that Item() looks up in a dialog or window, and at the end the two commands that Command()
// sends. They must equal the numbers the module gives its controls and commands. The share and the
// translation dialog use different ids for their check boxes, so a test has to take the set of the
// dialog it opened.
enum : int {
    IdWhat = 10717, IdDetail = 10356, IdDestinations = 10492, IdLanguages = 10741, IdActive = 10423,
    IdShareMain = 10716, IdShareDirect = 10260, IdShareRecursive = 10261, IdTranslateMain = 10742,
    IdTranslateDirect = 10743, IdTranslateRecursive = 10744, IdDescription = 10178, IdRoots = 10709,
    IdGrid = 10001, IdSearchText = 10706,
    CmdAddShare = 1524, CmdAddTranslation = 1525,
};
// The OID under which COMMON records are registered. It is also the table number a record-change
// notice must carry before the list reacts to it.
constexpr std::int64_t CommonTable = 102;
// Column numbers count from 0, as in the grid's row data; CellText() adds the 1 that GetCellText
// needs.
constexpr int ColCheck = 0, ColName = 3, ColActive = 5;      // list of all entries
constexpr int PaneLink = 2, PaneText = 4, PaneActive = 5;  // entries of a record

// Gives null when the root has no such control or when it is of another class than W. The share
// test relies on this to show that its dialog has no language list.
template <class W>
W* Item(QWidget* root, int id)
{
    return qobject_cast<W*>(zq::win::dlgItem(root, id));
}

// Looks at the top-level items and the whole caption. Two items of the same name give null as
// well, so a test stops at its assertion instead of clicking whichever came first.
QTreeWidgetItem* Named(QTreeWidget* tree, const QString& name)
{
    const auto items = tree->findItems(name, Qt::MatchExactly);
    return items.size() == 1 ? items.front() : nullptr;
}

// A click on the item's check box, or on its label, as the user makes it.
QRect CheckBoxRect(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // An item's rectangle is in viewport coordinates. Without scrolling, an item further down
    // would get a rectangle outside the visible part, and the click would miss it.
    tree->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item);
    // The style lays out check box, icon and text together, so the option must name the parts the
    // item really has. With a part left out the computed box could differ from the one drawn.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    if (!item->icon(0).isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    option.text = item->text(0);
    option.checkState = item->checkState(0);
    return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
}
void ClickCheckBox(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // Item views take mouse events on their viewport, and the rectangle is in its coordinates; a
    // click sent to the tree widget itself would not reach the item.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckBoxRect(tree, item).center());
}
void ClickLabel(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QRect box = CheckBoxRect(tree, item);
    // 30 pixels to the right of the box and at the same height: past the check indicator but still
    // on the item's row, so the click can select without toggling.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(box.right() + 30, box.center().y()));
}
// A null item or a partly checked one counts as not checked. A test that expects false therefore
// has to assert first that the item exists.
bool Checked(QTreeWidgetItem* item) { return item && item->checkState(0) == Qt::Checked; }
// The dialog marks a kind in bold when all its types are chosen; a kind with just some of them is
// checked but not bold.
bool Bold(QTreeWidgetItem* item) { return item && item->font(0).bold(); }

// A missing button is recorded as a failure without leaving the caller, so a callback goes on to
// its later steps, such as rejecting a dialog that is still open.
void PressOk(QDialog* dialog)
{
    if (!zq::test::pressAccept(dialog))
        ADD_FAILURE() << "no OK button";
}

// The captions in list order. A null list gives an empty result, so a missing list and one without
// entries look the same to the caller.
QStringList Texts(QListWidget* list, bool selectedOnly = false)
{
    QStringList out;
    for (int i = 0; list && i < list->count(); ++i)
        if (!selectedOnly || list->item(i)->isSelected())
            out.append(list->item(i)->text());
    return out;
}

// A window registered for record-change notices, as another list is.
class NoticeProbe : public CFrameView {
public:
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override
    {
        // The ID is copied out while the message is being handled, and no pointer to the change is
        // kept. A message without a change is passed on uncounted.
        if (msg == zq::win::WM_RECORD_CHANGED && wParam)
            notices.push_back(reinterpret_cast<const s_RecordChange*>(wParam)->registration.ID);
        return CFrameView::windowProc(msg, wParam, lParam);
    }
    // Registration IDs in the order of arrival, repeats included, so comparing with a one-element
    // vector also proves that no second notice came.
    std::vector<std::int64_t> notices;
};

// Each test gets its own host and scratch database. OpenList() must come before Search(), RowOf(),
// the cell helpers and Command(), as these work on the view and grid it stores.
class CommonShares : public ::testing::Test {
protected:
    void SetUp() override { Start({QStringLiteral("zqCodebook")}); }

    // Separate from SetUp() so that a derived fixture can start the same host with more modules.
    // The ASSERT below leaves this method alone; a caller with further steps must ask
    // HasFatalFailure() itself.
    void Start(const QStringList& modules)
    {
        zq::test::ModuleHostOptions o;
        o.modules = modules;
        // The seed travels with the options, so it has to be set before the host is made and
        // started.
        o.seed = [](zq::fb::FbSession& s) {
            // Destinations: one routed through this database (1) and active,
            // one not active, one routed through another database.
            s.execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (2005, 'Berlin', 5, 1, 1)");
            // Same routing as Berlin, but TYPE 0 instead of 1: this one column keeps the
            // destination out of the share dialog.
            s.execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (2006, 'Closed', 6, 0, 1)");
            // Active like Berlin, but its ROUTING_DB is 5, which is Berlin's DB_ID, and not 1.
            s.execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (2007, 'Via Berlin', 7, 1, 5)");
            // An inactive language: it must be missing from the translation dialog, and a stored
            // "it" is dropped when an entry holding it is saved there.
            s.execute("INSERT INTO LANGUAGE_DOMAIN (ID, \"DOMAIN\", NAME, ACTIVE) VALUES (1024, 'it', 'Italiano', 0)");
            // An object kind with no OBJECT_TYPE row added for it. It shows what the share dialog
            // does when a kind has no types to check.
            s.execute("INSERT INTO OBJECT (ID, NAME, \"TYPE\", ICON) VALUES (9001, 'Empty kind', 0, 1)");
            // A third object type of COMMON (OID 102), neither share nor translation, for the
            // tests on entries that have no dialog of their own.
            s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (9002, 'Other entry', 102, 3, 36)");
        };
        host = std::make_unique<ModuleTestHost>(o);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        // The edition does not ask for these: ask as an edition would, and
        // open COMMON records (of every type) through the open function.
        for (int view : {39007, 39008, 39009})
            host->Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, view));
        // Type 3 gets its place too. Otherwise the test that opening such a record shows no dialog
        // would pass merely because nothing was registered for it.
        for (int otype : {1, 2, 3}) {
            const s_DynViewPlace place {CommonTable, otype, 39007};
            host->Services()->AddViewPlace(&place);
        }
    }

    CDynDatabase& F() { return host->Facade(); }
    CExtDatabase& Db() { return host->Database(); }
    // Reads by SQL, not through the table object, so it shows what was stored. The name is put in
    // double quotes, which makes it case-sensitive: give it in capitals. A null QString equals an
    // empty one, so use IsNull() where NULL and '' must be told apart.
    QString Column(std::int64_t id, const char* column)
    {
        return Db().SQL2String(QStringLiteral("SELECT \"%1\" FROM COMMON WHERE ID = %2").arg(QLatin1String(column)).arg(id), true);
    }
    // True if the row exists and the column is NULL. A missing row gives false as well, so a false
    // result alone does not prove that a value is stored.
    bool IsNull(std::int64_t id, const char* column)
    {
        return Db().SQL(QStringLiteral("SELECT COUNT(*) FROM COMMON WHERE ID = %1 AND \"%2\" IS NULL")
                            .arg(id)
                            .arg(QLatin1String(column)),
                        true) == 1;
    }
    // Runs any query that yields one number, not just a count; some tests read an OTYPE or a
    // computed value with it.
    std::int64_t Count(const QString& sql) { return Db().SQL(sql, true); }
    std::int64_t Registrations() { return Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION")); }
    // A written entry (through the writer); its COMMON ID.
    std::int64_t Entry(const QString& text, int otype, int set0 = COMMON_ACTIVE)
    {
        // The row starts with ID 0, which makes Add() insert a new entry and fill in ID and
        // REG_ID. A row that already has its ID would be updated instead.
        s_Common row;
        row.TEXT = text;
        row.SET0 = set0;
        EXPECT_EQ(F().m_tabCommon.Add(Db(), &row, otype), 0);
        return row.ID;
    }
    // Run after rows were written around the open views or by plain SQL, and before the step that
    // has to see them. The tests that lock a record depend on it: UMASK is changed directly in the
    // database.
    void Refresh() { UpdateCacheNow(F()); }

    QWidget* OpenList()
    {
        // A method that returns a value cannot use gtest's ASSERT macros, which return nothing.
        // Failures are recorded with EXPECT and the window is returned, so the caller has to
        // assert that it is not null.
        QWidget* window = host->OpenView(39009);
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] { return window->isVisible(); }));
        // Later helpers send their messages to this view and read this grid. Both belong to the
        // window and are not deleted here.
        view = zq::frames::FirstViewIn(window);
        grid = Item<CExtGrid>(window, IdGrid);
        EXPECT_TRUE(view && grid);
        return window;
    }
    // Works as a user does: text into the field, then Return. An empty text asks for every entry
    // that has a description. The ASSERT leaves just this helper, so the test itself goes on.
    void Search(QWidget* window, const QString& text)
    {
        auto* edit = Item<QLineEdit>(window, IdSearchText);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Finds the row by COMMON ID, or gives -1 if the entry is not listed. Row numbers shift when a
    // search refills the grid or a row is dropped, so tests ask again for each use instead of
    // keeping a number.
    int RowOf(std::int64_t commonID) const
    {
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            if (grid->Data().GetRow(r).key == commonID)
                return r;
        return -1;
    }
    // The raw value of a cell with both indexes from 0, for the cells that hold a number, such as
    // Active.
    int CellInt(int row, int column) const { return grid->Data().GetRow(row).cells.at(column).value.Int(); }
    // GetCellText counts rows and columns one higher than the row data: row 0 with ColName 3 is
    // asked for as row 1, column 4.
    QString CellText(int row, int column) const { return grid->GetCellText(row + 1, column + 1); }
    // Sends the view the message for an edited cell. The answer is 1 when the view takes the new
    // value and 0 when it refuses. The message is handled before sendMsg returns, so the change
    // may live on the stack.
    zq::win::LRESULT ProposeCell(int row, int column, int value)
    {
        zq::grid::s_GridCellChange change {};
        change.row = row;
        change.column = column;
        change.newValue = zq::grid::GridValue::FromInt(value);
        return zq::win::sendMsg(view, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    }
    // Returns after the command has been handled, including any modal dialog or menu it opens.
    // What is to act inside that dialog must therefore be set up before the call.
    void Command(int id) { zq::win::sendMsg(view, zq::win::WM_COMMAND_ID, static_cast<zq::win::WPARAM>(id), 0); }

    std::unique_ptr<ModuleTestHost> host;
    // Null until OpenList(), or OpenTask() in the derived fixture, has stored the current window's
    // view; the same holds for the grid below.
    CFrameView* view = nullptr;
    CExtGrid* grid = nullptr;
};

} // namespace

// ---- the COMMON writer and the text forms --------------------------------------------

TEST_F(CommonShares, WhatTextFormsReadBackAsPairs)
{
    struct Case {
        const char* text;
        std::vector<std::pair<std::int64_t, int>> pairs;
    };
    // Each pair is an ID followed by a value. The pairs keep the order in which they first appear,
    // and a value of 0 is a real value: "35;0;" gives one pair, not none.
    const Case cases[] = {
        {"104;1;104;1;35;2;", {{104, 1}, {35, 2}}},  // a pair given twice is kept once
        {"104;1;35;", {{104, 1}}},                    // a lone number is dropped
        {"", {}},
        {"35;0;", {{35, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        CCommonWhatArray what;
        // With 1 as the last argument the text is the input and the array is filled from it.
        CDAOTabCommon::ConvertWhat(text, what, 1);
        // Copied into standard pairs, which compare with == and which gtest can print when a case
        // fails.
        std::vector<std::pair<std::int64_t, int>> got;
        for (const s_CommonWhat& w : what)
            got.emplace_back(w.ID, w.value);
        EXPECT_EQ(got, c.pairs);
    }
}

TEST_F(CommonShares, TheWriterStoresTextFormsNullsAndRegistersOnlyNewEntries)
{
    // A new share with nothing set: NULL texts and lists, WHAT '', a registration of type 1.
    const std::int64_t before = Registrations();
    s_Common empty;
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &empty, COMMON_TYPE_SHARE), 0);
    ASSERT_GT(empty.ID, 0);
    ASSERT_GT(empty.REG_ID, 0);
    EXPECT_EQ(Registrations(), before + 1);
    // Unset texts and lists must be stored as NULL, not as empty strings; WHAT is the exception
    // and is checked next.
    for (const char* column : {"NAME", "TEXT", "DATABASES", "LANGUAGES"})
        EXPECT_TRUE(IsNull(empty.ID, column)) << column;
    // Both checks are needed: this one rules out NULL, the next one rules out any text.
    EXPECT_FALSE(IsNull(empty.ID, "WHAT"));
    EXPECT_EQ(Column(empty.ID, "WHAT"), QString());
    EXPECT_EQ(Column(empty.ID, "RECURSIVE"), QStringLiteral("0"));
    EXPECT_EQ(Column(empty.ID, "SET0"), QStringLiteral("0"));
    // Checks two columns with one number: OID 102 and OTYPE 1 give 102 * 10 + 1 = 1021.
    EXPECT_EQ(Count(QStringLiteral("SELECT OID * 10 + OTYPE FROM REGISTRATION WHERE ID = %1").arg(empty.REG_ID)), 1021);

    // A translation with every column: the text forms; its registration is of type 2.
    s_Common full;
    full.NAME = QStringLiteral("kept");
    // This character takes three bytes in UTF-8, so the text is 3,075 bytes long. It would not fit
    // if the limit counted bytes instead of characters.
    full.TEXT = QString(1025, QChar(0x4E2D));  // 1,025 characters outside Latin-1, kept whole
    full.DATABASES = {5, 12};
    full.LANGUAGES = {QStringLiteral("en"), QStringLiteral("de")};
    full.RECURSIVE = COMMON_MAIN_OBJECT | COMMON_RECURSIVE;
    // The same ID with two different values: both pairs are kept, since a repeat is a pair equal
    // in both parts.
    full.WHAT = {{104, 1}, {104, 2}};
    full.SET0 = COMMON_ACTIVE;
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &full, COMMON_TYPE_TRANSLATION), 0);
    EXPECT_EQ(Column(full.ID, "WHAT"), QStringLiteral("104;1;104;2;"));
    EXPECT_EQ(Column(full.ID, "DATABASES"), QStringLiteral("5;12;"));
    EXPECT_EQ(Column(full.ID, "LANGUAGES"), QStringLiteral("en;de;"));
    EXPECT_EQ(Count(QStringLiteral("SELECT OTYPE FROM REGISTRATION WHERE ID = %1").arg(full.REG_ID)), 2);

    // Every column reads back through the table object.
    s_Common read;
    ASSERT_TRUE(F().m_tabCommon.DirectAccess(Db(), full.ID, read));
    EXPECT_EQ(read.REG_ID, full.REG_ID);
    EXPECT_EQ(read.NAME, full.NAME);
    EXPECT_EQ(read.TEXT, full.TEXT);
    EXPECT_EQ(read.DATABASES, full.DATABASES);
    EXPECT_EQ(read.LANGUAGES, full.LANGUAGES);
    EXPECT_EQ(read.RECURSIVE, full.RECURSIVE);
    // Asserted, not just expected, because the next lines index into the array.
    ASSERT_EQ(read.WHAT.size(), 2u);
    EXPECT_EQ(read.WHAT[1].ID, 104);
    EXPECT_EQ(read.WHAT[1].value, 2);
    EXPECT_EQ(read.SET0, COMMON_ACTIVE);
    // The test sets no creation time, so a value here was filled in when the entry was written.
    EXPECT_FALSE(read.CREATE_TIME.IsNull());

    // An update keeps ID and registration, whatever type is passed.
    const std::int64_t registrations = Registrations();
    // Copies taken beforehand, because Add() is given the row itself and could change both numbers
    // in it.
    const std::int64_t id = full.ID, regID = full.REG_ID;
    full.TEXT = QStringLiteral("changed");
    full.WHAT.clear();
    // The row still has its ID from the first Add(), so this is an update. The share type is
    // passed on purpose for a translation; the registration must stay of type 2.
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &full, COMMON_TYPE_SHARE), 0);
    EXPECT_EQ(full.ID, id);
    EXPECT_EQ(full.REG_ID, regID);
    EXPECT_EQ(Registrations(), registrations);
    EXPECT_EQ(Column(id, "TEXT"), QStringLiteral("changed"));
    EXPECT_EQ(Column(id, "WHAT"), QString());
    EXPECT_EQ(Count(QStringLiteral("SELECT OTYPE FROM REGISTRATION WHERE ID = %1").arg(regID)), 2);

    // A description longer than the column is refused whole: nothing is written.
    s_Common tooLong;
    // One character more than the 1,025 that were accepted above.
    tooLong.TEXT = QString(1026, QChar(u'x'));
    const std::int64_t rows = Count(QStringLiteral("SELECT COUNT(*) FROM COMMON"));
    EXPECT_EQ(F().m_tabCommon.Add(Db(), &tooLong, COMMON_TYPE_SHARE), -1);
    // With ID and REG_ID left at 0 the caller's row still counts as new, so it can be shortened
    // and added again.
    EXPECT_EQ(tooLong.ID, 0);
    EXPECT_EQ(tooLong.REG_ID, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM COMMON")), rows);
    // The count was taken before the refused Add(), so a registration left behind without its
    // entry would show here.
    EXPECT_EQ(Registrations(), registrations);
}

// ---- the edit dialogs ------------------------------------------------------------------

TEST_F(CommonShares, ShareDialogEditsKindsByCheckBoxesAndSavesTheEntry)
{
    QWidget* window = OpenList();
    ASSERT_NE(window, nullptr);
    // The checks are made in a callback that runs only if a dialog opens. Without this flag a
    // command that opened nothing would let them all be skipped unnoticed.
    bool ran = false;
    QString screenshot;
    // Must be in place before Command(), which does not return until the dialog has closed. The
    // lambda may refer to the test's locals, as they are still alive at that time.
    whenModal([&](QDialog* d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Share edit"));
        // A new share: active, main object and direct children.
        EXPECT_TRUE(Item<QCheckBox>(d, IdActive)->isChecked());
        EXPECT_TRUE(Item<QCheckBox>(d, IdShareMain)->isChecked());
        EXPECT_TRUE(Item<QCheckBox>(d, IdShareDirect)->isChecked());
        EXPECT_FALSE(Item<QCheckBox>(d, IdShareRecursive)->isChecked());
        // Only the active destination routed through this database is offered.
        auto* destinations = Item<QListWidget>(d, IdDestinations);
        // Three destinations are seeded; "Closed" and "Via Berlin" each miss one of the two
        // conditions.
        EXPECT_EQ(Texts(destinations), QStringList {QStringLiteral("Berlin")});
        EXPECT_EQ(Item<QListWidget>(d, IdLanguages), nullptr);

        auto* what = Item<QTreeWidget>(d, IdWhat);
        auto* detail = Item<QTreeWidget>(d, IdDetail);
        ASSERT_TRUE(what && detail);
        QTreeWidgetItem* task = Named(what, QStringLiteral("Task"));
        QTreeWidgetItem* account = Named(what, QStringLiteral("Account"));
        QTreeWidgetItem* note = Named(what, QStringLiteral("Note"));
        QTreeWidgetItem* empty = Named(what, QStringLiteral("Empty kind"));
        ASSERT_TRUE(task && account && note && empty);
        EXPECT_FALSE(Checked(task));

        // Checking a kind takes all its types: checked, bold, every Detail item checked.
        ClickCheckBox(what, task);
        EXPECT_TRUE(Checked(task));
        EXPECT_TRUE(Bold(task));
        EXPECT_EQ(what->currentItem(), task);
        // Detail lists the types of the current kind and changes with it: 3 for Task, 4 for
        // Account, none for the empty kind. Its items therefore have to be fetched again after
        // another kind was selected.
        ASSERT_EQ(detail->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Checked(detail->topLevelItem(i))) << i;

        // A click on a label selects, and changes no check box.
        ClickLabel(what, account);
        EXPECT_EQ(what->currentItem(), account);
        EXPECT_FALSE(Checked(account));
        ASSERT_EQ(detail->topLevelItemCount(), 4);
        ClickLabel(detail, detail->topLevelItem(0));
        // Selecting a type by its label must not choose it, and its kind must stay unchecked too.
        EXPECT_FALSE(Checked(detail->topLevelItem(0)));
        EXPECT_FALSE(Checked(account));

        // One type of a kind: the kind is checked, not bold; Space checks a second.
        ClickCheckBox(detail, detail->topLevelItem(0));
        EXPECT_TRUE(Checked(detail->topLevelItem(0)));
        EXPECT_TRUE(Checked(account));
        EXPECT_FALSE(Bold(account));
        // Space acts on the current item, so the item is made current without a click that might
        // toggle it.
        detail->setCurrentItem(detail->topLevelItem(1));
        QTest::keyClick(detail, Qt::Key_Space);
        EXPECT_TRUE(Checked(detail->topLevelItem(1)));
        EXPECT_TRUE(Checked(account));
        // Two of Account's four types are chosen now, which is still not all of them.
        EXPECT_FALSE(Bold(account));

        // A kind without types stays unchecked.
        ClickCheckBox(what, empty);
        EXPECT_FALSE(Checked(empty));
        EXPECT_EQ(detail->topLevelItemCount(), 0);

        // Clearing a kind with Space takes its types away again.
        ClickCheckBox(what, note);
        EXPECT_TRUE(Bold(note));
        what->setCurrentItem(note);
        QTest::keyClick(what, Qt::Key_Space);
        EXPECT_FALSE(Checked(note));
        EXPECT_FALSE(Bold(note));

        // Berlin's row has ID 2005 and DB_ID 5. The entry stores the DB_ID, so the DATABASES
        // column is expected to read "5;".
        destinations->item(0)->setSelected(true);
        Item<QPlainTextEdit>(d, IdDescription)->setPlainText(QStringLiteral("Send tasks to Berlin"));
        // Detail now shows Account's types. The saved WHAT must still hold those of Task, so the
        // choices of a kind must outlast its being the current one.
        what->setCurrentItem(account);
        screenshot = zq::test::Screenshot(d, QStringLiteral("codelists-shares-dialog"));
        PressOk(d);
        EXPECT_FALSE(d->isVisible());
    });
    Command(CmdAddShare);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(screenshot.isEmpty());

    // The new entry is listed, current and focused; stored as edited.
    ASSERT_EQ(grid->Data().RowCount(), 1);
    // No search was made, so the row got into the list through the save itself. Its key is the ID
    // of the new COMMON entry.
    const std::int64_t id = grid->Data().GetRow(0).key;
    EXPECT_EQ(grid->GetCurRowKey(), id);
    // Asks the window for its focus widget, not the application, so the result does not depend on
    // the window being the active one.
    EXPECT_EQ(grid->window()->focusWidget(), grid);
    // Kind 35 (Task) with all three types, then kind 104 (Account) with the two that were checked.
    // Note was checked and cleared again and leaves nothing behind.
    EXPECT_EQ(Column(id, "WHAT"), QStringLiteral("35;1;35;2;35;3;104;1;104;2;"));
    EXPECT_EQ(Column(id, "DATABASES"), QStringLiteral("5;"));
    EXPECT_EQ(Column(id, "TEXT"), QStringLiteral("Send tasks to Berlin"));
    EXPECT_EQ(Column(id, "SET0"), QStringLiteral("1"));
    // The bits of the two boxes a new share starts with, main object and direct children. The
    // recursive box alone gives 4, as the translation test shows.
    EXPECT_EQ(Column(id, "RECURSIVE"), QStringLiteral("3"));
    EXPECT_EQ(Count(QStringLiteral("SELECT OTYPE FROM REGISTRATION r JOIN COMMON c ON c.REG_ID = r.ID WHERE c.ID = %1")
                        .arg(id)),
              1);
    EXPECT_EQ(CellText(0, ColName), QStringLiteral("Send tasks to Berlin"));
}

TEST_F(CommonShares, TranslationDialogStartsClearAndOffersActiveLanguages)
{
    QWidget* window = OpenList();
    ASSERT_NE(window, nullptr);
    bool ran = false;
    whenModal([&](QDialog* d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Translation edit"));
        // Unlike a new share, a new translation starts inactive and with no scope chosen, so an
        // entry saved without touching these boxes has SET0 0.
        for (int id : {IdActive, IdTranslateMain, IdTranslateDirect, IdTranslateRecursive})
            EXPECT_FALSE(Item<QCheckBox>(d, id)->isChecked()) << id;
        auto* languages = Item<QListWidget>(d, IdLanguages);
        ASSERT_NE(languages, nullptr);
        EXPECT_FALSE(Texts(languages).contains(QStringLiteral("Italiano")));
        EXPECT_TRUE(Texts(languages).contains(QStringLiteral("Deutsch")));
        languages->findItems(QStringLiteral("Deutsch"), Qt::MatchExactly).front()->setSelected(true);
        Item<QCheckBox>(d, IdTranslateRecursive)->setChecked(true);
        PressOk(d);
    });
    // Taken before the command, so the comparison below covers the whole run of the dialog, its
    // save included.
    const int messages = host->Answers().Count();
    Command(CmdAddTranslation);
    ASSERT_TRUE(ran);
    EXPECT_EQ(host->Answers().Count(), messages) << "no box inside the save";
    ASSERT_EQ(grid->Data().RowCount(), 1);
    const std::int64_t id = grid->Data().GetRow(0).key;
    // The stored text is the language's short code, not the name shown in the list.
    EXPECT_EQ(Column(id, "LANGUAGES"), QStringLiteral("de;"));
    EXPECT_EQ(Column(id, "RECURSIVE"), QStringLiteral("4"));
    EXPECT_EQ(Column(id, "SET0"), QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("SELECT OTYPE FROM REGISTRATION r JOIN COMMON c ON c.REG_ID = r.ID WHERE c.ID = %1")
                        .arg(id)),
              2);
}

// Opening a COMMON record shows the dialog of its type; an item no longer
// offered (a destination, an inactive language) is dropped by the next OK;
// another object type shows nothing.
TEST_F(CommonShares, OpenCommonRecordShowsTheDialogOfItsType)
{
    s_Common share;
    // 5 is Berlin; 6 is the destination that is not active, so the dialog cannot show it.
    share.DATABASES = {5, 6};
    share.TEXT = QStringLiteral("old share");
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &share, COMMON_TYPE_SHARE), 0);
    s_Common translation;
    // The inactive language comes first, so dropping it has to keep the one behind it.
    translation.LANGUAGES = {QStringLiteral("it"), QStringLiteral("de")};
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &translation, COMMON_TYPE_TRANSLATION), 0);
    s_Common other;
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &other, 3), 0);
    Refresh();

    struct Case {
        std::int64_t id, rID;
        const char* title;
        int list;
        const char* selected;
        const char* column;
        const char* stored;
    };
    const Case cases[] = {
        {share.ID, share.REG_ID, "Share edit", IdDestinations, "Berlin", "DATABASES", "5;"},
        {translation.ID, translation.REG_ID, "Translation edit", IdLanguages, "Deutsch", "LANGUAGES", "de;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        bool ran = false;
        whenModal([&](QDialog* d) {
            ran = true;
            EXPECT_EQ(d->windowTitle(), QString::fromLatin1(c.title));
            // Compares the selected items alone. The list may offer more of them, as the languages
            // do.
            EXPECT_EQ(Texts(Item<QListWidget>(d, c.list), true), QStringList {QString::fromLatin1(c.selected)});
            PressOk(d);
        });
        // The record opens as a modal dialog that has closed again by the time the call returns,
        // so there is no window to hand back.
        EXPECT_EQ(host->OpenRecord(c.rID), nullptr);
        EXPECT_TRUE(ran);
        // OK was pressed without an edit, yet the column changes: "5;6;" becomes "5;", and
        // "it;de;" becomes "de;". What the dialog cannot show is lost on saving.
        EXPECT_EQ(Column(c.id, c.column), QString::fromLatin1(c.stored));
    }

    // Object type 3: no dialog.
    int shown = 0;
    // No dialog is expected here, so a timer looks for one. If one did appear it would be counted
    // and rejected; left open, it would keep OpenRecord() from returning.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++shown;
            d->reject();
        }
    });
    watch.start(5);
    EXPECT_EQ(host->OpenRecord(other.REG_ID), nullptr);
    zq::test::HandlePending();  // a dialog asked for later would be caught now
    EXPECT_EQ(shown, 0);
}

// The dialog saves only what the write-rights rule allows: a locked entry
// is not changed, and the dialog stays open.
TEST_F(CommonShares, ADialogSaveOfALockedEntryIsRefused)
{
    s_Common share;
    share.TEXT = QStringLiteral("locked share");
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &share, COMMON_TYPE_SHARE), 0);
    // UMASK 0 is what locks the record in this test. It is written straight to the database, hence
    // the Refresh() that follows.
    host->Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(share.REG_ID));
    Refresh();
    bool ran = false;
    whenModal([&](QDialog* d) {
        ran = true;
        Item<QPlainTextEdit>(d, IdDescription)->setPlainText(QStringLiteral("changed"));
        // Cleared just before OK, so that the last message can only come from this save.
        host->Answers().Clear();
        PressOk(d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(host->Answers().LastText(), QStringLiteral("The record is locked. The entry is not saved."));
        // The refused save leaves the dialog open, so it has to be closed here or OpenRecord()
        // would not return.
        d->reject();
    });
    EXPECT_EQ(host->OpenRecord(share.REG_ID), nullptr);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Column(share.ID, "TEXT"), QStringLiteral("locked share"));
}

// A save the database refuses keeps the dialog open with its edits (the
// kinds included); nothing is stored, and the next OK saves.
TEST_F(CommonShares, AFailingSaveKeepsTheDialogAndItsEdits)
{
    host->Execute("CREATE EXCEPTION COMMON_REFUSED 'refused by the test'");
    // The trigger refuses only rows with a description. The same dialog can thus fail first and
    // succeed later, once the text is cleared, without the trigger being removed.
    host->Execute("CREATE TRIGGER COMMON_REFUSE FOR COMMON BEFORE INSERT AS BEGIN "
                  "IF (NEW.TEXT IS NOT NULL) THEN EXCEPTION COMMON_REFUSED; END");
    QWidget* window = OpenList();
    ASSERT_NE(window, nullptr);
    const std::int64_t registrations = Registrations();
    bool ran = false;
    whenModal([&](QDialog* d) {
        ran = true;
        auto* what = Item<QTreeWidget>(d, IdWhat);
        QTreeWidgetItem* task = Named(what, QStringLiteral("Task"));
        ClickCheckBox(what, task);
        Item<QPlainTextEdit>(d, IdDescription)->setPlainText(QStringLiteral("refused"));
        host->Answers().Clear();
        PressOk(d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(host->Answers().LastText().contains(QStringLiteral("The entry is not saved")))
            << host->Answers().LastText().toStdString();
        EXPECT_TRUE(Checked(task));
        EXPECT_TRUE(Bold(task));
        // Writing an entry also writes a registration, so both tables are checked for leftovers of
        // the refused save.
        EXPECT_EQ(Registrations(), registrations);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM COMMON")), 0);
        // An empty description is stored as NULL, which the trigger lets through.
        Item<QPlainTextEdit>(d, IdDescription)->clear();
        PressOk(d);
        EXPECT_FALSE(d->isVisible());
    });
    Command(CmdAddShare);
    ASSERT_TRUE(ran);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    // Task was checked once, before the refused save, and not touched again. Its three types being
    // stored proves that the choice survived the refusal.
    EXPECT_EQ(Column(grid->Data().GetRow(0).key, "WHAT"), QStringLiteral("35;1;35;2;35;3;"));
}

// The description takes at most 1,025 characters in any script.
TEST_F(CommonShares, TheDescriptionIsLimitedTo1025Characters)
{
    QWidget* window = OpenList();
    ASSERT_NE(window, nullptr);
    whenModal([&](QDialog* d) {
        auto* text = Item<QPlainTextEdit>(d, IdDescription);
        text->setPlainText(QString(1030, QChar(0x0416)));
        // The text is set by code, not typed, and is already cut while the dialog is open: the
        // last 5 of the 1,030 characters are gone before OK.
        EXPECT_EQ(text->toPlainText().size(), 1025);
        PressOk(d);
    });
    Command(CmdAddShare);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(Column(grid->Data().GetRow(0).key, "TEXT"), QString(1025, QChar(0x0416)));
}

// ---- the list of all entries -------------------------------------------------------------

TEST_F(CommonShares, ListSearchesBoundTextsAndKeepsRowsWhenNothingIsFound)
{
    const std::int64_t alpha = Entry(QStringLiteral("Alpha share"), COMMON_TYPE_SHARE);
    // Saved with SET0 0, so that the Active column has one unset cell to compare with the others.
    const std::int64_t beta = Entry(QStringLiteral("Beta 100% done"), COMMON_TYPE_TRANSLATION, 0);
    const std::int64_t quote = Entry(QStringLiteral("it's O'Brien"), COMMON_TYPE_SHARE);
    Entry(QString(), COMMON_TYPE_SHARE);  // no description: never found
    Refresh();
    QWidget* window = OpenList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(grid->Data().RowCount(), 0) << "the list starts empty";

    struct Case {
        const char* text;
        std::vector<std::int64_t> rows;
    };
    // An empty search finds three of the four entries, in the order they were written. The one
    // without a description is missing even here.
    const Case cases[] = {
        {"", {alpha, beta, quote}},
        {"share", {alpha}},
        {"%", {beta}},       // a typed % is a percent sign
        {"O'Brien", {quote}},  // a quote is plain text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Search(window, QString::fromUtf8(c.text));
        std::vector<std::int64_t> rows;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            rows.push_back(grid->Data().GetRow(r).key);
        EXPECT_EQ(rows, c.rows);
    }
    // Row values: the description, the type's name, Active.
    Search(window, QString());
    window->resize(820, 260);
    zq::test::Screenshot(window, QStringLiteral("codelists-shares-list"));
    EXPECT_EQ(CellText(RowOf(alpha), ColName), QStringLiteral("Alpha share"));
    // Column 4, between the description and Active, holds the type's name; it has no constant of
    // its own.
    EXPECT_EQ(CellText(RowOf(alpha), 4), QStringLiteral("Share"));
    EXPECT_EQ(CellText(RowOf(beta), 4), QStringLiteral("Translation"));
    EXPECT_EQ(CellInt(RowOf(alpha), ColActive), 1);
    EXPECT_EQ(CellInt(RowOf(beta), ColActive), 0);

    // Nothing found: said, and the rows stay until the next refresh.
    host->Answers().Clear();
    Search(window, QStringLiteral("nowhere"));
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("No records found"));
    EXPECT_EQ(grid->Data().RowCount(), 3);
    // A refresh repeats the last search, here "nowhere". That empties the grid, although the
    // failed search itself had left its three rows.
    Command(zq::frames::CmdRefresh);
    EXPECT_EQ(grid->Data().RowCount(), 0);

    // More than gridmax: said, and cut.
    const QVariant limit(2);
    // Three entries match the empty search, so a limit of 2 is just exceeded: the message is given
    // and two rows stay.
    host->Services()->SetOption(u"gridmax", &limit);
    Search(window, QString());
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("More than 2 records found. Result was truncated"));
    EXPECT_EQ(grid->Data().RowCount(), 2);
}

// "&Hide selection" of the list, button and command, is disabled while no
// entry is selected (the list empty, the empty last line clicked).
TEST_F(CommonShares, ListHidesOnlyWithAnEntrySelected)
{
    Entry(QStringLiteral("Alpha"), COMMON_TYPE_SHARE);
    Refresh();
    QWidget* window = OpenList();
    ASSERT_NE(window, nullptr);
    // One number serves as the id of the button and of the command, so it is used both to find the
    // button and to ask for the state of the command.
    auto* button = Item<QPushButton>(window, 33074);
    ASSERT_NE(button, nullptr);
    // The entry exists in the database but has not been searched for yet, so the grid has no row
    // to hide. The state may lag behind a change, which is why each check waits for it.
    EXPECT_TRUE(zq::test::WaitForCommandShown(*view, 33074, *button, false)) << "the list empty";
    Search(window, QString());
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_TRUE(zq::test::WaitForCommandShown(*view, 33074, *button, true)) << "an entry current";
    // A click below the entries leaves none selected, although the row is still listed.
    ASSERT_TRUE(zq::test::ClickEmptyLine(*grid));
    EXPECT_TRUE(zq::test::WaitForCommandShown(*view, 33074, *button, false)) << "the empty last line clicked";
}

TEST_F(CommonShares, ListSwitchesActiveChecksRightsAndDragsRids)
{
    const std::int64_t alpha = Entry(QStringLiteral("Alpha"), COMMON_TYPE_SHARE);
    const std::int64_t beta = Entry(QStringLiteral("Beta"), COMMON_TYPE_SHARE);
    const std::int64_t gone = Entry(QStringLiteral("Gone"), COMMON_TYPE_SHARE);
    Refresh();
    QWidget* window = OpenList();
    ASSERT_NE(window, nullptr);
    Search(window, QString());
    ASSERT_EQ(grid->Data().RowCount(), 3);
    NoticeProbe probe;
    host->Services()->RegisterChangeWindow(&probe);
    // The registration ID, which notices, rights and opening use; the row's key is the COMMON ID,
    // a different number.
    const std::int64_t alphaRID = grid->Data().GetRow(RowOf(alpha)).rID;

    // Active off: SET0 bit 0 written, other windows told.
    EXPECT_EQ(ProposeCell(RowOf(alpha), ColActive, 0), 1);
    EXPECT_EQ(Column(alpha, "SET0"), QStringLiteral("0"));
    // The notice may come after ProposeCell() has returned, so the test waits up to two seconds
    // for it.
    EXPECT_TRUE(WaitFor([&] { return !probe.notices.empty(); }, 2000));
    EXPECT_EQ(probe.notices, std::vector<std::int64_t> {alphaRID});

    // A notice of another table does nothing; one of COMMON fills the row again.
    s_Common changed = F().m_tabCommon.Get(Db(), alpha);
    changed.TEXT = QStringLiteral("Alpha changed");
    // The row has its ID, so this updates the entry, and the type 0 passed here is ignored.
    // Writing this way does not touch the open list, which still shows the old text until it gets
    // a notice.
    ASSERT_EQ(F().m_tabCommon.Add(Db(), &changed, 0), 0);
    s_RecordChange change;
    change.registration.ID = alphaRID;
    // The right registration ID with another table's OID: the list must go by both, or it would
    // fill the row again here.
    change.registration.OID = 104;
    zq::win::sendMsg(view, zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    EXPECT_EQ(CellText(RowOf(alpha), ColName), QStringLiteral("Alpha"));
    change.registration.OID = CommonTable;
    zq::win::sendMsg(view, zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    EXPECT_EQ(CellText(RowOf(alpha), ColName), QStringLiteral("Alpha changed"));

    // A locked entry is not switched.
    const std::int64_t betaRID = grid->Data().GetRow(RowOf(beta)).rID;
    // The lock comes after the search, so the row is still listed as before. The rights have to be
    // checked at the moment of the change.
    host->Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(betaRID));
    Refresh();
    host->Answers().Clear();
    EXPECT_EQ(ProposeCell(RowOf(beta), ColActive, 0), 0);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("The record is locked. The change is not saved."));
    EXPECT_EQ(Column(beta, "SET0"), QStringLiteral("1"));

    // An entry that has gone is not written again as a new one: refused, its row dropped.
    host->Execute("DELETE FROM COMMON WHERE ID = " + std::to_string(gone));
    Refresh();
    // Counted after the deletion, while the list still shows the entry. An insert in place of the
    // expected refusal would raise the number.
    const std::int64_t rows = Count(QStringLiteral("SELECT COUNT(*) FROM COMMON"));
    EXPECT_EQ(ProposeCell(RowOf(gone), ColActive, 0), 0);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("The entry no longer exists."));
    // The row may be dropped after the refusal has been answered, so this is waited for as well.
    EXPECT_TRUE(WaitFor([&] { return RowOf(gone) < 0; }, 2000));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM COMMON")), rows);

    // The check mark colours the row; a drag carries the selected rows' RIDs.
    EXPECT_EQ(ProposeCell(RowOf(beta), ColCheck, 1), 1);
    // Beta is still locked, yet its check mark was accepted: the mark belongs to the list and is
    // not a change to the entry.
    EXPECT_TRUE(WaitFor([&] { return grid->Data().GetRow(RowOf(beta)).backColor == 0xFFA0A0; }, 2000));
    EXPECT_EQ(ProposeCell(RowOf(beta), ColCheck, 0), 1);
    zq::test::HandlePending();
    grid->SetCurRow(RowOf(alpha));
    QByteArray block;
    // Stands in for the real drag, which would wait for a mouse drop. It takes the dragged data
    // and answers as if it had been copied.
    zq::grid::SetDragRunner([&](QMimeData* data, int) {
        block = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()));
        return zq::grid::DROPEFFECT_COPY;
    });
    EXPECT_EQ(zq::win::sendMsg(view, zq::win::WM_GRID_BEGINDRAG, reinterpret_cast<zq::win::WPARAM>(grid), 0), 1);
    // Taken out again at once, because the runner refers to a local variable of this test.
    zq::grid::SetDragRunner({});
    const std::vector<QString> rids = zq::grid::ParseRidBlock(block);
    EXPECT_EQ(rids, std::vector<QString> {F().rID2RID(alphaRID, true)});

    // "Name" opens the entry (through the host's OpenRecord) and is not changed.
    static std::int64_t opened = 0;
    s_DynServices* services = host->Services();
    const auto openRecord = services->OpenRecord;
    // The replacement captures nothing, so it can be stored in the services; the static variable
    // carries the ID out of it.
    services->OpenRecord = [](std::int64_t rID) -> QWidget* {
        opened = rID;
        return nullptr;
    };
    EXPECT_EQ(ProposeCell(RowOf(alpha), ColName, 0), 0);
    // Put back before the result is checked, so later steps get the host's own function again.
    services->OpenRecord = openRecord;
    EXPECT_EQ(opened, alphaRID);
}

// ---- the entries of a record ---------------------------------------------------------

namespace {

// The REGISTRATION ID of the task. The TASK row has its own ID, 96102, and points here through
// REG_ID.
constexpr std::int64_t PaneTask = 96002;

// Reuses the helpers of the base fixture on the pane inside a task's window. OpenTask() takes the
// place of OpenList() and stores the pane's view and grid.
class CommonPane : public CommonShares {
protected:
    void SetUp() override
    {
        Start({QStringLiteral("zqCodebook"), QStringLiteral("zqTodo")});
        // A failed ASSERT in Start() returns from Start() alone. Without this check the inserts
        // below would go on with a host that did not start.
        if (HasFatalFailure())
            return;
        // Used as the number and also inside the text RID: '10000' followed by 96002 gives
        // '1000096002'.
        const std::string reg = std::to_string(PaneTask);
        host->Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
                      "OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + reg + ", '10000" + reg + "', 'TASK', 1021, 1, 2, 35, 0, "
                      + std::to_string(F().GetCurrentUserID()) + ", 0, 1, 0)");
        host->Execute("INSERT INTO TASK (ID, REG_ID, SUBJECT, \"DATE\", DURATION, REMIND, \"TYPE\", PRIORITY, SET0, "
                      "REC_TYPE, REC_EVERY) VALUES (96102, " + reg + ", 'Pane task', '2026-03-10 09:00:00', 30, 15, 0, 1, "
                      "0, 0, 1)");
        Refresh();
        // The pane shows in the record windows of tasks.
        const s_DynViewPlace place {35, 2, 39008};
        // The place names table 35 and type 2, the values the task was registered with; any other
        // pair would not bring the pane into its window.
        host->Services()->AddViewPlace(&place);
    }

    // The record window of the task with its lower area; the pane in `view`, its grid in `grid`.
    QWidget* OpenTask()
    {
        QWidget* window = host->OpenRecord(PaneTask);
        EXPECT_NE(window, nullptr);
        auto* frame = qobject_cast<CRecordSplitFrame*>(window);
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        // The command is sent only when the window has no lower area yet, so an area that is
        // already there is left alone.
        if (!frame->LowerFolder())
            frame->RouteCommand(zq::frames::CmdChildWindow);
        if (auto* splitter = frame->findChild<CRecordSplitter*>(); splitter && splitter->LowerFolder())
            splitter->LowerFolder()->ShowPage(39008, true);
        // Cleared first, because a test may open the task twice. A pointer left from the closed
        // window would end the wait below at once.
        view = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            // A record window can hold several views, so the pane is picked by its class name,
            // which needs no header of the class.
            for (CFrameView* v : zq::frames::ViewsIn(window))
                if (QLatin1String(v->metaObject()->className()) == QLatin1String("zq::codelists::CCommonChildView"))
                    view = v;
            return view != nullptr;
        }));
        // Searched for below the pane, not the window, so that a grid with the same id in another
        // view is not taken.
        grid = view ? Item<CExtGrid>(view, IdGrid) : nullptr;
        EXPECT_NE(grid, nullptr);
        return window;
    }
    // The captions of the New menu, which is closed again.
    QStringList NewMenu()
    {
        QStringList captions;
        // Looks from the menu's own event loop until the menu is up.
        QTimer watch;
        // Command() does not return while the menu is open, so the captions have to be read from a
        // timer that runs in the menu's own loop.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    captions.append(a->text());
                // Ends the menu's loop and lets Command() return. If no menu comes up, the caption
                // list stays empty.
                menu->close();
            }
        });
        watch.start(0);
        Command(zq::frames::CmdNew);
        return captions;
    }
    // A COMMON entry of that object type made outside the pane and linked to the task.
    std::int64_t LinkedEntry(const QString& text, int otype, const char* linkRegID = nullptr)
    {
        s_Common row;
        row.TEXT = text;
        row.SET0 = COMMON_ACTIVE;
        EXPECT_EQ(F().m_tabCommon.Add(Db(), &row, otype), 0);
        // This link is a RID text in the entry's own registration and sets the pane's link cell.
        // The relation below is what puts the entry on the task's list; the two do not depend on
        // each other.
        if (linkRegID)
            host->Execute("UPDATE REGISTRATION SET LINK_REG_ID = '" + std::string(linkRegID) + "' WHERE ID = "
                          + std::to_string(row.REG_ID));
        s_ObjectRelation2 link;
        link.REG_ID = row.REG_ID;
        link.LINK_REG_ID = PaneTask;
        // The same index that the pane writes when an entry is added from it, as the first pane
        // test checks.
        link.REL_INDEX = 4;
        EXPECT_EQ(F().m_tabObjectRelation2.Add(Db(), &link), 0);
        Refresh();
        return row.ID;
    }
};

} // namespace

TEST_F(CommonPane, AnEntryAddedFromTheRecordIsLinkedAndListedAgain)
{
    // A QPointer turns null when the window is deleted, which the test uses further down to know
    // that it is really gone.
    QPointer<QWidget> window = OpenTask();
    ASSERT_TRUE(window && view && grid);
    EXPECT_EQ(grid->Data().RowCount(), 0);
    // Entries may be linked to tasks: both kinds are offered.
    EXPECT_EQ(NewMenu(), (QStringList {QStringLiteral("Add share"), QStringLiteral("Add translation")}));

    bool ran = false;
    whenModal([&](QDialog* d) {
        ran = true;
        // The roots: the task, by title and RID.
        auto* roots = Item<QTreeWidget>(d, IdRoots);
        ASSERT_NE(roots, nullptr);
        ASSERT_EQ(roots->topLevelItemCount(), 1);
        // Column 1 holds the RID as text, so it is compared with the converted number and not with
        // PaneTask itself.
        EXPECT_EQ(roots->topLevelItem(0)->text(1), F().rID2RID(PaneTask, true));
        Item<QPlainTextEdit>(d, IdDescription)->setPlainText(QStringLiteral("Share this task"));
        PressOk(d);
    });
    Command(CmdAddShare);
    ASSERT_TRUE(ran);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    const std::int64_t id = grid->Data().GetRow(0).key;
    const std::int64_t rID = grid->Data().GetRow(0).rID;
    EXPECT_EQ(grid->GetCurRowKey(), id);
    EXPECT_EQ(CellText(0, PaneText), QStringLiteral("Share this task"));
    EXPECT_EQ(CellInt(0, PaneActive), 1);
    // The relation runs from the entry (REG_ID) to the task (LINK_REG_ID). Exactly one row may
    // exist, so linking twice would fail here.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = %1 AND LINK_REG_ID = %2 AND "
                                   "REL_INDEX = 4")
                        .arg(rID)
                        .arg(PaneTask)),
              1);

    // Closed and opened again: the entry is listed through its link.
    window->close();
    // Closing may delete the window later. Opening the task before that could hand back the old
    // window and prove nothing about reading the link.
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    window = OpenTask();
    ASSERT_TRUE(window && grid);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(grid->Data().GetRow(0).key, id);
}

TEST_F(CommonPane, LinkCellsAndEntriesOfOtherTypes)
{
    const std::int64_t plain = LinkedEntry(QStringLiteral("plain"), COMMON_TYPE_TRANSLATION);
    const std::int64_t linked = LinkedEntry(QStringLiteral("a link"), COMMON_TYPE_SHARE, "1000012345");
    const std::int64_t other = LinkedEntry(QStringLiteral("other type"), 3);
    QPointer<QWidget> window = OpenTask();
    ASSERT_TRUE(window && view && grid);
    ASSERT_EQ(grid->Data().RowCount(), 3);
    EXPECT_EQ(CellInt(RowOf(plain), PaneLink), 0);
    EXPECT_EQ(CellInt(RowOf(linked), PaneLink), 1);
    EXPECT_EQ(CellText(RowOf(plain), PaneText), QStringLiteral("plain"));
    EXPECT_EQ(CellInt(RowOf(plain), PaneActive), 1);
    // The entry has a text and is active in the database. The pane lists it because of its link
    // but shows neither, as its type is not share or translation.
    EXPECT_EQ(CellText(RowOf(other), PaneText), QString());
    EXPECT_EQ(CellInt(RowOf(other), PaneActive), 0);

    // Active switched in the pane is written; a refresh keeps the rows.
    EXPECT_EQ(ProposeCell(RowOf(plain), PaneActive, 0), 1);
    EXPECT_EQ(Column(plain, "SET0"), QStringLiteral("0"));
    Command(zq::frames::CmdRefresh);
    // All three are found again through their links, the inactive one and the one of type 3
    // included.
    EXPECT_EQ(grid->Data().RowCount(), 3);
    zq::test::Screenshot(window, QStringLiteral("codelists-shares-pane"));
}
