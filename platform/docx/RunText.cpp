// Text into runs.
#include "platform/docx/RunText.h"

namespace zq::docx {

namespace {

bool LegalBmpCharacter(char16_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

// Run properties copied from a paragraph mark may carry the mark's revision
// elements, which a run's properties cannot hold; a run's own revision record
// belongs to the old text, not the new.
void DropRevisionMarks(QDomElement& properties, const WordNames& w)
{
    const QString names[] = {w.rPrChange, w.ins, w.del, w.moveFrom, w.name("moveTo")};
    QDomElement child = properties.firstChildElement();
    while (!child.isNull()) {
        const QDomElement next = child.nextSiblingElement();
        for (const QString& name : names) {
            if (child.tagName() == name) {
                properties.removeChild(child);
                break;
            }
        }
        child = next;
    }
}

void AppendTextElement(QDomDocument& document, const WordNames& w, QDomElement& run, const QString& segment)
{
    if (segment.isEmpty())
        return;
    QDomElement t = document.createElement(w.t);
    if (segment.front().isSpace() || segment.back().isSpace())
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    t.appendChild(document.createTextNode(segment));
    run.appendChild(t);
}

} // namespace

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

QDomElement MakeRun(QDomDocument& document, const WordNames& w, const QDomElement& runProperties, const QString& text)
{
    QDomElement run = document.createElement(w.r);
    if (!runProperties.isNull()) {
        QDomElement copy = runProperties.cloneNode(true).toElement();
        DropRevisionMarks(copy, w);
        run.appendChild(copy);
    }

    const QString legal = XmlLegalText(text);
    QString segment;
    for (qsizetype i = 0; i < legal.size(); ++i) {
        const QChar c = legal[i];
        if (c == u'\t') {
            AppendTextElement(document, w, run, segment);
            segment.clear();
            run.appendChild(document.createElement(w.tab));
        } else if (c == u'\r' || c == u'\n') {
            AppendTextElement(document, w, run, segment);
            segment.clear();
            run.appendChild(document.createElement(w.br));
            const QChar pair = c == u'\r' ? u'\n' : u'\r';
            if (i + 1 < legal.size() && legal[i + 1] == pair)
                ++i;
        } else {
            segment += c;
        }
    }
    AppendTextElement(document, w, run, segment);
    return run;
}

} // namespace zq::docx
