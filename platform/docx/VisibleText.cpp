// Reading visible text with the state of complex fields.
#include "platform/docx/VisibleText.h"

#include "platform/docx/TreeWalk.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zq::docx {

namespace {

class TextWalker
{
public:
    explicit TextWalker(const WordNames& w) : m_w(w) {}

    // Takes what the element shows; false when its children hold nothing
    // visible (properties, codes, deleted text) and are not to be entered.
    bool visit(pugi::xml_node e)
    {
        const char* tag = e.name();
        if (tag == m_w.t) {
            if (!inCode())
                appendText(e);
            return false;
        }
        if (tag == m_w.tab || tag == m_w.ptab)
            return append('\t');
        if (tag == m_w.br || tag == m_w.cr)
            return append('\n');
        if (tag == m_w.noBreakHyphen)
            return append('-');
        if (tag == m_w.fldChar) {
            field(e.attribute(m_w.fldCharType.c_str()).value());
            return false;
        }
        if (tag == m_w.r || tag == m_w.p)
            return true;
        return !(tag == m_w.pPr || tag == m_w.rPr || tag == m_w.instrText || tag == m_w.delText || tag == m_w.del
                 || tag == m_w.moveFrom || tag == m_w.txbxContent || tag == m_w.tcPr || tag == m_w.trPr
                 || tag == m_w.tblPr || tag == m_w.tblGrid || tag == m_w.sectPr || tag == m_w.sdtPr
                 || HasLocalName(e, "Fallback"));
    }

    void leave(pugi::xml_node e)
    {
        if (IsNamed(e, m_w.p))
            m_text += '\r';
    }

    QString text() const { return QString::fromUtf8(m_text); }

private:
    bool inCode() const { return std::find(m_inCode.begin(), m_inCode.end(), true) != m_inCode.end(); }

    bool append(char c)
    {
        if (!inCode())
            m_text += c;
        return false;
    }

    // The text of a text element: its text and CDATA nodes.
    void appendText(pugi::xml_node e)
    {
        for (pugi::xml_node n = e.first_child(); n; n = NextInOrder(n, e)) {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                m_text += n.value();
        }
    }

    // A field shows its result (after "separate"), not its code; fields nest.
    // A separate or end without its begin (the stretch started inside the
    // field) is ignored.
    void field(const char* type)
    {
        if (std::strcmp(type, "begin") == 0)
            m_inCode.push_back(true);
        else if (std::strcmp(type, "separate") == 0 && !m_inCode.empty())
            m_inCode.back() = false;
        else if (std::strcmp(type, "end") == 0 && !m_inCode.empty())
            m_inCode.pop_back();
    }

    const WordNames& m_w;
    // Collected as UTF-8, as the tree holds it, and converted once.
    QByteArray m_text;
    std::vector<bool> m_inCode;
};

// Walks from node (visited first) in document order until stop or the end of
// root, leaving each element it passes.
void Walk(pugi::xml_node node, pugi::xml_node stop, pugi::xml_node root, TextWalker& walker)
{
    bool descend = node.type() == pugi::node_element && walker.visit(node);
    for (;;) {
        if (descend && node.first_child()) {
            node = node.first_child();
        } else {
            for (;;) {
                if (node == root)
                    return;
                if (node.type() == pugi::node_element)
                    walker.leave(node);
                pugi::xml_node next = node.next_sibling();
                if (next) {
                    node = next;
                    break;
                }
                node = node.parent();
                if (!node)
                    return;
            }
        }
        if (node == stop)
            return;
        descend = node.type() == pugi::node_element && walker.visit(node);
    }
}

} // namespace

QString TextBetween(pugi::xml_node from, pugi::xml_node to, pugi::xml_node root, const WordNames& w)
{
    TextWalker walker(w);
    Walk(from, to, root, walker);
    return walker.text();
}

QString TextOf(pugi::xml_node element, const WordNames& w)
{
    TextWalker walker(w);
    Walk(element, pugi::xml_node(), element, walker);
    QString text = walker.text();
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace zq::docx
