// CExportRequest: the export request (which translator, which records, which
// values of each), the answer the exchange fills, and the expression slots of
// the template being exported, whose methods make up the request.
#pragma once

#include "modules/export/CExprParser.h"
#include "modules/export/ExportRecords.h"
#include "modules/export/XmlSerialize.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct s_DynServices;

class CExportRequest : public CXmlElement
{
public:
    // The services table reaches the host's translators; a request that is
    // only read or written (the answering side) needs none.
    explicit CExportRequest(const s_DynServices* services = nullptr) : m_services(services) {}
    CExportRequest(const CExportRequest&) = delete;
    CExportRequest& operator=(const CExportRequest&) = delete;
    ~CExportRequest() override;

    void Serialize(zq::xml::XmlNode& node, int mode) override;
    QString GetName() const override { return QStringLiteral("export_request"); }

    // The exchange: the request goes to the translator it names, whose answer
    // is read into GetResponse(). With evaluate, every slot then takes its
    // value for the answer's first row. False with errorText set to
    // "<...> - Error: <message>" on any failure; the answer is then empty.
    bool Execute(QString& errorText, bool evaluate);

    // ---- expression slots
    // Stores and parses the expression text of slot index; its methods join
    // this request. False for a directive (errorText untouched) or an error.
    // consumed: the characters read, a terminating ";" included.
    bool AddExpression(int index, const QString& text, QString& errorText, bool& directive, qsizetype* consumed = nullptr);
    // Runs a TABLE1 / TABLE2 directive: counts, orders, translator, table flag
    // and row offset.
    bool ParseDirective(const QString& text, QString& errorText);
    // Every slot takes its value for answer row `row`, or its expression text
    // when the row has none.
    bool EvaluateRow(int row, QString& errorText);
    QString GetExpressionText(int index) const;
    int GetExpressionCount() const { return static_cast<int>(m_slots.size()); }

    // ---- request fields
    std::int32_t GetCount() const { return m_count; }
    std::int32_t GetStart() const { return m_start; }
    std::int32_t GetOrder1() const { return m_order1; }
    std::int32_t GetOrder2() const { return m_order2; }
    const QString& GetTranslator() const { return m_translator; }
    const std::vector<CXmlMethod>& GetMethods() const { return m_methods; }
    const std::vector<std::int64_t>& GetIDs() const { return m_ids; }
    void SetCount(std::int32_t v) { m_count = v; }
    void SetStart(std::int32_t v) { m_start = v; }
    void SetOrder1(std::int32_t v) { m_order1 = v; }
    void SetOrder2(std::int32_t v) { m_order2 = v; }
    void SetTranslator(const QString& name) { m_translator = name; }
    void SetIDs(const std::vector<std::int64_t>& ids) { m_ids = ids; }
    // Adds a method with the next identity of the module's counter; returns it.
    std::int64_t AddMethod(const QString& name, std::vector<QString> parameters = {});

    // ---- the answer and the table settings of a directive
    const CExportResponse& GetResponse() const { return m_response; }
    CExportResponse& GetResponse() { return m_response; }
    int GetRowCount() const { return static_cast<int>(m_response.rows.size()); }
    bool GetTableFlag() const { return m_tableFlag; }
    int GetTableRowOffset() const { return m_tableRowOffset; }

private:
    struct s_Slot {
        std::unique_ptr<CExprParser> parser;  // none for an empty or unreadable text
        QString source;                       // the expression's own text
        QString text;                         // the expression, or its last value
        bool empty = true;
    };

    void Exchange(bool evaluate, QString& current);
    s_Slot& SlotAt(int index);

    const s_DynServices* m_services;

    std::int32_t m_count = 0;
    std::int32_t m_start = 0;
    std::vector<CXmlMethod> m_methods;
    QString m_translator;
    std::vector<std::int64_t> m_ids;
    std::int32_t m_order1 = 0;
    std::int32_t m_order2 = 0;

    CExportResponse m_response;
    std::vector<s_Slot> m_slots;
    std::unique_ptr<CExprParser> m_directive;
    bool m_tableFlag = false;
    int m_tableRowOffset = 1;
};
