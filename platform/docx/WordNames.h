// WordNames: the qualified names of the WordprocessingML elements and
// attributes the layer works on, under the prefix that the part binds to the
// WordprocessingML namespace (almost always "w"). Parts are read without
// namespace processing, so names are compared as written.
#pragma once

#include <QDomElement>
#include <QString>

namespace zq::docx {

struct WordNames {
    // The prefix bound on the root element to the WordprocessingML namespace
    // (transitional or strict); throws DocxError when there is none.
    static WordNames forRoot(const QDomElement& root, const QString& displayName, const QString& partName);
    explicit WordNames(const QString& prefix);

    QString name(const char* local) const;

    // Bookmark, comment and permission range starts and ends.
    bool isRangeMarker(const QDomElement& e) const;
    // Property elements (pPr, rPr, tblPr, tcPr, sectPr ...), which an edit of
    // content never removes.
    bool isProperties(const QDomElement& e) const;

    // Elements.
    QString body, p, pPr, r, rPr, t, tab, br, cr, noBreakHyphen, ptab;
    QString tbl, tblPr, tblGrid, gridCol, tr, trPr, tblPrEx, tc, tcPr, gridSpan, vMerge, hMerge, gridBefore;
    QString sectPr, bookmarkStart, bookmarkEnd, commentRangeStart, commentRangeEnd, permStart, permEnd;
    QString fldChar, instrText, fldSimple, del, moveFrom, delText, txbxContent, rPrChange, pPrChange;
    QString sdtPr, sdtEndPr, mailMerge, ins;
    // Attributes.
    QString id, nameAttr, val, fldCharType, instr;

private:
    QString m_prefix;
};

// Whether an element has the given local name whatever its prefix
// (for the few names outside WordprocessingML, such as a drawing's docPr).
bool HasLocalName(const QDomElement& element, QStringView local);

} // namespace zq::docx
