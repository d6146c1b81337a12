// HTML to plain text through Qt's rich-text reader, with resource loading off:
// QTextDocument would otherwise read local files a message names (a style
// sheet link to any path, even a device).
//
// Qt's reader costs the length times the nesting depth (and pictures cost
// their number squared), so an HTML body with more tags than MaxHtmlDepth is
// first written anew in a plain form Qt cannot read differently: every tag
// with its attributes quoted and "<" ">" '"' inside them as references,
// comments and declarations left out, a "<" of text as "&lt;" (Qt would
// take "1 < 2 >" for a tag, and the text with it), the contents of style,
// script and title as text, ends that HTML leaves implied (a new
// <p>, <li>, <td> ...) and ends that close several elements written out, and
// pictures left out (the plain text drops them anyway). Elements deeper than
// MaxHtmlDepth lose their tags there (a blank stands for each, but for the
// tags of elements within a line).
#include "platform/mailclient/HtmlText.h"

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <vector>

namespace zq::mailclient {
namespace {

class NoResourceDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Elements Qt reads as having no content; the others nest, whatever HTML says.
bool IsVoid(QStringView name)
{
    return name == u"br" || name == u"hr" || name == u"meta";
}

// Elements whose content is text up to their own end tag.
bool IsRawText(QStringView name)
{
    return name == u"style" || name == u"script" || name == u"title";
}

// Elements within a line: a tag of theirs left out leaves nothing, where
// another leaves a blank (so that words stay whole, and blocks apart).
bool IsInline(QStringView name)
{
    static const char16_t* const names[] = {u"a", u"abbr", u"b", u"big", u"cite", u"code", u"em", u"font", u"i", u"kbd",
                                            u"nobr", u"s", u"samp", u"small", u"span", u"strike", u"strong", u"sub",
                                            u"sup", u"tt", u"u", u"var"};
    for (const char16_t* n : names) {
        if (name == QStringView(n))
            return true;
    }
    return name.contains(u':');  // o:p and the like
}

// The open element `top` ends where an element `name` starts.
bool EndsAt(QStringView top, QStringView name)
{
    const auto cell = [](QStringView n) { return n == u"td" || n == u"th"; };
    const auto term = [](QStringView n) { return n == u"dt" || n == u"dd"; };
    if (name == u"p" || name == u"li" || name == u"option")
        return top == name;
    if (cell(name) || name == u"tr")
        return cell(top) || (name == u"tr" && top == u"tr");
    return term(name) && term(top);
}

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameCharacter(QChar c)
{
    return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u':' || c == u'-' || c == u'_' || c == u'.';
}

// A closing tag names an open element at most this far from the innermost;
// one further away closes nothing here (Qt may still close it).
constexpr std::size_t CloseSearch = 64;
// The cancel check is asked after this many characters.
constexpr qsizetype CancelStep = 1 << 16;

struct Tag
{
    QString name;        // lower case
    QString attributes;  // written anew: ` name="value"` each
    bool end = false;
    bool selfClosing = false;
};

class Flattener
{
public:
    Flattener(const QString& html, int maxDepth, const CancelCheck& cancelled)
        : m_html(html), m_maxDepth(std::size_t(maxDepth)), m_cancelled(cancelled)
    {
        m_out.reserve(html.size() + html.size() / 8);
    }

    QString Run()
    {
        qsizetype nextCheck = CancelStep;
        while (m_pos < m_html.size()) {
            if (m_pos >= nextCheck) {
                StopIfCancelled(m_cancelled);
                nextCheck = m_pos + CancelStep;
            }
            const QChar c = m_html[m_pos];
            if (c != u'<') {
                m_out += c;
                ++m_pos;
            } else {
                Markup();
            }
        }
        return m_out;
    }

private:
    QChar At(qsizetype pos) const { return pos < m_html.size() ? m_html[pos] : QChar(); }

    void SkipSpaces(qsizetype& pos) const
    {
        while (pos < m_html.size() && IsSpace(m_html[pos]))
            ++pos;
    }

    // At a "<": a comment, a declaration, a tag, or text.
    void Markup()
    {
        if (QStringView(m_html).mid(m_pos, 4) == u"<!--") {
            const qsizetype end = m_html.indexOf(QStringLiteral("-->"), m_pos + 4);
            m_pos = end < 0 ? m_html.size() : end + 3;
            return;
        }
        if (At(m_pos + 1) == u'!' || At(m_pos + 1) == u'?') {
            const qsizetype end = m_html.indexOf(u'>', m_pos + 2);
            m_pos = end < 0 ? m_html.size() : end + 1;
            return;
        }
        // As HTML has it: a tag's name follows its "<" (or "</") at once;
        // anything else is text.
        qsizetype pos = m_pos + 1;
        Tag tag;
        if (At(pos) == u'/') {
            tag.end = true;
            ++pos;
        }
        if (!IsLetter(At(pos))) {
            m_out += QStringLiteral("&lt;");
            ++m_pos;
            return;
        }
        const qsizetype nameStart = pos;
        while (IsNameCharacter(At(pos)))
            ++pos;
        tag.name = m_html.mid(nameStart, pos - nameStart).toLower();
        if (!ReadAttributes(pos, tag)) {
            m_pos = m_html.size();  // a tag the text ends in is no tag
            return;
        }
        m_pos = pos;
        if (tag.end)
            Close(tag.name);
        else
            Open(tag);
    }

    // The attributes up to the tag's ">" (after it on return), written anew.
    // False when the text ends first.
    bool ReadAttributes(qsizetype& pos, Tag& tag) const
    {
        for (;;) {
            SkipSpaces(pos);
            if (pos >= m_html.size())
                return false;
            const QChar c = m_html[pos];
            if (c == u'>') {
                ++pos;
                return true;
            }
            if (c == u'/') {
                ++pos;
                if (At(pos) == u'>') {
                    tag.selfClosing = true;
                    ++pos;
                    return true;
                }
                continue;
            }
            const qsizetype nameStart = pos;
            ++pos;  // a name may begin with "="
            while (pos < m_html.size() && !IsSpace(m_html[pos]) && m_html[pos] != u'/' && m_html[pos] != u'>' && m_html[pos] != u'=')
                ++pos;
            const QStringView name = QStringView(m_html).mid(nameStart, pos - nameStart);
            SkipSpaces(pos);
            QStringView value;
            if (At(pos) == u'=') {
                ++pos;
                SkipSpaces(pos);
                const QChar quote = At(pos);
                if (quote == u'"' || quote == u'\'') {
                    const qsizetype end = m_html.indexOf(quote, pos + 1);
                    if (end < 0)
                        return false;
                    value = QStringView(m_html).mid(pos + 1, end - pos - 1);
                    pos = end + 1;
                } else {
                    const qsizetype valueStart = pos;
                    while (pos < m_html.size() && !IsSpace(m_html[pos]) && m_html[pos] != u'>')
                        ++pos;
                    value = QStringView(m_html).mid(valueStart, pos - valueStart);
                }
            }
            AppendAttribute(tag.attributes, name, value);
        }
    }

    static void AppendAttribute(QString& out, QStringView name, QStringView value)
    {
        for (const QChar c : name) {
            if (!IsNameCharacter(c))
                return;  // not a name Qt would read the same way: left out
        }
        out += u' ';
        out += name;
        out += QStringLiteral("=\"");
        for (const QChar c : value) {
            if (c == u'"')
                out += QStringLiteral("&quot;");
            else if (c == u'<')
                out += QStringLiteral("&lt;");
            else if (c == u'>')
                out += QStringLiteral("&gt;");
            else
                out += c;
        }
        out += u'"';
    }

    void Open(const Tag& tag)
    {
        if (tag.name == u"img")
            return;
        if (IsVoid(tag.name) || tag.selfClosing) {
            WriteTag(tag, tag.selfClosing ? QStringLiteral("/>") : QStringLiteral(">"));
            return;
        }
        if (tag.name == u"tr") {
            while (!m_stack.empty() && EndsAt(m_stack.back(), tag.name))
                Pop();
        } else if (!m_stack.empty() && EndsAt(m_stack.back(), tag.name)) {
            Pop();
        }
        const bool written = m_stack.size() < m_maxDepth;
        m_stack.push_back(tag.name);
        if (written)
            WriteTag(tag, QStringLiteral(">"));
        else
            LeftOut(tag.name);
        if (IsRawText(tag.name))
            RawText(written);
    }

    void WriteTag(const Tag& tag, const QString& end)
    {
        m_out += u'<';
        m_out += tag.name;
        m_out += tag.attributes;
        m_out += end;
    }

    // The content of a raw-text element up to its end tag, as text: written
    // when the element is, left out with it otherwise.
    void RawText(bool written)
    {
        const QString endTag = QStringLiteral("</") + m_stack.back();
        qsizetype end = m_html.indexOf(endTag, m_pos, Qt::CaseInsensitive);
        if (end < 0)
            end = m_html.size();
        if (written) {
            for (const QChar c : QStringView(m_html).mid(m_pos, end - m_pos)) {
                if (c == u'<')
                    m_out += QStringLiteral("&lt;");
                else
                    m_out += c;
            }
        }
        m_pos = end;
        if (end < m_html.size()) {
            const qsizetype close = m_html.indexOf(u'>', end);
            m_pos = close < 0 ? m_html.size() : close + 1;
        }
        Pop();
    }

    void Close(const QString& name)
    {
        const std::size_t searched = std::min(m_stack.size(), CloseSearch);
        for (std::size_t i = 1; i <= searched; ++i) {
            if (m_stack[m_stack.size() - i] != name)
                continue;
            for (std::size_t k = 0; k < i; ++k)
                Pop();
            return;
        }
        // A stray end: Qt may close something further out with it, which
        // only makes its nesting shallower.
        m_out += QStringLiteral("</") + name + u'>';
    }

    // Ends the innermost open element, in writing when it was written.
    void Pop()
    {
        if (m_stack.size() <= m_maxDepth)
            m_out += QStringLiteral("</") + m_stack.back() + u'>';
        else
            LeftOut(m_stack.back());
        m_stack.pop_back();
    }

    void LeftOut(QStringView name)
    {
        if (!IsInline(name))
            m_out += u' ';
    }

    const QString& m_html;
    const std::size_t m_maxDepth;
    const CancelCheck& m_cancelled;
    qsizetype m_pos = 0;
    QString m_out;
    std::vector<QString> m_stack;
};

} // namespace

QString FlattenDeepHtml(const QString& html, int maxDepth, const CancelCheck& cancelled)
{
    return Flattener(html, maxDepth, cancelled).Run();
}

QString HtmlToPlainText(const QString& html, const CancelCheck& cancelled)
{
    // Fewer tags than the depth allowed cannot nest deeper: read as they are.
    const bool few = html.count(u'<') <= MaxHtmlDepth;
    NoResourceDocument document;
    document.setHtml(few ? html : FlattenDeepHtml(html, MaxHtmlDepth, cancelled));
    StopIfCancelled(cancelled);
    QString text = document.toPlainText();
    // Pictures stand in the text as object replacement characters.
    text.remove(QChar::ObjectReplacementCharacter);
    return text.trimmed();
}

} // namespace zq::mailclient
