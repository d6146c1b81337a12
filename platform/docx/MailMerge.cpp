// Merging records into copies of a document body.
#include "platform/docx/MailMerge.h"

#include "platform/docx/CopyCleanup.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/RunText.h"
#include "platform/docx/TreeWalk.h"
#include "platform/docx/XmlPart.h"

#include <QStringList>

#include <cstring>

#include <vector>

namespace zq::docx {

namespace {

// A field outside any other field: a simple field element, or the runs that
// begin, separate and end a complex one.
struct Field {
    // Either simple is set and the three runs are null, or simple is null and begin and end are
    // runs with the same parent. separate stays null for a complex field that has no result part.
    pugi::xml_node simple;
    pugi::xml_node begin;
    pugi::xml_node separate;
    pugi::xml_node end;
    QString instruction;
};

// A complex field whose end has not been reached yet. The open ones form a stack, so that a
// separate or end mark belongs to the innermost field, the one at the back.
struct OpenField {
    pugi::xml_node begin;
    pugi::xml_node separate;
    QString instruction;
    // Set only on the outermost open field, because only that one can be reported when it ends.
    bool holdsFields = false;
};

// Walks the tree once in document order and changes nothing, so the caller can replace the fields
// it gets afterwards. A field is reported when its end is met and the stack has become empty.
// Separate or end marks without an open field are passed over, and a field that never ends is not
// reported.
std::vector<Field> TopLevelFields(pugi::xml_node root, const WordNames& w)
{
    std::vector<Field> fields;
    std::vector<OpenField> open;
    pugi::xml_node n = root;
    while (n) {
        pugi::xml_node e = n;
        if (IsNamed(e, w.fldSimple)) {
            // Inside an open complex field a simple one is part of that field's code or result and
            // is not reported, so no two reported fields overlap.
            if (open.empty())
                fields.push_back(Field{e, {}, {}, {}, QString::fromUtf8(e.attribute(w.instr.c_str()).value())});
            n = NextSkippingChildren(n, root);
            continue;
        }
        if (IsNamed(e, w.fldChar)) {
            const char* type = e.attribute(w.fldCharType.c_str()).value();
            pugi::xml_node run = e.parent();
            if (std::strcmp(type, "begin") == 0) {
                // A second begin before the outermost field has ended means nesting. That outer
                // field is then left out, since its code cannot be read as plain words.
                if (!open.empty())
                    open.front().holdsFields = true;
                open.push_back(OpenField{run, {}, {}, false});
            } else if (std::strcmp(type, "separate") == 0 && !open.empty()) {
                open.back().separate = run;
            } else if (std::strcmp(type, "end") == 0 && !open.empty()) {
                const OpenField field = open.back();
                open.pop_back();
                // ReplaceField removes siblings from begin to end, so both runs need the same
                // parent. A field that starts in one paragraph and ends in another is therefore
                // not reported.
                if (open.empty() && !field.holdsFields && field.begin.parent() == run.parent())
                    fields.push_back(Field{{}, field.begin, field.separate, run, field.instruction});
            }
        } else if (IsNamed(e, w.instrText) && !open.empty() && !open.back().separate) {
            // Only text before the separate mark is code, and it may be spread over several runs,
            // such as "MERGE" and "FIELD Name", so the pieces are joined without a blank.
            open.back().instruction += TextIn(e);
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
        // A quote marks a word as begun even if nothing follows, so "" yields an empty word
        // instead of none. For example, MERGEFIELD "Last Name" \b "Dear " gives four words, the
        // last one keeping its trailing blank.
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

// The formatting for the replacing text: that of the first result run holding text, else that of
// the begin run. A result run with text but no properties gives null, which means plain formatting
// and not a further search.
pugi::xml_node ResultFormatting(const Field& field, const WordNames& w)
{
    if (field.simple)
        return ChildNamed(ChildNamed(field.simple, w.r), w.rPr);
    if (field.separate) {
        for (pugi::xml_node run = NextNamed(field.separate, w.r); run && run != field.end; run = NextNamed(run, w.r)) {
            if (ChildNamed(run, w.t))
                return ChildNamed(run, w.rPr);
        }
    }
    return ChildNamed(field.begin, w.rPr);
}

// Puts text (nothing when empty) where the field was. The merged document is
// new and no handle names anything in it, so what the field held is freed.
void ReplaceField(const Field& field, const QString& text, const WordNames& w)
{
    // The formatting still lies inside the field here. FillRun copies it into the new run, so this
    // must come before the removal below frees it.
    pugi::xml_node formatting = ResultFormatting(field, w);
    pugi::xml_node first = field.simple ? field.simple : field.begin;
    pugi::xml_node last = field.simple ? field.simple : field.end;
    pugi::xml_node parent = first.parent();
    if (!text.isEmpty())
        FillRun(parent.insert_child_before(w.r.c_str(), first), w, formatting, text);
    // Removes every sibling from first to last, both included. The next sibling is fetched before
    // the removal because the node is gone afterwards; for a simple field the loop ends after one
    // round.
    pugi::xml_node node = first;
    for (;;) {
        pugi::xml_node next = node.next_sibling();
        const bool done = node == last;
        parent.remove_child(node);
        if (done || !next)
            break;
        node = next;
    }
}

// Keeps the current record across copies: each fill starts where the one before stopped. It holds
// references only, so the names, the data and the display name must outlive it.
class Merger
{
public:
    Merger(const WordNames& w, const MergeData& data, const QString& displayName)
        : m_w(w), m_data(data), m_displayName(displayName)
    {
    }

    // Fills one copy, starting at the current record; returns after the last
    // record the copy used.
    void fill(pugi::xml_node copy)
    {
        // The list is complete before the first replacement, and its fields do not overlap, so
        // replacing one leaves the handles of the others valid.
        for (const Field& field : TopLevelFields(copy, m_w)) {
            const QStringList words = InstructionWords(field.instruction);
            if (words.isEmpty())
                continue;
            const QString kind = words.front().toUpper();
            if (kind == QLatin1String("MERGEFIELD"))
                ReplaceField(field, mergeText(words), m_w);
            else if (kind == QLatin1String("NEXT")) {
                // NEXT leaves no text behind. It may move past the last record; the merge fields
                // after it then come out empty, because MergeData::value gives an empty string for
                // such a record.
                ReplaceField(field, QString(), m_w);
                ++m_record;
            }
        }
        // Counts the record in use as consumed, so each call moves on by at least one and the loop
        // in MergeBody ends. With 3 records and one NEXT in the body, the first copy uses records
        // 0 and 1, the second starts at 2 and leaves the count at 4.
        ++m_record;
    }

    bool done() const { return m_record >= m_data.recordCount(); }

private:
    QString mergeText(const QStringList& words) const
    {
        const QString name = words.value(1);
        // The name is looked up before the value, so an unknown field throws even where the record
        // is past the end or its value would be empty.
        const auto index = m_data.fieldIndex(name);
        if (!index)
            throw DocxError(QStringLiteral("%1: the merge field \"%2\" is not a field of the merge data").arg(m_displayName, name));
        const QString value = m_data.value(m_record, *index);
        if (value.isEmpty())
            return {};
        QString before;
        QString after;
        // A switch needs a word after it, so one standing last is ignored. The extra step of i
        // passes over the switch's text, which is thus not taken for a switch itself.
        for (qsizetype i = 2; i + 1 < words.size(); ++i) {
            if (words[i].compare(QLatin1String("\\b"), Qt::CaseInsensitive) == 0)
                before = words[++i];
            else if (words[i].compare(QLatin1String("\\f"), Qt::CaseInsensitive) == 0)
                after = words[++i];
        }
        return before + value + after;
    }

    const WordNames& m_w;
    const MergeData& m_data;
    const QString& m_displayName;
    int m_record = 0;
};

// Ends a copy's last section with a copy of the document's section
// properties, so that the next record starts on a new page.
void EndSection(pugi::xml_node copy, pugi::xml_node sectionProperties, const WordNames& w)
{
    // A paragraph that already carries section properties ends a section of its own, and a table
    // cannot carry any; in both cases a new paragraph is added to hold them.
    pugi::xml_node last = LastChildElement(copy);
    if (!last || !IsNamed(last, w.p) || ChildNamed(ChildNamed(last, w.pPr), w.sectPr))
        last = copy.append_child(w.p.c_str());
    pugi::xml_node properties = ChildNamed(last, w.pPr);
    if (!properties)
        properties = last.prepend_child(w.pPr.c_str());
    // In w:pPr the change record has to come last, so the section properties go in before it.
    // Without section properties in the document an empty element still makes the section break.
    pugi::xml_node change = ChildNamed(properties, w.pPrChange);
    if (sectionProperties && change)
        properties.insert_copy_before(sectionProperties, change);
    else if (sectionProperties)
        properties.append_copy(sectionProperties);
    else if (change)
        properties.insert_child_before(w.sectPr.c_str(), change);
    else
        properties.append_child(w.sectPr.c_str());
}

// Moves the children of from before before (to the end of parent when
// before is null).
void MoveChildren(pugi::xml_node from, pugi::xml_node parent, pugi::xml_node before)
{
    // Each child goes directly before the same node, or to the end, so the children keep their
    // order. Moving takes the child out of from, which ends the loop.
    while (pugi::xml_node child = from.first_child()) {
        if (before)
            parent.insert_move_before(child, before);
        else
            parent.append_move(child);
    }
}

} // namespace

void MergeBody(pugi::xml_document& document, const WordNames& w, const MergeData& data, const QString& displayName)
{
    if (data.recordCount() == 0)
        throw DocxError(QStringLiteral("%1: the merge data holds no records").arg(displayName));

    pugi::xml_node body = ChildNamed(document.document_element(), w.body);
    // The body's own section properties stay in place throughout. They end the last copy's
    // section, serve as the pattern for EndSection and mark where the copies go in.
    pugi::xml_node finalSection = body.last_child();
    while (finalSection && !IsNamed(finalSection, w.sectPr))
        finalSection = finalSection.previous_sibling();
    // The content to repeat, held in an element of its own beside the root
    // (taken away again below, never written).
    pugi::xml_node content = document.append_child(w.body.c_str());
    pugi::xml_node child = body.first_child();
    while (child) {
        pugi::xml_node next = child.next_sibling();
        if (child != finalSection)
            content.append_move(child);
        child = next;
    }

    // Taken from the untouched content, so the numbers given to later copies start above all those
    // the first copy keeps.
    int nextDrawingId = HighestDrawingId(content) + 1;
    Merger merger(w, data, displayName);
    for (int copyIndex = 0; !merger.done(); ++copyIndex) {
        pugi::xml_node copy = document.append_copy(content);
        merger.fill(copy);
        // The first copy keeps its bookmarks, paragraph identities and drawing numbers; repeating
        // them in later copies would make them ambiguous within one document.
        if (copyIndex > 0) {
            DropBookmarks(copy, w);
            DropParagraphIdentities(copy);
            RenumberDrawings(copy, nextDrawingId);
        }
        // Asked after fill, which has moved the record on. The last copy gets no section break of
        // its own, as one would leave an empty section at the end.
        if (!merger.done())
            EndSection(copy, finalSection, w);
        MoveChildren(copy, body, finalSection);
        document.remove_child(copy);
    }
    document.remove_child(content);
}

// Settings without a mail merge element stay as they are.
void DropMailMergeSettings(pugi::xml_document& settings, const WordNames& w)
{
    pugi::xml_node root = settings.document_element();
    pugi::xml_node mailMerge = ChildNamed(root, w.mailMerge);
    if (mailMerge)
        root.remove_child(mailMerge);
}

} // namespace zq::docx
