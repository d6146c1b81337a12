// HTML bodies as plain text: HTML with more tags than may nest is written
// anew without changing what it reads as, deep nesting keeps its text, and
// the reading can be cancelled.
#include "platform/mailclient/HtmlText.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace zq::mailclient::test {
namespace {

// What Qt's reader makes of the HTML as it stands (the shallow path).
QString AsQtReadsIt(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    QString text = document.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text.trimmed();
}

TEST(HtmlText, HtmlWrittenAnewReadsAsBefore)
{
    zq::test::ensureApplication();
    // Pieces of the HTML that mail programs write, each repeated until it has
    // more tags than may nest, so that it is written anew.
    const char* pieces[] = {
        "<p class=MsoNormal><span style='font-size:11.0pt'>Dear Bob,<o:p></o:p></span></p>",
        "<P>unclosed <B>bold</B> paragraph<P>and the next",
        "<ul><li>one<li>two</ul><ol><li>three</li></ol>",
        "<table border=1><tr><td>a<td>b<tr><th>c</th><td>d</table>",
        "<div title=\"x > y\" data-x='a \"q\" b'>quoted <i>attributes</i></div>",
        "<!-- a comment with <b>tags</b> --><!--[if mso]><xml><o:x/></xml><![endif]-->text after",
        "<style>p > span { color: red }</style><script>x();</script><title>T</title>body",
        "<p>caf&eacute; &amp; &lt;tags&gt; &nbsp;spaced",
        "a<br>b<br/>c<hr>d<img src=\"cid:x\">e",
        "<DIV ALIGN=center>Upper <FONT COLOR=red>case</FONT></DIV>",
        "<blockquote type=cite><div>quoted<div>twice</div></div></blockquote>",
        "stray </span> end and <unknown-tag>unknown</unknown-tag> element",
        "<pre>  kept   spaces\n  and lines</pre>",
    };
    for (const char* piece : pieces) {
        SCOPED_TRACE(piece);
        const QString html = QStringLiteral("<html><body>") + (QString::fromUtf8(piece) + QStringLiteral("\n")).repeated(MaxHtmlDepth)
            + QStringLiteral("</body></html>");
        ASSERT_GT(html.count(u'<'), MaxHtmlDepth);
        EXPECT_EQ(HtmlToPlainText(html), AsQtReadsIt(html));
    }

    // Where Qt would take a "<" of text for a tag and lose the text after it,
    // the text is kept.
    const struct {
        const char* piece;
        const char* text;
    } kept[] = {
        {"<p>1 < 2 and 3 > 2, a <= b", "1 < 2 and 3 > 2, a <= b"},
        {"<script>if (a < b) x();</script><p>after", "after"},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.piece);
        const QString html = QString::fromUtf8(k.piece).repeated(MaxHtmlDepth);
        EXPECT_EQ(HtmlToPlainText(html), QString::fromUtf8(k.text) + (QStringLiteral("\n") + QString::fromUtf8(k.text)).repeated(MaxHtmlDepth - 1));
    }
}

TEST(HtmlText, DeepNestingKeepsItsText)
{
    zq::test::ensureApplication();
    struct Case {
        const char* name;
        QString html;
        QString text;
    };
    const int deep = 40000;
    const Case cases[] = {
        {"nested blocks", QStringLiteral("<div>").repeated(deep) + "x" + QStringLiteral("</div>").repeated(deep), "x"},
        {"never closed", QStringLiteral("<div>a").repeated(deep / 4), QStringLiteral("a ").repeated(deep / 4).trimmed()},
        {"inline keeps words whole", QStringLiteral("<span>").repeated(deep) + "wo<b>r</b>d", "word"},
        {"lists never closed", "<ul>" + QStringLiteral("<ul><li>i").repeated(deep / 4), QStringLiteral("i ").repeated(deep / 4).trimmed()},
        {"ends in attributes", QStringLiteral("<div><a title=\"></div>\">x").repeated(deep / 4), QStringLiteral("x ").repeated(deep / 4).trimmed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = HtmlToPlainText(c.html);
        // Past the depth, blocks are set apart by blanks instead of lines.
        text.replace(u'\n', u' ');
        EXPECT_EQ(text.simplified(), c.text);
    }
    // The flattened form holds no tags deeper than the limit.
    const QString flat = FlattenDeepHtml(QStringLiteral("<div>").repeated(1000), 10);
    EXPECT_EQ(flat.count(QStringLiteral("<div>")), 10);
}

TEST(HtmlText, ReadingIsCancelledWithinAMessage)
{
    zq::test::ensureApplication();
    const QString html = QStringLiteral("<div>").repeated(100000) + "x";
    int asked = 0;
    const CancelCheck cancelAtOnce = [&] { return ++asked > 0; };
    EXPECT_THROW(HtmlToPlainText(html, cancelAtOnce), MailCancelled);
    EXPECT_GT(asked, 0);
    EXPECT_THROW(FlattenDeepHtml(html, MaxHtmlDepth, cancelAtOnce), MailCancelled);
    const CancelCheck never = [] { return false; };
    EXPECT_EQ(HtmlToPlainText(html, never), QStringLiteral("x"));

    // Through the mail program: the message is not opened, and nothing else.
    TestMaildir maildir;
    const QByteArray message = "From: a@example.com\nSubject: Deep\nContent-Type: text/html\n\n" + html.toUtf8();
    const MailItemRef ref = maildir.add(QString(), message);
    MaildirClient client(maildir.settings());
    client.logon();
    EXPECT_THROW(client.open(ref, cancelAtOnce), MailCancelled);
    EXPECT_EQ(client.open(ref, never)->message().body, QStringLiteral("x"));
}

} // namespace
} // namespace zq::mailclient::test
