// CExtDatabase: the system's connection. Adds to CDatabase the database type
// that selects the SQL dialect (1 SQL Anywhere, 3 Firebird), the statement
// log, the statement parameters, the quiet native errors and the scalar
// query family.
#pragma once

#include "core/db/CDatabase.h"
#include "core/db/PreparedValues.h"
#include "core/db/QueryParam.h"
#include "core/db/TransactionWork.h"

#include "core/CGlobalMem.h"
#include "core/CTimestamp.h"
#include "core/ExtArrays.h"
#include "core/StoredText.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// One statement parameter. Kinds: 1 long binary, 2 text in the stored text
// encoding, 3 text in the ANSI code page; any other kind is not bound.
struct s_DBParam {
    CNarrowBuffer buffer;     // the narrow bytes bound for a text
    SQLLEN indicator = 0;     // length bound with a long binary
    bool locked = false;      // the long binary's memory block is locked for binding
    int kind = 0;
    CLongBinary* binary = nullptr; // owned by the caller, alive until ClearParameters
    QString text;

    s_DBParam() = default;
    s_DBParam(const s_DBParam&) = default;
    s_DBParam& operator=(const s_DBParam&) = default;
    // A moved parameter hands its lock on: the list may grow after binding.
    s_DBParam(s_DBParam&& other) noexcept;
    s_DBParam& operator=(s_DBParam&& other) noexcept;
    ~s_DBParam();
};

class CExtDatabase : public CDatabase {
public:
    static constexpr int SqlAnywhere = 1;
    static constexpr int Firebird = 3;

    explicit CExtDatabase(int dbType);
    ~CExtDatabase() override;

    void Reset();
    void Close() override;

    // TRUE when no transaction is open, so the caller may open its own.
    bool NoTransPending() const;
    bool BeginTrans() override;
    // Both run the work kept for the end of the transaction (AfterTransaction).
    bool CommitTrans() override;
    bool Rollback() override;
    // Keeps `work` until the open transaction has ended (after its commit or
    // rollback, on the thread that ends it); work given again under the same
    // (owner, key) adds nothing. `owner` is a token its owner shares while it
    // lives: the work of an owner that is gone does not run. Returns false,
    // keeping nothing, when no transaction is open.
    bool AfterTransaction(std::weak_ptr<const void> owner, std::int64_t key, zq::db::TransactionWork::Work work);

    // Statements kept open over the connection's temporary rows (CONNTMP),
    // each with what reads it to its end: they are read to the end before
    // those rows are filled anew (FinishTempRowsReaders), so that a list
    // still being read never takes rows meant for another search.
    void AddTempRowsReader(const void* owner, std::function<void()> finish);
    void RemoveTempRowsReader(const void* owner);
    void FinishTempRowsReaders();

    void PushQuietError(int native);
    void PopQuietError(int native);
    bool IsQuietError(int native) const;
    // The native number of the error; Firebird's own numbers come back as the
    // numbers the system knows (see NativeErrorMap.h). -1 when there is none.
    int GetNativeError(const CDBException* e) const;
    void GetCustomError(CDBException* e);

    // Runs a statement that returns no rows. Inside its own transaction a
    // failure is rolled back, logged, shown and answered FALSE; otherwise it
    // is logged and re-thrown. `sensitive` keeps the statement's literals out
    // of the log (passwords).
    bool ExecuteSQL(const QString& sql, bool inTransaction = false, bool sensitive = false);

    // The scalar query family. `params` fill the statement's "?" markers:
    // outside text is bound, never written into the statement.
    // First column of the first row as text ("" when there is none).
    QString SQL2String(const QString& sql, bool throwOnError, const zq::db::QueryParams& params = {});
    // First column of the first row as a 64-bit number (0 when there is none).
    std::int64_t SQL(const QString& sql, bool throwOnError, const zq::db::QueryParams& params = {});
    bool SQL(CExtIDArray& out, const QString& sql, bool throwOnError, const zq::db::QueryParams& params = {});
    bool SQL(CExtStringArray& out, const QString& sql, bool throwOnError, const zq::db::QueryParams& params = {});
    bool SQL(CIDPairArray& out, const QString& sql, bool throwOnError, const zq::db::QueryParams& params = {});
    // The first row's first two columns as 64-bit numbers. No row leaves both
    // as they were and still answers TRUE: callers that need the row test it.
    bool SQL(const QString& sql, std::int64_t* first, std::int64_t* second, bool throwOnError,
             const zq::db::QueryParams& params = {});

    // The comments the database keeps for a table and for a column of it,
    // read with the names bound; empty when there is none. A database error
    // is logged and thrown on (TableComments.cpp).
    QString GetTableComment(const QString& table);
    QString GetTableColumnComment(const QString& table, const QString& column);

    // Runs a statement of the program's own text that a caller runs many
    // times: prepared on the first call and kept on this connection until
    // Close, so that later calls only bind `values` and execute. Returns the
    // rows the statement changed; errors are thrown.
    SQLLEN ExecutePrepared(const QString& sql, zq::db::PreparedValues& values);
    SQLHSTMT KeptStatement(const QString& sql) override { return PreparedStatement(sql); }

    QString GetConnProperty(const QString& name, const QString& connection = QString());
    QString GetDBProperty(const QString& name);
    CTimestamp Now();
    std::int64_t GenerateID(const QString& table);
    QString GetUser();
    int GetRowCount(const QString& table);
    static QString Text2DB(const QString& text);
    // The column list with every item (its leading blanks and tabs removed)
    // preceded by the prefix ("n.", "r."), the separators kept:
    // ("ID, \"DATE\"", "n.", ",") gives "n.ID,n.\"DATE\"".
    static QString PrefixColumns(const QString& columns, const QString& prefix, const QString& separator);

    void AddParameter(const s_DBParam& param);
    void ClearParameters();
    const std::vector<s_DBParam>& Parameters() const { return params; }

    void BindParameters(SQLHSTMT hstmt) override;
    [[noreturn]] void ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt = SQL_NULL_HSTMT) override;

    int GetDbType() const { return dbType; }
    // A number of this connection's session that no other connection object
    // and no later session of this one (after Close) ever has: state kept per
    // connection outside it is keyed by it, never by the object's address.
    std::uint64_t SessionId() const { return m_session; }
    // The statement log line for a statement (already redacted), or nothing
    // when statement logging is off.
    void LogStatement(const QString& sql, bool sensitive = false);

    std::vector<s_DBParam> params;
    CExtIntArray quietErrors;
    std::atomic<SQLHSTMT> activeStatement {SQL_NULL_HSTMT};
    const int dbType;
    bool logStatements = false;
    bool transactionMark = false;

private:
    // Handles a failed scalar query: re-throws quiet errors and, with
    // throwOnError, every error; otherwise logs and shows it.
    void ScalarFailed(CDBException& e, const char* operation, const QString& sql, bool throwOnError);
    // Opens the query and hands readRow each row until it answers false;
    // FALSE after a failure ScalarFailed did not throw on. A rowset size
    // above 1 fetches in rowsets.
    template <typename ReadRow>
    bool ReadRows(const char* operation, const QString& sql, bool throwOnError, const zq::db::QueryParams& params,
                  SQLULEN rowsetSize, ReadRow&& readRow);
    // The statement of `sql` prepared on this connection (prepared now when new).
    SQLHSTMT PreparedStatement(const QString& sql);
    void FreePreparedStatements();
    void NewSession();
    bool m_readingCustomError = false;
    std::uint64_t m_session = 0;
    std::mutex m_preparedMutex;
    std::unordered_map<QString, SQLHSTMT> m_prepared;
    zq::db::TransactionWork m_afterTransaction;
    std::vector<std::pair<const void*, std::function<void()>>> m_tempRowsReaders;
};

namespace zq::db {

// The SQL texts the connection builds for each database type (empty for a
// type without a dialect).
QString NowStatement(int dbType);
QString GenerateIDStatement(int dbType, const QString& table);
QString UserStatement(int dbType);
QString ConnPropertyStatement(const QString& name, const QString& connection);
QString DBPropertyStatement(const QString& name);
QString RowCountStatement(const QString& table);
// The statement log line: "SQL (<number>): ..." for SQL Anywhere, "SQL: ..."
// otherwise; password literals (and every literal when sensitive) become '***'.
QString StatementLogLine(int dbType, const QString& connectionNumber, const QString& sql, bool sensitive);
QString RedactStatement(const QString& sql, bool sensitive);
// The number after the first "Native:" of a state/native/origin text
// (blanks, sign, digits), -1 when there is none.
int ParseNativeNumber(const QString& stateNativeOrigin);

} // namespace zq::db
