// Bookmarks: document order, their text as a reader sees it, and replacing it
// in the formatting found there.
#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/tests/DocxTestSupport.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace zq::docx::test {
namespace {

// The body is packed into a whole archive in memory and read back from its bytes, so every test
// goes through the real reader. The display name given here stands at the front of error messages,
// and the test of refused handles compares it literally.
DocxDocument Open(const QString& body)
{
    return DocxDocument::fromBytes(DocxWithBody(body), QStringLiteral("fixture.docx"));
}

// A handle is turned into a name by the document that gave it out. The order of the list is kept,
// since the tests compare order as well as content.
std::vector<QString> Names(const DocxDocument& document)
{
    std::vector<QString> names;
    for (const BookmarkRef& bookmark : document.bookmarks())
        names.push_back(document.bookmarkName(bookmark));
    return names;
}

// Searches the current list on each call, so it can be asked again after a replacement. The first
// match wins.
BookmarkRef Named(const DocxDocument& document, const QString& name)
{
    for (const BookmarkRef& bookmark : document.bookmarks()) {
        if (document.bookmarkName(bookmark) == name)
            return bookmark;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a value must still be returned:
    // an empty handle, which bookmarkText refuses with DocxError.
    ADD_FAILURE() << "no bookmark " << name.toStdString();
    return {};
}

// The run that follows the named bookmark's start in the saved document.
QDomElement RunAfterStart(const QDomDocument& saved, const QString& name)
{
    for (const QDomElement& start : ElementsNamed(saved, QStringLiteral("w:bookmarkStart"))) {
        // Skips siblings that are not runs, even the bookmark's end. A run found here may
        // therefore lie behind the bookmark, unless the fixture has none there or the test checks
        // what follows it. Without such a run the element is null.
        if (start.attribute(QStringLiteral("w:name")) == name)
            return start.nextSiblingElement(QStringLiteral("w:r"));
    }
    return {};
}

// The ids are out of order on purpose: sorted by id, Alpha (2) would come before Zeta (5). Of six
// starts four are listed; _GoBack, the hidden bookmark Word keeps for itself, and NoEnd, which is
// never closed, are left out.
TEST(DocxBookmarks, ComeInDocumentOrderWithoutHiddenOrBrokenOnes)
{
    const DocxDocument document = Open(
        Para(Start(5, QStringLiteral("Zeta")) + TextRun(QStringLiteral("first")) + End(5))
        + Para(Start(9, QStringLiteral("_GoBack")) + End(9))
        + Table(1, Row(Cell(Para(Start(2, QStringLiteral("Alpha")) + TextRun(QStringLiteral("in a table")) + End(2)))))
        + Para(Start(3, QStringLiteral("Outer")) + TextRun(QStringLiteral("a")) + Start(4, QStringLiteral("Inner"))
               + TextRun(QStringLiteral("b")) + End(4) + TextRun(QStringLiteral("c")) + End(3))
        + Para(Start(6, QStringLiteral("NoEnd")) + TextRun(QStringLiteral("open"))));

    EXPECT_EQ(Names(document), (std::vector<QString>{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Outer"),
                                                     QStringLiteral("Inner")}));
    EXPECT_EQ(document.bookmarkCount(), 4);
    // Outer holds a, then Inner's b, then c, so its text is "abc": a nested bookmark's text counts
    // for both.
    const std::vector<QString> texts{QStringLiteral("first"), QStringLiteral("in a table"), QStringLiteral("abc"), QStringLiteral("b")};
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(document.bookmarkText(document.bookmarks()[i]), texts[i]) << i;
}

TEST(DocxBookmarks, TextIsWhatAReaderSees)
{
    // In the nested case the inner field stands between the outer field's begin and separate
    // marks, so its result "today" is part of the outer code and must not show; only "shown"
    // follows the outer separate mark.
    const struct {
        const char* what;
        QString content;
        QString text;
    } cases[] = {
        {"field result, not code", Field(QStringLiteral(" MERGEFIELD NAME "), QStringLiteral("<NAME>")), QStringLiteral("<NAME>")},
        {"nested field", QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>)")
                             + Field(QStringLiteral(" DATE "), QStringLiteral("today"))
                             + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)") + TextRun(QStringLiteral("shown"))
                             + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)"),
         QStringLiteral("shown")},
        {"simple field", QStringLiteral(R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>7</w:t></w:r></w:fldSimple>)"), QStringLiteral("7")},
        {"deleted text", TextRun(QStringLiteral("kept")) + QStringLiteral("<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"),
         QStringLiteral("kept")},
        {"tab, break, hyphen", QStringLiteral("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:noBreakHyphen/></w:r>"),
         QStringLiteral("a\tb\nc-")},
        {"blank run", TextRun(QStringLiteral("a")) + TextRun(QStringLiteral(" ")) + TextRun(QStringLiteral("b")), QStringLiteral("a b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DocxDocument document = Open(Para(Start(1, QStringLiteral("B")) + c.content + End(1)));
        EXPECT_EQ(document.bookmarkText(document.bookmarks().at(0)), c.text);
    }

    // The bookmark starts in one paragraph and ends in the next. The paragraph boundary reads as
    // \r, whereas a line break inside a run reads as \n; x and y lie outside and do not count.
    const DocxDocument paragraphs = Open(Para(TextRun(QStringLiteral("x")) + Start(1, QStringLiteral("B")) + TextRun(QStringLiteral("one")))
                                         + Para(TextRun(QStringLiteral("two")) + End(1) + TextRun(QStringLiteral("y"))));
    EXPECT_EQ(paragraphs.bookmarkText(paragraphs.bookmarks().at(0)), QStringLiteral("one\rtwo"));
}

// With two runs in the bookmark the first one decides: bold and 00FF00 stay, while the cyan
// highlight of the second goes with its run.
TEST(DocxBookmarks, ReplacedTextKeepsBoldUnderlineColourAndHighlight)
{
    const struct {
        const char* what;
        QString content;
        bool bold;
        // Empty means that the property must be absent: attribute() on a missing element gives a
        // null string, which compares equal to an empty one.
        QString underline;
        QString colour;
        QString highlight;
    } cases[] = {
        {"all four",
         TextRun(QStringLiteral("<NAME>"), QStringLiteral(R"(<w:b/><w:u w:val="single"/><w:color w:val="FF0000"/><w:highlight w:val="yellow"/>)")),
         true, QStringLiteral("single"), QStringLiteral("FF0000"), QStringLiteral("yellow")},
        {"some", TextRun(QStringLiteral("<NAME>"), QStringLiteral(R"(<w:u w:val="double"/><w:color w:val="0000FF"/>)")), false,
         QStringLiteral("double"), QStringLiteral("0000FF"), QString()},
        {"none", TextRun(QStringLiteral("<NAME>")), false, QString(), QString(), QString()},
        {"first of two runs",
         TextRun(QStringLiteral("<NA"), QStringLiteral(R"(<w:b/><w:color w:val="00FF00"/>)"))
             + TextRun(QStringLiteral("ME>"), QStringLiteral(R"(<w:highlight w:val="cyan"/>)")),
         true, QString(), QStringLiteral("00FF00"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocxDocument document = Open(Para(TextRun(QStringLiteral("Dear ")) + Start(1, QStringLiteral("B")) + c.content + End(1)
                                          + TextRun(QStringLiteral(", hello"))));
        document.replaceBookmarkText(document.bookmarks().at(0), QStringLiteral("Ann Smith"));
        EXPECT_EQ(document.bookmarkText(document.bookmarks().at(0)), QStringLiteral("Ann Smith"));

        // Read with QDom from the saved bytes, so that the formatting is checked in the written
        // XML and not through the layer's own view of it.
        const QDomDocument saved = MainPartOf(document.toBytes());
        const QDomElement run = RunAfterStart(saved, QStringLiteral("B"));
        ASSERT_FALSE(run.isNull());
        EXPECT_EQ(run.firstChildElement(QStringLiteral("w:t")).text(), QStringLiteral("Ann Smith"));
        // The end mark directly behind the run shows that the new text is one run inside the
        // bookmark, with nothing left of the old content.
        EXPECT_EQ(run.nextSiblingElement().tagName(), QStringLiteral("w:bookmarkEnd"));
        const QDomElement properties = run.firstChildElement(QStringLiteral("w:rPr"));
        EXPECT_EQ(!properties.firstChildElement(QStringLiteral("w:b")).isNull(), c.bold);
        EXPECT_EQ(properties.firstChildElement(QStringLiteral("w:u")).attribute(QStringLiteral("w:val")), c.underline);
        EXPECT_EQ(properties.firstChildElement(QStringLiteral("w:color")).attribute(QStringLiteral("w:val")), c.colour);
        EXPECT_EQ(properties.firstChildElement(QStringLiteral("w:highlight")).attribute(QStringLiteral("w:val")), c.highlight);
        // "Dear ", the filled run and ", hello". The case with two runs starts with four and must
        // also come down to three.
        EXPECT_EQ(ElementsNamed(saved, QStringLiteral("w:r")).size(), 3u);
    }
}

// There is no run inside to take formatting from, so the bold and the colour must come from the
// run before the start mark.
TEST(DocxBookmarks, AnEmptyBookmarkTakesTheFormattingBeforeIt)
{
    DocxDocument document = Open(Para(TextRun(QStringLiteral("Name: "), QStringLiteral(R"(<w:b/><w:color w:val="AA0000"/>)"))
                                      + Start(1, QStringLiteral("B")) + End(1)));
    document.replaceBookmarkText(document.bookmarks().at(0), QStringLiteral("Ann"));
    const QDomElement run = RunAfterStart(MainPartOf(document.toBytes()), QStringLiteral("B"));
    const QDomElement properties = run.firstChildElement(QStringLiteral("w:rPr"));
    EXPECT_FALSE(properties.firstChildElement(QStringLiteral("w:b")).isNull());
    EXPECT_EQ(properties.firstChildElement(QStringLiteral("w:color")).attribute(QStringLiteral("w:val")), QStringLiteral("AA0000"));
}

// Outer runs from the first paragraph into the third and covers Inner whole. What stood before and
// after it ends up in one paragraph, so four paragraphs become two, "last" being untouched.
TEST(DocxBookmarks, ReplacingAcrossParagraphsJoinsThemAndKeepsOtherBookmarks)
{
    DocxDocument document = Open(Para(TextRun(QStringLiteral("before ")) + Start(1, QStringLiteral("Outer")) + TextRun(QStringLiteral("one")))
                                 + Para(Start(2, QStringLiteral("Inner")) + TextRun(QStringLiteral("two")) + End(2))
                                 + Para(TextRun(QStringLiteral("three")) + End(1) + TextRun(QStringLiteral(" after")))
                                 + Para(TextRun(QStringLiteral("last"))));
    document.replaceBookmarkText(Named(document, QStringLiteral("Outer")), QStringLiteral("X"));

    EXPECT_EQ(Names(document), (std::vector<QString>{QStringLiteral("Outer"), QStringLiteral("Inner")}));
    EXPECT_EQ(document.bookmarkText(Named(document, QStringLiteral("Outer"))), QStringLiteral("X"));
    // Inner's text was part of what was replaced, but its marks survive, so it is still listed,
    // now empty.
    EXPECT_EQ(document.bookmarkText(Named(document, QStringLiteral("Inner"))), QString());

    const DocxDocument reopened = DocxDocument::fromBytes(document.toBytes(), QStringLiteral("saved.docx"));
    const QDomDocument saved = MainPartOf(document.toBytes());
    const auto paragraphs = ElementsNamed(saved, QStringLiteral("w:p"));
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0].text(), QStringLiteral("before X after"));
    // Bookmarks without an end are not listed, so a count of two after reading back shows that
    // both pairs of marks were written.
    EXPECT_EQ(reopened.bookmarkCount(), 2);
}

TEST(DocxBookmarks, ReplacedTextCarriesTabsAndBreaksAndDropsWhatXmlCannotHold)
{
    DocxDocument document = Open(Para(Start(1, QStringLiteral("B")) + TextRun(QStringLiteral("old")) + End(1)));
    // The lone surrogates test pairing: 0xD800 is followed by z and 0xDFFF has no high half before
    // it, so both go, while the four-byte UTF-8 character becomes a proper pair and must stay.
    const QString value = QStringLiteral("x") + QChar(0x01) + QStringLiteral("y") + QChar(0x0B) + QChar(0xFFFE) + QChar(0xD800)
                        + QStringLiteral("z\tT\r\nL1\rL2\nL3") + QChar(0xDFFF) + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xFFFF);
    document.replaceBookmarkText(document.bookmarks().at(0), value);
    // \r\n counts as one break, and a single \r or \n as one each, so the three forms give three
    // \n.
    const QString expected = QStringLiteral("xyz\tT\nL1\nL2\nL3") + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(document.bookmarkText(document.bookmarks().at(0)), expected);

    const QByteArray bytes = document.toBytes();
    const QByteArray main = EntriesOf(bytes).at(QStringLiteral("word/document.xml"));
    QXmlStreamReader reader(main);
    // atEnd() also turns true at an error, so the loop ends on malformed XML too, and only
    // hasError() tells the two apart.
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    const DocxDocument reopened = DocxDocument::fromBytes(bytes, QStringLiteral("saved.docx"));
    EXPECT_EQ(reopened.bookmarkText(reopened.bookmarks().at(0)), expected);

    // Nothing but illegal characters: the bookmark is left empty.
    document.replaceBookmarkText(document.bookmarks().at(0), QString(QChar(0x07)));
    // The bookmark itself must remain, still first in the list, although the old text is gone and
    // nothing took its place.
    EXPECT_EQ(document.bookmarkText(document.bookmarks().at(0)), QString());
}

TEST(DocxBookmarks, HandlesOfDeletedBookmarksOrOtherDocumentsAreRefused)
{
    DocxDocument document = Open(Table(1, Row(Cell(Para(Start(1, QStringLiteral("B")) + TextRun(QStringLiteral("x")) + End(1))))));
    // Same id and same name as in the first document, so a handle cannot be accepted merely
    // because its bookmark looks alike.
    const DocxDocument other = Open(Para(Start(1, QStringLiteral("B")) + End(1)));
    const BookmarkRef bookmark = document.bookmarks().at(0);
    EXPECT_THROW(document.bookmarkText(other.bookmarks().at(0)), DocxError);
    EXPECT_THROW(document.bookmarkText(BookmarkRef()), DocxError);

    // The handle was taken before the table goes. The bookmark lies in a cell, so findTable has a
    // table to give, and deleting it takes the bookmark along.
    document.deleteTable(*document.findTable(bookmark));
    EXPECT_EQ(document.bookmarkCount(), 0);
    // Caught by hand because the message is checked as well as the type. FAIL() records the
    // failure and returns from the test; it does not throw, so the handler below cannot swallow
    // it.
    try {
        document.replaceBookmarkText(bookmark, QStringLiteral("y"));
        FAIL() << "replaced a deleted bookmark";
    } catch (const DocxError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("fixture.docx: the bookmark is not in the document"));
    }
}

} // namespace
} // namespace zq::docx::test
