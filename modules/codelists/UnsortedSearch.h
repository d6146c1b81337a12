// The search for unsorted records: registered records of a filter's kinds,
// not deleted, of one owner (or anybody's), that no link files below a record
// of one of the filter's parent kinds. One statement reads the records with
// the parent test done inside it (NOT EXISTS over OBJECT_RELATION2), so the
// database is asked once, however many records there are; every value in it
// is bound.
#pragma once

#include "modules/codelists/RecordFilter.h"

#include "core/ExtArrays.h"
#include "core/db/QueryParam.h"

#include <QString>

#include <cstdint>
#include <functional>

class CExtDatabase;

namespace zq::codelists {

struct s_UnsortedStatement {
    QString sql;
    zq::db::QueryParams params;
};

// The number of live records of the filter's kinds (anybody's).
s_UnsortedStatement UnsortedCountStatement(const s_RecordFilter& filter);
// Reads "ID, passes" per live record of the filter's kinds and owner (0: any
// owner): passes is 1 when no parent of a parent kind holds the record;
// `columns` (of REGISTRATION r) follow when given.
s_UnsortedStatement UnsortedSearchStatement(const s_RecordFilter& filter, std::int64_t owner,
                                            const QString& columns = QString());
// The parent test of one record: true when no OBJECT_RELATION2 row links it
// below a record of one of the parent kinds; an empty parent-kind list lets
// every record pass.
bool PassesParentTest(CExtDatabase& db, std::int64_t rID, const s_RecordFilter& filter);

struct s_UnsortedResult {
    int total = 0;      // live records of the kinds
    int read = 0;       // records of the owner read
    bool cancelled = false;
    CExtIDArray found;  // rIDs that passed, in reading order
};

// Called before each row: answer true to stop reading.
using UnsortedCancelFn = std::function<bool()>;
// Called after every hundredth row read with (read, total, found so far).
using UnsortedProgressFn = std::function<void(int read, int total, int found)>;

// Runs the search: the count, then the one statement read in rowsets of 100.
// Database errors are thrown (CDBException).
s_UnsortedResult RunUnsortedSearch(CExtDatabase& db, const s_RecordFilter& filter, std::int64_t owner,
                                   const UnsortedCancelFn& cancelled, const UnsortedProgressFn& progress);

} // namespace zq::codelists
