// Tables around bookmarks: finding the table and cell, merged cells reported
// as absent, cell text, and the row operations a list export makes.
#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/tests/DocxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace zq::docx::test {
namespace {

const QString Bold = QStringLiteral("<w:b/>");
const QString Shaded = QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="DDDDDD"/>)");
// The cell takes up two columns of the table grid, so its row holds fewer cells than the grid has
// columns.
const QString SpanTwo = QStringLiteral(R"(<w:gridSpan w:val="2"/>)");
// A vertical merge begins at the cell marked "restart" and runs down through the cells whose
// w:vMerge has no value.
const QString MergeStart = QStringLiteral(R"(<w:vMerge w:val="restart"/>)");
const QString MergeGoesOn = QStringLiteral("<w:vMerge/>");

QString TextCell(const QString& text, const QString& cellProperties = QString())
{
    return Cell(Para(TextRun(text)), cellProperties);
}

// A list template: a header row, then a template row whose first cell holds
// the bookmark; a merged table; a nested table; a bookmark outside tables.
QString ListTemplateBody()
{
    // The three template cells differ on purpose: the first has shading, bold text and the
    // bookmark, the second two paragraphs, the third a merge field. The total row below shows
    // whether rows are added and removed in the right place.
    const QString list = Table(3, Row(TextCell(QStringLiteral("Name")) + TextCell(QStringLiteral("City")) + TextCell(QStringLiteral("Phone")))
                                      + Row(Cell(Para(Start(1, QStringLiteral("List")) + TextRun(QStringLiteral("<NAME>"), Bold) + End(1)), Shaded)
                                            + Cell(Para(TextRun(QStringLiteral("<CITY>"))) + Para(TextRun(QStringLiteral("<ZIP>"))))
                                            + Cell(Para(Field(QStringLiteral(" MERGEFIELD PHONE "), QStringLiteral("<PHONE>")))))
                                      + Row(TextCell(QStringLiteral("total")) + TextCell(QString()) + TextCell(QString())));
    // Three grid columns throughout, but the first row has only two cells because A spans two, and
    // the last row's first cell belongs to C above it. The bookmark sits in the last cell, round
    // G.
    const QString merged = Table(3, Row(TextCell(QStringLiteral("A"), SpanTwo) + TextCell(QStringLiteral("B")))
                                        + Row(TextCell(QStringLiteral("C"), MergeStart) + TextCell(QStringLiteral("D")) + TextCell(QStringLiteral("E")))
                                        + Row(TextCell(QString(), MergeGoesOn) + TextCell(QStringLiteral("F"))
                                              + Cell(Para(Start(2, QStringLiteral("Merged")) + TextRun(QStringLiteral("G")) + End(2)))));
    // The bookmark is in the inner, one-column table, which itself lies in the second cell of the
    // two-column outer one.
    const QString inner = Table(1, Row(Cell(Para(Start(3, QStringLiteral("Nested")) + TextRun(QStringLiteral("deep")) + End(3)))));
    // A cell has to end with a paragraph, so an empty one follows the inner table.
    const QString outer = Table(2, Row(TextCell(QStringLiteral("left")) + Cell(inner + Para(QString()))));
    // Empty paragraphs keep neighbouring tables apart. The list table comes first, and a later
    // test takes it from the saved part by that position.
    return Para(Start(4, QStringLiteral("Outside")) + TextRun(QStringLiteral("text")) + End(4)) + list + Para(QString()) + merged
         + Para(QString()) + outer + Para(QString());
}

struct Fixture {
    // Each Fixture parses a document of its own, so a test can change it without touching another.
    DocxDocument document = DocxDocument::fromBytes(DocxWithBody(ListTemplateBody()), QStringLiteral("list.docx"));

    BookmarkRef bookmark(const QString& name) const
    {
        for (const BookmarkRef& b : document.bookmarks()) {
            if (document.bookmarkName(b) == name)
                return b;
        }
        // An unknown name is recorded as a failure and an empty reference goes back; the test
        // itself runs on.
        ADD_FAILURE() << "no bookmark " << name.toStdString();
        return {};
    }
    // The bookmark must lie in a table: value() throws std::bad_optional_access otherwise.
    TableRef table(const QString& name) const { return document.findTable(bookmark(name)).value(); }
};

std::vector<QString> RowTexts(const DocxDocument& document, const TableRef& table, int row)
{
    std::vector<QString> texts;
    const RowRef r = document.row(table, row);
    // Columns count from 1 up to the column count of the whole table, so a row with fewer cells is
    // filled up with "(none)". That keeps an absent cell apart from one that is there but empty.
    for (int c = 1; c <= document.columnCount(table); ++c)
        texts.push_back(document.cellExists(r, c) ? document.cellText(r, c) : QStringLiteral("(none)"));
    return texts;
}

TEST(DocxTables, TheTableAndCellOfABookmark)
{
    Fixture f;
    EXPECT_FALSE(f.document.findTable(f.bookmark(QStringLiteral("Outside"))).has_value());

    // Nested expects one row and two columns, which is the outer table: findTable gives the
    // outermost table round a bookmark, and not the one-column table directly about it. Merged has
    // three columns although its first row has two cells.
    const struct {
        const char* bookmark;
        int rows;
        int columns;
        int cellRow;
    } cases[] = {{"List", 3, 3, 2}, {"Merged", 3, 3, 3}, {"Nested", 1, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookmark);
        const BookmarkRef bookmark = f.bookmark(QString::fromLatin1(c.bookmark));
        const std::optional<TableRef> table = f.document.findTable(bookmark);
        // ASSERT ends the test here, because the lines below dereference the optional.
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(f.document.rowCount(*table), c.rows);
        EXPECT_EQ(f.document.columnCount(*table), c.columns);
        // For Nested this is the outer table's cell that contains the inner table, so its row is
        // 1.
        const std::optional<CellRef> cell = f.document.findCell(bookmark, *table);
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(f.document.rowIndex(*cell), c.cellRow);
    }
    // The bookmark of one table is in no cell of another.
    EXPECT_FALSE(f.document.findCell(f.bookmark(QStringLiteral("List")), f.table(QStringLiteral("Merged"))).has_value());
}

TEST(DocxTables, MergedCellsAreAbsent)
{
    Fixture f;
    const TableRef merged = f.table(QStringLiteral("Merged"));
    // Columns count the cells of a row from the left, not grid columns. A column out of range,
    // such as 0 or 4, is answered with false.
    const struct {
        int row;
        int column;
        bool exists;
    } cases[] = {
        {1, 1, true},  {1, 2, true}, {1, 3, false},  // A spans two grid columns: B is the second cell
        {2, 1, true},  {2, 2, true}, {2, 3, true},
        {3, 1, false}, {3, 2, true}, {3, 3, true},  // the first cell continues C's merge
        {1, 0, false}, {2, 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.document.cellExists(f.document.row(merged, c.row), c.column), c.exists) << c.row << "," << c.column;
    EXPECT_EQ(RowTexts(f.document, merged, 1), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("(none)")}));
    // Unlike a column asked of cellExists, a row number outside 1 to 3 throws.
    EXPECT_THROW(f.document.row(merged, 4), DocxError);
    EXPECT_THROW(f.document.row(merged, 0), DocxError);
    // An absent cell may be asked about but neither read nor written: the first call aims at the
    // cell that continues C's merge, the second at the third cell row 1 does not have.
    EXPECT_THROW(f.document.cellText(f.document.row(merged, 3), 1), DocxError);
    EXPECT_THROW(f.document.setCellText(f.document.row(merged, 1), 3, QStringLiteral("x")), DocxError);
}

TEST(DocxTables, CellTextShowsFieldResultsAndParagraphs)
{
    Fixture f;
    const TableRef list = f.table(QStringLiteral("List"));
    // Paragraphs of a cell are joined with a CR, and a field gives its result, <PHONE>, without
    // the instruction.
    EXPECT_EQ(RowTexts(f.document, list, 2),
              (std::vector<QString>{QStringLiteral("<NAME>"), QStringLiteral("<CITY>\r<ZIP>"), QStringLiteral("<PHONE>")}));
    EXPECT_EQ(RowTexts(f.document, list, 3), (std::vector<QString>{QStringLiteral("total"), QString(), QString()}));
}

// What a list export does: one row per record above the template row, then
// the template row goes.
void FillList(DocxDocument& document, const BookmarkRef& bookmark, const std::vector<std::vector<QString>>& records)
{
    const TableRef table = document.findTable(bookmark).value();
    // The cell is kept as a handle and its row number asked for again on each pass, because every
    // inserted row pushes the template down: it is row 2 at first, then 3, then 4. A number kept
    // from the start would point at the wrong row.
    const CellRef cell = document.findCell(bookmark, table).value();
    for (const auto& values : records) {
        // Inserting just above the template puts the records in their given order.
        const RowRef added = document.insertRowBefore(document.row(table, document.rowIndex(cell)));
        for (size_t c = 0; c < values.size(); ++c)
            document.setCellText(added, int(c) + 1, values[c]);
    }
    // The template goes last, since the inserted rows are cloned from it. After three records it
    // is row 5.
    document.deleteRow(document.row(table, document.rowIndex(cell)));
}

TEST(DocxTables, InsertedRowsCloneTheFormattingWithoutBookmarks)
{
    Fixture f;
    const TableRef list = f.table(QStringLiteral("List"));
    const int bookmarks = f.document.bookmarkCount();
    FillList(f.document, f.bookmark(QStringLiteral("List")),
             {{QStringLiteral("Ann"), QStringLiteral("Oslo"), QStringLiteral("1")},
              {QStringLiteral("Bob"), QStringLiteral("Rome\r\nItaly"), QStringLiteral("2")},
              {QStringLiteral("Cid"), QString(), QStringLiteral("3") + QChar(0x1F) + QChar(0xFFFF)}});

    // Three rows at first, three added and the template taken away make five.
    EXPECT_EQ(f.document.rowCount(list), 5);
    EXPECT_EQ(RowTexts(f.document, list, 1), (std::vector<QString>{QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Phone")}));
    EXPECT_EQ(RowTexts(f.document, list, 2), (std::vector<QString>{QStringLiteral("Ann"), QStringLiteral("Oslo"), QStringLiteral("1")}));
    // A line break set as CR LF reads back as LF, while a paragraph boundary reads as CR.
    EXPECT_EQ(RowTexts(f.document, list, 3), (std::vector<QString>{QStringLiteral("Bob"), QStringLiteral("Rome\nItaly"), QStringLiteral("2")}));
    // U+001F and U+FFFF are not allowed in XML 1.0; they are dropped from the value and "3" is
    // left.
    EXPECT_EQ(RowTexts(f.document, list, 4), (std::vector<QString>{QStringLiteral("Cid"), QString(), QStringLiteral("3")}));
    EXPECT_EQ(RowTexts(f.document, list, 5), (std::vector<QString>{QStringLiteral("total"), QString(), QString()}));
    // The template row's bookmark went with it; the copies never had one.
    EXPECT_EQ(f.document.bookmarkCount(), bookmarks - 1);

    const QDomDocument saved = MainPartOf(f.document.toBytes());
    const QDomElement table = ElementsNamed(saved, QStringLiteral("w:tbl")).at(0);
    // Starts at the second row to pass over the header, and stops before the total row, so just
    // the three inserted rows are checked.
    for (QDomElement row = table.firstChildElement(QStringLiteral("w:tr")).nextSiblingElement(QStringLiteral("w:tr")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("w:tr"))) {
        if (row.nextSiblingElement(QStringLiteral("w:tr")).isNull())
            break;  // the total row
        const QDomElement first = row.firstChildElement(QStringLiteral("w:tc"));
        EXPECT_EQ(first.firstChildElement(QStringLiteral("w:tcPr")).firstChildElement(QStringLiteral("w:shd")).attribute(QStringLiteral("w:fill")),
                  QStringLiteral("DDDDDD"));
        // The new text has to stand in a run that still has the bold of the template's <NAME>.
        const QDomElement run = first.firstChildElement(QStringLiteral("w:p")).firstChildElement(QStringLiteral("w:r"));
        EXPECT_FALSE(run.firstChildElement(QStringLiteral("w:rPr")).firstChildElement(QStringLiteral("w:b")).isNull());
        EXPECT_TRUE(row.elementsByTagName(QStringLiteral("w:bookmarkStart")).isEmpty());
        // Setting the third cell's text replaced the whole merge field, so no instruction may
        // remain.
        EXPECT_TRUE(row.elementsByTagName(QStringLiteral("w:instrText")).isEmpty());
    }
    EXPECT_EQ(DocxDocument::fromBytes(f.document.toBytes(), QStringLiteral("saved.docx")).bookmarkCount(), bookmarks - 1);
}

// Rows made in one go are the rows made one by one: the same saved part, for
// no row, one and several, and the template row keeps its place below them.
TEST(DocxTables, RowsInsertedInOneGoMatchRowsInsertedOneByOne)
{
    // Zero shows that an empty batch changes nothing, and three shows that the order of several
    // rows holds.
    for (const int count : {0, 1, 3}) {
        Fixture single;
        Fixture batch;
        // One handle serves all the single inserts, so it has to stay on the template row while
        // that row moves down.
        const RowRef singleTemplate = single.document.row(single.table(QStringLiteral("List")), 2);
        for (int i = 0; i < count; ++i)
            single.document.insertRowBefore(singleTemplate);
        const TableRef batchTable = batch.table(QStringLiteral("List"));
        const RowRef batchTemplate = batch.document.row(batchTable, 2);
        const std::vector<RowRef> rows = batch.document.insertRowsBefore(batchTemplate, count);
        // The loop below indexes the returned rows, so a wrong count has to stop the test here.
        ASSERT_EQ(int(rows.size()), count);
        for (int i = 0; i < count; ++i) {
            // The handles come back from top to bottom: the first is row 2, where the template
            // stood, the next row 3.
            EXPECT_EQ(rows[size_t(i)], batch.document.row(batchTable, 2 + i));
            // Different texts in the rows make a swapped order show up in the comparison of the
            // saved documents.
            batch.document.setCellText(rows[size_t(i)], 1, QStringLiteral("row %1").arg(i));
            single.document.setCellText(single.document.row(single.table(QStringLiteral("List")), 2 + i), 1,
                                        QStringLiteral("row %1").arg(i));
        }
        // With three rows added the template is row 5, and the handle taken beforehand still
        // equals it.
        EXPECT_EQ(batch.document.row(batchTable, 2 + count), batchTemplate);
        // Compares all entries of the two packages, not just the body.
        EXPECT_EQ(EntriesOf(batch.document.toBytes()), EntriesOf(single.document.toBytes())) << count << " rows";
    }
}

TEST(DocxTables, AnEmptyAnswerRemovesOnlyTheTemplateRow)
{
    Fixture f;
    const TableRef list = f.table(QStringLiteral("List"));
    // Without records nothing is inserted, and FillList only deletes the template; the header and
    // the total stay.
    FillList(f.document, f.bookmark(QStringLiteral("List")), {});
    EXPECT_EQ(f.document.rowCount(list), 2);
    EXPECT_EQ(RowTexts(f.document, list, 2), (std::vector<QString>{QStringLiteral("total"), QString(), QString()}));
}

TEST(DocxTables, DeletingRowsAndTables)
{
    Fixture f;
    const TableRef merged = f.table(QStringLiteral("Merged"));
    // Row 2 starts C's vertical merge; without it, row 3's first cell starts
    // a merge of its own instead of joining the header.
    f.document.deleteRow(f.document.row(merged, 2));
    EXPECT_EQ(f.document.rowCount(merged), 2);
    // This cell was absent while C's merge ran through it; with the start gone it counts as a cell
    // of its own.
    EXPECT_TRUE(f.document.cellExists(f.document.row(merged, 2), 1));
    // The row kept its three cells, so G is still the third.
    EXPECT_EQ(f.document.cellText(f.document.row(merged, 2), 3), QStringLiteral("G"));

    // The last row takes the table with it.
    f.document.deleteRow(f.document.row(merged, 1));
    // The former row 3 is row 1 by now, and the only one left.
    f.document.deleteRow(f.document.row(merged, 1));
    // The table went with its last row, so its handle is refused and does not report zero rows.
    EXPECT_THROW(f.document.rowCount(merged), DocxError);
    // Of the four bookmarks, Merged is gone, as it stood in the last deleted row.
    EXPECT_EQ(f.document.bookmarkCount(), 3);

    const TableRef outer = f.table(QStringLiteral("Nested"));
    // Removes the outer table with the inner one and the Nested bookmark, which leaves Outside and
    // List.
    f.document.deleteTable(outer);
    EXPECT_THROW(f.document.rowCount(outer), DocxError);
    EXPECT_EQ(f.document.bookmarkCount(), 2);

    const DocxDocument saved = DocxDocument::fromBytes(f.document.toBytes(), QStringLiteral("saved.docx"));
    EXPECT_EQ(saved.bookmarkCount(), 2);
    // Only the list table is left of the four the template had.
    EXPECT_EQ(ElementsNamed(MainPartOf(f.document.toBytes()), QStringLiteral("w:tbl")).size(), 1u);
}

TEST(DocxTables, ABookmarkSpanningADeletedRowLeavesNoHalf)
{
    // The bookmark starts in row 1 and ends in row 2, so deleting row 1 takes away its start
    // alone.
    DocxDocument document = DocxDocument::fromBytes(
        DocxWithBody(Table(1, Row(Cell(Para(Start(1, QStringLiteral("Span")) + TextRun(QStringLiteral("a")))))
                                  + Row(Cell(Para(TextRun(QStringLiteral("b")) + End(1)))))
                     + Para(TextRun(QStringLiteral("after")))),
        QStringLiteral("span.docx"));
    const TableRef table = document.findTable(document.bookmarks().at(0)).value();
    document.deleteRow(document.row(table, 1));
    EXPECT_EQ(document.bookmarkCount(), 0);
    const QDomDocument saved = MainPartOf(document.toBytes());
    // The end mark stood in the row that stays, and has to be removed along with its start.
    EXPECT_TRUE(ElementsNamed(saved, QStringLiteral("w:bookmarkEnd")).empty());
}

TEST(DocxTables, HandlesOfRemovedObjectsAreRefusedAndRemovedContentIsNotWritten)
{
    // A table lying wholly inside a bookmark whose text is replaced goes with
    // the old text; the bookmark inside it is kept, moved to the end.
    const QString inside = Table(1, Row(Cell(Para(Start(12, QStringLiteral("Inner")) + TextRun(QStringLiteral("x")) + End(12))))
                                      + Row(Cell(Para(TextRun(QStringLiteral("y"))))));
    DocxDocument document = DocxDocument::fromBytes(
        DocxWithBody(Para(Start(11, QStringLiteral("Outer")) + TextRun(QStringLiteral("before"))) + inside
                     + Para(TextRun(QStringLiteral("after")) + End(11))
                     + ListTemplateBody()),
        QStringLiteral("handles.docx"));
    const auto named = [&](const QString& name) {
        for (const BookmarkRef& b : document.bookmarks()) {
            if (document.bookmarkName(b) == name)
                return b;
        }
        ADD_FAILURE() << "no bookmark " << name.toStdString();
        return BookmarkRef();
    };
    // All handles are taken before any change, while their objects exist. Each is used again later
    // to see whether it is refused.
    const TableRef erased = document.findTable(named(QStringLiteral("Inner"))).value();
    const RowRef erasedRow = document.row(erased, 2);
    const TableRef list = document.findTable(named(QStringLiteral("List"))).value();
    const CellRef listCell = document.findCell(named(QStringLiteral("List")), list).value();
    const RowRef deletedRow = document.row(list, 2);
    const TableRef merged = document.findTable(named(QStringLiteral("Merged"))).value();
    // This row is never deleted by itself; it goes because its table does.
    const RowRef keptRow = document.row(merged, 3);

    // Outer runs from "before" across the whole inside table to "after", so the new text takes the
    // place of all three.
    document.replaceBookmarkText(named(QStringLiteral("Outer")), QStringLiteral("new"));
    EXPECT_EQ(document.bookmarkText(named(QStringLiteral("Outer"))), QStringLiteral("new"));
    // Inner outlives the table it was in, but has no text any more.
    EXPECT_EQ(document.bookmarkText(named(QStringLiteral("Inner"))), QString());
    document.deleteRow(deletedRow);
    document.deleteTable(merged);

    // One record makes one copy, so the copy is expected to hold the same tables as the document.
    const DocxDocument copy = document.merged(MergeData::fromBytes("PHONE\r\n1\r\n", QStringLiteral("data")));
    // The calls are wrapped in functions so that they run inside EXPECT_THROW and not while the
    // table is built. In the last two cases the handles are still valid for the original; it is
    // the copy that must refuse them.
    const struct {
        const char* what;
        std::function<void()> use;
    } cases[] = {
        {"table erased with a bookmark's text", [&] { document.rowCount(erased); }},
        {"row of that table", [&] { document.cellExists(erasedRow, 1); }},
        {"deleted row", [&] { document.cellText(deletedRow, 1); }},
        {"cell of the deleted row", [&] { document.rowIndex(listCell); }},
        {"row of a deleted table", [&] { document.setCellText(keptRow, 1, QStringLiteral("z")); }},
        {"table of the original in the merged copy", [&] { copy.rowCount(list); }},
        {"row of the original in the merged copy", [&] { copy.cellExists(document.row(list, 1), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.use(), DocxError);
    }
    // The handle the copy refused still works on its own document: the header and the total are
    // left.
    EXPECT_EQ(document.rowCount(list), 2);

    // What was taken out is not written: the part has its one root element,
    // and the saved document reads the same.
    const QByteArray bytes = document.toBytes();
    const QDomDocument saved = MainPartOf(bytes);
    // An element after the root would be removed content written out beside the document.
    EXPECT_TRUE(saved.documentElement().nextSiblingElement().isNull());
    // The list, the outer table and the inner one in it; the erased and the deleted table are
    // gone.
    EXPECT_EQ(ElementsNamed(saved, QStringLiteral("w:tbl")).size(), 3u);
    const QDomDocument savedCopy = MainPartOf(copy.toBytes());
    EXPECT_TRUE(savedCopy.documentElement().nextSiblingElement().isNull());
    EXPECT_EQ(ElementsNamed(savedCopy, QStringLiteral("w:tbl")).size(), 3u);
    const DocxDocument reopened = DocxDocument::fromBytes(bytes, QStringLiteral("saved.docx"));
    EXPECT_EQ(reopened.bookmarkCount(), document.bookmarkCount());
    // Opening the saved document and saving it again has to give the same main part, byte for
    // byte.
    EXPECT_EQ(EntriesOf(bytes).at(QStringLiteral("word/document.xml")), EntriesOf(reopened.toBytes()).at(QStringLiteral("word/document.xml")));
}

TEST(DocxTables, CellTextKeepsTheFirstParagraphAndRunFormattingWhateverTheCellHolds)
{
    // What a cell holds after setCellText, for cells of the plain shape a
    // list row has and for others: the first paragraph's properties, the
    // first run's formatting (else the paragraph mark's) without revision
    // marks, the range markers inside, and neither paragraph nor run
    // attributes of the old content.
    const QString bold = QStringLiteral("<w:rPr><w:b/></w:rPr>");
    const struct {
        const char* what;
        QString content;
        // The text passed to setCellText. Tabs and line breaks in it become elements: " x\ty "
        // gives " x", a w:tab and "y ", each part with xml:space="preserve" because of its outer
        // space. Empty text leaves no run at all.
        QString text;
        // The exact markup between the cell's properties and its end. In the last case "c" is not
        // bold: the first run, a plain one, decides, and not the bold run of the second paragraph.
        // The markers of K move into the paragraph that stays.
        QString expected;
    } cases[] = {
        {"bold run", Para(TextRun(QStringLiteral("old"), QStringLiteral("<w:b/>"))), QStringLiteral("new"),
         Para(QStringLiteral("<w:r>%1<w:t>new</w:t></w:r>").arg(bold))},
        {"attributes, revision marks, tabs",
         QStringLiteral(R"(<w:p w14:paraId="1A2B3C4D" w:rsidR="00AB12CD"><w:pPr><w:jc w:val="right"/></w:pPr>)"
                        R"(<w:r w:rsidR="00CD34EF"><w:rPr><w:i/><w:ins w:id="5" w:author="x"/></w:rPr><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>)"),
         QStringLiteral(" x\ty "),
         QStringLiteral(R"(<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:i/></w:rPr>)"
                        R"(<w:t xml:space="preserve"> x</w:t><w:tab/><w:t xml:space="preserve">y </w:t></w:r></w:p>)")},
        {"no run: the paragraph mark's formatting",
         QStringLiteral(R"(<w:p><w:pPr><w:rPr><w:u w:val="single"/><w:rPrChange w:id="3"/></w:rPr></w:pPr></w:p>)"), QStringLiteral("t"),
         QStringLiteral(R"(<w:p><w:pPr><w:rPr><w:u w:val="single"/><w:rPrChange w:id="3"/></w:rPr></w:pPr>)"
                        R"(<w:r><w:rPr><w:u w:val="single"/></w:rPr><w:t>t</w:t></w:r></w:p>)")},
        {"a run without formatting takes the mark's",
         QStringLiteral("<w:p><w:pPr>%1</w:pPr><w:r><w:t>x</w:t></w:r></w:p>").arg(bold), QStringLiteral("y"),
         QStringLiteral("<w:p><w:pPr>%1</w:pPr><w:r>%1<w:t>y</w:t></w:r></w:p>").arg(bold)},
        {"empty text", Para(TextRun(QStringLiteral("old"), QStringLiteral("<w:b/>"))), QString(), QStringLiteral("<w:p/>")},
        {"line breaks", Para(TextRun(QStringLiteral("old"), QStringLiteral("<w:b/>"))), QStringLiteral("a\r\nb"),
         Para(QStringLiteral("<w:r>%1<w:t>a</w:t><w:br/><w:t>b</w:t></w:r>").arg(bold))},
        {"two paragraphs and a bookmark",
         Para(TextRun(QStringLiteral("a"))) + Para(Start(9, QStringLiteral("K")) + TextRun(QStringLiteral("b"), QStringLiteral("<w:b/>")) + End(9)),
         QStringLiteral("c"), Para(Start(9, QStringLiteral("K")) + End(9) + QStringLiteral("<w:r><w:t>c</w:t></w:r>"))},
    };
    // All cases share one row, one cell each, so each edit also has to leave the cells beside it
    // alone.
    QString cells;
    for (const auto& c : cases)
        cells += Cell(c.content);
    DocxDocument document = DocxDocument::fromBytes(DocxWithBody(Table(int(std::size(cases)), Row(cells))), QStringLiteral("cells.docx"));
    // The one bookmark is K in the last cell; it serves here to get hold of the table.
    const BookmarkRef anchor = document.bookmarks().at(0);
    const RowRef row = document.row(document.findTable(anchor).value(), 1);
    // Columns count from 1 and the cases from 0, hence the index one lower.
    for (int column = 1; column <= int(std::size(cases)); ++column)
        document.setCellText(row, column, cases[column - 1].text);

    // The check is on the raw text, not on a parsed tree, so the order of elements and attributes
    // counts too.
    const QString part = QString::fromUtf8(EntriesOf(document.toBytes()).at(QStringLiteral("word/document.xml")));
    // The content of a cell begins right after its properties, so the search relies on a w:tcPr
    // end tag in each cell.
    const QString cellEnd = QStringLiteral("</w:tcPr>");
    qsizetype at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype start = part.indexOf(cellEnd, at) + cellEnd.size();
        const qsizetype end = part.indexOf(QStringLiteral("</w:tc>"), start);
        // indexOf gives -1 when nothing is found. The tag has 9 characters, so start would then be
        // 8, and a tag that is found gives at least 9.
        ASSERT_GT(start, cellEnd.size() - 1);
        EXPECT_EQ(part.mid(start, end - start), c.expected);
        // The next search goes on from this cell's end, which keeps the cells in step with the
        // cases.
        at = end;
    }
}

} // namespace
} // namespace zq::docx::test
