// CDynTranslators: registration, lookup, listing and request routing.
#include "host/CDynTranslators.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"

#include "platform/xmldom/XmlDocument.h"

using namespace zq::host;

namespace {

QString Key(const QString& name)
{
    // Add and Find must build their keys through this one function, or a registered name would not
    // be found again.
    return name.toCaseFolded();
}

// The first element of that name anywhere below (and including) node, in
// document order: the "//NAME" selection.
zq::xml::XmlNode FindAnywhere(const zq::xml::XmlNode& node, QStringView name)
{
    // Depth first: an element is compared before its descendants, and those before its next
    // sibling. The search starts with the child elements of node.
    for (zq::xml::XmlNode e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.hasName(name))
            return e;
        const zq::xml::XmlNode found = FindAnywhere(e, name);
        if (!found.isNull())
            return found;
    }
    return {};
}

[[noreturn]] void PointerError(const QString& what)
{
    // Logs before throwing. As it never returns, the checks in Translate need no else branch.
    zq::RootLog().LogSource(QStringLiteral("CDynTranslators::Translate"), LogLevel::Error, u"%s", what);
    throw CComPointerError(what);
}

} // namespace

void CDynTranslators::Add(CDynTranslator* translator)
{
    // The translator is asked for its name at once, so the pointer must not be null.
    const QString name = zq::dyn::Text(translator->GetName());
    if (Find(name) >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynTranslators::Add"), LogLevel::Error, u"Translator '%s' already exists", name);
        ThrowResource(FormatString(u"Translator '%s' already exists", name));
    }
    // The index takes the size before the insertion, which is the position the translator gets on
    // the next line.
    m_index.emplace(Key(name), static_cast<int>(m_translators.size()));
    m_translators.emplace_back(translator);
}

int CDynTranslators::Find(const QString& name) const
{
    const auto it = m_index.find(Key(name));
    return it == m_index.end() ? -1 : it->second;
}

// Checks the request from the outside in, so that each malformed shape gets its own message, then
// hands both documents to the translator found. A malformed request raises CComPointerError, an
// unknown translator a resource error, so a caller can tell them apart.
void CDynTranslators::Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response)
{
    if (!request || !response)
        PointerError(QStringLiteral("No request or response document"));
    const zq::xml::XmlNode body = FindAnywhere(request->root(), u"SOAP-BODY");
    if (body.isNull())
        PointerError(QStringLiteral("The request has no SOAP-BODY"));
    if (body.firstChild().isNull())
        PointerError(QStringLiteral("The request's SOAP-BODY is empty"));
    // Unlike the search for SOAP-BODY, these steps look at direct children only. The one null test
    // below covers a missing export_request as well as a missing TRANSLATOR, which relies on a
    // null node answering the lookup with another null node.
    const zq::xml::XmlNode name = body.firstChildElement(u"export_request").firstChildElement(u"TRANSLATOR");
    if (name.isNull())
        PointerError(QStringLiteral("The request names no translator"));
    const QString translator = name.text();
    // The node's text is used untrimmed; only its case is ignored.
    const int i = Find(translator);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynTranslators::Translate"), LogLevel::Error, u"Translator '%s' does not exist", translator);
        ThrowResource(FormatString(u"Translator '%s' does not exist", translator));
    }
    m_translators[static_cast<std::size_t>(i)]->Translate(request, response);
}

int CDynTranslators::List(CExtStringArray* out) const
{
    // Names are appended and out is not cleared first. The result counts the registry, not the
    // array: with two entries already in out and three translators, out ends with five and the
    // result is 3.
    for (const auto& t : m_translators)
        out->Add(zq::dyn::Text(t->GetName()));
    return GetSize();
}

std::int64_t CDynTranslators::GetTable(const QString& name) const
{
    const int i = Find(name);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynTranslators::GetTable"), LogLevel::Error, u"Translator '%s' does not exist", name);
        ThrowResource(FormatString(u"Translator '%s' does not exist", name));
    }
    // Reached only with a valid position, since an unknown name has raised an error above.
    return m_translators[static_cast<std::size_t>(i)]->GetTable();
}

void CDynTranslators::RemoveAll()
{
    // Deletes the translators, which runs their destructors; one whose code lives in a module has
    // to go before that module is unloaded.
    m_translators.clear();
    m_index.clear();
}
