// One ODBC statement: a DSQL statement of the connection's attachment, its
// bound parameters (values at execution through SQLParamData/SQLPutData
// included) and columns, its cursor (forward-only, rowsets of any size, a
// name for WHERE CURRENT OF; or a result the driver built itself) and
// SQLGetData in chunks, streaming long BLOBs.
#pragma once

#include "platform/odbc/BlobIo.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Convert.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/ResultTable.h"
#include "platform/odbc/SqlDa.h"
#include "platform/odbc/TextCodec.h"
#include "platform/odbc/TypeInfo.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zq::odbc {

struct ParamBinding {
    bool bound = false;
    SQLSMALLINT ioType = SQL_PARAM_INPUT;
    SQLSMALLINT cType = SQL_C_DEFAULT;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* lengthOrInd = nullptr;
};

struct ColumnBinding {
    SQLSMALLINT cType = 0; // 0 = not bound
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* lengthOrInd = nullptr;
};

// A descriptor handle that the driver hands out for the four implicit
// descriptors; the driver has no descriptor functions of its own.
struct ImplicitDescriptor {
    int which = 0;
};

class Statement {
public:
    explicit Statement(Connection* conn);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    HandleTag tag = HandleTag::Stmt;
    Diagnostics diag;
    Connection* connection() const { return m_conn; }

    void prepare(const std::string& sql);
    // Runs the prepared statement; returns SQL_NO_DATA for a searched
    // UPDATE/DELETE that touched no row (as ODBC 3 asks), SQL_NEED_DATA when
    // parameters are sent at execution, else SQL_SUCCESS.
    SQLRETURN execute();
    bool prepared() const { return m_handle != 0 && m_prepared; }

    // Values at execution: SQLParamData hands out the next parameter's token
    // (SQL_NEED_DATA) and runs the statement after the last one; SQLPutData
    // adds a piece to the current parameter (BLOBs are written as the pieces
    // come); SQLCancel abandons the sequence.
    SQLRETURN paramData(SQLPOINTER* token);
    void putData(SQLPOINTER data, SQLLEN length);
    bool needsData() const { return m_needData; }
    void cancelDataAtExec();

    // Opens a result the driver built (catalogue functions) as the cursor.
    void openResult(ResultTable table);

    // SQLCloseCursor (mustBeOpen) or SQLFreeStmt(SQL_CLOSE).
    void closeCursor(bool mustBeOpen);
    void unbindColumns() { m_columns.clear(); }
    void resetParameters() { m_params.clear(); }
    // Throws HY010 while parameter values are awaited.
    void requireNoPendingData() const;
    // Drops the server statement (connection going away).
    void releaseServerStatement();

    SQLSMALLINT numResultCols() const { return static_cast<SQLSMALLINT>(m_columnDesc.size()); }
    SQLSMALLINT numParams() const;
    const ColumnDesc& column(SQLUSMALLINT number) const; // from 1; throws 07009
    const ColumnDesc& parameter(SQLUSMALLINT number) const;
    // Asked of the server on first use: a round trip saved per execute.
    SQLLEN rowCount();

    void bindColumn(SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                    SQLLEN* lengthOrInd);
    void bindParameter(SQLUSMALLINT number, const ParamBinding& b);

    // Fetches the next rowset of `rows` rows into the bound columns.
    SQLRETURN fetch(SQLULEN rows, SQLULEN* rowsFetched, SQLUSMALLINT* rowStatus);
    SQLRETURN getData(SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                      SQLLEN* lengthOrInd);
    SQLRETURN moreResults();

    void setCursorName(const std::string& name);
    std::string cursorName();

    SQLRETURN setAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length);
    SQLRETURN getAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* length);

    // ODBC 2 rowset size, used by SQLExtendedFetch.
    SQLULEN rowsetSize() const { return m_rowsetSize; }
    // SQL_ATTR_METADATA_ID: catalogue arguments are identifiers, not patterns.
    bool metadataId() const { return m_metadataId; }

    // Cancel from another thread: only the call running on this statement.
    void cancel();

private:
    // Marks the statement as running a server call, so that SQLCancel from
    // another thread knows what to cancel.
    class Running {
    public:
        explicit Running(Statement& s) : m_s(s)
        {
            std::lock_guard lock(m_s.m_conn->cancelMutex());
            m_s.m_running = true;
        }
        ~Running()
        {
            std::lock_guard lock(m_s.m_conn->cancelMutex());
            m_s.m_running = false;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Statement& m_s;
    };

    // What SQLPutData collected for one parameter.
    struct PutValue {
        bool given = false; // at least one SQLPutData
        bool null = false;
        std::string bytes; // inline text/binary, or a fixed C value
        std::unique_ptr<BlobWriter> blob; // pieces streamed into a BLOB
        std::optional<WideToBytes> wide;  // SQL_C_WCHAR pieces
        std::optional<ISC_QUAD> blobId;   // the finished BLOB
    };

    void allocateHandle();
    void describeOutput();
    void describeInput();
    int queryStatementType();
    SQLLEN queryRowCount();
    // Checks every parameter's binding before anything is read and lists
    // the ones sent at execution.
    void checkParameters();
    SQLRETURN run();
    void buildInput();
    void setInputBytes(int i, std::string_view bytes, short described);
    void finishCurrentPut();
    void putPiece(SQLPOINTER data, SQLLEN length);
    void closeServerCursor();
    void loadRowValue(int col, Cell& cell, std::string& blobScratch);
    bool putBound(int col, const ColumnBinding& b, SQLULEN row);
    void resetGetData();
    // Starts SQLGetData on a column: a BLOB read as its own bytes streams,
    // anything else is converted once into m_gdValue.
    void startGetData(int col, SQLSMALLINT cType);
    size_t getDataAvailable() const;
    void getDataCopy(char* dest, size_t n);

    Connection* m_conn;
    isc_stmt_handle m_handle = 0;
    bool m_prepared = false;
    int m_type = 0; // isc_info_sql_stmt_*
    SqlDa m_out, m_in;
    std::vector<ColumnDesc> m_columnDesc, m_paramDesc;
    std::vector<short> m_paramTypes; // described input types, nullable bit kept
    std::vector<short> m_paramLengths;
    std::vector<ParamBinding> m_params;
    std::vector<ColumnBinding> m_columns;
    std::vector<std::string> m_paramScratch;
    std::vector<ISC_QUAD> m_paramBlobs;

    // Values at execution.
    std::atomic<bool> m_needData{false}; // read by SQLCancel of any thread
    std::vector<size_t> m_dataAtExec; // parameter indexes, in order
    size_t m_dataAtExecNext = 0;
    int m_currentPut = -1;
    std::vector<PutValue> m_putValues;

    // A driver-built result in place of a server cursor.
    std::optional<ResultTable> m_table;
    size_t m_tableRow = 0;

    bool m_cursorOpen = false;       // the ODBC cursor (a result set exists)
    bool m_serverCursorOpen = false; // the Firebird cursor
    bool m_singletonRow = false;     // EXECUTE PROCEDURE results waiting to be fetched
    bool m_eof = false;
    bool m_haveRow = false;
    SQLULEN m_rowsRead = 0;
    SQLLEN m_rowCount = -1;
    bool m_rowCountPending = false; // executed; the count is not read yet

    // SQLGetData state of the current row.
    int m_gdColumn = -1;
    size_t m_gdOffset = 0;
    bool m_gdDone = false;
    std::string m_gdValue;
    std::u16string m_gdWide;
    bool m_gdIsWide = false;
    std::unique_ptr<BlobReader> m_gdBlob;

    std::string m_cursorName;
    bool m_cursorNameSet = false;
    std::string m_scratch;
    std::string m_blobScratch;

    std::atomic<bool> m_running{false};

    // Attributes.
    SQLULEN m_rowArraySize = 1;
    SQLULEN m_rowsetSize = 1;
    SQLULEN m_rowBindType = SQL_BIND_BY_COLUMN;
    SQLULEN* m_rowsFetchedPtr = nullptr;
    SQLUSMALLINT* m_rowStatusPtr = nullptr;
    SQLULEN* m_bindOffsetPtr = nullptr;
    SQLULEN m_maxRows = 0;
    SQLULEN m_queryTimeout = 0; // kept for SQLGetStmtAttr; use SQLCancel to stop a statement
    SQLULEN m_maxLength = 0;
    SQLULEN m_concurrency = SQL_CONCUR_READ_ONLY;
    SQLULEN* m_paramsProcessedPtr = nullptr;
    SQLUSMALLINT* m_paramStatusPtr = nullptr;
    bool m_metadataId = false;
    ImplicitDescriptor m_descriptors[4] = {{1}, {2}, {3}, {4}};
};

} // namespace zq::odbc
