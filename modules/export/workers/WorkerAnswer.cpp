// The request and answer handling, the table lookup and the chunked reading
// shared by the export workers.
#include "modules/export/workers/WorkerAnswer.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"
#include "modules/export/CXMLException.h"

#include "facade/CDynDatabase.h"

#include "core/CAppLog.h"
#include "core/CResourceException.h"
#include "core/CurrentException.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"

#include <unordered_set>

namespace zq::xfer {

namespace {

// A failure whose log line is written already.
class CLoggedFailure : public CResourceException
{
public:
    using CResourceException::CResourceException;
};

} // namespace

// Only a missing response or a missing body in it is thrown to the caller, as there is then no
// place for an error element. Later failures derived from std::exception are written into the
// response instead.
void AnswerRequest(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response, CAppLog* log, const QString& className,
                   const std::function<void(const CExportRequest&, CExportResponse&)>& answer)
{
    if (!response)
        throw CXMLException(CXMLException::CodeCreate, QStringLiteral("No response document"));
    const zq::xml::XmlNode out = CSoapDocument::FindSoapBody(*response);
    if (out.isNull())
        throw CXMLException(CXMLException::CodeStructure, QStringLiteral("XML serialization error near: SOAP-BODY"));

    QString message;
    bool logged = false;
    try {
        if (!request)
            throw CXMLException(CXMLException::CodeCreate, QStringLiteral("No request document"));
        CExportRequest read;
        XmlReadBody(CSoapDocument::FindSoapBody(*request), read);
        CExportResponse rows;
        // The rows are gathered in full before anything is written, so a failure while reading
        // leaves the body untouched.
        answer(read, rows);
        XmlWriteBody(out, rows);
        return;
    } catch (const CDBException& e) {
        // These two handlers come before the general one because their log lines exist already;
        // the flag keeps the failure from being logged twice.
        message = e.m_strError;
        logged = true;  // with its statement, where it was read
    } catch (const CLoggedFailure& e) {
        message = e.GetMessage();
        logged = true;
    } catch (const std::exception&) {
        // Has to be called inside the handler, where the exception is still the current one.
        message = zq::DescribeCurrentException(QString());
    }
    if (message.isEmpty())
        message = QStringLiteral("Unknown failure");
    if (!logged && log)
        log->LogSource(className + QStringLiteral("::Translate"), LogLevel::Error, u"%s", message);
    // Nothing of a half-made answer stays: the error is the body's one child.
    zq::xml::XmlNode(out).removeChildren();
    CXmlError error;
    error.text = message;
    XmlWriteBody(out, error);
}

// Always throws, which FindColumn relies on: it has no value to return after this call. The
// exception type tells AnswerRequest that the line is already logged.
void UnknownMethod(CAppLog* log, const QString& className, const QString& name)
{
    if (log)
        log->LogSource(className + QStringLiteral("::CallMethod"), LogLevel::Warning, u"Unknown server export operation called: %s", name);
    throw CLoggedFailure(QStringLiteral("Unknown server export operation called: %1").arg(name));
}

// NoTableObject throws, so the last line is reached only with a facade and a registered table.
CDataAccessObjectBase* TableBase(CDynDatabase* facade, std::int64_t tableID)
{
    if (!facade || !facade->m_tableList.Exists(tableID))
        NoTableObject(tableID);
    return facade->m_tableList.GetBase(tableID);
}

void NoTableObject(std::int64_t tableID)
{
    throw CResourceException(QStringLiteral("The table %1 is not registered").arg(tableID));
}

// Keeps the first occurrence of each positive ID in request order: 7, 0, 7, 3, -1 becomes 7, 3. A
// record requested twice is therefore answered once.
std::vector<std::int64_t> DistinctIDs(const std::vector<std::int64_t>& ids)
{
    std::vector<std::int64_t> out;
    out.reserve(ids.size());
    std::unordered_set<std::int64_t> seen;
    seen.reserve(ids.size());
    for (const std::int64_t id : ids)
        if (id > 0 && seen.insert(id).second)
            out.push_back(id);
    return out;
}

// Reads the records in chunks, one statement each, and calls perRow for each row found. IDs
// without a record bring no call, and an empty ID list runs no statement at all.
void ReadRows(CExtDatabase& db, CDataAccessObjectBase& table, const std::vector<std::int64_t>& ids,
              const QString& order, CAppLog* log, const QString& className,
              const std::function<void(CRecordsetU&)>& perRow)
{
    const std::vector<std::int64_t> distinct = DistinctIDs(ids);
    // The column list comes from the table object because its row reader takes the fields in that
    // same order.
    const QString head = QStringLiteral("SELECT %1 FROM %2 WHERE REG_ID IN (").arg(table.GetColumns(), table.GetTableName());
    for (std::size_t from = 0; from < distinct.size(); from += ChunkSize) {
        // The last chunk may be smaller: one ID more than ChunkSize makes a second statement with
        // a single marker.
        const std::size_t count = std::min(ChunkSize, distinct.size() - from);
        QString sql = head;
        // Each ID takes at most two characters, a marker and a comma; the final 2 covers the
        // closing bracket and the space before the order clause.
        sql.reserve(head.size() + static_cast<qsizetype>(count) * 2 + order.size() + 2);
        zq::db::QueryParams params;
        params.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            // One value per marker, in the same order; the IDs are bound and never written into
            // the statement text.
            params.push_back(zq::db::QueryParam::Int64(distinct[from + i]));
        }
        sql += QLatin1Char(')');
        if (!order.isEmpty())
            sql += QLatin1Char(' ') + order;
        try {
            CRecordsetU rs(&db);
            rs.SetRowsetSize(25);
            // The values must be set before Open runs the statement. They can be moved because
            // each chunk builds its own list.
            rs.SetQueryParams(std::move(params));
            rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
            while (!rs.IsEOF()) {
                // The callback reads the current row only; moving on is left to this loop.
                perRow(rs);
                rs.MoveNext();
            }
            rs.Close();
        } catch (const CDBException& e) {
            // Logged here because only this place knows the statement. A database failure inside
            // perRow lands here too, and the rethrow lets AnswerRequest answer with the error
            // text.
            if (log)
                log->LogSource(className + QStringLiteral("::Translate"), LogLevel::Error, u"%s\r\n%s", e.m_strError, sql);
            throw;
        }
    }
}

} // namespace zq::xfer
