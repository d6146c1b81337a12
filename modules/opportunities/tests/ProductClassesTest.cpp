// The product classes list in a window of the host: its rows, a new class,
// names, descriptions and codes edited in their cells and saved (or refused
// with the reason, the old text kept), marks and refresh, hiding, a class
// deleted through the record commands, and a cell being typed in when the
// window's commands come or it closes.
#include "DealsTestSupport.h"

#include "tests/support/GridCells.h"

#include "facade/CDynDatabase.h"
#include "host/views/DialogRunner.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>


namespace {

using zq::test::ModuleTestHost;
using namespace zq::dealstest;

enum { ColCheck = 0, ColName = 4, ColDescription = 5, ColCode = 6, ColUpdate = 7 };

void Constraints(zq::fb::FbSession& s)
{
    s.execute("ALTER TABLE PRODUCT_CLS ADD CONSTRAINT TEST_CODE CHECK (CODE IS NULL OR CODE <> 'BAD')");
}

class ProductClasses : public ::testing::Test
{
protected:
    ProductClasses() : host(DealsOptions(zq::test::ModuleHostOptions::Database::Embedded, Constraints)) {}
    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Error().toStdString(); }
    void TearDown() override { zq::host::views::SetDialogRunner({}); }

    void Open()
    {
        const OpenedList list = OpenList(host, ProductClassesView, "productClasses");
        // No grid without the window and its view.
        ASSERT_NE(list.grid, nullptr) << "window " << list.window << ", view " << list.view;
        window = list.window;
        view = list.view;
        grid = list.grid;
    }

    // The class's name cell clicked and `typed` added to its text key by
    // key, as the user does; the editor is left open.
    bool TypeIntoName(std::int64_t id, const QString& typed)
    {
        if (!zq::test::ClickCell(*grid, RowOf(id), ColName))
            return false;
        zq::test::PressKey(Qt::Key_End);
        zq::test::TypeKeys(typed);
        return Editing() == Stored(id, ColName) + typed;
    }
    // The text of the open cell editor; "(none)" without one.
    QString Editing() const
    {
        auto* line = qobject_cast<QLineEdit*>(grid->Editor());
        return line ? line->text() : QStringLiteral("(none)");
    }

    int RowOf(std::int64_t id) const { return grid->Data().FindRow(id); }

    // Types the text into the cell's editor and commits it, as Enter does;
    // true when the grid took it (the editor closed).
    bool EditCell(std::int64_t id, int column, const QString& text)
    {
        return zq::test::TypeInCell(*grid, RowOf(id), column, text);
    }

    std::string Column(const char* column, std::int64_t id)
    {
        return Value(host, column, "PRODUCT_CLS WHERE ID = " + std::to_string(id));
    }
    QString Description(std::int64_t id)
    {
        return host.Database().SQL2String(QStringLiteral("SELECT DESCRIPTION FROM PRODUCT_CLS WHERE ID = %1").arg(id), true);
    }
    QString Stored(std::int64_t id, int column) const
    {
        const int position = grid->Column(column).position;
        return grid->Data().GetRow(RowOf(id)).cells[static_cast<std::size_t>(position)].str;
    }

    ModuleTestHost host;
    QPointer<QWidget> window;
    QWidget* view = nullptr;
    CExtGrid* grid = nullptr;
};

TEST_F(ProductClasses, ListsEveryClassAndAddsANewOne)
{
    const s_ProductCls a = AddProductClass(host, QStringLiteral("Hardware"), QStringLiteral("HW"), QStringLiteral("Machines"));
    const s_ProductCls b = AddProductClass(host, QStringLiteral("Software"), QStringLiteral("SW"));
    Open();
    ASSERT_EQ(grid->Data().RowCount(), 2);
    EXPECT_EQ(CellText(*grid, RowOf(a.ID), ColName), QStringLiteral("Hardware"));
    EXPECT_EQ(CellText(*grid, RowOf(a.ID), ColDescription), QStringLiteral("Machines"));
    EXPECT_EQ(CellText(*grid, RowOf(b.ID), ColCode), QStringLiteral("SW"));
    EXPECT_EQ(grid->Data().GetRow(RowOf(b.ID)).rID, b.REG_ID);
    EXPECT_GE(grid->GetCurRow(), 0);

    Command(view, 33050);
    ASSERT_EQ(grid->Data().RowCount(), 3);
    const std::int64_t created = std::stoll(Value(host, "MAX(ID)", "PRODUCT_CLS").substr(1));
    EXPECT_EQ(grid->Data().GetRow(grid->Data().RowCount() - 1).key, created) << "appended";
    EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).key, created) << "and selected";
    EXPECT_EQ(Column("NAME", created), "<null>");
    EXPECT_EQ(Value(host, "OID", "REGISTRATION r JOIN PRODUCT_CLS p ON p.REG_ID = r.ID WHERE p.ID = " + std::to_string(created)),
              "=45");
}

// On the list's empty last line a typed character makes no class: not the
// minus sign, nor a letter, nor a text with a minus sign in it; the Insert
// key makes one (and so does a double-click, below). Refresh reads back
// exactly the classes the database holds.
TEST_F(ProductClasses, OnTheEmptyLineOnlyTheInsertKeyMakesAClassNoTypedCharacter)
{
    AddProductClass(host, QStringLiteral("Hardware"));
    Open();
    ASSERT_TRUE(zq::test::MakeActive(window));
    const struct {
        const char* what;
        QString typed;
    } typedCases[] = {
        {"a typed minus sign", QStringLiteral("-")},
        {"a typed letter", QStringLiteral("a")},
        {"a typed text with a minus sign", QStringLiteral("en-1")},
    };
    for (const auto& c : typedCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(zq::test::ClickEmptyLine(*grid));
        zq::test::TypeKeys(c.typed);
        EXPECT_EQ(Value(host, "COUNT(*)", "PRODUCT_CLS"), "=1");
        EXPECT_EQ(grid->Data().RowCount(), 1);
    }
    ASSERT_TRUE(zq::test::ClickEmptyLine(*grid));
    zq::test::PressKey(Qt::Key_Insert);
    EXPECT_EQ(Value(host, "COUNT(*)", "PRODUCT_CLS"), "=2");
    Command(view, 33051);
    EXPECT_EQ(grid->Data().RowCount(), 2);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
}

TEST_F(ProductClasses, ADoubleClickOnTheEmptyLineMakesAClass)
{
    AddProductClass(host, QStringLiteral("Hardware"));
    Open();
    ASSERT_TRUE(zq::test::DoubleClickEmptyLine(*grid));
    EXPECT_EQ(Value(host, "COUNT(*)", "PRODUCT_CLS"), "=2");
    Command(view, 33051);
    EXPECT_EQ(grid->Data().RowCount(), 2);
}

TEST_F(ProductClasses, CellsAreEditedAndSavedAtOnce)
{
    const s_ProductCls cls = AddProductClass(host, QStringLiteral("Old name"), QStringLiteral("C1"), QStringLiteral("Old text"));
    Open();
    const struct {
        const char* name;
        int column;
        QString typed;
        const char* dbColumn;
        std::string stored;
    } cases[] = {
        {"name", ColName, QStringLiteral("New name"), "NAME", "=New name"},
        {"code", ColCode, QStringLiteral("C-2"), "CODE", "=C-2"},
        {"description", ColDescription, QStringLiteral("New text"), nullptr, ""},
        {"a cleared name is NULL", ColName, QString(), "NAME", "<null>"},
        {"a cleared description is empty", ColDescription, QString(), "DESCRIPTION", "="},
        {"a cleared code is empty", ColCode, QString(), "CODE", "="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Answers().Clear();
        EXPECT_TRUE(EditCell(cls.ID, c.column, c.typed));
        EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
        if (c.dbColumn) {
            EXPECT_EQ(Column(c.dbColumn, cls.ID), c.stored);
        } else {
            EXPECT_EQ(Description(cls.ID), c.typed);
        }
        EXPECT_EQ(CellText(*grid, RowOf(cls.ID), c.column), c.typed);
        EXPECT_EQ(host.Table<CDAOTabProductCls>(45)->Get(host.Database(), cls.ID).REG_ID, cls.REG_ID);
    }
}

// Refused edits say why and keep the old text in the cell and the database.
TEST_F(ProductClasses, RefusedEditsKeepTheOldText)
{
    const s_ProductCls own = AddProductClass(host, QStringLiteral("Own"), QStringLiteral("OK"));
    const s_ProductCls foreign = AddProductClass(host, QStringLiteral("Foreign"), QStringLiteral("F"));
    const s_ProductCls deleted = AddProductClass(host, QStringLiteral("Deleted"), QStringLiteral("D"));
    host.Execute("UPDATE REGISTRATION SET OWNER = 2 WHERE ID = " + std::to_string(foreign.REG_ID));
    host.Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(deleted.REG_ID));
    UpdateCacheNow(host.Facade());
    Open();
    const struct {
        const char* name;
        std::int64_t id;
        int column;
        QString typed;
        QString told;
        const char* dbColumn;
        std::string before;
    } cases[] = {
        {"the database's constraint", own.ID, ColCode, QStringLiteral("BAD"), QStringLiteral("TEST_CODE"), "CODE", "=OK"},
        {"too long for the column", own.ID, ColName, QString(300, u'x'), QStringLiteral("too long"), "NAME", "=Own"},
        {"another database's record", foreign.ID, ColName, QStringLiteral("Mine now"),
         QStringLiteral("The record belongs to another database."), "NAME",
         "=Foreign"},
        {"a record marked deleted", deleted.ID, ColCode, QStringLiteral("X"), QStringLiteral("Record is marked deleted"), "CODE",
         "=D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Answers().Clear();
        const QString cellBefore = Stored(c.id, c.column);
        EXPECT_FALSE(EditCell(c.id, c.column, c.typed));
        EXPECT_TRUE(host.Answers().LastText().contains(c.told)) << host.Answers().LastText().toStdString();
        EXPECT_EQ(Column(c.dbColumn, c.id), c.before);
        EXPECT_EQ(Stored(c.id, c.column), cellBefore);
        EXPECT_TRUE(host.Database().NoTransPending());
    }
    // The class refused for its constraint takes a good value afterwards.
    host.Answers().Clear();
    EXPECT_TRUE(EditCell(own.ID, ColCode, QStringLiteral("GOOD")));
    EXPECT_EQ(Column("CODE", own.ID), "=GOOD");
}

TEST_F(ProductClasses, RefreshDropsTheMarksAndHiddenRowsComeBack)
{
    const s_ProductCls a = AddProductClass(host, QStringLiteral("A"));
    const s_ProductCls b = AddProductClass(host, QStringLiteral("B"));
    const s_ProductCls c = AddProductClass(host, QStringLiteral("C"));
    Open();
    for (const std::int64_t id : {a.ID, c.ID})
        grid->BeginEdit(RowOf(id) + 1, grid->Column(ColCheck).position + 1, false, grid->CtrlId(), zq::grid::EditByClick);
    EXPECT_EQ(grid->Data().GetRow(RowOf(a.ID)).backColor, 0xFFA0A0u);
    EXPECT_EQ(grid->Data().GetRow(RowOf(b.ID)).backColor, 0xFFFFFFu);

    Command(view, 33074);
    EXPECT_EQ(RowKeys(*grid), std::vector<std::int64_t> {b.ID});
    EXPECT_EQ(Value(host, "COUNT(*)", "PRODUCT_CLS"), "=3");

    grid->BeginEdit(1, grid->Column(ColCheck).position + 1, false, grid->CtrlId(), zq::grid::EditByClick);
    Command(view, 33051);
    ASSERT_EQ(grid->Data().RowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->Data().GetRow(r).backColor, 0xFFFFFFu) << r;
        EXPECT_EQ(grid->Data().GetCell(r, grid->Column(ColCheck).position).value.Int(), 0) << r;
    }
}

TEST_F(ProductClasses, AClassDeletedThroughTheRecordCommandsLeaves)
{
    const s_ProductCls keep = AddProductClass(host, QStringLiteral("Keep"));
    const s_ProductCls drop = AddProductClass(host, QStringLiteral("Drop"));
    Open();
    ASSERT_EQ(grid->Data().RowCount(), 2);
    grid->SetCurRow(RowOf(drop.ID));
    zq::host::views::SetDialogRunner([](QDialog& d) { d.accept(); return int(QDialog::Accepted); });
    Command(view, 33052);
    EXPECT_EQ(Value(host, "COUNT(*)", "PRODUCT_CLS WHERE ID = " + std::to_string(drop.ID)), "=0");
    EXPECT_EQ(RowKeys(*grid), std::vector<std::int64_t> {keep.ID});
}

// After New what the user types fills the new class's name: the keyboard is
// in its Name cell, not in the row's check mark.
TEST_F(ProductClasses, TypingAfterNewNamesTheNewClass)
{
    AddProductClass(host, QStringLiteral("Hardware"));
    Open();
    ASSERT_TRUE(zq::test::MakeActive(window));
    Command(window, 33050);
    ASSERT_EQ(grid->Data().RowCount(), 2);
    const std::int64_t created = std::stoll(Value(host, "MAX(ID)", "PRODUCT_CLS").substr(1));
    zq::test::TypeKeys(QStringLiteral("Gadget"));
    zq::test::PressKey(Qt::Key_Return);
    EXPECT_EQ(Column("NAME", created), "=Gadget");
    EXPECT_EQ(CellText(*grid, RowOf(created), ColName), QStringLiteral("Gadget"));
    EXPECT_EQ(grid->Data().GetCell(RowOf(created), grid->Column(ColCheck).position).value.Int(), 0) << "not ticked";
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
}

// A command of the window, or its closing, takes a name being typed first,
// as Enter does: nothing typed is lost.
TEST_F(ProductClasses, TheWindowsCommandsAndItsClosingKeepANameBeingTyped)
{
    const struct {
        const char* name;
        std::function<void(QWidget* window)> act;
    } cases[] = {
        {"View > Refresh", [](QWidget* w) { Command(w, 33051); }},
        {"Record > New", [](QWidget* w) { Command(w, 33050); }},
        {"Hide selection", [](QWidget* w) { Command(w, 33074); }},
        {"Record > Delete", [](QWidget* w) { Command(w, 33052); }},
        {"closing the window", [](QWidget* w) { w->close(); }},
    };
    // Delete asks first: the user keeps the class.
    zq::host::views::SetDialogRunner([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    host.Answers().SetAnswer(IDCANCEL);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const s_ProductCls cls = AddProductClass(host, QString::fromUtf8(c.name));
        // The list opens anew (an open one would only come forward).
        if (window)
            window->close();
        zq::test::HandlePending();
        Open();
        ASSERT_TRUE(TypeIntoName(cls.ID, QStringLiteral(" typed"))) << Editing().toStdString();
        c.act(window);
        zq::test::HandlePending();
        EXPECT_EQ(Column("NAME", cls.ID), "=" + std::string(c.name) + " typed");
        // Hidden, the class has left the list; closed, the list is gone.
        if (window && RowOf(cls.ID) >= 0) {
            EXPECT_FALSE(grid->Editor() && grid->EditRow() == RowOf(cls.ID) + 1) << "still editing";
            EXPECT_EQ(CellText(*grid, RowOf(cls.ID), ColName), QString::fromUtf8(c.name) + QStringLiteral(" typed"));
        }
        // Taken, the name needs no question (Delete asks its own).
        for (const zq::RecordedMessage& m : host.Answers().Messages())
            EXPECT_FALSE(m.text.startsWith(QStringLiteral("Changes will be lost"))) << m.text.toStdString();
        host.Answers().Clear();
    }
}

// A name the list refuses (another database's class) is dropped only on the
// user's word: Cancel keeps the list and the editor as they are, OK drops the
// text and runs the command.
TEST_F(ProductClasses, ARefusedNameBeingTypedIsDroppedOnlyWhenTheUserSaysSo)
{
    const s_ProductCls foreign = AddProductClass(host, QStringLiteral("Foreign"));
    const s_ProductCls other = AddProductClass(host, QStringLiteral("Other"));
    host.Execute("UPDATE REGISTRATION SET OWNER = 2 WHERE ID = " + std::to_string(foreign.REG_ID));
    UpdateCacheNow(host.Facade());
    Open();
    // A hidden row comes back with a refresh: it tells whether the list was read again.
    grid->SetCurRow(RowOf(other.ID));
    Command(window, 33074);
    ASSERT_EQ(RowOf(other.ID), -1);
    const QString lost = QStringLiteral("Changes will be lost. Do you want to continue ?");

    host.Answers().SetAnswer(IDCANCEL);
    for (const char* step : {"View > Refresh", "closing the window"}) {
        SCOPED_TRACE(step);
        if (!grid->Editor())
            ASSERT_TRUE(TypeIntoName(foreign.ID, QStringLiteral(" mine")));
        host.Answers().Clear();
        if (step[0] == 'V')
            Command(window, 33051);
        else
            EXPECT_FALSE(window->close());
        zq::test::HandlePending();
        ASSERT_EQ(host.Answers().Count(), 2);
        EXPECT_TRUE(host.Answers().Messages()[0].text.contains(QStringLiteral("The record belongs to another database.")))
            << host.Answers().Messages()[0].text.toStdString();
        EXPECT_EQ(host.Answers().LastText(), lost);
        EXPECT_EQ(Editing(), QStringLiteral("Foreign mine"));
        EXPECT_EQ(QApplication::focusWidget(), grid->Editor());
        EXPECT_EQ(RowOf(other.ID), -1) << "the list was read again";
        ASSERT_TRUE(window && window->isVisible());
    }

    host.Answers().SetAnswer(IDOK);
    host.Answers().Clear();
    Command(window, 33051);
    zq::test::HandlePending();
    EXPECT_EQ(host.Answers().LastText(), lost);
    EXPECT_EQ(grid->Editor(), nullptr);
    EXPECT_GE(RowOf(other.ID), 0) << "the list was read again";
    EXPECT_EQ(CellText(*grid, RowOf(foreign.ID), ColName), QStringLiteral("Foreign"));
    EXPECT_EQ(Column("NAME", foreign.ID), "=Foreign");
}

TEST_F(ProductClasses, Screenshot)
{
    AddProductClass(host, QStringLiteral("Hardware"), QStringLiteral("HW"), QStringLiteral("Computers, printers and screens"));
    AddProductClass(host, QStringLiteral("Software"), QStringLiteral("SW"), QStringLiteral("Licences and subscriptions"));
    AddProductClass(host, QStringLiteral("Services"), QStringLiteral("SV"), QStringLiteral("Installation and support"));
    AddProductClass(host, QStringLiteral("Training"), QStringLiteral("TR"), QString());
    Open();
    grid->BeginEdit(2, grid->Column(ColCheck).position + 1, false, grid->CtrlId(), zq::grid::EditByClick);
    grid->SetCurRow(3);  // the current row is drawn in the highlight colour
    // Wide enough for every column: they start as wide as their captions.
    view->window()->resize(1300, 300);
    view->window()->show();
    ASSERT_TRUE(zq::test::WaitForLayout(view->window()));
    const QString shot = zq::test::Screenshot(view->window(), QStringLiteral("opportunities-product-classes"));
    ASSERT_FALSE(shot.isEmpty());
    // The picture shows the four classes, the ticked second one light blue (0xFFA0A0).
    EXPECT_EQ(grid->Data().RowCount(), 4);
    const auto shown = [&](int gridRow) {
        const QRect cell = grid->CellRect(gridRow, grid->Column(ColCode).position + 1);
        return zq::test::ShotColor(shot, view->window(), grid, QPoint(cell.right() - 3, cell.center().y()));
    };
    EXPECT_EQ(shown(2), QColor(160, 160, 255));
    EXPECT_EQ(shown(3), QColor(Qt::white));
}

} // namespace
