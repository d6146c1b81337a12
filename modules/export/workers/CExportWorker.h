// CExportWorker<Table>: an export worker, the translator that answers export
// requests for the records of one table: one answer row per requested record
// that exists, one column per requested method, each value made by the
// worker's column function of that name from the row read with the table
// object's column list and row reader. The workers keep no state between
// requests; the host's translator registry owns them.
#pragma once

#include "modules/export/workers/LookupMemo.h"
#include "modules/export/workers/WorkerAnswer.h"

#include "modules/export/CExportRequest.h"

#include "protocol/DynProtocol.h"

#include "facade/CDynDatabase.h"

#include "core/CAppLog.h"
#include "core/CResourceException.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace zq::xfer {

using Parameters = std::vector<QString>;

// What a column function may look up besides its row. The display texts it
// looks up are kept for the one request (`memo`).
struct WorkerEnv {
    CDynDatabase* facade = nullptr;
    std::int64_t language = 0;  // the session's actual language
    std::shared_ptr<LookupMemo> memo = std::make_shared<LookupMemo>();
};

// One entry of a worker's method table; the table ends with an empty name.
template <class Row>
struct s_WorkerMethod {
    char16_t name[64];
    QString (*column)(const WorkerEnv& env, const Parameters& parameters, const Row& row);
};

// What every worker is made with: the module's services, facade and log.
struct WorkerServices {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    CAppLog* log = nullptr;
};

template <class Table>
class CExportWorker : public CDynTranslator
{
public:
    using Row = typename Table::Row;
    using Method = s_WorkerMethod<Row>;
    using Column = QString (*)(const WorkerEnv&, const Parameters&, const Row&);

    CExportWorker(const WorkerServices& services, const char16_t* name, std::int64_t table, const Method* methods,
                  QString className)
        : m_services(services), m_name(name), m_table(table), m_methods(methods), m_className(std::move(className))
    {}

    // Failures are answered as an error element with their text.
    void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response) override
    {
        AnswerRequest(request, response, m_services.log, m_className,
                      [this](const CExportRequest& r, CExportResponse& a) { Answer(r, a); });
    }
    const char16_t* GetName() override { return m_name; }
    std::int64_t GetTable() override { return m_table; }

    // The value of one column: the first method of that name, in any case.
    // An unknown name is logged and fails the request.
    QString CallMethod(const QString& name, const Parameters& parameters, const Row* row)
    {
        return FindColumn(name)(Env(), parameters, *row);
    }

protected:
    // The ORDER BY clause of the statement; none by default.
    virtual QString OrderClause(const CExportRequest&) const { return {}; }

private:
    WorkerEnv Env() const
    {
        const s_DynServices* s = m_services.services;
        return {m_services.facade, s && s->GetActualLanguage ? s->GetActualLanguage() : 0};
    }

    Column FindColumn(const QString& name) const
    {
        for (const Method* m = m_methods; m->name[0] != 0; ++m)
            if (name.compare(QString::fromUtf16(m->name), Qt::CaseInsensitive) == 0)
                return m->column;
        UnknownMethod(m_services.log, m_className, name);
    }

    void Answer(const CExportRequest& request, CExportResponse& answer)
    {
        Table* table = TableObject<Table>(m_services.facade, m_table);
        // Every method is looked up once; the rows then only call.
        std::vector<Column> columns;
        for (const CXmlMethod& method : request.GetMethods())
            columns.push_back(FindColumn(method.name));
        const WorkerEnv env = Env();
        const auto& methods = request.GetMethods();
        ReadRows(m_services.facade->m_database, *table, request.GetIDs(), OrderClause(request), m_services.log,
                 m_className, [&](CRecordsetU& rs) {
                     Row row;
                     int column = 0;
                     table->DB2Row(row, rs, column);
                     CXmlRow& out = answer.rows.emplace_back();
                     out.rID = row.REG_ID;
                     out.values.reserve(columns.size());
                     for (std::size_t i = 0; i < columns.size(); ++i)
                         out.values.emplace_back(methods[i].mID, columns[i](env, methods[i].parameters, row));
                 });
    }

    WorkerServices m_services;
    const char16_t* m_name;
    std::int64_t m_table;
    const Method* m_methods;
    QString m_className;
};

} // namespace zq::xfer
