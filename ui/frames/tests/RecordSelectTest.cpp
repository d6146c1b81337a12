// The record select dialog against the sample database.
#include "FrameTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CExtCombo.h"
#include "ui/CExtListCtrl.h"
#include "ui/frames/CRecordSelectDlg2.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zq::frametest;
using namespace zq::frames;

namespace {

// Checks how the record select dialog builds its search, lists what it finds and keeps a selection
// within its bounds, against a real database. Two plain tests try the statement text and the
// column probe on their own. The fixture gives a dialog three allowed types over two tables; a
// test sets its limits, runs OnInitDialog, then searches, adds and removes through the dialog's
// own handlers. Message boxes are answered by the fixture, and the last text kept there tells what
// the user would have been shown.
class RecordSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made.
        zq::test::ensureApplication();
        scope = std::make_unique<FrameTestScope>();
        dlg = std::make_unique<CRecordSelectDlg2>();
        // The item table gets two object types and table 30 gets one, so the type box can be tried
        // both with "All..." and without it.
        dlg->types.Add({ItemTable, 1, 0});
        dlg->types.Add({ItemTable, 2, 0});
        dlg->types.Add({30, 1, 0});
    }
    // Expects OnInitDialog to have run. The rows are counted as soon as SearchName returns, so the
    // search has to be finished by then.
    int Search(const QString& text)
    {
        dlg->FindEdit()->setText(text);
        dlg->SearchName();
        return dlg->ResultList()->topLevelItemCount();
    }
    // Declared before the dialog and therefore destroyed after it: members go in reverse order.
    std::unique_ptr<FrameTestScope> scope;
    std::unique_ptr<CRecordSelectDlg2> dlg;
    zq::MessageAnswerer answers {IDOK};
};

TEST(RecordSearchStatement, TakesTrustedNamesAndOneParameter)
{
    // The table and column become part of the text, while the searched words stay a parameter. The
    // doubled backslash is one backslash in the SQL, the escape character for LIKE.
    EXPECT_EQ(RecordSearchStatement(QStringLiteral("T_ITEM"), QStringLiteral("NAME"), 0),
              QStringLiteral("SELECT t.ID, t.REG_ID FROM T_ITEM t, REGISTRATION r WHERE t.\"NAME\" LIKE ? ESCAPE '\\' "
                             "AND r.ID = t.REG_ID"));
    // A multi-language text: its original or one of its translations.
    const QString multi = RecordSearchStatement(QStringLiteral("T_ITEM"), QStringLiteral("NAME"), 0, SearchKindString2);
    EXPECT_TRUE(multi.contains("FROM STRING2 s WHERE s.ID = t.\"NAME\" AND s.NAME LIKE ? ESCAPE"));
    EXPECT_TRUE(multi.contains("FROM STRING_LOCAL2 l WHERE l.STRING = t.\"NAME\" AND l.NAME LIKE ? ESCAPE"));
    // The same words are looked for in the originals and in the translations, so the caller has
    // two parameters to bind instead of one.
    EXPECT_EQ(multi.count(QLatin1Char('?')), 2);
    // Object type 0 adds no condition, as the first statement shows; any other type is appended at
    // the end.
    EXPECT_TRUE(RecordSearchStatement(QStringLiteral("T_ITEM"), QStringLiteral("NAME"), 2).endsWith(" AND r.OTYPE = 2"));
    // A quote inside a column name is doubled, so A"B stays one quoted identifier.
    EXPECT_TRUE(RecordSearchStatement(QStringLiteral("T_ITEM"), QStringLiteral("A\"B"), 0).contains("t.\"A\"\"B\""));
    // A table name that is no plain identifier, or an empty column, yields an empty statement
    // instead of a broken one.
    EXPECT_TRUE(RecordSearchStatement(QStringLiteral("T_ITEM; DROP"), QStringLiteral("NAME"), 0).isEmpty());
    EXPECT_TRUE(RecordSearchStatement(QStringLiteral("T_ITEM"), QString(), 0).isEmpty());
}

// The search binds its text in the encoding the column stores: the column's
// description tells, and describing a source reads none of its rows (a
// procedure that fails once run is described all the same).
TEST(ColumnProbe, TellsStoredTextColumnsWithoutReadingRows)
{
    CExtDatabase* db = Database();
    // W differs from S in its length, 100 against 250, and is expected to be refused, so being a
    // VARCHAR is not enough.
    Execute("CREATE TABLE T_PROBE (S VARCHAR(250), L VARCHAR(2050), C CHAR(250), W VARCHAR(100), N INTEGER, "
            "TX BLOB SUB_TYPE TEXT)");
    Execute("INSERT INTO T_PROBE (S, N) VALUES ('a', 1)");
    Execute("CREATE EXCEPTION E_PROBE_READ 'the probe ran the procedure'");
    // The exception is raised before SUSPEND, so fetching even one row would fail. A true answer
    // for P_PROBE.S can then come from the description alone.
    Execute("CREATE PROCEDURE P_PROBE RETURNS (S VARCHAR(250), N INTEGER) AS BEGIN EXCEPTION E_PROBE_READ; SUSPEND; END");
    struct Case { const char* table; const char* column; bool stored; };
    // Unknown columns, malformed table names and empty names must answer false rather than throw.
    const Case cases[] = {
        {"T_PROBE", "S", true},  {"T_PROBE", "L", true},        {"T_PROBE", "C", true},
        {"T_PROBE", "W", false}, {"T_PROBE", "N", false},       {"T_PROBE", "TX", false},
        {"T_PROBE", "NO_SUCH", false}, {"T_PROBE t; DROP", "S", false}, {"T_PROBE", "", false},
        {"P_PROBE", "S", true},  {"P_PROBE", "N", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(IsStoredTextColumn(db, QString::fromUtf8(c.table), QString::fromUtf8(c.column)), c.stored);
    }
}

TEST_F(RecordSelectTest, InitialisesKindsTypesAndColumns)
{
    dlg->maxCount = 1;
    dlg->OnInitDialog();
    EXPECT_EQ(dlg->TableBox()->count(), 2);
    EXPECT_EQ(dlg->TableBox()->itemText(0), QStringLiteral("Item"));
    // Two object types: "All..." is added and chosen.
    EXPECT_EQ(dlg->TypeBox()->count(), 3);
    EXPECT_EQ(dlg->TypeBox()->GetSelKey(), 0);
    EXPECT_EQ(dlg->ColumnBox()->itemText(0), QStringLiteral("Name"));
    EXPECT_EQ(dlg->SelectionTabs()->count(), 3);
    EXPECT_EQ(dlg->SelectionTabs()->tabText(0), QStringLiteral("All"));
    // One object type: it is chosen and no "All..." appears.
    dlg->TableBox()->setCurrentIndex(1);
    // The handler is called directly, so the check does not hang on a signal from the box.
    dlg->OnTableChanged();
    EXPECT_EQ(dlg->TypeBox()->count(), 1);
}

TEST_F(RecordSelectTest, SearchBindsTheTextAndTakesItsWildcardsLiterally)
{
    dlg->OnInitDialog();
    struct Case { const char* text; int otype; int rows; };
    // Taken as a wildcard, "Item 0%" would match at least the 9 rows that "Item 00" finds; the
    // expected 0 shows that it is escaped.
    const Case cases[] = {
        {"Item 00", 0, 9},
        {"Item 0_1", 0, 0},   // _ is a plain character
        {"Item 0%", 0, 0},    // so is %
        {"", 0, 30 + 6},      // every row with a name
        {"Item", 2, 15},      // one object type
        {"x' OR '1'='1", 0, 0},
        {"Av", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this the text of an earlier case would remain, and a case that finds rows
        // expects no text at all.
        answers.Clear();
        dlg->TypeBox()->SelectItem(c.otype);
        EXPECT_EQ(Search(QString::fromUtf8(c.text)), c.rows);
        EXPECT_EQ(answers.LastText(), c.rows ? QString() : QStringLiteral("No data found"));
    }
}

TEST_F(RecordSelectTest, GridmaxLimitsTheResultAndZeroMeansNoLimit)
{
    dlg->OnInitDialog();
    // Set after OnInitDialog and changed between searches, so the limit has to be read anew at
    // each search.
    Host().options[QStringLiteral("gridmax")] = 10;
    // One row past the limit stays in the list: 11 for a limit of 10, while the message names 10.
    EXPECT_EQ(Search(QStringLiteral("Item")), 11);
    EXPECT_EQ(answers.LastText(), QStringLiteral("More than 10 records found. Result is truncated"));
    for (int limit : {0, -1}) {
        answers.Clear();
        Host().options[QStringLiteral("gridmax")] = limit;
        EXPECT_EQ(Search(QStringLiteral("Item")), 30);
        EXPECT_EQ(answers.Count(), 0);
    }
}

TEST_F(RecordSelectTest, AddingSwitchesTabsAndStopsAtTheMaximum)
{
    dlg->maxCount = 2;
    dlg->OnInitDialog();
    dlg->SelectionTabs()->setCurrentIndex(2);  // the language tab
    Search(QStringLiteral("Apple"));
    // No row is picked by hand here: the test relies on the search leaving the found row ready to
    // be added.
    dlg->AddSelected();
    ASSERT_EQ(dlg->selection.GetSize(), 1);
    EXPECT_EQ(dlg->selection[0], Apple);
    EXPECT_EQ(dlg->SelectionTabs()->currentIndex(), 1);  // the tab of the item table
    // Adding it again only selects it.
    dlg->AddSelected();
    EXPECT_EQ(dlg->selection.GetSize(), 1);
    Search(QStringLiteral("Item 01"));
    dlg->ResultList()->selectAll();
    // One of the two places is taken by Apple, so a single row still fits; the rest is refused
    // with the message.
    dlg->AddSelected();
    EXPECT_EQ(dlg->selection.GetSize(), 2);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Maximum number of selected records reached"));
    // Rows may still be selected from the adding, and RemoveSelected would take them along;
    // exactly one is to go.
    dlg->SelectionList()->clearSelection();
    dlg->SelectionList()->topLevelItem(0)->setSelected(true);
    dlg->RemoveSelected();
    EXPECT_EQ(dlg->selection.GetSize(), 1);
    dlg->ClearSelection();
    EXPECT_EQ(dlg->SelectionList()->topLevelItemCount(), 0);
}

TEST_F(RecordSelectTest, OkAcceptsOnlyASelectionWithinTheBounds)
{
    struct Case { int min; int max; int selected; bool accepted; QString message; };
    const Case cases[] = {
        {1, 1, 0, false, QStringLiteral("One record must be selected")},
        {1, 1, 1, true, QString()},
        {0, 1, 0, true, QString()},
        {2, 3, 1, false, QStringLiteral("Wrong number of records selected.\nMinimum is: 2\nMaximum is: 3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << " " << c.max << " " << c.selected);
        answers.Clear();
        // A fresh dialog for each case, so no selection or limit carries over.
        CRecordSelectDlg2 d;
        d.types.Add({ItemTable, 1, 0});
        d.minCount = c.min;
        d.maxCount = c.max;
        for (int i = 0; i < c.selected; ++i)
            d.selection.Add(6001 + i);
        // Set up before exec, which blocks until the dialog closes. A refused accept leaves the
        // dialog visible, and the reject then closes it; otherwise exec would not return.
        zq::test::whenModal([](QDialog* dialog) {
            dialog->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        const int result = d.exec();
        EXPECT_EQ(result == QDialog::Accepted, c.accepted);
        EXPECT_EQ(answers.LastText(), c.message);
    }
}

TEST_F(RecordSelectTest, ADatabaseErrorIsLoggedAndAskedInTheProgressDialog)
{
    dlg->OnInitDialog();
    // The column with key 2 is one whose search fails in this database, which is how the error is
    // brought about.
    dlg->ColumnBox()->SelectItem(2);
    const int logged = zq::RootLog().GetCount();
    EXPECT_EQ(Search(QStringLiteral("Item")), 0);
    QString error;
    // Keeps the last matching entry, the one closest to this search.
    for (const auto& entry : zq::RootLog().GetEntries())
        if (entry.source == QStringLiteral("CRecordSelectDlg2::SearchName"))
            error = entry.text;
    ASSERT_FALSE(error.isEmpty());
    EXPECT_GT(zq::RootLog().GetCount(), logged);
    // The progress dialog's question (OK only) went to the installed answer
    // instead of a window, then the empty result was reported.
    const auto messages = answers.Messages();
    // Stops here when there are fewer than two messages, since the index below would wrap around
    // in unsigned arithmetic.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].text, error);
    EXPECT_EQ(answers.LastText(), QStringLiteral("No data found"));
}

TEST_F(RecordSelectTest, EnterInTheFindFieldSearches)
{
    dlg->OnInitDialog();
    dlg->FindEdit()->setText(QStringLiteral("Item 02"));
    // SearchName is not called by the test, so the ten rows can come only from the key.
    QTest::keyClick(dlg->FindEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg->ResultList()->topLevelItemCount(), 10);
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace
