// What every export worker does the same way, whatever its table: reading
// the request and writing the answer or the error element, finding the
// table object, and reading the requested records in chunks.
#pragma once

#include "core/db/CRecordsetU.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CAppLog;
class CExtDatabase;
class CExportRequest;
class CExportResponse;
class CDynDatabase;
class CDataAccessObjectBase;
namespace zq::xml {
class XmlDocument;
}

namespace zq::xfer {

// At most this many rIDs go into one IN list (the database refuses more
// than 1,500 values in one list).
inline constexpr std::size_t ChunkSize = 1000;

// Reads the request from the request document's SOAP-BODY, lets `answer`
// fill the response and writes it into the response document's SOAP-BODY.
// Any failure (a damaged request, an unknown method, a database error) is
// logged and answered as an error element with its text instead. Only a
// response document without a SOAP-BODY fails (nothing can be answered).
void AnswerRequest(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response, CAppLog* log, const QString& className,
                   const std::function<void(const CExportRequest&, CExportResponse&)>& answer);

// Logs "Unknown server export operation called: <name>" (level 3, source
// "<className>::CallMethod") and raises the resource exception.
[[noreturn]] void UnknownMethod(CAppLog* log, const QString& className, const QString& name);

// The registered table object of that ID; the resource exception when the
// facade has none.
CDataAccessObjectBase* TableBase(CDynDatabase* facade, std::int64_t tableID);
[[noreturn]] void NoTableObject(std::int64_t tableID);
template <class Table>
Table* TableObject(CDynDatabase* facade, std::int64_t tableID)
{
    auto* table = dynamic_cast<Table*>(TableBase(facade, tableID));
    if (!table)
        NoTableObject(tableID);
    return table;
}

// The rIDs once each, in their first order, without values that name no
// record (0 and below).
std::vector<std::int64_t> DistinctIDs(const std::vector<std::int64_t>& ids);

// Calls perRow for every row of the table whose REG_ID is among the ids
// (each record once, 25 rows fetched at a time), in chunks of ChunkSize
// bound values, each chunk ordered by `order` when given. No ids: no
// statement and no rows. A database error is logged with the statement
// ("<className>::Translate: <error>\r\n<statement>", level 2) and raised.
void ReadRows(CExtDatabase& db, CDataAccessObjectBase& table, const std::vector<std::int64_t>& ids,
              const QString& order, CAppLog* log, const QString& className,
              const std::function<void(CRecordsetU&)>& perRow);

} // namespace zq::xfer
