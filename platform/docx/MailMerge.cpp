// Merging records into copies of a document body.
#include "platform/docx/MailMerge.h"

#include "platform/docx/CopyCleanup.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/RunText.h"
#include "platform/docx/TreeWalk.h"

#include <vector>

namespace zq::docx {

namespace {

// A field outside any other field: a simple field element, or the runs that
// begin, separate and end a complex one.
struct Field {
    QDomElement simple;
    QDomElement begin;
    QDomElement separate;
    QDomElement end;
    QString instruction;
};

struct OpenField {
    QDomElement begin;
    QDomElement separate;
    QString instruction;
    bool holdsFields = false;
};

std::vector<Field> TopLevelFields(const QDomElement& root, const WordNames& w)
{
    std::vector<Field> fields;
    std::vector<OpenField> open;
    QDomNode n = root;
    while (!n.isNull()) {
        const QDomElement e = n.toElement();
        if (!e.isNull() && e.tagName() == w.fldSimple) {
            if (open.empty())
                fields.push_back(Field{e, {}, {}, {}, e.attribute(w.instr)});
            n = NextSkippingChildren(n, root);
            continue;
        }
        if (!e.isNull() && e.tagName() == w.fldChar) {
            const QString type = e.attribute(w.fldCharType);
            const QDomElement run = e.parentNode().toElement();
            if (type == QLatin1String("begin")) {
                if (!open.empty())
                    open.front().holdsFields = true;
                open.push_back(OpenField{run, {}, {}, false});
            } else if (type == QLatin1String("separate") && !open.empty()) {
                open.back().separate = run;
            } else if (type == QLatin1String("end") && !open.empty()) {
                const OpenField field = open.back();
                open.pop_back();
                if (open.empty() && !field.holdsFields && field.begin.parentNode() == run.parentNode())
                    fields.push_back(Field{{}, field.begin, field.separate, run, field.instruction});
            }
        } else if (!e.isNull() && e.tagName() == w.instrText && !open.empty() && open.back().separate.isNull()) {
            open.back().instruction += e.text();
        }
        n = NextInOrder(n, root);
    }
    return fields;
}

// The words of a field instruction; a quoted text is one word.
QStringList InstructionWords(const QString& instruction)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : instruction) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QDomElement ResultFormatting(const Field& field, const WordNames& w)
{
    if (!field.simple.isNull())
        return field.simple.firstChildElement(w.r).firstChildElement(w.rPr);
    if (!field.separate.isNull()) {
        for (QDomElement run = field.separate.nextSiblingElement(w.r); !run.isNull() && run != field.end;
             run = run.nextSiblingElement(w.r)) {
            if (!run.firstChildElement(w.t).isNull())
                return run.firstChildElement(w.rPr);
        }
    }
    return field.begin.firstChildElement(w.rPr);
}

// Puts text (nothing when empty) where the field was.
void ReplaceField(QDomDocument& document, const Field& field, const QString& text, const WordNames& w)
{
    const QDomElement formatting = ResultFormatting(field, w);
    const QDomElement first = field.simple.isNull() ? field.begin : field.simple;
    const QDomElement last = field.simple.isNull() ? field.end : field.simple;
    QDomNode parent = first.parentNode();
    if (!text.isEmpty())
        parent.insertBefore(MakeRun(document, w, formatting, text), first);
    QDomNode node = first;
    for (;;) {
        const QDomNode next = node.nextSibling();
        const bool done = node == last;
        parent.removeChild(node);
        if (done || next.isNull())
            break;
        node = next;
    }
}

class Merger
{
public:
    Merger(QDomDocument& document, const WordNames& w, const MergeData& data, const QString& displayName)
        : m_document(document), m_w(w), m_data(data), m_displayName(displayName)
    {
    }

    // Fills one copy, starting at the current record; returns after the last
    // record the copy used.
    void fill(const QDomElement& copy)
    {
        for (const Field& field : TopLevelFields(copy, m_w)) {
            const QStringList words = InstructionWords(field.instruction);
            if (words.isEmpty())
                continue;
            const QString kind = words.front().toUpper();
            if (kind == QLatin1String("MERGEFIELD"))
                ReplaceField(m_document, field, mergeText(words), m_w);
            else if (kind == QLatin1String("NEXT")) {
                ReplaceField(m_document, field, QString(), m_w);
                ++m_record;
            }
        }
        ++m_record;
    }

    bool done() const { return m_record >= m_data.recordCount(); }

private:
    QString mergeText(const QStringList& words) const
    {
        const QString name = words.value(1);
        const auto index = m_data.fieldIndex(name);
        if (!index)
            throw DocxError(QStringLiteral("%1: the merge field \"%2\" is not a field of the merge data").arg(m_displayName, name));
        const QString value = m_data.value(m_record, *index);
        if (value.isEmpty())
            return {};
        QString before;
        QString after;
        for (qsizetype i = 2; i + 1 < words.size(); ++i) {
            if (words[i].compare(QLatin1String("\\b"), Qt::CaseInsensitive) == 0)
                before = words[++i];
            else if (words[i].compare(QLatin1String("\\f"), Qt::CaseInsensitive) == 0)
                after = words[++i];
        }
        return before + value + after;
    }

    QDomDocument& m_document;
    const WordNames& m_w;
    const MergeData& m_data;
    const QString& m_displayName;
    int m_record = 0;
};

// Ends a copy's last section with a copy of the document's section
// properties, so that the next record starts on a new page.
void EndSection(QDomDocument& document, QDomElement& copy, const QDomElement& sectionProperties, const WordNames& w)
{
    QDomElement last = copy.lastChildElement();
    if (last.isNull() || last.tagName() != w.p || !last.firstChildElement(w.pPr).firstChildElement(w.sectPr).isNull()) {
        last = document.createElement(w.p);
        copy.appendChild(last);
    }
    QDomElement properties = last.firstChildElement(w.pPr);
    if (properties.isNull())
        properties = last.insertBefore(document.createElement(w.pPr), last.firstChild()).toElement();
    const QDomElement section = sectionProperties.isNull() ? document.createElement(w.sectPr)
                                                           : sectionProperties.cloneNode(true).toElement();
    properties.insertBefore(section, properties.firstChildElement(w.pPrChange));
}

} // namespace

void MergeBody(QDomDocument& document, const WordNames& w, const MergeData& data, const QString& displayName)
{
    if (data.recordCount() == 0)
        throw DocxError(QStringLiteral("%1: the merge data holds no records").arg(displayName));

    QDomElement body = document.documentElement().firstChildElement(w.body);
    const QDomElement finalSection = body.lastChildElement(w.sectPr);
    // The content to repeat, held in a detached element of its own.
    QDomElement content = document.createElement(w.body);
    QDomNode child = body.firstChild();
    while (!child.isNull()) {
        const QDomNode next = child.nextSibling();
        if (child != finalSection)
            content.appendChild(child);
        child = next;
    }

    int nextDrawingId = HighestDrawingId(content) + 1;
    Merger merger(document, w, data, displayName);
    for (int copyIndex = 0; !merger.done(); ++copyIndex) {
        QDomElement copy = content.cloneNode(true).toElement();
        merger.fill(copy);
        if (copyIndex > 0) {
            DropBookmarks(copy, w);
            DropParagraphIdentities(copy);
            RenumberDrawings(copy, nextDrawingId);
        }
        if (!merger.done())
            EndSection(document, copy, finalSection, w);
        while (!copy.firstChild().isNull())
            body.insertBefore(copy.firstChild(), finalSection);
    }
}

void DropMailMergeSettings(QDomDocument& settings, const WordNames& w)
{
    QDomElement root = settings.documentElement();
    const QDomElement mailMerge = root.firstChildElement(w.mailMerge);
    if (!mailMerge.isNull())
        root.removeChild(mailMerge);
}

} // namespace zq::docx
