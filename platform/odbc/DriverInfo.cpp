// What the driver tells applications and the driver manager about itself.
#include "platform/odbc/DriverInfo.h"

#include <cstring>
#include <initializer_list>

namespace zq::odbc {
namespace {

// The entry points this driver exports (OdbcEntry.cpp).
constexpr SQLUSMALLINT kFunctions[] = {
    SQL_API_SQLALLOCHANDLE,   SQL_API_SQLFREEHANDLE,    SQL_API_SQLCONNECT,        SQL_API_SQLDRIVERCONNECT,
    SQL_API_SQLDISCONNECT,    SQL_API_SQLSETENVATTR,    SQL_API_SQLGETENVATTR,     SQL_API_SQLSETCONNECTATTR,
    SQL_API_SQLGETCONNECTATTR, SQL_API_SQLSETSTMTATTR,  SQL_API_SQLGETSTMTATTR,    SQL_API_SQLGETINFO,
    SQL_API_SQLGETFUNCTIONS,  SQL_API_SQLPREPARE,       SQL_API_SQLEXECUTE,        SQL_API_SQLEXECDIRECT,
    SQL_API_SQLNUMPARAMS,     SQL_API_SQLBINDPARAMETER, SQL_API_SQLDESCRIBEPARAM,  SQL_API_SQLNUMRESULTCOLS,
    SQL_API_SQLDESCRIBECOL,   SQL_API_SQLCOLATTRIBUTE,  SQL_API_SQLBINDCOL,        SQL_API_SQLFETCH,
    SQL_API_SQLFETCHSCROLL,   SQL_API_SQLEXTENDEDFETCH, SQL_API_SQLGETDATA,        SQL_API_SQLROWCOUNT,
    SQL_API_SQLMORERESULTS,   SQL_API_SQLFREESTMT,      SQL_API_SQLCLOSECURSOR,    SQL_API_SQLCANCEL,
    SQL_API_SQLSETCURSORNAME, SQL_API_SQLGETCURSORNAME, SQL_API_SQLENDTRAN,        SQL_API_SQLGETDIAGREC,
    SQL_API_SQLGETDIAGFIELD,  SQL_API_SQLNATIVESQL,     SQL_API_SQLPARAMDATA,      SQL_API_SQLPUTDATA,
    SQL_API_SQLGETTYPEINFO,   SQL_API_SQLTABLES,        SQL_API_SQLCOLUMNS,        SQL_API_SQLPRIMARYKEYS,
    SQL_API_SQLFOREIGNKEYS,   SQL_API_SQLSTATISTICS,    SQL_API_SQLSPECIALCOLUMNS, SQL_API_SQLPROCEDURES,
    SQL_API_SQLPROCEDURECOLUMNS, SQL_API_SQLCANCELHANDLE,
};

// Text answers follow the rules of copyOut: a null value asks only for the length, and a cut text
// gives SQL_SUCCESS_WITH_INFO. The pointer s must not be null, because it is turned into a
// std::string for the call.
SQLRETURN putString(const char* s, SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    return copyOut(s, static_cast<SQLCHAR*>(value), bufferLength, length) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

// Writes exactly two bytes and takes no buffer length, so the caller's buffer must be large
// enough. The reported length is in bytes, and is given even when value is null.
SQLRETURN putU16(SQLUSMALLINT v, SQLPOINTER value, SQLSMALLINT* length)
{
    if (value)
        *static_cast<SQLUSMALLINT*>(value) = v;
    if (length)
        *length = sizeof v;
    return SQL_SUCCESS;
}

// The four-byte counterpart of putU16. Which of the two an information type uses is part of its
// ODBC definition: the wrong one would leave half of the application's variable unset or write
// past its end.
SQLRETURN putU32(SQLUINTEGER v, SQLPOINTER value, SQLSMALLINT* length)
{
    if (value)
        *static_cast<SQLUINTEGER*>(value) = v;
    if (length)
        *length = sizeof v;
    return SQL_SUCCESS;
}

} // namespace

// Answers in one of three shapes, chosen by function: a bitmap of all functions, an array of 100
// flags, or a single flag. All three are filled from kFunctions, so an entry point added to the
// driver has to be listed there to be reported.
SQLRETURN getFunctions(SQLUSMALLINT function, SQLUSMALLINT* supported)
{
    if (!supported)
        return SQL_SUCCESS;
    if (function == SQL_API_ODBC3_ALL_FUNCTIONS) {
        // The loop below only sets bits, so the caller's bitmap has to be zeroed first. The caller
        // must supply SQL_API_ODBC3_ALL_FUNCTIONS_SIZE words.
        std::memset(supported, 0, sizeof(SQLUSMALLINT) * SQL_API_ODBC3_ALL_FUNCTIONS_SIZE);
        // Each word holds 16 functions: the upper bits of the number pick the word and the lower
        // four the bit. SQL_API_SQLALLOCHANDLE is 1001, so it sets bit 9 of word 62 (62 * 16 + 9).
        for (SQLUSMALLINT f : kFunctions)
            supported[f >> 4] |= static_cast<SQLUSMALLINT>(1u << (f & 0xF));
        return SQL_SUCCESS;
    }
    // The older form: the caller supplies 100 elements, indexed directly by function number.
    if (function == SQL_API_ALL_FUNCTIONS) {
        std::memset(supported, 0, sizeof(SQLUSMALLINT) * 100);
        // Numbers from 100 up, such as 1001 for SQLAllocHandle, have no place in this array, and
        // writing them would run past its end.
        for (SQLUSMALLINT f : kFunctions)
            if (f < 100)
                supported[f] = SQL_TRUE;
        // The ODBC 2 names of functions the driver manager maps onto these.
        for (SQLUSMALLINT f : {SQL_API_SQLALLOCENV, SQL_API_SQLALLOCCONNECT, SQL_API_SQLALLOCSTMT, SQL_API_SQLFREEENV,
                               SQL_API_SQLFREECONNECT, SQL_API_SQLERROR, SQL_API_SQLTRANSACT,
                               SQL_API_SQLCOLATTRIBUTES, SQL_API_SQLSETSTMTOPTION, SQL_API_SQLGETSTMTOPTION,
                               SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLGETCONNECTOPTION, SQL_API_SQLSETPARAM})
            supported[f] = SQL_TRUE;
        return SQL_SUCCESS;
    }
    *supported = SQL_FALSE;
    // For a single function the caller supplies just one element, which stays SQL_FALSE unless the
    // number is found in the list.
    for (SQLUSMALLINT f : kFunctions)
        if (f == function)
            *supported = SQL_TRUE;
    return SQL_SUCCESS;
}

// One switch over the information type. Most answers are constants; the server version, data
// source, database and user name come from conn. An unknown type is thrown as an OdbcError, so the
// caller has to catch it and turn it into a diagnostic record.
SQLRETURN getInfo(Connection& conn, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                  SQLSMALLINT* length)
{
    // The three helpers bind the output arguments, so each case states only its value and, by the
    // helper it picks, the width that is written.
    auto str = [&](const char* s) { return putString(s, value, bufferLength, length); };
    auto u16 = [&](SQLUSMALLINT v) { return putU16(v, value, length); };
    auto u32 = [&](SQLUINTEGER v) { return putU32(v, value, length); };
    switch (infoType) {
    // Driver and data source.
    case SQL_DRIVER_NAME:
        return str("libzqfbodbc.so");
    case SQL_DRIVER_VER:
        return str("01.00.0000");
    case SQL_DRIVER_ODBC_VER:
        return str("03.51");
    case SQL_DBMS_NAME:
        return str("Firebird");
    case SQL_DBMS_VER:
        return str(conn.serverVersion().c_str());
    case SQL_DATA_SOURCE_NAME:
        return str(conn.dsn().c_str());
    // The test colon > 1 tells a host from a drive letter: "dbhost:/data/a.fdb" has its colon at 6
    // and gives "dbhost", while "C:\a.fdb" has it at 1 and gives an empty string. The temporary
    // made by substr lives until the return expression has ended, which is long enough for str to
    // copy it.
    case SQL_SERVER_NAME: {
        const std::string& db = conn.databaseName();
        const auto colon = db.find(':');
        // "host:path" names a server; a path alone (or "C:\..") is local.
        return str(colon != std::string::npos && colon > 1 ? db.substr(0, colon).c_str() : "");
    }
    case SQL_DATABASE_NAME:
        return str(conn.databaseName().c_str());
    case SQL_USER_NAME:
        return str(conn.userName().c_str());
    case SQL_DATA_SOURCE_READ_ONLY:
        return str("N");
    // "N" means that an application may not assume the user can read every table, or execute every
    // procedure, that the catalog functions list.
    case SQL_ACCESSIBLE_TABLES:
    case SQL_ACCESSIBLE_PROCEDURES:
        return str("N");
    // SQL text.
    case SQL_IDENTIFIER_QUOTE_CHAR:
        return str("\"");
    // Unquoted names are not case sensitive and are stored in upper case; quoted names, below,
    // keep their case and must match it.
    case SQL_IDENTIFIER_CASE:
        return u16(SQL_IC_UPPER);
    case SQL_QUOTED_IDENTIFIER_CASE:
        return u16(SQL_IC_SENSITIVE);
    // Lets catalog function arguments take a wildcard literally: MY\_TABLE matches the underscore
    // itself and not just any character.
    case SQL_SEARCH_PATTERN_ESCAPE:
        return str("\\");
    case SQL_LIKE_ESCAPE_CLAUSE:
        return str("Y");
    // Characters allowed in names besides letters, digits and the underscore.
    case SQL_SPECIAL_CHARACTERS:
        return str("$");
    // An empty string still goes through str, so the application gets a terminated text and a
    // length of 0.
    case SQL_CATALOG_NAME_SEPARATOR:
    case SQL_CATALOG_TERM:
    case SQL_SCHEMA_TERM:
    case SQL_KEYWORDS:
        return str("");
    case SQL_CATALOG_NAME:
        return str("N");
    case SQL_CATALOG_USAGE:
    case SQL_SCHEMA_USAGE:
        return u32(0); // Firebird has neither
    case SQL_CATALOG_LOCATION:
        return u16(0);
    case SQL_TABLE_TERM:
        return str("table");
    case SQL_PROCEDURE_TERM:
        return str("procedure");
    case SQL_PROCEDURES:
        return str("Y");
    // The three types share a case, but only the last answers "N": a column in ORDER BY need not
    // appear in the select list.
    case SQL_COLUMN_ALIAS:
    case SQL_EXPRESSIONS_IN_ORDERBY:
    case SQL_ORDER_BY_COLUMNS_IN_SELECT:
        return str(infoType == SQL_ORDER_BY_COLUMNS_IN_SELECT ? "N" : "Y");
    case SQL_MAX_COLUMN_NAME_LEN:
    case SQL_MAX_CURSOR_NAME_LEN:
    case SQL_MAX_TABLE_NAME_LEN:
    case SQL_MAX_SCHEMA_NAME_LEN:
    case SQL_MAX_PROCEDURE_NAME_LEN:
    case SQL_MAX_IDENTIFIER_LEN:
        return u16(31);
    case SQL_MAX_CATALOG_NAME_LEN:
        return u16(0);
    case SQL_MAX_USER_NAME_LEN:
        return u16(31);
    // For these limits 0 tells the application that there is no limit or that it is not known, not
    // that no columns are allowed.
    case SQL_MAX_COLUMNS_IN_SELECT:
    case SQL_MAX_COLUMNS_IN_TABLE:
    case SQL_MAX_COLUMNS_IN_GROUP_BY:
    case SQL_MAX_COLUMNS_IN_ORDER_BY:
    case SQL_MAX_COLUMNS_IN_INDEX:
    case SQL_MAX_TABLES_IN_SELECT:
        return u16(0);
    case SQL_MAX_ROW_SIZE:
        return u32(65535);
    case SQL_MAX_STATEMENT_LEN:
        return u32(65535);
    case SQL_MAX_CHAR_LITERAL_LEN:
        return u32(32765);
    case SQL_MAX_BINARY_LITERAL_LEN:
        return u32(0);
    // "N" says that the row size reported above leaves out long data.
    case SQL_MAX_ROW_SIZE_INCLUDES_LONG:
        return str("N");
    case SQL_NULL_COLLATION:
        return u16(SQL_NC_HIGH);
    // Concatenating NULL with a text gives NULL, not the text.
    case SQL_CONCAT_NULL_BEHAVIOR:
        return u16(SQL_CB_NULL);
    case SQL_NON_NULLABLE_COLUMNS:
        return u16(SQL_NNC_NON_NULL);
    case SQL_CORRELATION_NAME:
        return u16(SQL_CN_ANY);
    // GROUP BY must name every select column that is not aggregated, and may name others besides.
    case SQL_GROUP_BY:
        return u16(SQL_GB_GROUP_BY_CONTAINS_SELECT);
    case SQL_OUTER_JOINS:
        return str("Y");
    // A bit mask that has to agree with SQL_OUTER_JOINS above: applications may read either one to
    // decide whether they can send outer joins.
    case SQL_OJ_CAPABILITIES:
        return u32(SQL_OJ_LEFT | SQL_OJ_RIGHT | SQL_OJ_FULL | SQL_OJ_NESTED | SQL_OJ_NOT_ORDERED | SQL_OJ_INNER
                   | SQL_OJ_ALL_COMPARISON_OPS);
    case SQL_SQL_CONFORMANCE:
        return u32(SQL_SC_SQL92_ENTRY);
    case SQL_ODBC_INTERFACE_CONFORMANCE:
        return u32(SQL_OIC_CORE);
    case SQL_ODBC_API_CONFORMANCE:
        return u16(SQL_OAC_LEVEL1);
    case SQL_ODBC_SQL_CONFORMANCE:
        return u16(SQL_OSC_CORE);
    case SQL_ODBC_SAG_CLI_CONFORMANCE:
        return u16(SQL_OSCC_COMPLIANT);
    case SQL_MULT_RESULT_SETS:
        return str("N");
    case SQL_MULTIPLE_ACTIVE_TXN:
        return str("Y");
    // "N" tells applications that they need not announce the total length of long data before
    // sending it in pieces with SQLPutData.
    case SQL_NEED_LONG_DATA_LEN:
        return str("N");
    case SQL_DESCRIBE_PARAMETER:
        return str("Y");
    case SQL_ROW_UPDATES:
        return str("N");
    case SQL_INTEGRITY:
        return str("Y");
    // CAST is the one conversion function reported. The zero masks below report no ODBC scalar
    // functions and no conversions through CONVERT, so applications should write such expressions
    // in the server's own SQL.
    case SQL_CONVERT_FUNCTIONS:
        return u32(SQL_FN_CVT_CAST);
    case SQL_NUMERIC_FUNCTIONS:
    case SQL_STRING_FUNCTIONS:
    case SQL_SYSTEM_FUNCTIONS:
    case SQL_TIMEDATE_FUNCTIONS:
    case SQL_TIMEDATE_ADD_INTERVALS:
    case SQL_TIMEDATE_DIFF_INTERVALS:
    case SQL_CONVERT_BIGINT:
    case SQL_CONVERT_BINARY:
    case SQL_CONVERT_BIT:
    case SQL_CONVERT_CHAR:
    case SQL_CONVERT_DATE:
    case SQL_CONVERT_DECIMAL:
    case SQL_CONVERT_DOUBLE:
    case SQL_CONVERT_FLOAT:
    case SQL_CONVERT_INTEGER:
    case SQL_CONVERT_LONGVARCHAR:
    case SQL_CONVERT_NUMERIC:
    case SQL_CONVERT_REAL:
    case SQL_CONVERT_SMALLINT:
    case SQL_CONVERT_TIME:
    case SQL_CONVERT_TIMESTAMP:
    case SQL_CONVERT_TINYINT:
    case SQL_CONVERT_VARBINARY:
    case SQL_CONVERT_VARCHAR:
    case SQL_CONVERT_LONGVARBINARY:
        return u32(0);
    case SQL_SUBQUERIES:
        return u32(SQL_SQ_CORRELATED_SUBQUERIES | SQL_SQ_COMPARISON | SQL_SQ_EXISTS | SQL_SQ_IN | SQL_SQ_QUANTIFIED);
    case SQL_UNION:
        return u32(SQL_U_UNION | SQL_U_UNION_ALL);
    // Transactions and cursors.
    case SQL_TXN_CAPABLE:
        return u16(SQL_TC_ALL);
    case SQL_DEFAULT_TXN_ISOLATION:
        return u32(SQL_TXN_READ_COMMITTED);
    // The default level reported above has to be one of these bits. Read uncommitted is not
    // offered.
    case SQL_TXN_ISOLATION_OPTION:
        return u32(SQL_TXN_READ_COMMITTED | SQL_TXN_REPEATABLE_READ | SQL_TXN_SERIALIZABLE);
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR:
        // Ending a transaction with cursors open keeps them (retaining).
        return u16(SQL_CB_PRESERVE);
    // Cursors are reported as forward only. The fetch direction, the attributes of the other
    // cursor types and the bookmark answer below must stay in step with this, or an application
    // could pick a cursor or a fetch the answers contradict.
    case SQL_SCROLL_OPTIONS:
        return u32(SQL_SO_FORWARD_ONLY);
    case SQL_SCROLL_CONCURRENCY:
        return u32(SQL_SCCO_READ_ONLY | SQL_SCCO_LOCK);
    case SQL_FETCH_DIRECTION:
        return u32(SQL_FD_FETCH_NEXT);
    // Besides fetching the next row, the mask reports positioned updates and deletes and SELECT
    // FOR UPDATE; SQL_POSITIONED_STATEMENTS below repeats the same three abilities in its own
    // bits.
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1:
        return u32(SQL_CA1_NEXT | SQL_CA1_POSITIONED_UPDATE | SQL_CA1_POSITIONED_DELETE | SQL_CA1_SELECT_FOR_UPDATE);
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2:
        return u32(SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_LOCK_CONCURRENCY | SQL_CA2_MAX_ROWS_SELECT);
    // A zero mask reports that nothing is supported for static, dynamic and keyset cursors.
    case SQL_STATIC_CURSOR_ATTRIBUTES1:
    case SQL_STATIC_CURSOR_ATTRIBUTES2:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES2:
    case SQL_KEYSET_CURSOR_ATTRIBUTES1:
    case SQL_KEYSET_CURSOR_ATTRIBUTES2:
        return u32(0);
    case SQL_POSITIONED_STATEMENTS:
        return u32(SQL_PS_POSITIONED_UPDATE | SQL_PS_POSITIONED_DELETE | SQL_PS_SELECT_FOR_UPDATE);
    case SQL_POS_OPERATIONS:
    case SQL_LOCK_TYPES:
    case SQL_STATIC_SENSITIVITY:
    case SQL_BOOKMARK_PERSISTENCE:
        return u32(0);
    case SQL_CURSOR_SENSITIVITY:
        return u32(SQL_INSENSITIVE);
    // SQLGetData may be called for any column, including those before the last bound one, and in
    // any order.
    case SQL_GETDATA_EXTENSIONS:
        return u32(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER);
    // Here too, 0 stands for no fixed or no known limit.
    case SQL_MAX_CONCURRENT_ACTIVITIES:
    case SQL_MAX_DRIVER_CONNECTIONS:
        return u16(0);
    case SQL_ASYNC_MODE:
        return u32(SQL_AM_NONE);
    case SQL_MAX_ASYNC_CONCURRENT_STATEMENTS:
        return u32(0);
    // The shared case picks its value by type: the two parameter array types get their own
    // constants, and the two batch types get 0, meaning no batch support.
    case SQL_BATCH_SUPPORT:
    case SQL_BATCH_ROW_COUNT:
    case SQL_PARAM_ARRAY_ROW_COUNTS:
    case SQL_PARAM_ARRAY_SELECTS:
        return u32(infoType == SQL_PARAM_ARRAY_ROW_COUNTS ? SQL_PARC_NO_BATCH
                   : infoType == SQL_PARAM_ARRAY_SELECTS  ? SQL_PAS_NO_SELECT
                                                          : 0);
    case SQL_FILE_USAGE:
        return u16(SQL_FILE_NOT_SUPPORTED);
    // A type without a case ends here and leaves value and length untouched. The number in the
    // message shows which type was asked for.
    default:
        throw OdbcError("HY096", "Information type out of range: " + std::to_string(infoType));
    }
}

} // namespace zq::odbc
