// The detail fill over a real account: bookmarks replaced with their
// formatting kept, blank and unknown expressions, TABLE1 / TABLE2 lists, and
// a syntax error that replaces nothing.
#include "modules/export/word/fill/tests/WordFillTestSupport.h"

using namespace zq::wordtest;

namespace {

// Four run properties on one run. The value that takes the place of the bookmark's text has to
// carry all four, which the first test looks up by name on the run holding "Cy".
const QString Formatted = QStringLiteral(R"(<w:b/><w:color w:val="FF0000"/><w:highlight w:val="yellow"/><w:u w:val="single"/>)");

// Builds a two-column table with the bookmarked directive in its first row and the template row
// last. The offset is how far the template row lies below the directive: 1 for TABLE1, 2 for
// TABLE2. With 2 a header row goes in between; any other value gives the layout for 1. The empty
// paragraph keeps the table apart from whatever a test adds after it.
QString ListRows(const QString& directive, int offset, const QString& expression)
{
    // Id 9 stays clear of ids 1 and 2, which the syntax error test gives to its own bookmarks
    // behind this table.
    QString rows = Row(Cell(Para(Bookmarked(9, QStringLiteral("Dir"), directive))) + TextCell(QStringLiteral("Phone")));
    if (offset == 2)
        rows += Row(TextCell(QStringLiteral("Name")) + TextCell(QStringLiteral("Phone")));
    // The template row has no bookmark and no angle brackets: the fill finds it by its distance
    // from the directive, and its cells are bare expressions.
    rows += Row(TextCell(expression) + TextCell(QStringLiteral("PHONE")));
    return Table(2, rows) + Para(QString());
}

// Angle brackets and the blanks inside them are not part of the expression, so "< COMPANY_ADDNAME
// >" gives Burg. A blank expression gives an empty text and no message. FIRST_NAME adds nothing
// for this account, so the joined expression comes down to its literal "!".
TEST_F(WordFillConnected, DetailReplacesBookmarksKeepingTheirFormatting)
{
    const QString body = Para(TextRun(QStringLiteral("Dear ")) + Bookmarked(1, QStringLiteral("Name"), QStringLiteral("<FULL_NAME>"), Formatted)) +
                         Para(Bookmarked(2, QStringLiteral("Detail"), QStringLiteral("< COMPANY_ADDNAME >"), QStringLiteral("<w:i/>"))) +
                         Para(Bookmarked(3, QStringLiteral("Blank"), QStringLiteral("<  >"))) +
                         Para(Bookmarked(4, QStringLiteral("Joined"), QStringLiteral("<FIRST_NAME + \"!\">")));
    ASSERT_TRUE(Fill(zq::word::MakeDetailFill(), body, {Cy}));
    EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'|').toStdString();

    const zq::docx::DocxDocument result = Reopened(document);
    QStringList texts;
    // The bookmarks must outlive the replacement of their text, so they are read back by name, in
    // document order, rather than from the paragraphs.
    for (const zq::docx::BookmarkRef& b : result.bookmarks())
        texts.push_back(result.bookmarkName(b) + QLatin1Char('=') + result.bookmarkText(b));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Name=Cy"), QStringLiteral("Detail=Burg"), QStringLiteral("Blank="),
                                  QStringLiteral("Joined=!")}));
    // "Dear " stands in the same paragraph but outside the bookmark, and must stay as it was.
    EXPECT_EQ(BodyParagraphs(result).first(), QStringLiteral("Dear Cy"));
    const QStringList properties = RunPropertiesOf(result, QStringLiteral("Cy"));
    for (const char* p : {"w:b", "w:color=FF0000", "w:highlight=yellow", "w:u=single"})
        EXPECT_TRUE(properties.contains(QString::fromLatin1(p))) << p << " in " << properties.join(u' ').toStdString();
    EXPECT_TRUE(RunPropertiesOf(result, QStringLiteral("Burg")).contains(QStringLiteral("w:i")));
    ExportScreenshot(document, QStringLiteral("detail"));
}

// The expected text has lost its brackets: "<FULL_NAME>" becomes "FULL_NAME". That tells a
// bookmark that was handled without a value from one that was not touched at all.
TEST_F(WordFillConnected, DetailLeavesAnUnansweredExpressionsText)
{
    // A record the worker does not answer: every expression keeps its text.
    const QString body = Para(Bookmarked(1, QStringLiteral("Name"), QStringLiteral("<FULL_NAME>")));
    ASSERT_TRUE(Fill(zq::word::MakeDetailFill(), body, {9199999}));
    EXPECT_EQ(BodyParagraphs(Reopened(document)), QStringList{QStringLiteral("FULL_NAME")});
}

// Each case fills the same kind of table and compares all that is left of it. After a complete
// fill the directive's own cell reads as the directive again, which is why the expected rows begin
// with it.
TEST_F(WordFillConnected, DetailTableDirectives)
{
    struct Case {
        const char* name;
        QString directive;
        int offset;
        std::vector<std::int64_t> rIDs;
        // The tables left in the document, each as rows of cell texts. An empty list means that
        // the table itself is gone, not that it has no rows.
        std::vector<TableTexts> expected;
    };
    const QStringList head = {QString(), QStringLiteral("Phone")};
    const Case cases[] = {
        // Rows above the template row, which goes.
        {"TABLE1(1)", QStringLiteral("TABLE1(1)"), 1, {Cy}, {{{QStringLiteral("TABLE1(1)"), QStringLiteral("Phone")}, {QStringLiteral("Cy"), QStringLiteral("333")}}}},
        // An empty answer with the flag set takes the whole table.
        {"TABLE1(1) empty", QStringLiteral("TABLE1(1)"), 1, {}, {}},
        // Without the flag only the template row goes.
        {"TABLE1(0) empty", QStringLiteral("TABLE1(0)"), 1, {}, {{{QStringLiteral("TABLE1(0)"), QStringLiteral("Phone")}}}},
        // TABLE2: the row between stays as a header.
        {"TABLE2(1)", QStringLiteral("TABLE2(1)"), 2, {Cy},
         {{{QStringLiteral("TABLE2(1)"), QStringLiteral("Phone")}, {QStringLiteral("Name"), QStringLiteral("Phone")},
           {QStringLiteral("Cy"), QStringLiteral("333")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString body = ListRows(c.directive, c.offset, QStringLiteral("FULL_NAME"));
        // Expectations rather than assertions, so one failing case does not hide the others. The
        // loop counts on Fill giving each case its own document and messages.
        EXPECT_TRUE(Fill(zq::word::MakeDetailFill(), body, c.rIDs));
        EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'|').toStdString();
        EXPECT_EQ(TablesOf(Reopened(document)), c.expected);
    }
}

TEST_F(WordFillConnected, DetailGoesOnAfterATableTookSeveralBookmarks)
{
    // The first bookmark's table goes whole with two bookmarks; the walk
    // goes on with the bookmark after it.
    const QString body = Table(2, Row(Cell(Para(Bookmarked(1, QStringLiteral("Dir"), QStringLiteral("TABLE1(1)")))) + TextCell(QStringLiteral("h"))) +
                                      Row(Cell(Para(Bookmarked(2, QStringLiteral("Row"), QStringLiteral("FULL_NAME")))) + TextCell(QStringLiteral("PHONE")))) +
                         Para(Bookmarked(3, QStringLiteral("After"), QStringLiteral("<FULL_NAME>")));
    // No record is selected, so the answer is empty and the flag 1 removes the table together with
    // the bookmarks Dir and Row.
    ASSERT_TRUE(Fill(zq::word::MakeDetailFill(), body, {}));
    EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'|').toStdString();
    const zq::docx::DocxDocument result = Reopened(document);
    EXPECT_TRUE(TablesOf(result).empty());
    // The missing brackets prove that the walk reached After. Had it gone past this bookmark, the
    // paragraph would still read "<FULL_NAME>".
    EXPECT_EQ(BodyParagraphs(result), QStringList{QStringLiteral("FULL_NAME")});
}

TEST_F(WordFillConnected, DetailFillsABookmarkInsideAnotherInItsOwnTurn)
{
    // The outer bookmark's value keeps the inner bookmark, moved to the end
    // inside it; the inner one then takes its own slot and the next bookmark
    // the slot after that.
    const QString body = Para(Start(1, QStringLiteral("Outer")) + TextRun(QStringLiteral("<FULL_NAME + ")) +
                              Start(2, QStringLiteral("Inner")) + TextRun(QStringLiteral("COMPANY_ADDNAME")) + End(2) +
                              TextRun(QStringLiteral(">")) + End(1)) +
                         Para(Bookmarked(3, QStringLiteral("After"), QStringLiteral("<FULL_NAME>")));
    // The outer text is read across the inner bookmark as "<FULL_NAME + COMPANY_ADDNAME>" and
    // gives "CyBurg". The inner bookmark, now at the end of it, then receives its own "Burg", so
    // the outer one reads "CyBurgBurg". If the slots slipped by one, After would not show "Cy".
    ASSERT_TRUE(Fill(zq::word::MakeDetailFill(), body, {Cy}));
    EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'|').toStdString();
    const zq::docx::DocxDocument result = Reopened(document);
    QStringList texts;
    for (const zq::docx::BookmarkRef& b : result.bookmarks())
        texts.push_back(result.bookmarkName(b) + QLatin1Char('=') + result.bookmarkText(b));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Outer=CyBurgBurg"), QStringLiteral("Inner=Burg"), QStringLiteral("After=Cy")}));
    EXPECT_EQ(BodyParagraphs(result), (QStringList{QStringLiteral("CyBurgBurg"), QStringLiteral("Cy")}));
}

// The fill works in two passes: the first exports tables and takes in the expressions, the second
// writes the values. An error in the first pass therefore leaves even the good expression before
// it unwritten.
TEST_F(WordFillConnected, DetailSyntaxErrorReplacesNoBookmark)
{
    // The table export of the first bookmark is done before the second
    // bookmark's expression fails; it stays, and no bookmark is replaced.
    const QString body = ListRows(QStringLiteral("TABLE1(1)"), 1, QStringLiteral("FULL_NAME")) +
                         Para(Bookmarked(1, QStringLiteral("Name"), QStringLiteral("<FULL_NAME>"))) +
                         Para(Bookmarked(2, QStringLiteral("Bad"), QStringLiteral("<PHONE +>")));
    EXPECT_FALSE(Fill(zq::word::MakeDetailFill(), body, {Cy}));
    ASSERT_EQ(messages.size(), 1u);
    // The message opens with the failing expression in its brackets, so a user can find it in the
    // template.
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("<PHONE +> - Error: "))) << messages[0].text.toStdString();
    const zq::docx::DocxDocument result = Reopened(document);
    // The directive's row and the one row for Cy, which took the template row's place.
    EXPECT_EQ(TablesOf(result).at(0).size(), 2u);
    QStringList texts;
    for (const zq::docx::BookmarkRef& b : result.bookmarks())
        texts.push_back(result.bookmarkText(b));
    // The directive's bookmark is already empty, since its table was exported. The other two still
    // hold their bracketed text, as the second pass did not run.
    EXPECT_EQ(texts, (QStringList{QString(), QStringLiteral("<FULL_NAME>"), QStringLiteral("<PHONE +>")}));
}

// Three ways in which a directive can be wrong: it stands in the template row itself, the table
// ends before the row it points to, or its argument has the wrong type. TABLE2(1) in a table of
// one row is the second kind, as the template row would have to be the third.
TEST_F(WordFillConnected, DetailReportsBadDirectives)
{
    struct Case {
        const char* name;
        QString body;
        QString message;
    };
    const Case cases[] = {
        {"directive in the template row", ListRows(QStringLiteral("TABLE1(1)"), 1, QStringLiteral("TABLE2(0)")),
         QStringLiteral("<TABLE2(0)> - Error: A directive is not allowed in a list row.")},
        {"no template row", Table(1, Row(Cell(Para(Bookmarked(1, QStringLiteral("D"), QStringLiteral("TABLE2(1)")))))) + Para(QString()),
         QStringLiteral("<TABLE2> - Error: The table has no template row.")},
        {"bad directive arguments", ListRows(QStringLiteral("TABLE1(\"x\")"), 1, QStringLiteral("FULL_NAME")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Fill(zq::word::MakeDetailFill(), c.body, {Cy}));
        // An assertion, because the lines below read the first message. It also holds the fill to
        // one report per failure.
        ASSERT_EQ(messages.size(), 1u);
        // A case that names no exact ending is held only to the " - Error: " marker on the next
        // line.
        EXPECT_TRUE(messages[0].text.endsWith(c.message)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral(" - Error: "))) << messages[0].text.toStdString();
        // A failed fill must still leave a document that can be opened again; the reopened copy
        // itself is not needed.
        Reopened(document);
    }
}

} // namespace
