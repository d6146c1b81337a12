// WordNames: the qualified names of the WordprocessingML elements and
// attributes the layer works on, under the prefix that the part binds to the
// WordprocessingML namespace (almost always "w"). Parts are read without
// namespace processing, so names are compared as written.
#pragma once

#include <QString>

#include <pugixml.hpp>

#include <string>

namespace zq::docx {

struct WordNames {
    // The prefix bound on the root element to the WordprocessingML namespace
    // (transitional or strict); throws DocxError when there is none.
    static WordNames forRoot(pugi::xml_node root, const QString& displayName, const QString& partName);
    explicit WordNames(const std::string& prefix);

    std::string name(const char* local) const;

    // Bookmark, comment and permission range starts and ends.
    bool isRangeMarker(pugi::xml_node e) const;
    // Property elements (pPr, rPr, tblPr, tcPr, sectPr ...), which an edit of
    // content never removes.
    bool isProperties(pugi::xml_node e) const;

    // Elements.
    std::string body, p, pPr, r, rPr, t, tab, br, cr, noBreakHyphen, ptab;
    std::string tbl, tblPr, tblGrid, gridCol, tr, trPr, tblPrEx, tc, tcPr, gridSpan, vMerge, hMerge, gridBefore;
    std::string sectPr, bookmarkStart, bookmarkEnd, commentRangeStart, commentRangeEnd, permStart, permEnd;
    std::string fldChar, instrText, fldSimple, del, moveFrom, moveTo, delText, txbxContent, rPrChange, pPrChange;
    std::string sdtPr, sdtEndPr, mailMerge, ins;
    // Attributes.
    std::string id, nameAttr, val, fldCharType, instr;

private:
    std::string m_prefix;
};

// Whether an element has the given local name whatever its prefix
// (for the few names outside WordprocessingML, such as a drawing's docPr).
bool HasLocalName(pugi::xml_node element, const char* local);

} // namespace zq::docx
