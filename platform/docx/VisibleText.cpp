// Reading visible text with the state of complex fields.
#include "platform/docx/VisibleText.h"

#include "platform/docx/TreeWalk.h"

#include <algorithm>
#include <vector>

namespace zq::docx {

namespace {

class TextWalker
{
public:
    explicit TextWalker(const WordNames& w) : m_w(w) {}

    // Takes what the element shows; false when its children hold nothing
    // visible (properties, codes, deleted text) and are not to be entered.
    bool visit(const QDomElement& e)
    {
        const QString tag = e.tagName();
        if (tag == m_w.t) {
            if (!inCode())
                m_text += e.text();
            return false;
        }
        if (tag == m_w.tab || tag == m_w.ptab)
            return append(u'\t');
        if (tag == m_w.br || tag == m_w.cr)
            return append(u'\n');
        if (tag == m_w.noBreakHyphen)
            return append(u'-');
        if (tag == m_w.fldChar) {
            field(e.attribute(m_w.fldCharType));
            return false;
        }
        if (tag == m_w.r || tag == m_w.p)
            return true;
        return !(tag == m_w.pPr || tag == m_w.rPr || tag == m_w.instrText || tag == m_w.delText || tag == m_w.del
                 || tag == m_w.moveFrom || tag == m_w.txbxContent || tag == m_w.tcPr || tag == m_w.trPr
                 || tag == m_w.tblPr || tag == m_w.tblGrid || tag == m_w.sectPr || tag == m_w.sdtPr
                 || HasLocalName(e, u"Fallback"));
    }

    void leave(const QDomElement& e)
    {
        if (e.tagName() == m_w.p)
            m_text += u'\r';
    }

    QString& text() { return m_text; }

private:
    bool inCode() const { return std::find(m_inCode.begin(), m_inCode.end(), true) != m_inCode.end(); }

    bool append(QChar c)
    {
        if (!inCode())
            m_text += c;
        return false;
    }

    // A field shows its result (after "separate"), not its code; fields nest.
    // A separate or end without its begin (the stretch started inside the
    // field) is ignored.
    void field(const QString& type)
    {
        if (type == QLatin1String("begin"))
            m_inCode.push_back(true);
        else if (type == QLatin1String("separate") && !m_inCode.empty())
            m_inCode.back() = false;
        else if (type == QLatin1String("end") && !m_inCode.empty())
            m_inCode.pop_back();
    }

    const WordNames& m_w;
    QString m_text;
    std::vector<bool> m_inCode;
};

// Walks from node (visited first) in document order until stop or the end of
// root, leaving each element it passes.
void Walk(QDomNode node, const QDomNode& stop, const QDomNode& root, TextWalker& walker)
{
    bool descend = node.isElement() && walker.visit(node.toElement());
    for (;;) {
        if (descend && node.hasChildNodes()) {
            node = node.firstChild();
        } else {
            for (;;) {
                if (node == root)
                    return;
                if (node.isElement())
                    walker.leave(node.toElement());
                const QDomNode next = node.nextSibling();
                if (!next.isNull()) {
                    node = next;
                    break;
                }
                node = node.parentNode();
                if (node.isNull())
                    return;
            }
        }
        if (node == stop)
            return;
        descend = node.isElement() && walker.visit(node.toElement());
    }
}

} // namespace

QString TextBetween(const QDomElement& from, const QDomElement& to, const QDomElement& root, const WordNames& w)
{
    TextWalker walker(w);
    Walk(from, to, root, walker);
    return walker.text();
}

QString TextOf(const QDomElement& element, const WordNames& w)
{
    TextWalker walker(w);
    Walk(element, QDomNode(), element, walker);
    QString& text = walker.text();
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace zq::docx
