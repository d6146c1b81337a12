// System table queries of the catalogue functions (see SystemQuery.h).
#include "platform/odbc/SystemQuery.h"

#include "platform/odbc/BlobIo.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Convert.h"
#include "platform/odbc/FbStatus.h"
#include "platform/odbc/SqlDa.h"

#include <cstring>

namespace zq::odbc {
namespace {

// Drops the server statement at scope end.
class StatementGuard {
public:
    // If check throws, the destructor does not run, as the object was never completed.
    explicit StatementGuard(Connection& conn) : m_conn(conn)
    {
        ISC_STATUS_ARRAY st;
        isc_dsql_allocate_statement(st, conn.db(), &m_handle);
        conn.check(st, "allocate statement");
    }
    // With the connection gone there is no server statement left to drop. The status is ignored
    // because a destructor should not throw, and the local array leaves the caller's error details
    // alone.
    ~StatementGuard()
    {
        if (m_handle && m_conn.connected() && !m_conn.lost()) {
            ISC_STATUS_ARRAY st;
            isc_dsql_free_statement(st, &m_handle, DSQL_drop);
        }
    }
    // A copy would drop the same handle a second time.
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;
    isc_stmt_handle* get() { return &m_handle; }

private:
    Connection& m_conn;
    isc_stmt_handle m_handle = 0;
};

std::string rtrim(std::string s)
{
    const auto e = s.find_last_not_of(' ');
    // Text of blanks only becomes empty; "ABC  " becomes "ABC".
    s.erase(e == std::string::npos ? 0 : e + 1);
    return s;
}

} // namespace

// Runs a query with text arguments and returns the complete result as text, so nothing stays open
// on the server for it. A transaction the caller already had is neither committed nor rolled back
// here.
std::vector<SystemRow> systemQuery(Connection& conn, const std::string& sql, const std::vector<std::string>& args)
{
    conn.requireUsable();
    // Has to be asked before conn.transaction() is called below.
    const bool ownTransaction = !conn.inTransaction();
    std::vector<SystemRow> rows;
    try {
        // Declared inside the try block, so the statement is dropped before the rollback or commit
        // point is reached.
        StatementGuard stmt(conn);
        SqlDa out, in;
        ISC_STATUS_ARRAY st;
        isc_dsql_prepare(st, conn.transaction(), stmt.get(), 0, sql.c_str(), SQL_DIALECT_V6, out.get());
        conn.check(st, "catalogue query");
        // sqld is the number of columns and sqln the number of slots. With 15 columns and 12 slots
        // the description is incomplete, so the area is enlarged and described again. Buffers
        // follow later, since their sizes depend on it.
        if (out.get()->sqld > out.get()->sqln) {
            out.resize(out.get()->sqld);
            isc_dsql_describe(st, stmt.get(), 1, out.get());
            conn.check(st, "catalogue query");
        }
        out.allocateBuffers();
        in.resize(static_cast<int>(args.size()));
        isc_dsql_describe_bind(st, stmt.get(), 1, in.get());
        conn.check(st, "catalogue query");
        // Checked before the loop below fills one entry per argument.
        if (static_cast<size_t>(in.count()) != args.size())
            throw OdbcError("HY000", "Catalogue query with a wrong number of parameters");
        // Has its full size from the start because the entries keep pointers to its elements until
        // execution. Arguments are never NULL.
        std::vector<short> nulls(args.size(), 0);
        for (size_t i = 0; i < args.size(); ++i) {
            XSQLVAR& v = in.var(static_cast<int>(i));
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = static_cast<short>(args[i].size());
            v.sqlsubtype = 0;
            v.sqldata = const_cast<char*>(args[i].data());
            v.sqlind = &nulls[i];
        }
        isc_dsql_execute(st, conn.transaction(), stmt.get(), SQLDA_VERSION1, args.empty() ? nullptr : in.get());
        conn.check(st, "catalogue query");
        while (true) {
            const ISC_STATUS rc = isc_dsql_fetch(st, stmt.get(), SQLDA_VERSION1, out.get());
            // The end of the rows is tested first, so that check sees only real fetch results.
            if (rc == 100)
                break;
            conn.check(st, "catalogue query");
            SystemRow row;
            for (int c = 0; c < out.count(); ++c) {
                const XSQLVAR& v = out.var(c);
                if (*v.sqlind < 0) {
                    // NULL becomes a default-constructed element, added without any text.
                    row.emplace_back();
                    continue;
                }
                std::string text;
                if ((v.sqltype & ~1) == SQL_BLOB) {
                    ISC_QUAD id;
                    std::memcpy(&id, v.sqldata, sizeof id);
                    readWholeBlob(conn, id, text);
                } else {
                    appendText(cellOf(v), text);
                }
                // CHAR columns come padded with blanks to their full width, which would spoil
                // comparisons of names.
                row.emplace_back(rtrim(std::move(text)));
            }
            rows.push_back(std::move(row));
        }
    } catch (...) {
        if (ownTransaction)
            conn.autoRollbackPoint();
        throw;
    }
    // Reached only when the rows have been read to the end.
    if (ownTransaction)
        conn.autoCommitPoint();
    return rows;
}

} // namespace zq::odbc
