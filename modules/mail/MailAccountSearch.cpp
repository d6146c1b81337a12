// The account search of the import dialog.
#include "modules/mail/MailAccountSearch.h"

#include "modules/mail/MailModule.h"

#include "moduletables/CDAOTabAccount.h"

#include "facade/CDynDatabase.h"

#include "catalogue/RowReader.h"

#include "core/db/CRecordsetU.h"
#include "core/db/LikeAsTyped.h"

namespace zq::mail {

// Finds accounts whose NAME contains the typed text. A limit of 0 or less means no limit. Empty
// hits alone do not tell a failed search from one without matches; the failed flag does.
s_AccountSearch SearchAccounts(const QString& typed, int limit)
{
    s_AccountSearch result;
    CDynDatabase* facade = State().facade;
    if (!facade || !State().accounts)
        return result;
    // A character NAME cannot hold matches no account: nothing to ask.
    const auto pattern = zq::db::LikeContainsAsTyped(typed, zq::db::LikeColumn::Plain);
    if (!pattern)
        return result;
    // Only the table name and the escape clause are put into the statement. The typed text is
    // bound as a parameter, so quotes in it cannot alter the SQL.
    const QString sql = QStringLiteral("SELECT t.ID, t.REG_ID FROM \"%1\" t WHERE t.NAME LIKE ?%2")
                            .arg(State().accounts->GetTableName(), QLatin1String(zq::db::LikeEscape));
    try {
        CRecordsetU rs(&facade->m_database);
        rs.SetRowsetSize(25);
        rs.SetQueryParams({*pattern});
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            // One row beyond the limit tells that there are more.
            if (limit > 0 && int(result.hits.size()) >= limit) {
                // With a limit of 25, a 26th row sets this flag and is not added; exactly 25 rows
                // end at EOF with the flag unset.
                result.truncated = true;
                break;
            }
            // Both reads share this column counter, so their order must follow the SELECT list:
            // ID, then REG_ID.
            int column = 0;
            s_AccountHit hit;
            hit.id = zq::catalogue::ReadNumber(rs, column);
            hit.rID = zq::catalogue::ReadNumber(rs, column);
            result.hits.push_back(hit);
            rs.MoveNext();
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CEMailImportDlg::Search"), LogLevel::Error, u"%s\r\n%s", e.m_strError, sql);
        // Rows read before the error are dropped, so a failed search never shows a partial list as
        // its result.
        result.hits.clear();
        result.failed = true;
    }
    return result;
}

} // namespace zq::mail
