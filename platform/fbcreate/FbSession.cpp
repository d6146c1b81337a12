// A direct libfbclient session: attach, create, statements, queries.
#include "platform/fbcreate/FbSession.h"

#include "platform/fbcreate/CallWatchdog.h"
#include "platform/fbcreate/FbParamBlock.h"
#include "platform/fbcreate/FbScript.h"
#include "platform/fbcreate/FbStatusText.h"
#include "platform/fbcreate/FbTransaction.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/LoginStatement.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

namespace zq::fb {
namespace {

// A call the server left unanswered throws NoAnswer; any other failure the
// server's answer.
[[noreturn]] void fail(const ISC_STATUS* status, const std::string& context)
{
    // Asked first, so that a silent server reaches the caller as NoAnswer and is not worded as an
    // answer the server gave.
    if (auto unanswered = unansweredCall(status))
        throw *unanswered;
    throw FbError(context + ": " + statusText(status), isc_sqlcode(status), status[1], statusCodes(status));
}

void check(const ISC_STATUS* status, const std::string& context)
{
    // A status vector holds an error when it starts with 1 and a nonzero code follows; one that
    // holds only warnings has 0 in second place and passes.
    if (status[0] == 1 && status[1] != 0)
        fail(status, context);
}

std::vector<char> makeDpb(const Target& t, bool forCreate)
{
    // The version byte must open the block; the items that addParam appends follow it.
    std::vector<char> dpb{static_cast<char>(isc_dpb_version1)};
    addParam(dpb, isc_dpb_user_name, t.user.empty() ? std::string("SYSDBA") : t.user);
    // An empty password is left out altogether instead of being sent as an item of length 0.
    if (!t.password.empty())
        addParam(dpb, isc_dpb_password, t.password);
    addParam(dpb, isc_dpb_lc_ctype, "NONE");
    if (t.isServer())
        addParam(dpb, isc_dpb_connect_timeout, static_cast<int>(ConnectBound.count()));
    // These settings shape a new database, so an attach to an existing one does not send them.
    if (forCreate) {
        addParam(dpb, isc_dpb_page_size, 8192);
        addParam(dpb, isc_dpb_sql_dialect, 3);
        addParam(dpb, isc_dpb_set_db_charset, "NONE");
    }
    return dpb;
}

// Statements run read committed, writing, waiting for locks.
const char ReadCommittedTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_wait};

std::string upperTrim(std::string_view s)
{
    // Drops white space everywhere, not just at the ends: "commit  work" becomes COMMITWORK, the
    // form isCommit compares with.
    std::string u;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return u;
}

std::string columnText(const XSQLVAR& v)
{
    // The lowest bit of sqltype marks a column that may be NULL, and a negative indicator says
    // that this value is. The bit is masked off below, so that both variants of a type reach the
    // same case.
    if ((v.sqltype & 1) && v.sqlind && *v.sqlind < 0)
        return {};
    switch (v.sqltype & ~1) {
    case SQL_TEXT: {
        // A CHAR value arrives padded with blanks to its declared length, so the blanks at its end
        // are cut; those of a VARCHAR are kept.
        std::string s(v.sqldata, static_cast<unsigned short>(v.sqllen));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    case SQL_VARYING: {
        // A VARCHAR buffer begins with a two-byte length, and the text follows it without a
        // terminating NUL.
        unsigned short len;
        std::memcpy(&len, v.sqldata, sizeof len);
        return std::string(v.sqldata + sizeof len, len);
    }
    case SQL_SHORT: { short x; std::memcpy(&x, v.sqldata, sizeof x); return std::to_string(x); }
    case SQL_LONG: { ISC_LONG x; std::memcpy(&x, v.sqldata, sizeof x); return std::to_string(x); }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, v.sqldata, sizeof x);
        if (v.sqlscale == 0)
            return std::to_string(x);
        std::string s = std::to_string(x < 0 ? -x : x);
        const size_t scale = static_cast<size_t>(-v.sqlscale);
        // Zeros are put in front until at least one digit stands before the point. For -5 with
        // sqlscale -2, "5" becomes "005", the point goes in at position 1 to give "0.05", and the
        // sign makes it "-0.05".
        if (s.size() <= scale) s.insert(0, scale - s.size() + 1, '0');
        s.insert(s.size() - scale, ".");
        return (x < 0 ? "-" : "") + s;
    }
    default:
        throw FbError("query: column type " + std::to_string(v.sqltype & ~1) + " is not readable as text");
    }
}

// A statement in the words of a call: its start, on one line.
std::string statementWords(std::string_view kind, std::string_view sql)
{
    std::string line;
    for (const char c : sql) {
        const bool space = std::isspace(static_cast<unsigned char>(c));
        // Leading blanks are skipped and a run of white space, line ends included, shrinks to one
        // blank.
        if (space && (line.empty() || line.back() == ' '))
            continue;
        line.push_back(space ? ' ' : c);
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // The limit of 80 includes the dots: a line of 100 characters keeps its first 77 and gains
    // three, while one of exactly 80 stays whole.
    if (line.size() > 80)
        line = line.substr(0, 77) + "...";
    return std::string(kind) + " \"" + line + "\"";
}

bool isCommit(const std::string& stmt)
{
    const std::string u = upperTrim(stmt);
    return u == "COMMIT" || u == "COMMITWORK";
}

// A script's error names the statement (its start) that failed.
[[noreturn]] void throwInStatement(const FbError& e, const std::string& stmt)
{
    // The codes are carried over to the new error, so callers can still test it with hasCode()
    // after the text has changed.
    throw FbError(std::string(e.what()) + "\n  in: " + stmt.substr(0, 200), e.sqlcode(), e.gdscode(), e.codes());
}

} // namespace

bool Target::isServer() const
{
    // "host:path" or "host/port:path"; a local path never has a colon before
    // its first slash.
    const auto colon = database.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string host = database.substr(0, colon);
    const auto slash = host.find('/');
    if (slash == std::string::npos)
        return true;
    const std::string port = host.substr(slash + 1);
    // "srv/3050:/data/a.fdb" has the port "3050" and is a server; "dir/a:b.fdb" gives "a", which
    // is not all digits, and "/data/a:b.fdb" has its slash at position 0, so both are local paths.
    return slash > 0 && !port.empty()
           && std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
}

FbSession FbSession::create(const Target& target)
{
    FbSession s(target.database);
    ISC_STATUS_ARRAY st{};
    const auto dpb = makeDpb(target, true);
    isc_db_handle db = 0;
    {
        const auto call = WatchedCall::connect(st, "create " + target.database);
        isc_create_database(st, 0, target.database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data(), 0);
    }
    // The session takes the handle only after this check. Where creation fails, m_db is still 0
    // and the destructor has nothing to detach.
    check(st, "create database " + target.database);
    s.m_db = db;
    // Each attachment registered here or in attach() is taken off again by detach() or
    // dropDatabase(), before its handle goes.
    watchAttachment(db);
    return s;
}

FbSession FbSession::attach(const Target& target)
{
    FbSession s(target.database);
    ISC_STATUS_ARRAY st{};
    const auto dpb = makeDpb(target, false);
    isc_db_handle db = 0;
    {
        const auto call = WatchedCall::connect(st, "attach " + target.database);
        isc_attach_database(st, 0, target.database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    }
    // As in create(), a failure throws before the session holds a handle.
    check(st, "attach " + target.database);
    s.m_db = db;
    watchAttachment(db);
    return s;
}

// The source is left with zero handles, so its destructor neither ends the reservation nor closes
// the attachment that now belong to this session.
FbSession::FbSession(FbSession&& other) noexcept
    : m_database(std::move(other.m_database)), m_db(std::exchange(other.m_db, 0)),
      m_reservation(std::exchange(other.m_reservation, 0))
{
}

FbSession& FbSession::operator=(FbSession&& other) noexcept
{
    // Without this test a self-assignment would detach the session's own database.
    if (this != &other) {
        detach();
        m_database = std::move(other.m_database);
        m_db = std::exchange(other.m_db, 0);
        m_reservation = std::exchange(other.m_reservation, 0);
    }
    return *this;
}

FbSession::~FbSession() { detach(); }

void FbSession::reserveTable(const std::string& table)
{
    throwIfInterrupted();
    // A session holds one reservation at a time; storing a second handle over the first would
    // leave the first transaction open with no way to end it.
    releaseReservation();
    // The order is fixed: the lock item is followed by the length of the table name in one byte,
    // the name itself, and then the sharing mode, here protected.
    std::vector<char> tpb{isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
                          isc_tpb_lock_write, static_cast<char>(table.size())};
    tpb.insert(tpb.end(), table.begin(), table.end());
    tpb.push_back(isc_tpb_protected);
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    {
        const WatchedCall call(st, "the reservation of " + table + " in " + m_database, m_db, OrdinaryCallBound);
        isc_start_transaction(st, &tr, 1, &m_db, static_cast<unsigned short>(tpb.size()), tpb.data());
    }
    check(st, "reserving " + table);
    m_reservation = tr;
}

void FbSession::releaseReservation()
{
    if (m_reservation) {
        ISC_STATUS_ARRAY st;
        isc_tr_handle tr = m_reservation;
        const WatchedCall call(st, "the end of a reservation in " + m_database, m_db, OrdinaryCallBound);
        // The reserving transaction only holds the lock and changes no rows, so a rollback loses
        // nothing. Its status is not checked, as this also runs from the destructor, which must
        // not throw.
        isc_rollback_transaction(st, &tr);
        m_reservation = 0;
    }
}

void FbSession::detach()
{
    // The reservation must end first, since Firebird refuses to detach while a transaction is
    // open. Both handles are 0 afterwards, so a second call, such as the destructor's after an
    // explicit detach(), does nothing.
    releaseReservation();
    if (m_db) {
        unwatchAttachment(m_db);
        ISC_STATUS_ARRAY st{};
        {
            // Not cancelled: the handle is gone once the call has returned.
            const WatchedCall call(st, "detach from " + m_database, 0, OrdinaryCallBound);
            isc_detach_database(st, &m_db);
        }
        m_db = 0;
    }
}

void FbSession::dropDatabase()
{
    releaseReservation();
    if (m_db) {
        unwatchAttachment(m_db);
        ISC_STATUS_ARRAY st{};
        {
            const WatchedCall call(st, "drop of " + m_database, 0, OrdinaryCallBound);
            isc_drop_database(st, &m_db);
        }
        // Unlike detach(), this reports a failure. m_db is cleared only after the check, so a
        // handle that survives a failed drop is still detached by the destructor.
        check(st, "drop database");
        m_db = 0;
    }
}

void FbSession::execute(std::string_view sql, CallLength length)
{
    runInOneTransaction({std::string(sql)}, length);
}

void FbSession::executeLoginStatement(const std::string& sql, std::string_view what)
{
    ISC_STATUS_ARRAY st{};
    const LoginStatementOutcome outcome = zq::fb::executeLoginStatement(st, &m_db, sql);
    if (outcome.done)
        return;
    // Rebuilt as NoAnswer, with the caller's words in front and the codes kept, so that silence
    // can still be told from a refusal by type.
    if (const auto unanswered = unansweredCall(st))
        throw NoAnswer(std::string(what) + " failed: " + unanswered->what(), unanswered->sqlcode(),
                       unanswered->gdscode(), unanswered->codes());
    throw FbError(loginStatementError(what, outcome, st), isc_sqlcode(st));
}

void FbSession::executeInOneTransaction(const std::vector<std::string>& statements)
{
    runInOneTransaction(statements, CallLength::Long);
}

void FbSession::runInOneTransaction(const std::vector<std::string>& statements, CallLength length)
{
    throwIfInterrupted();
    ISC_STATUS_ARRAY st{};
    // The constructor reports through st, hence the check that follows. Any throw further down
    // leaves tr without its commit, which is how one failing statement undoes those before it.
    FbTransaction tr(st, &m_db, ReadCommittedTpb, length);
    check(st, "start transaction");
    for (const std::string& stmt : statements) {
        throwIfInterrupted();  // a cancel reaches only a statement that runs
        {
            const WatchedCall call(st, statementWords("the statement", stmt), m_db, boundOf(length));
            // The length 0 makes the library read the text up to its NUL; the 3 is the SQL
            // dialect, the same one create() gives the database.
            isc_dsql_execute_immediate(st, &m_db, tr.handle(), 0, stmt.c_str(), 3, nullptr);
        }
        try {
            check(st, "execute");
        } catch (const NoAnswer&) {
            throw;  // its words name the statement
        } catch (const FbError& e) {
            throwInStatement(e, stmt);
        }
    }
    // The last point at which an interruption still discards all the statements; after it the
    // commit is under way.
    throwIfInterrupted();
    if (!tr.commit(st))
        fail(st, "commit");
}

void FbSession::runScript(std::string_view script)
{
    for (const auto& stmt : splitScript(script)) {
        if (isCommit(stmt))
            continue; // every statement commits on its own
        // Each statement is committed before the next one runs, so later ones can use the tables
        // it made. When one fails, those before it stay in the database.
        execute(stmt, CallLength::Long);
    }
}

void FbSession::runScriptInOneTransaction(std::string_view script, const std::vector<std::string>& then)
{
    std::vector<std::string> statements = splitScript(script);
    // The whole script is searched before the first statement runs, because a COMMIT halfway would
    // make the earlier statements permanent while later ones could still fail.
    for (const std::string& stmt : statements)
        if (isCommit(stmt))
            throw FbError("the script commits (" + stmt + ") but must run in one transaction");
    statements.insert(statements.end(), then.begin(), then.end());
    executeInOneTransaction(statements);
}

std::vector<std::string> FbSession::queryColumn(std::string_view sql, CallLength length)
{
    throwIfInterrupted();
    const std::string query = statementWords("the query", sql);
    // The caller's bound covers execution and each fetch, where a long query spends its time;
    // allocating and preparing keep the ordinary bound.
    const std::chrono::seconds bound = boundOf(length);
    ISC_STATUS_ARRAY st{};
    FbTransaction tr(st, &m_db, ReadCommittedTpb, length);
    check(st, "start transaction");
    isc_stmt_handle stmt = 0;
    {
        const WatchedCall call(st, "the preparation of " + query, m_db, OrdinaryCallBound);
        isc_dsql_allocate_statement(st, &m_db, &stmt);
    }
    check(st, "allocate statement");
    // Declared after tr and so destroyed before it: on a throw the statement is dropped first. It
    // uses a status array of its own, which leaves the one in st untouched.
    struct Free {
        isc_stmt_handle* h;
        unsigned int db;
        ~Free()
        {
            ISC_STATUS_ARRAY s{};
            const WatchedCall call(s, "the release of a query", db, OrdinaryCallBound);
            isc_dsql_free_statement(s, h, DSQL_drop);
        }
    } freeStmt{&stmt, m_db};

    // XSQLDA ends in an array of columns, so its size is worked out for one column and the memory
    // comes zeroed from calloc; it must go back through free, not delete.
    auto sqlda = std::unique_ptr<XSQLDA, void (*)(void*)>(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1))), std::free);
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = 1;
    const std::string text(sql);
    {
        const WatchedCall call(st, "the preparation of " + query, m_db, OrdinaryCallBound);
        isc_dsql_prepare(st, tr.handle(), &stmt, 0, text.c_str(), 3, sqlda.get());
    }
    check(st, "prepare");
    // Prepare has put the number of result columns in sqld; it is 0 for a statement such as a
    // plain UPDATE.
    if (sqlda->sqld < 1)
        throw FbError("query: the statement returns no columns");
    XSQLVAR& v = sqlda->sqlvar[0];
    // sqllen is a length up to 65535 kept in a short.
    const size_t colLen = static_cast<unsigned short>(v.sqllen);
    // A VARCHAR needs two more bytes for its length, and other types get at least 8, enough for a
    // 64-bit number. With the 8 spare bytes added below, VARCHAR(10) in a one-byte character set
    // gets 20 bytes and a SMALLINT 16.
    const size_t len = (v.sqltype & ~1) == SQL_VARYING ? colLen + 2 : std::max<size_t>(colLen, 8);
    std::vector<char> data(len + 8);
    short ind = 0;
    // Every fetch writes through these two pointers, so data and ind must outlive the loop and
    // data must not be resized.
    v.sqldata = data.data();
    v.sqlind = &ind;
    sqlda->sqld = 1;
    {
        const WatchedCall call(st, query, m_db, bound);
        isc_dsql_execute(st, tr.handle(), &stmt, 1, nullptr);
    }
    check(st, "execute");
    std::vector<std::string> rows;
    while (true) {
        ISC_STATUS rc = 0;
        {
            const WatchedCall call(st, "the rows of " + query, m_db, bound);
            rc = isc_dsql_fetch(st, &stmt, 1, sqlda.get());
        }
        // 100 means that no row is left, which is not an error, so it is tested before the status.
        if (rc == 100)
            break;
        check(st, "fetch");
        // Copied out as text at once, because the next fetch overwrites the same buffer.
        rows.push_back(columnText(v));
    }
    // Committed even though rows were only read, so that changes made by the query itself, by a
    // selectable procedure for instance, are kept.
    if (!tr.commit(st))
        fail(st, "commit");
    return rows;
}

std::vector<std::int64_t> FbSession::limboTransactions()
{
    throwIfInterrupted();
    const char items[] = {isc_info_limbo, isc_info_end};
    std::vector<char> answer(65536);
    ISC_STATUS_ARRAY st{};
    {
        const WatchedCall call(st, "the question for the transactions in limbo of " + m_database, m_db,
                               OrdinaryCallBound);
        isc_database_info(st, &m_db, sizeof items, items, static_cast<short>(answer.size() - 1), answer.data());
    }
    check(st, "reading the transactions in limbo");
    std::vector<std::int64_t> numbers;
    // Items of a tag, a two-byte length and the number, to isc_info_end;
    // isc_info_truncated where more did not fit.
    for (std::size_t at = 0; at + 3 <= answer.size() && answer[at] == isc_info_limbo;) {
        const auto length = static_cast<std::size_t>(
            isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer.data() + at + 1), 2));
        // An item whose stated length runs past the buffer ends the reading; the numbers found so
        // far are returned.
        if (at + 3 + length > answer.size())
            break;
        numbers.push_back(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer.data() + at + 3),
                                               static_cast<short>(length)));
        // With a four-byte number the next item starts 7 bytes on: one for the tag, two for the
        // length and four for the number.
        at += 3 + length;
    }
    return numbers;
}

std::string FbSession::queryValue(std::string_view sql, CallLength length)
{
    // All rows are fetched before the first is taken, so the query should be one that yields few.
    // An empty result string can mean NULL, whereas a missing row throws.
    auto rows = queryColumn(sql, length);
    if (rows.empty())
        throw FbError("query: no row");
    return rows.front();
}

} // namespace zq::fb
