// Text into runs.
#include "platform/docx/RunText.h"

#include "platform/docx/TreeWalk.h"

namespace zq::docx {

namespace {

// Judges one UTF-16 unit by the characters XML 1.0 allows. Surrogates pass here, so XmlLegalText
// has to deal with them first.
bool LegalBmpCharacter(char16_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

void AppendTextElement(pugi::xml_node run, const WordNames& w, const QString& segment)
{
    // Besides avoiding empty elements, this makes front and back below valid. Without xml:space
    // Word drops blanks at the ends of a text.
    if (segment.isEmpty())
        return;
    pugi::xml_node t = run.append_child(w.t.c_str());
    if (segment.front().isSpace() || segment.back().isSpace())
        t.append_attribute("xml:space") = "preserve";
    t.append_child(pugi::node_pcdata).set_value(segment.toUtf8().constData());
}

} // namespace

// Run properties copied from a paragraph mark may carry the mark's revision
// elements, which a run's properties cannot hold; a run's own revision record
// belongs to the old text, not the new.
void DropRevisionMarks(pugi::xml_node properties, const WordNames& w)
{
    const std::string* const names[] = {&w.rPrChange, &w.ins, &w.del, &w.moveFrom, &w.moveTo};
    pugi::xml_node child = FirstChildElement(properties);
    while (child) {
        // Fetched before the removal, after which child no longer leads anywhere.
        pugi::xml_node next = NextElement(child);
        for (const std::string* name : names) {
            if (IsNamed(child, *name)) {
                // No handle names a revision element, so it is freed.
                properties.remove_child(child);
                break;
            }
        }
        child = next;
    }
}

// Drops what XML cannot hold and puts nothing in its place. A surrogate pair such as D83D DE00 is
// kept as two units; a high or low surrogate standing alone is left out.
QString XmlLegalText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out += text[i];
                out += text[i + 1];
                ++i;
            }
            continue;
        }
        if (QChar::isLowSurrogate(c) || !LegalBmpCharacter(c))
            continue;
        out += text[i];
    }
    return out;
}

// The run has to be empty, because its properties must be its first child and are appended here.
// They are copied, so the revision marks are dropped from the copy and the source stays as it was.
void FillRun(pugi::xml_node run, const WordNames& w, pugi::xml_node runProperties, const QString& text)
{
    if (runProperties)
        DropRevisionMarks(run.append_copy(runProperties), w);
    AppendRunText(run, w, text);
}

// Text is gathered until a tab or line break, which becomes an element of its own: "A\tB\r\nC"
// gives the text A, a tab, the text B, one break and the text C. Existing content of the run stays
// in front.
void AppendRunText(pugi::xml_node run, const WordNames& w, const QString& text)
{
    const QString legal = XmlLegalText(text);
    QString segment;
    for (qsizetype i = 0; i < legal.size(); ++i) {
        const QChar c = legal[i];
        if (c == u'\t') {
            AppendTextElement(run, w, segment);
            segment.clear();
            run.append_child(w.tab.c_str());
        } else if (c == u'\r' || c == u'\n') {
            AppendTextElement(run, w, segment);
            segment.clear();
            run.append_child(w.br.c_str());
            // CR LF and LF CR count as one break, while two equal characters, such as LF LF, give
            // two. A lone CR, as merge data uses within a value, gives one.
            const QChar pair = c == u'\r' ? u'\n' : u'\r';
            if (i + 1 < legal.size() && legal[i + 1] == pair)
                ++i;
        } else {
            segment += c;
        }
    }
    // The text after the last tab or break is still waiting here; if there is none, nothing is
    // added.
    AppendTextElement(run, w, segment);
}

} // namespace zq::docx
