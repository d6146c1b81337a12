// CExportRequest: the request's document form, the exchange through the
// host's translators, and the expression slots.
#include "modules/export/CExportRequest.h"

#include "modules/export/CParserError.h"
#include "modules/export/CSoapDocument.h"
#include "modules/export/CXMLException.h"

#include "protocol/DynProtocol.h"

#include "core/CurrentException.h"
#include "core/FormatString.h"

#include <exception>

namespace {

// The identities of methods: unique within the module for as long as it is
// loaded, so unique within every request.
std::int64_t g_methodCounter = 0;

QString Report(const QString& expression, const QString& message)
{
    return CParserError::Report(expression, message);
}

// The part of text an expression was read from, without its terminating ";".
QString OwnText(const QString& text, qsizetype consumed)
{
    // With the text "A+B; rest" and 4 characters consumed, this takes "A+B;" and returns "A+B".
    // Only one ";" is removed.
    QString own = text.left(consumed);
    if (own.endsWith(QLatin1Char(';')))
        own.chop(1);
    return own;
}

} // namespace

CExportRequest::~CExportRequest() = default;

// The same calls serve reading and writing, with mode choosing the direction, so both sides keep
// one order of elements. A change here changes the document for the translators too. The answer
// and the slots are not part of it.
void CExportRequest::Serialize(zq::xml::XmlNode& node, int mode)
{
    XmlBeginElement(node, mode, GetName());
    XmlIntElement(node, mode, QStringLiteral("COUNT"), m_count);
    XmlIntElement(node, mode, QStringLiteral("START"), m_start);
    XmlObjectArray(node, mode, QStringLiteral("METHODS"), m_methods);
    XmlTextElement(node, mode, QStringLiteral("TRANSLATOR"), m_translator);
    XmlInt64Array(node, mode, QStringLiteral("IDS"), QStringLiteral("ID"), m_ids);
    XmlIntElement(node, mode, QStringLiteral("ORDER1"), m_order1);
    XmlIntElement(node, mode, QStringLiteral("ORDER2"), m_order2);
    XmlEndElement(node, mode, GetName());
}

std::int64_t CExportRequest::AddMethod(const QString& name, std::vector<QString> parameters)
{
    CXmlMethod method;
    // The identity is the value before the increment: the first method gets 0, and numbering runs
    // on across requests.
    method.mID = g_methodCounter++;
    method.name = name;
    method.parameters = std::move(parameters);
    m_methods.push_back(std::move(method));
    return m_methods.back().mID;
}

// ---------------------------------------------------------------- the exchange

bool CExportRequest::Execute(QString& errorText, bool evaluate)
{
    // Until a slot is evaluated the failure belongs to the exchange with the
    // translator, which the report then names.
    QString current = m_translator;
    QString message;
    try {
        // Exchange() gets current by reference and sets it to a slot's text before evaluating that
        // slot, so the handler below names whatever was being worked on when the exception came.
        Exchange(evaluate, current);
        return true;
    } catch (...) {
        // Has to be called inside the handler, where the exception is still the current one.
        message = zq::DescribeCurrentException(QStringLiteral("Unknown failure"));
    }
    // Evaluation can fail after the answer has been read; clearing the rows makes GetRowCount() 0
    // on every failure.
    m_response.rows.clear();
    errorText = Report(current, message);
    return false;
}

void CExportRequest::Exchange(bool evaluate, QString& current)
{
    // Rows of an earlier exchange must not remain beside or instead of the new ones.
    m_response.rows.clear();
    CSoapDocument request;
    XmlWriteBody(request.GetSoapBody(), *this);
    CSoapDocument response;
    if (!m_services || !m_services->Translate)
        throw CXMLException(CXMLException::CodeCreate, QStringLiteral("No translator service"));
    // Nothing is returned here to check: success or failure is read from the response document
    // below.
    m_services->Translate(request.GetDocument(), response.GetDocument(), 0);

    const zq::xml::XmlNode body = response.GetSoapBody();
    if (body.isNull())
        throw CXMLException(CXMLException::CodeStructure, QStringLiteral("XML serialization error near: SOAP-BODY"));
    zq::xml::XmlNode answer = body.firstChild();
    if (answer.isNull())
        throw CXMLException(CXMLException::CodeStructure, QStringLiteral("Empty SOAP body"));
    // The first element's name decides: an answer is read into m_response, an error element
    // becomes an exception carrying the translator's own text, and any other name is a structure
    // error.
    const QString name = answer.nodeName();
    CXmlError error;
    if (name == m_response.GetName()) {
        m_response.Serialize(answer, XML_READ);
    } else if (name == error.GetName()) {
        error.Serialize(answer, XML_READ);
        throw CParserError(CParserError::ExchangeFailed, error.text);
    } else {
        throw CXMLException(CXMLException::CodeStructure,
                            FormatString(u"Wrong SOAP response '%s' (should be '%s' or '%s')", name, m_response.GetName(), error.GetName()));
    }

    if (!evaluate)
        return;
    for (s_Slot& slot : m_slots) {
        // Slots that are empty or whose text could not be parsed have no parser and keep their
        // text.
        if (slot.empty || !slot.parser)
            continue;
        current = slot.text;
        slot.parser->SetRowIndex(0);
        if (const auto value = slot.parser->Evaluate(&m_response, false))
            slot.text = value->ToText();
    }
}

// ---------------------------------------------------------------- expression slots

CExportRequest::s_Slot& CExportRequest::SlotAt(int index)
{
    // Grows on demand: index 4 with two slots makes five, and those between stay empty and are
    // skipped by the loops. A negative index must be refused by the caller, as AddExpression()
    // does. A later growth invalidates the returned reference.
    if (static_cast<std::size_t>(index) >= m_slots.size())
        m_slots.resize(static_cast<std::size_t>(index) + 1);
    return m_slots[static_cast<std::size_t>(index)];
}

bool CExportRequest::AddExpression(int index, const QString& text, QString& errorText, bool& directive, qsizetype* consumed)
{
    directive = false;
    if (consumed)
        *consumed = 0;
    if (index < 0) {
        errorText = Report(text, QStringLiteral("Invalid expression slot"));
        return false;
    }
    s_Slot& slot = SlotAt(index);
    // Drops the parser and value of an earlier expression at this index, so a failure below cannot
    // leave the old one in use.
    slot = s_Slot {};
    slot.source = slot.text = text;
    slot.empty = text.isEmpty();
    if (slot.empty)
        return true;
    auto parser = std::make_unique<CExprParser>(this);
    try {
        // Until this succeeds the slot holds the whole text, which an error report then shows;
        // afterwards it holds only the part that was read.
        parser->Parse(text);
        slot.source = slot.text = OwnText(text, parser->GetConsumed());
        if (consumed)
            *consumed = parser->GetConsumed();
        // A trial run without an answer: evaluation errors show up before any exchange, and
        // DirectiveFound() is asked after it.
        parser->Evaluate(nullptr, false);
    } catch (const CParserError& e) {
        if (consumed)
            *consumed = parser->GetConsumed();
        errorText = Report(slot.text, e.GetMessage());
        return false;
    }
    directive = parser->DirectiveFound();
    // Only now does the slot get its parser. After an error it has none, so EvaluateRow() shows
    // its text unchanged.
    slot.parser = std::move(parser);
    return !directive;
}

bool CExportRequest::ParseDirective(const QString& text, QString& errorText)
{
    auto parser = std::make_unique<CExprParser>(this);
    try {
        parser->Parse(text);
        // The second argument is true here, where AddExpression() passes false for its trial run.
        parser->Evaluate(nullptr, true);
    } catch (const CParserError& e) {
        errorText = Report(text, e.GetMessage());
        return false;
    }
    // Reached only on success: after an error the flag, the row offset and m_directive stay as
    // they were.
    m_tableFlag = parser->GetTableFlag();
    m_tableRowOffset = parser->GetTableRowOffset();
    m_directive = std::move(parser);
    return true;
}

bool CExportRequest::EvaluateRow(int row, QString& errorText)
{
    // One working parser for all slots: each slot's parser is copied into it, so the row index is
    // set on the copy and not on the slot's own.
    CExprParser state;
    for (s_Slot& slot : m_slots) {
        if (slot.empty)
            continue;
        // Every row starts from the expression: a row without a value shows
        // the expression, never the previous record's value.
        slot.text = slot.source;
        if (!slot.parser)
            continue;
        state.CopyFrom(*slot.parser);
        state.SetRowIndex(row);
        try {
            if (const auto value = state.Evaluate(&m_response, false))
                slot.text = value->ToText();
        } catch (const CParserError& e) {
            // Stops at the first error: earlier slots already show this row, this one its
            // expression, and later ones still their previous text.
            errorText = Report(slot.source, e.GetMessage());
            return false;
        }
    }
    return true;
}

QString CExportRequest::GetExpressionText(int index) const
{
    // An index outside the slots gives an empty string and, unlike SlotAt(), adds no slot.
    if (index < 0 || static_cast<std::size_t>(index) >= m_slots.size())
        return {};
    return m_slots[static_cast<std::size_t>(index)].text;
}
