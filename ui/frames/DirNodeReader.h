// Reading the records of a directory tree in few statements. A tree shows
// records linked through OBJECT_RELATION2 under one relation index; what an
// item shows is its record's REGISTRATION row, the columns a view adds from
// its own table and whether the record has children itself. These reads give
// all of it for many records at once: the children of many parents, or many
// records by rID, each in one statement (HASCHILD asked per row inside it),
// with every value bound. Both directory trees read their expansions and
// their refreshes this way, so that a refresh costs a constant number of
// statements instead of one or more per item.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CDAOTabRegistration;
class CExtDatabase;
class CRecordsetU;
struct s_Registration;

namespace zq::frames {

// What a read selects.
struct DirNodeQuery {
    std::int64_t relIndex = 0;
    // 0: the children of X are the LINK_REG_ID records of the rows with
    // REG_ID = X; 1: the REG_ID records of the rows with LINK_REG_ID = X.
    int direction = 0;
    // The view's table (a plain SQL name), joined as "t" by REG_ID; empty:
    // records of any table, no columns of their own.
    QString table;
    // The view's columns over "t" ("t.NAME, t.CODE"), read first.
    QString columns;
    // Expressions over the REGISTRATION row "r", read after HASCHILD.
    QStringList extra;
};

// Each row of a read: `key` is the parent the row was read for (children) or
// the record itself (records), `rID` the record of the row; `column` the
// index of the first column after them: the view's columns, then the
// REGISTRATION columns, then whether the record has children
// (ReadHasChildColumn), then the extra expressions.
using DirNodeRowFn = std::function<void(std::int64_t key, std::int64_t rID, CRecordsetU& rs, int column)>;

// How many keys one statement takes (bound in groups of at most 1000); more
// keys take further statements.
inline constexpr int DirKeysPerStatement = 4000;

// The statements for `keys` keys; empty for a database type without one.
QString DirChildrenStatement(int dbType, const DirNodeQuery& query, const QString& registrationColumns, int keys);
QString DirRecordsStatement(int dbType, const DirNodeQuery& query, const QString& registrationColumns, int keys);

// The children of the parents, in the order the database returns them; the
// records by rID. "TODO" for a database type without a statement; false after
// a database error, which is logged under `source` with the statement.
bool ReadDirChildren(CExtDatabase& db, const DirNodeQuery& query, const std::vector<std::int64_t>& parents,
                     const DirNodeRowFn& row, const QString& source);
bool ReadDirRecords(CExtDatabase& db, const DirNodeQuery& query, const std::vector<std::int64_t>& records,
                    const DirNodeRowFn& row, const QString& source);

// The REGISTRATION row reader the reads use: the facade's table object when
// there is a connection (its RID map learns the rows), else a reader of its own.
CDAOTabRegistration& DirRegistrationReader();
// The REGISTRATION columns of the current row, from `column` on.
void ReadRegistrationColumns(CRecordsetU& rs, int& column, s_Registration& out);
// The HASCHILD column: a boolean, a number > 0 or a text of one.
bool ReadHasChildColumn(CRecordsetU& rs, int& column);

// HASCHILD for one record: true when it has children in the direction.
// "TODO" and false for a database type without the routine.
bool HasChild(CExtDatabase& db, std::int64_t rID, std::int64_t relIndex, int direction);

// The column list with every item prefixed ("ID, NAME" with "r." gives "r.ID, r.NAME").
QString PrefixColumnList(const QString& columns, const QString& prefix);

} // namespace zq::frames
