// The catalogue functions, answered from Firebird's system tables with the
// result columns and the ordering of the ODBC 3 reference. Firebird has no
// catalogs and no schemas: those columns are NULL. Name arguments are
// matched in the driver (CatalogName.h).
#pragma once

#include "platform/odbc/ResultTable.h"

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>

namespace zq::odbc {

class Connection;

using NameArg = std::optional<std::string>; // absent = a null pointer

struct CatalogOptions {
    bool odbc3 = true;     // date type numbers of the application's version
    bool metadataId = false; // SQL_ATTR_METADATA_ID: patterns are identifiers
};

ResultTable catalogTables(Connection& conn, const CatalogOptions& o, const NameArg& catalog, const NameArg& schema,
                          const NameArg& table, const NameArg& types);
ResultTable catalogColumns(Connection& conn, const CatalogOptions& o, const NameArg& catalog, const NameArg& schema,
                           const NameArg& table, const NameArg& column);
ResultTable catalogPrimaryKeys(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                               const NameArg& schema, const NameArg& table);
ResultTable catalogForeignKeys(Connection& conn, const CatalogOptions& o, const NameArg& pkCatalog,
                               const NameArg& pkSchema, const NameArg& pkTable, const NameArg& fkCatalog,
                               const NameArg& fkSchema, const NameArg& fkTable);
ResultTable catalogStatistics(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                              const NameArg& schema, const NameArg& table, SQLUSMALLINT unique);
ResultTable catalogSpecialColumns(Connection& conn, const CatalogOptions& o, SQLUSMALLINT identifierType,
                                  const NameArg& catalog, const NameArg& schema, const NameArg& table,
                                  SQLUSMALLINT scope, SQLUSMALLINT nullable);
ResultTable catalogProcedures(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                              const NameArg& schema, const NameArg& procedure);
ResultTable catalogProcedureColumns(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                                    const NameArg& schema, const NameArg& procedure, const NameArg& column);

} // namespace zq::odbc
