// The document object: texts kept exactly, navigation, moving and copying
// nodes, and the XML text read and written.
#include "platform/xmldom/XmlDocument.h"

#include <gtest/gtest.h>

using zq::xml::XmlDocument;
using zq::xml::XmlNode;

namespace {

// Checks the document object through its public interface, each test building its own small tree.
// Texts and names go in through the append calls or setContent() and are compared after reading
// them back, which covers the UTF-8 conversion in both directions. Changes to the structure are
// checked against the output of toString(), so a misplaced node shows up as a different string.
TEST(XmlDomTest, TextsComeBackAsTheyWereSet)
{
    struct Case {
        const char* what;
        QString text;
    };
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    const Case cases[] = {
        {"empty", QString()},
        {"blanks", QStringLiteral("  \t ")},
        {"line breaks", QStringLiteral("one\r\ntwo\rthree\n")},
        {"markup characters", QStringLiteral("<a href=\"x\">&amp;</a>")},
        {"accents and CJK", QStringLiteral("Zürich 東京 Ωmega")},
        {"beyond the BMP", QString::fromUtf8("\xF0\x9F\x98\x80 ok")},
        {"control characters", QStringLiteral("bell\x07 esc\x1B")},
        {"U+0000 inside", nul},
        {"U+0000 alone", QString(QChar(u'\0'))},
        {"long", QString(2000, QChar(u'é'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument document;
        XmlNode leaf = document.root().appendElement(u"VALUE");
        leaf.setAttribute(u"xml:space", u"preserve");
        // The empty case gets no text node, so text() runs on an element without children.
        if (!c.text.isEmpty())
            leaf.appendText(c.text);
        EXPECT_EQ(leaf.text(), c.text);
        EXPECT_EQ(leaf.attribute(u"xml:space"), QStringLiteral("preserve"));
        if (!c.text.isEmpty()) {
            EXPECT_EQ(leaf.firstChild().nodeValue(), c.text);
        }
    }
}

TEST(XmlDomTest, LoneSurrogateIsStoredAsReplacement)
{
    XmlDocument document;
    XmlNode leaf = document.root().appendElement(u"V");
    // D800 is followed by b and not by a low surrogate, so it has no UTF-8 form; the original unit
    // cannot be read back.
    leaf.appendText(QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b"));
    EXPECT_EQ(leaf.text(), QStringLiteral("a") + QChar(char16_t(0xFFFD)) + QStringLiteral("b"));
}

TEST(XmlDomTest, NavigationAndNames)
{
    XmlDocument document;
    XmlNode envelope = document.root().appendElement(u"SOAP-ENV");
    XmlNode body = envelope.appendElement(u"SOAP-BODY");
    XmlNode a = body.appendElement(u"A");
    a.appendText(u"x");
    body.appendText(u"between");
    XmlNode b = body.appendElement(u"Büro");

    EXPECT_EQ(document.documentElement(), envelope);
    EXPECT_EQ(body.parentNode(), envelope);
    EXPECT_EQ(envelope.parentNode(), document.root());
    EXPECT_TRUE(document.root().parentNode().isNull());
    // The three are A, the text and Büro; nextSibling() stops at the text, while
    // nextSiblingElement() passes over it.
    EXPECT_EQ(body.childCount(), 3u);
    EXPECT_EQ(a.nextSibling().nodeName(), QStringLiteral("#text"));
    EXPECT_EQ(a.nextSiblingElement(), b);
    EXPECT_EQ(body.firstChildElement(u"Büro"), b);
    EXPECT_TRUE(body.firstChildElement(u"büro").isNull());  // case matters
    EXPECT_TRUE(b.hasName(u"Büro"));
    EXPECT_FALSE(a.hasName(u"AB"));
    EXPECT_FALSE(a.firstChild().hasName(u"#text"));  // only elements have names
    EXPECT_EQ(document.root().nodeName(), QStringLiteral("#document"));
    // The x comes from inside A, then the text beside it; Büro is empty and adds nothing.
    EXPECT_EQ(body.text(), QStringLiteral("xbetween"));
    EXPECT_TRUE(a.firstChild().appendElement(u"X").isNull());  // a text holds nothing
    EXPECT_TRUE(XmlNode().firstChild().isNull());
}

TEST(XmlDomTest, MoveCopyAndRemove)
{
    XmlDocument document;
    XmlNode top = document.root().appendElement(u"top");
    XmlNode first = top.appendElement(u"first");
    XmlNode second = top.appendElement(u"second");
    first.appendElement(u"inner").appendText(u"t");

    // The refused move must leave the tree as it was, since the steps below build on it.
    EXPECT_FALSE(first.appendChild(top));  // not into its own descendant
    EXPECT_TRUE(second.appendChild(first));
    // Moving takes first out of top, which leaves only second there.
    EXPECT_EQ(top.childCount(), 1u);
    EXPECT_EQ(document.toString(), QStringLiteral("<top><second><first><inner>t</inner></first></second></top>"));

    XmlDocument other;
    // The copy belongs to the other document, so emptying it does not touch second, and removing
    // second later does not touch the copy.
    XmlNode copy = other.root().appendCopy(second);
    EXPECT_EQ(other.toString(), QStringLiteral("<second><first><inner>t</inner></first></second>"));
    copy.removeChildren();
    EXPECT_EQ(other.toString(), QStringLiteral("<second/>"));
    EXPECT_TRUE(top.removeChild(second));
    EXPECT_EQ(document.toString(), QStringLiteral("<top/>"));
}

TEST(XmlDomTest, ReadsAndWritesText)
{
    XmlDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral("<a x=\"1\"><b> </b><c>&lt;&amp;</c></a>")));
    const XmlNode a = document.documentElement();
    EXPECT_EQ(a.attribute(u"x"), QStringLiteral("1"));
    EXPECT_EQ(a.firstChildElement(u"b").text(), QStringLiteral(" "));  // white space is kept
    EXPECT_EQ(a.firstChildElement(u"c").text(), QStringLiteral("<&"));
    // Entities are decoded on reading and escaped again on writing, so the output equals the
    // input.
    EXPECT_EQ(document.toString(), QStringLiteral("<a x=\"1\"><b> </b><c>&lt;&amp;</c></a>"));

    QString error;
    // The closing tag of a arrives while b is still open, which makes the text ill-formed.
    EXPECT_FALSE(document.setContent(QStringLiteral("<a><b></a>"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The content read earlier is gone too, not kept as a fallback.
    EXPECT_TRUE(document.documentElement().isNull());
}

} // namespace
