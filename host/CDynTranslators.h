// CDynTranslators: the translators that answer export requests, found by name
// without regard to case (hashed); the registry owns them.
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CException.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CDynTranslators
{
public:
    // Takes the translator; raises CResourceException for a known name (the
    // caller then still owns it).
    void Add(CDynTranslator* translator);
    int Find(const QString& name) const;
    // Routes the request to the translator named in its
    // SOAP-BODY/export_request/TRANSLATOR node.
    void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response);
    int List(CExtStringArray* out) const;
    std::int64_t GetTable(const QString& name) const;
    void RemoveAll();
    int GetSize() const { return static_cast<int>(m_translators.size()); }

private:
    std::vector<std::unique_ptr<CDynTranslator>> m_translators;
    std::unordered_map<QString, int> m_index;
};

namespace zq::host {
// The COM error E_POINTER of a malformed export request.
class CComPointerError : public CException
{
public:
    explicit CComPointerError(QString what) : m_what(std::move(what)) {}
    QString GetMessage() const override { return m_what; }
    static constexpr unsigned Code = 0x80004003u;

private:
    QString m_what;
};
}
