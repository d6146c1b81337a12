// What the record lists share: a fresh row put into the list, the mark
// column, Hide, the view query answer, the drag of the selection, and a list
// of keys listed page by page.
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "protocol/DynProtocol.h"
#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/GridLayoutStore.h"
#include "ui/frames/HideListedSelection.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"
#include "ui/frames/PutListedRow.h"
#include "ui/frames/RowMark.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/frames/ViewQueryAnswer.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zq::frames::CListedRows;
using zq::frames::ListedRowsLimit;
using zq::grid::s_GridCellChange;
using zq::grid::s_GridSelItem;

namespace {

struct Row {
    std::int64_t rID = 0;
    QString text;
    int mark = 0;
};

// A view whose selection is the list of rIDs the test sets.
class ListView : public CItemFormView {
public:
    std::vector<std::int64_t> selected;
    void GetSelection(std::vector<s_GridSelItem>& items, int& current) override
    {
        for (const std::int64_t rID : selected) {
            s_GridSelItem item;
            item.rowRID = rID;
            items.push_back(item);
        }
        current = -1;
    }
};

class ListHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        view = std::make_unique<ListView>();
        grid = new CExtGrid(view.get());
        zq::grid::s_GridColumn columns[3];
        columns[0].SetTitle(QStringLiteral("Mark"));
        columns[0].domain = zq::grid::GD_CHECK;
        columns[0].width = 600;
        columns[1].SetTitle(QStringLiteral("Text"));
        columns[1].domain = zq::grid::GD_TEXT;
        columns[1].width = 1500;
        columns[1].position = 1;
        ASSERT_EQ(grid->Init(columns, true, 700, false), 0);
    }

    // The rows drawn, as the list views draw theirs: the grid row gets the rID.
    void Fill(int gridRow, const Row& row)
    {
        grid->Data().GetRow(gridRow).rID = row.rID;
        drawn.push_back(gridRow);
    }

    void Put(std::int64_t rID, const QString& text, bool add, bool select)
    {
        zq::frames::PutListedRow(
            listed, *grid, rID, Row {rID, text, 0}, add, select,
            [](const Row& held, Row& fresh) { fresh.mark = held.mark; },
            [this](int gridRow, const Row& row) { Fill(gridRow, row); });
    }

    std::unique_ptr<ListView> view;
    CExtGrid* grid = nullptr;
    CListedRows<Row> listed;
    std::vector<int> drawn;
};

TEST_F(ListHelpersTest, FreshRowReplacesTheListedOneOrIsAppendedOnlyWhenAsked)
{
    Put(11, QStringLiteral("first"), true, false);
    Put(12, QStringLiteral("second"), true, false);
    listed.Find(12)->mark = 1;
    drawn.clear();

    struct Case {
        std::int64_t rID;
        bool add;
        bool select;
        int rowsAfter;      // grid rows
        int drawnRow;       // -1: nothing drawn
        int currentAfter;   // the current row, when selected
        int markAfter;      // of the listed row
    };
    const Case cases[] = {
        {12, false, false, 2, 1, -1, 1},  // listed: replaced in place, its mark kept
        {12, true, true, 2, 1, 1, 1},     // listed and selected: the row becomes current
        {13, false, true, 2, -1, -1, -1}, // not listed, no add: nothing happens
        {13, true, true, 3, 2, 2, 0},     // not listed, add: appended and current
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rID);
        drawn.clear();
        Put(c.rID, QStringLiteral("fresh %1").arg(c.rID), c.add, c.select);
        EXPECT_EQ(grid->Data().RowCount(), c.rowsAfter);
        if (c.drawnRow < 0) {
            EXPECT_TRUE(drawn.empty());
            EXPECT_EQ(listed.Find(c.rID), nullptr);
            continue;
        }
        ASSERT_EQ(drawn, std::vector<int> {c.drawnRow});
        ASSERT_NE(listed.Find(c.rID), nullptr);
        EXPECT_EQ(listed.Find(c.rID)->text, QStringLiteral("fresh %1").arg(c.rID));
        EXPECT_EQ(listed.Find(c.rID)->mark, c.markAfter);
        if (c.select) {
            EXPECT_EQ(grid->GetCurRow(), c.currentAfter);
        }
    }
    EXPECT_EQ(listed.Find(11)->text, QStringLiteral("first")) << "other rows are left as they were";
}

TEST_F(ListHelpersTest, MarkColumnStoresTheMarkAndDrawsTheRowWithTheRedrawHeld)
{
    Put(21, QStringLiteral("a"), true, false);
    Put(22, QStringLiteral("b"), true, false);
    drawn.clear();
    s_GridCellChange change {};
    change.row = 1;
    change.column = 0;
    change.newValue = zq::grid::GridValue::FromInt(1);
    bool redrawWhileDrawing = true;
    const auto fill = [&](int gridRow, const Row& row) {
        redrawWhileDrawing = grid->Redraw();
        Fill(gridRow, row);
    };
    EXPECT_EQ(TakeRowMark(*grid, change, listed.Find(22), &Row::mark, fill), 1);
    EXPECT_EQ(listed.Find(22)->mark, 1);
    EXPECT_EQ(listed.Find(21)->mark, 0);
    EXPECT_EQ(drawn, std::vector<int> {1});
    EXPECT_FALSE(redrawWhileDrawing);
    EXPECT_TRUE(grid->Redraw()) << "the grid draws again afterwards";

    drawn.clear();
    EXPECT_EQ(TakeRowMark(*grid, change, static_cast<Row*>(nullptr), &Row::mark, fill), 1)
        << "a row no longer listed: the change is taken, nothing drawn";
    EXPECT_TRUE(drawn.empty());
}

TEST_F(ListHelpersTest, HideTakesTheSelectedRowsOutOfListAndGrid)
{
    for (std::int64_t rID : {31, 32, 33, 34})
        Put(rID, QStringLiteral("row"), true, false);
    zq::frames::HideListedSelection(*view, listed, *grid);
    EXPECT_EQ(grid->Data().RowCount(), 4) << "nothing selected: nothing hidden";

    view->selected = {34, 32};
    zq::frames::HideListedSelection(*view, listed, *grid);
    EXPECT_EQ(grid->Data().RowCount(), 2);
    EXPECT_EQ(listed.ListedRIDs(), (std::vector<std::int64_t> {31, 33}));
    EXPECT_EQ(grid->Data().FindRowByRegID(31), 0);
    EXPECT_EQ(grid->Data().FindRowByRegID(33), 1);
}

TEST_F(ListHelpersTest, ViewQueryAnswersWithTheViewsSelectionInOrder)
{
    view->selected = {43, 41, 42};
    struct Case {
        std::int32_t count;
        std::int32_t selCount;
    };
    for (const Case c : {Case {-1, 3}, Case {7, 7}}) {
        SCOPED_TRACE(c.count);
        s_DynViewState state {};
        ZqIDList rIDs;
        rIDs.Add(40);
        EXPECT_EQ(AnswerViewQuery(reinterpret_cast<zq::win::WPARAM>(&state), reinterpret_cast<zq::win::LPARAM>(&rIDs),
                                  {5, 6, 7}, *view, c.count),
                  1);
        EXPECT_EQ(state.parentRID, 5);
        EXPECT_EQ(state.relIndex, 6);
        EXPECT_EQ(state.table, 7);
        EXPECT_EQ(state.selCount, c.selCount);
        EXPECT_EQ(std::vector<std::int64_t>(rIDs.begin(), rIDs.end()), (std::vector<std::int64_t> {40, 43, 41, 42}));
    }
}

TEST_F(ListHelpersTest, DragIsTakenOnlyFromTheViewsOwnGrid)
{
    // Nothing selected: the drag is taken but no records are offered.
    CExtGrid other(view.get());
    EXPECT_FALSE(DragViewSelection(*view, *grid, reinterpret_cast<zq::win::WPARAM>(&other), 0, 7, 0, 0, 1));
    EXPECT_TRUE(DragViewSelection(*view, *grid, reinterpret_cast<zq::win::WPARAM>(grid), 0, 7, 0, 0, 1));
    // The block of a grid's own selection: another grid's drag is not taken, and
    // a grid without rows has nothing to drag.
    EXPECT_FALSE(DragGridSelection(*grid, reinterpret_cast<zq::win::WPARAM>(&other), 0, nullptr));
    EXPECT_FALSE(DragGridSelection(*grid, reinterpret_cast<zq::win::WPARAM>(grid), 0, nullptr));
}

// A host that knows one layout file and names each view's section by its ID;
// it knows the ID of one view only.
struct LayoutHost {
    static inline QString path;
    static inline const QWidget* known = nullptr;
    static QString* OptionString(QString* out, const char16_t* name)
    {
        *out = QStringView(name) == u"guipath" ? path : QString();
        return out;
    }
    static QString* ViewSection(QString* out, int viewID)
    {
        *out = QStringLiteral("VIEW-%1").arg(viewID);
        return out;
    }
    static int ViewID(QWidget* wnd) { return wnd == known ? 37100 : 0; }
};

TEST_F(ListHelpersTest, GridLayoutGoesUnderTheViewsSectionAndComesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LayoutHost::path = dir.filePath(QStringLiteral("gui.ini"));
    LayoutHost::known = view.get();
    s_DynServices services {};
    services.GetOptionString = &LayoutHost::OptionString;
    services.GetViewSection = &LayoutHost::ViewSection;
    services.GetViewID = &LayoutHost::ViewID;
    QWidget other;

    EXPECT_EQ(ViewLayoutSection(&services, view.get(), 5), QStringLiteral("VIEW-37100")) << "the view's own ID first";
    EXPECT_EQ(ViewLayoutSection(&services, &other, 5), QStringLiteral("VIEW-5")) << "else the ID given";
    EXPECT_EQ(ViewLayoutSection(nullptr, view.get(), 5), QString());

    grid->SetColWidth(2, 2345);
    const int saved = grid->ColWidth(2);
    SaveViewGridLayout(*grid, &services, view.get(), 5);
    const CIniFile ini(LayoutHost::path);
    EXPECT_EQ(ini.GetInt(QStringLiteral("1-WIDTH"), QStringLiteral("GRID-VIEW-37100")), grid->ColWidth(2));

    grid->SetColWidth(2, 999);
    ASSERT_NE(grid->ColWidth(2), saved);
    LoadViewGridLayout(*grid, &services, view.get(), 5);
    EXPECT_EQ(grid->ColWidth(2), saved);
}

} // namespace

TEST_F(ListHelpersTest, KeyListsAreShownPageByPageUpToTheirLimit)
{
    // 450 keys (rID = key), 405 of them records: the first page is shown at
    // once, the rest while events are handled; a record listed meanwhile by
    // a notice is not listed twice, and the marks of the list before are
    // taken over.
    constexpr int Keys = 450, Records = 405;
    using zq::frames::ListedRowsLimit;
    struct Case {
        const char* name;
        ListedRowsLimit limit;
        int rows;             // rows the list reads (-1: every record)
        const char* message;  // shown at the limit
    };
    const Case cases[] = {
        {"no limit", ListedRowsLimit::None(), -1, ""},
        {"gridmax and one more", ListedRowsLimit(150), 151, "More than 150 records found. Result is truncated"},
        {"gridmax exactly", ListedRowsLimit(150, false, QStringLiteral("More than %1 records found. Result was truncated")),
         150, "More than 150 records found. Result was truncated"},
    };
    zq::frames::CListedRowsStream<Row> stream(listed, *grid);
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<Row>>();
    hooks->keyOf = [](const Row& row) { return row.rID; };
    hooks->rIDOf = [](const Row& row) { return row.rID; };
    // Every tenth key names a record that is gone: it is left out.
    hooks->readKey = [](std::int64_t key, Row& row) {
        row = Row {key, QStringLiteral("Row %1").arg(key, 3, 10, QLatin1Char('0')), 0};
        return key % 10 != 5;
    };
    hooks->fill = [this](CExtGrid& g, int gridRow, const Row& row) {
        g.SetCell(gridRow, 1, row.text);
        Fill(gridRow, row);
    };
    hooks->carry = [](const Row& before, Row& row) { row.mark = before.mark; };
    std::vector<std::int64_t> keys;
    for (int k = 0; k < Keys; ++k)
        keys.push_back(1000 + k);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zq::MessageAnswerer answers(IDOK);
        // The list before: one marked record among the first and one among the later rows.
        Put(1001, QStringLiteral("before"), true, false);
        Put(1400, QStringLiteral("before"), true, false);
        listed.Find(1001)->mark = 1;
        listed.Find(1400)->mark = 1;

        EXPECT_EQ(stream.Start(keys, c.limit, hooks), zq::frames::CListedRowsStream<Row>::FirstPage);
        EXPECT_EQ(grid->Data().RowCount(), zq::frames::CListedRowsStream<Row>::FirstPage) << "the first page only";
        EXPECT_TRUE(stream.Running());
        // A notice lists a record the stream has not read yet.
        Put(1380, QStringLiteral("by a notice"), true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stream.Running(); }, 20000));
        // The noticed record, far down the keys, is listed once: by the
        // notice, and by the reading when the limit takes it in.
        EXPECT_EQ(grid->Data().RowCount(), c.rows < 0 ? Records : c.rows + 1);
        EXPECT_EQ(answers.Count(), c.message[0] ? 1 : 0);
        if (c.message[0]) {
            EXPECT_EQ(answers.LastText(), QString::fromLatin1(c.message));
        }
        std::vector<std::int64_t> rIDs;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            rIDs.push_back(grid->Data().GetRow(r).rID);
        std::sort(rIDs.begin(), rIDs.end());
        EXPECT_EQ(std::adjacent_find(rIDs.begin(), rIDs.end()), rIDs.end()) << "no record twice";
        EXPECT_EQ(std::count_if(rIDs.begin(), rIDs.end(), [](std::int64_t r) { return r % 10 == 5; }), 0);
        EXPECT_EQ(listed.Find(1001)->mark, 1) << "a mark of the first page";
        if (c.rows < 0) {
            EXPECT_EQ(listed.Find(1400)->mark, 1) << "a mark of a later page";
        }
    }
}

namespace {

// A row of a list whose rows share one token: its count tells how many rows
// of that list are alive.
struct HeldRow {
    std::int64_t rID = 0;
    std::shared_ptr<const int> held;
    int mark = 0;
};

} // namespace

TEST_F(ListHelpersTest, AReplacedListGivesItsRowsBackBeforeTheNewOneFills)
{
    // A list of 400 records searched again: once the new list's first page
    // shows, no row of the list before is held any more, whether or not the
    // list says which rows carry a mark; the mark of a row read later still
    // comes to its new row.
    constexpr int Records = 400;
    constexpr std::int64_t Marked = 1350, Unmarked = 1351;
    for (const bool namesCarriers : {false, true}) {
        SCOPED_TRACE(namesCarriers ? "the list names the rows that carry" : "every row may carry");
        CListedRows<HeldRow> rows;
        zq::frames::CListedRowsStream<HeldRow> stream(rows, *grid);
        std::shared_ptr<const int> token;
        auto hooks = std::make_shared<zq::frames::ListedRowsHooks<HeldRow>>();
        hooks->keyOf = [](const HeldRow& row) { return row.rID; };
        hooks->rIDOf = [](const HeldRow& row) { return row.rID; };
        hooks->readKey = [&token](std::int64_t key, HeldRow& row) {
            row = HeldRow {key, token, 0};
            return true;
        };
        hooks->fill = [](CExtGrid& g, int gridRow, const HeldRow& row) { g.Data().GetRow(gridRow).rID = row.rID; };
        hooks->carry = [](const HeldRow& before, HeldRow& row) { row.mark = before.mark; };
        if (namesCarriers)
            hooks->carries = [](const HeldRow& row) { return row.mark != 0; };
        std::vector<std::int64_t> keys;
        for (int k = 0; k < Records; ++k)
            keys.push_back(1000 + k);

        const auto first = std::make_shared<const int>(1);
        token = first;
        stream.Start(keys, ListedRowsLimit::None(), hooks);
        stream.Finish();
        ASSERT_EQ(first.use_count(), 2 + Records);  // here, in the token read and in every row
        rows.Find(Marked)->mark = 1;

        token = std::make_shared<const int>(2);
        EXPECT_EQ(stream.Start(keys, ListedRowsLimit::None(), hooks), zq::frames::CListedRowsStream<HeldRow>::FirstPage);
        ASSERT_TRUE(stream.Running());
        EXPECT_EQ(first.use_count(), 1) << "the rows of the list before are given back";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stream.Running(); }, 20000));
        EXPECT_EQ(token.use_count(), 1 + Records);
        EXPECT_EQ(rows.Find(Marked)->mark, 1) << "the mark is taken over";
        EXPECT_EQ(rows.Find(Unmarked)->mark, 0);
    }
}

namespace {

// Takes every commit of the list's cells and records it.
struct TakingOwner : zq::win::MsgTarget {
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_GRID_CELLCHANGED)
            taken.push_back(*reinterpret_cast<s_GridCellChange*>(wParam));
        return msg == zq::win::WM_GRID_CELLCHANGED ? 1 : 0;
    }
    std::vector<s_GridCellChange> taken;
};

} // namespace

TEST_F(ListHelpersTest, ACellBeingTypedInStaysOpenWhenItsListIsReadAgain)
{
    // A list of 400 records read again (as a change notice has it read)
    // while the user types in the text of a record far below the first
    // page: the new list's first page reaches that record, its cell stays
    // open over its row with what was typed, and Enter takes it for it.
    constexpr int Records = 400;
    constexpr std::int64_t Typed = 1350;
    zq::grid::s_GridColumn columns[2];
    columns[0].SetTitle(QStringLiteral("Text"));
    columns[0].domain = zq::grid::GD_EDITTEXT;
    columns[0].editable = 1;
    columns[0].width = 1500;
    TakingOwner owner;
    const std::unique_ptr<CExtGrid> list = std::make_unique<CExtGrid>(view.get());
    ASSERT_EQ(list->Init(columns, true, 700, false), 0);
    list->SetOwner(&owner);
    view->resize(400, 300);
    list->setGeometry(0, 0, 400, 300);
    view->show();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    CListedRows<Row> rows;
    zq::frames::CListedRowsStream<Row> stream(rows, *list);
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<Row>>();
    hooks->keyOf = [](const Row& row) { return row.rID; };
    hooks->rIDOf = [](const Row& row) { return row.rID; };
    hooks->readKey = [](std::int64_t key, Row& row) {
        row = Row {key, QStringLiteral("Row %1").arg(key), 0};
        return true;
    };
    hooks->fill = [](CExtGrid& g, int gridRow, const Row& row) {
        g.Data().GetRow(gridRow).rID = row.rID;
        g.SetCell(gridRow, 0, row.text);
    };
    std::vector<std::int64_t> keys;
    for (int k = 0; k < Records; ++k)
        keys.push_back(1000 + k);
    stream.Start(keys, ListedRowsLimit::None(), hooks);
    stream.Finish();

    const int before = list->Data().FindRowByRegID(Typed);
    list->GoToCell(before, 0);
    list->BeginEdit(before + 1, 1, false, 0, zq::grid::EditByEnter);
    ASSERT_NE(list->Editor(), nullptr);
    QTest::keyClicks(list->Editor(), QStringLiteral(" typed"));
    ASSERT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == list->Editor(); }));

    stream.Start(keys, ListedRowsLimit::None(), hooks);
    ASSERT_TRUE(stream.Running()) << "the list came whole at once";
    const int row = list->Data().FindRowByRegID(Typed);
    ASSERT_GE(row, 0) << "the first page did not reach the record typed in";
    ASSERT_NE(list->Editor(), nullptr) << "the editor closed";
    EXPECT_EQ(list->EditRow(), row + 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(list->Editor())->text(), QStringLiteral("Row 1350 typed"));
    EXPECT_TRUE(owner.taken.empty()) << "taken before Enter";
    ASSERT_TRUE(zq::test::WaitFor([&] { return !stream.Running(); }));
    ASSERT_NE(list->Editor(), nullptr);
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    ASSERT_EQ(owner.taken.size(), 1u);
    EXPECT_EQ(list->Data().GetRow(owner.taken.front().row).rID, Typed);
    EXPECT_EQ(owner.taken.front().newText, QStringLiteral("Row 1350 typed"));
}
