// Qualified WordprocessingML names under a part's prefix.
#include "platform/docx/WordNames.h"

#include "platform/docx/DocxError.h"

#include <QDomNamedNodeMap>

namespace zq::docx {

namespace {

const QLatin1String TransitionalNamespace("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QLatin1String StrictNamespace("http://purl.oclc.org/ooxml/wordprocessingml/main");

} // namespace

WordNames WordNames::forRoot(const QDomElement& root, const QString& displayName, const QString& partName)
{
    const QDomNamedNodeMap attributes = root.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomNode attribute = attributes.item(i);
        const QString value = attribute.nodeValue();
        if (value != TransitionalNamespace && value != StrictNamespace)
            continue;
        const QString name = attribute.nodeName();
        if (name == QLatin1String("xmlns"))
            return WordNames(QString());
        if (name.startsWith(QLatin1String("xmlns:")))
            return WordNames(name.mid(6));
    }
    throw DocxError(QStringLiteral("%1 is not a .docx document (%2 is not a word-processing part)").arg(displayName, partName));
}

WordNames::WordNames(const QString& prefix) : m_prefix(prefix)
{
    body = name("body");
    p = name("p");
    pPr = name("pPr");
    r = name("r");
    rPr = name("rPr");
    t = name("t");
    tab = name("tab");
    br = name("br");
    cr = name("cr");
    noBreakHyphen = name("noBreakHyphen");
    ptab = name("ptab");
    tbl = name("tbl");
    tblPr = name("tblPr");
    tblGrid = name("tblGrid");
    gridCol = name("gridCol");
    tr = name("tr");
    trPr = name("trPr");
    tblPrEx = name("tblPrEx");
    tc = name("tc");
    tcPr = name("tcPr");
    gridSpan = name("gridSpan");
    vMerge = name("vMerge");
    hMerge = name("hMerge");
    gridBefore = name("gridBefore");
    sectPr = name("sectPr");
    bookmarkStart = name("bookmarkStart");
    bookmarkEnd = name("bookmarkEnd");
    commentRangeStart = name("commentRangeStart");
    commentRangeEnd = name("commentRangeEnd");
    permStart = name("permStart");
    permEnd = name("permEnd");
    fldChar = name("fldChar");
    instrText = name("instrText");
    fldSimple = name("fldSimple");
    del = name("del");
    moveFrom = name("moveFrom");
    delText = name("delText");
    txbxContent = name("txbxContent");
    rPrChange = name("rPrChange");
    pPrChange = name("pPrChange");
    sdtPr = name("sdtPr");
    sdtEndPr = name("sdtEndPr");
    mailMerge = name("mailMerge");
    ins = name("ins");
    id = name("id");
    nameAttr = name("name");
    val = name("val");
    fldCharType = name("fldCharType");
    instr = name("instr");
}

QString WordNames::name(const char* local) const
{
    const QString l = QString::fromLatin1(local);
    return m_prefix.isEmpty() ? l : m_prefix + u':' + l;
}

bool WordNames::isRangeMarker(const QDomElement& e) const
{
    const QString tag = e.tagName();
    return tag == bookmarkStart || tag == bookmarkEnd || tag == commentRangeStart || tag == commentRangeEnd
        || tag == permStart || tag == permEnd;
}

bool WordNames::isProperties(const QDomElement& e) const
{
    const QString tag = e.tagName();
    return tag == pPr || tag == rPr || tag == tblPr || tag == tblGrid || tag == trPr || tag == tcPr || tag == sectPr
        || tag == tblPrEx || tag == sdtPr || tag == sdtEndPr;
}

bool HasLocalName(const QDomElement& element, QStringView local)
{
    const QString tag = element.tagName();
    const qsizetype colon = tag.indexOf(u':');
    return QStringView(tag).mid(colon + 1) == local;
}

} // namespace zq::docx
