// Qualified WordprocessingML names under a part's prefix.
#include "platform/docx/WordNames.h"

#include "platform/docx/DocxError.h"

#include <cstring>

namespace zq::docx {

namespace {

// Works out once how a part spells its WordprocessingML names, so that later checks are plain
// string comparisons. forRoot finds the prefix among the root's namespace declarations and hands
// it to the constructor, which puts it before each local name. The two classifying methods compare
// a tag with these stored names, while HasLocalName ignores the prefix. An object fits only parts
// that bind the same prefix, so each part needs names made from its own root.
constexpr const char* TransitionalNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* StrictNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";

} // namespace

WordNames WordNames::forRoot(pugi::xml_node root, const QString& displayName, const QString& partName)
{
    // The first matching declaration wins; elements under a second prefix for the same namespace
    // would not be recognised.
    for (const pugi::xml_attribute attribute : root.attributes()) {
        const char* value = attribute.value();
        if (std::strcmp(value, TransitionalNamespace) != 0 && std::strcmp(value, StrictNamespace) != 0)
            continue;
        const char* name = attribute.name();
        // A default namespace means an empty prefix, and so bare names such as "tbl".
        if (std::strcmp(name, "xmlns") == 0)
            return WordNames(std::string());
        if (std::strncmp(name, "xmlns:", 6) == 0)
            return WordNames(std::string(name + 6));
    }
    throw DocxError(QStringLiteral("%1 is not a .docx document (%2 is not a word-processing part)").arg(displayName, partName));
}

// m_prefix has to be set before the body runs, as name() reads it. A field added to the struct but
// not assigned here stays empty and matches no element.
WordNames::WordNames(const std::string& prefix) : m_prefix(prefix)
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
    moveTo = name("moveTo");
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

std::string WordNames::name(const char* local) const
{
    // Prefix "w" and local name "tbl" give "w:tbl"; without a prefix no colon is written.
    return m_prefix.empty() ? std::string(local) : m_prefix + ':' + local;
}

bool WordNames::isRangeMarker(pugi::xml_node e) const
{
    if (e.type() != pugi::node_element)
        return false;
    const char* tag = e.name();
    // The tag is a C string, but each right side is a std::string, so == compares the characters
    // and not the pointers.
    return tag == bookmarkStart || tag == bookmarkEnd || tag == commentRangeStart || tag == commentRangeEnd
        || tag == permStart || tag == permEnd;
}

bool WordNames::isProperties(pugi::xml_node e) const
{
    if (e.type() != pugi::node_element)
        return false;
    const char* tag = e.name();
    return tag == pPr || tag == rPr || tag == tblPr || tag == tblGrid || tag == trPr || tag == tcPr || tag == sectPr
        || tag == tblPrEx || tag == sdtPr || tag == sdtEndPr;
}

bool HasLocalName(pugi::xml_node element, const char* local)
{
    // "wp:docPr" is compared from after the colon, a tag without a colon as a whole.
    const char* tag = element.name();
    const char* colon = std::strchr(tag, ':');
    return std::strcmp(colon ? colon + 1 : tag, local) == 0;
}

} // namespace zq::docx
