// Building the error texts of CDBException from ODBC diagnostic records.
#include "core/db/CDBException.h"
#include "core/db/ConnectionEnded.h"
#include "core/db/DatabaseShut.h"
#include "core/db/HeldUpWrite.h"
#include "core/db/NamedRecordNow.h"
#include "core/db/RecordChangeAsked.h"
#include "core/AppMessageBox.h"
#include "core/db/RecordRuleRefusal.h"

namespace {

QString ownCodeText(SQLRETURN code)
{
    switch (code) {
    case CDBException::FieldNotFound: return QStringLiteral("Column number out of range.");
    case CDBException::NoCurrentRecord: return QStringLiteral("No current record.");
    case CDBException::NoRowsAffected: return QStringLiteral("No rows were affected by the update or delete.");
    case SQL_INVALID_HANDLE: return QStringLiteral("Invalid handle.");
    case SQL_NO_DATA: return QStringLiteral("No data found.");
    default: return QStringLiteral("Database error %1.").arg(code);
    }
}

// Appends every diagnostic record of one handle.
void collect(CDBException& e, SQLSMALLINT type, SQLHANDLE handle, bool& first)
{
    if (!handle)
        return;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT needed = 0;
        SQLCHAR small[1024];
        SQLRETURN rc = SQLGetDiagRec(type, handle, rec, state, &native, small, sizeof small, &needed);
        if (!zq::db::Succeeded(rc))
            break;
        QByteArray message(reinterpret_cast<const char*>(small));
        if (needed >= SQLSMALLINT(sizeof small)) {
            QByteArray big(needed + 1, '\0');
            SQLGetDiagRec(type, handle, rec, state, &native, reinterpret_cast<SQLCHAR*>(big.data()),
                          SQLSMALLINT(big.size()), &needed);
            message = QByteArray(big.constData());
        }
        const QString stateText = QString::fromLatin1(reinterpret_cast<const char*>(state));
        const QString text = QString::fromUtf8(message);
        if (first) {
            e.m_strSqlState = stateText;
            e.m_nNative = native;
            e.m_bHasNative = true;
            first = false;
        }
        if (!e.m_strError.isEmpty() && !e.m_strError.endsWith(u'\n'))
            e.m_strError += u'\n';
        e.m_strError += text;
        // The origin is the bracketed vendor prefix of the message, if any.
        QString origin;
        if (text.startsWith(u'[')) {
            const qsizetype end = text.lastIndexOf(u']');
            if (end > 0)
                origin = text.left(end + 1);
        }
        e.m_strStateNativeOrigin +=
            QStringLiteral("State:%1,Native:%2,Origin:%3\n").arg(stateText).arg(native).arg(origin);
    }
}

} // namespace

void CDBException::BuildErrorString(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt)
{
    m_strError.clear();
    m_strStateNativeOrigin.clear();
    bool first = true;
    if (m_nRetCode == SQL_ERROR || m_nRetCode == SQL_SUCCESS_WITH_INFO) {
        collect(*this, SQL_HANDLE_STMT, stmt, first);
        collect(*this, SQL_HANDLE_DBC, dbc, first);
        collect(*this, SQL_HANDLE_ENV, env, first);
    }
    if (m_strError.isEmpty())
        m_strError = ownCodeText(m_nRetCode);
    m_bRecordKeyTaken = zq::db::RecordKeyTaken(m_strError);
    m_bRecordChanged = !zq::db::RaisedMessage(m_strError, QLatin1String("ZQ_RECORD_CHANGED")).isEmpty();
    // The user reads the rule's own words, as the program's refusal gives them;
    // else held up by another connection's unfinished work (a change it
    // committed, or a link it was making, is the rule's refusal).
    const auto name = [dbc](const QString& number, zq::db::NumberOf of) {
        return zq::db::NamedRecordNow(dbc, number, of);
    };
    if (const QString refusal = zq::db::RecordRuleRefusal(m_strError, name); !refusal.isEmpty())
        m_strError = refusal;
    else if (const QString held = zq::db::HeldUpWrite(m_strSqlState, m_strError); !held.isEmpty())
        m_strError = held;
    // An ended connection is said in the user's words; the server's follow.
    if (const QString ended = zq::db::ConnectionEndedText(m_strSqlState, m_strError); !ended.isEmpty())
        m_strError = ended + u'\n' + m_strError;
    // So is a connect to a database shut for an upgrade.
    else if (const QString shut = zq::db::DatabaseShutText(m_strSqlState, m_strError); !shut.isEmpty())
        m_strError = shut + u'\n' + m_strError;
}

int CDBException::ReportError(unsigned style, unsigned messageId) const
{
    if (m_bRecordChanged && zq::db::RecordChangeAsked::HoldBack(m_strError))
        return IDOK;
    return CException::ReportError(style, messageId);
}

namespace zq::db {

void StripTrailingLineEnds(QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == u'\r' || text[n - 1] == u'\n'))
        --n;
    text.truncate(n);
}

void ThrowFromHandles(SQLRETURN rc, SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt)
{
    CDBException e(rc);
    e.BuildErrorString(env, dbc, stmt);
    throw e;
}

} // namespace zq::db
