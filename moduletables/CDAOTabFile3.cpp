// JFILE3: columns, row reader, display text, search columns, the document
// writer and the search by content.
#include "moduletables/CDAOTabFile3.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabAUser.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/RowVersion.h"

#include "core/CAppLog.h"
#include "core/FileHelpers.h"
#include "core/db/CDBBinary.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <sys/stat.h>

using namespace zq::catalogue;
using namespace zq::moduletables;

namespace {

// The eight columns CDAOTabFile3::Add writes. The two times are left out, and so is DATA: the
// content is stored by a separate CDBBinary step once the row is written.
class CRecordsetJFile3 : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("JFILE3"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_TextU(fx, "[NAME]", m_NAME, 255);
        RFX_Long(fx, "[COMPRESSED]", m_COMPRESSED);
        RFX_Long(fx, "[SIZE]", m_SIZE);
        RFX_Long(fx, "[DBSIZE]", m_DBSIZE);
        RFX_TextU(fx, "[DESCRIPTION]", m_DESCRIPTION, 255);
        RFX_TextU(fx, "[CRC]", m_CRC, 255);
    }

    CIDString m_ID, m_REG_ID;
    QString m_NAME, m_DESCRIPTION, m_CRC;
    std::int32_t m_COMPRESSED = 0, m_SIZE = 0, m_DBSIZE = 0;
};

// Throws the text as a CDBException. Where it is called decides what happens next: before the try
// block in Add it goes straight to the caller, inside the block it reaches the handler there,
// which logs it and then returns -1 or throws it on.
[[noreturn]] void Refuse(const QString& text)
{
    CDBException e(SQL_ERROR);
    e.m_strError = text;
    throw e;
}

// An option's value as a number; missing or non-numeric is 0.
qint64 OptionNumber(CDAOTabAOption& options, CExtDatabase& db, const QString& name)
{
    QString value;
    // A missing option is expected to leave `value` empty, which then fails the conversion below
    // and counts as 0.
    options.GetValue(value, db, name, true);
    bool ok = false;
    // The whole text has to be a number: " 9 " gives 9, while "9 MB" gives 0. Callers treat 0 as
    // missing or wrong.
    const qint64 number = value.trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

// SIZE is a 32-bit column: a file must stay below both limits.
constexpr qint64 kLargestSize = std::numeric_limits<std::int32_t>::max();

} // namespace

// Same order as DB2Row reads, the four head columns first. The names are quoted, as SIZE is in
// FindByCRC.
QString CDAOTabFile3::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "NAME", "COMPRESSED", "SIZE", "DBSIZE",
                          "DESCRIPTION", "CRC"});
}

// Reads ten columns by position; a change of order has to be made in GetColumns as well.
void CDAOTabFile3::DB2Row(s_File3& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.NAME = ReadText(rs, column);
    row.COMPRESSED = ReadBoolValue(rs, column);
    row.SIZE = ReadInt(rs, column);
    row.DBSIZE = ReadInt(rs, column);
    row.DESCRIPTION = ReadText(rs, column);
    row.CRC = ReadText(rs, column);
}

CSegmentedText CDAOTabFile3::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainText(Get(db, id).NAME);
}

const s_SearchColumn* CDAOTabFile3::GetSearchColumns() const
{
    static const s_SearchColumn columns[] = {{1, u"NAME", u"Name"}, {}};
    return columns;
}

// Works in three stages: check the options and the file, write registration, row and content in
// one transaction, then hand the result to the caller. The early checks keep a refused file from
// costing a registration or an ID.
int CDAOTabFile3::Add(CExtDatabase& db, s_File3& row, std::int64_t language, int objectType, const QString& path,
                      const QString& tempDir, CAppLog* log)
{
    auto* registrations = m_tableList->Get<CDAOTabRegistration>(daoREGISTRATION);
    auto* options = m_tableList->Get<CDAOTabAOption>(daoAOPTION);

    // Everything about the options and the file is settled before a write.
    const qint64 ratio = OptionNumber(*options, db, QStringLiteral("DEFAULT_COMPRESS_RATIO"));
    // The upper bound matters because the ratio is narrowed to int for CDBBinary further down. It
    // is checked without a file too, although it is used for content alone.
    if (ratio <= 0 || ratio > std::numeric_limits<int>::max())
        Refuse(QStringLiteral("Missing or wrong option DEFAULT_COMPRESS_RATIO"));
    // Changes go to a copy, so a failure at a later step leaves the caller's row with its old ID,
    // REG_ID, SIZE and CRC.
    s_File3 written = row;
    std::uint32_t crc = 0;
    if (!path.isEmpty()) {
        const qint64 maxSize = OptionNumber(*options, db, QStringLiteral("BINARYDATA_MAXSIZE"));
        if (maxSize <= 0)
            Refuse(QStringLiteral("Missing or wrong option BINARYDATA_MAXSIZE"));
        struct stat st {};
        bool readable = false;
        // S_ISREG keeps out directories, devices and pipes. `readable` stays false if stat fails,
        // if the path is no regular file, or if the checksum cannot be read, so one refusal below
        // covers the three cases.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            // The limit itself is already too large. With an option of 1000, 999 bytes pass and
            // 1000 do not. With 5000000000 the limit becomes 2147483648, so the largest file
            // accepted has 2147483647 bytes, which still fits SIZE. The sum is done in 64 bits and
            // does not overflow.
            const qint64 limit = std::min(maxSize, kLargestSize + 1);
            if (st.st_size >= limit)
                Refuse(QStringLiteral("File is too large. Maximum size is %1 bytes").arg(limit));
            // Comes after the size test, so an oversized file is refused without being read
            // through.
            crc = GetFileCRC32(path, &readable);
        }
        if (!readable)
            Refuse(QStringLiteral("File status error. Check if the file can be read"));
        written.SIZE = static_cast<std::int32_t>(st.st_size);
        written.CRC = QString::number(crc);
    }

    // Must be asked before the scope below opens a transaction; afterwards one would be pending in
    // either case.
    const bool own = db.NoTransPending();
    try {
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        // The registration comes first because the row refers to it by REG_ID.
        if (written.REG_ID == 0) {
            written.REG_ID = registrations->GenerateRegID(db, daoJFILE3, objectType, language);
            if (written.REG_ID <= 0)
                Refuse(QStringLiteral("The document could not be registered"));
        }
        CRecordsetJFile3 rs(&db);
        if (written.ID == 0) {
            written.ID = db.GenerateID(GetTableName());
            rs.Init(written.ID);
            rs.AddNew();
        } else {
            // The whole row goes back: not over a change made since it was read.
            zq::catalogue::RequireRowUnchanged(db, GetTableName(), written.ID, written.UPDATE_TIME);
            rs.Init(written.ID);
            // The row can be gone although the caller still holds its ID; a rewrite does not turn
            // into an insert.
            if (rs.IsEOF())
                Refuse(QStringLiteral("Document %1 does not exist").arg(written.ID));
            rs.Edit();
        }
        rs.m_ID.SetInt64(written.ID);
        rs.m_REG_ID.SetInt64(written.REG_ID);
        rs.m_NAME = written.NAME;
        rs.m_COMPRESSED = written.COMPRESSED;
        rs.m_SIZE = written.SIZE;
        // Marks the size as a value, so that 0 for an empty file is stored as a number and not as
        // NULL.
        rs.SetFieldNull(&rs.m_SIZE, false);
        rs.m_DBSIZE = written.DBSIZE;
        rs.SetFieldNull(&rs.m_DBSIZE, false);
        rs.m_DESCRIPTION = written.DESCRIPTION;
        rs.m_CRC = written.CRC;
        if (!rs.Update())
            Refuse(QStringLiteral("the row was not written"));
        rs.Close();
        if (!path.isEmpty()) {
            // The content must be exactly what SIZE and CRC describe.
            CDBBinary binary(&db, GetTableName(), QStringLiteral("DATA"), static_cast<int>(ratio), tempDir);
            binary.SetQuiet(true);
            if (binary.LoadBinary(written.ID, path, true, static_cast<std::uint64_t>(written.SIZE), crc) != 0)
                Refuse(QStringLiteral("The content of '%1' was not stored: %2").arg(path, binary.GetErrorText()));
        }
        // The caller's row is now at the written version: it may be written again.
        written.UPDATE_TIME = zq::catalogue::RowUpdateTime(db, GetTableName(), written.ID);
        // Last step of the unit: an exception in a step above skips it, and with it the assignment
        // to the caller's row.
        transaction.Commit();
    } catch (const CDBException& e) {
        CAppLog& out = log ? *log : zq::RootLog();
        out.LogSource(QStringLiteral("CDAOTabFile3::Add"), LogLevel::Error, u"%s", e.m_strError);
        // In a joined transaction the decision belongs to the caller, who must see the exception
        // to roll back its own part too.
        if (!own)
            throw;
        return -1;
    }
    row = written;
    DBLoad(db, row.ID);
    return 0;
}

// Compares checksum and size, not bytes, so a match means equal CRC32 and length.
std::int64_t CDAOTabFile3::FindByCRC(CExtDatabase& db, const QString& path)
{
    bool ok = false;
    const std::uint32_t crc = GetFileCRC32(path, &ok);
    struct stat st {};
    // A size above the 32-bit range cannot be in the table, so the query is spared.
    if (!ok || ::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_size > kLargestSize)
        return 0;
    // The checksum is compared as decimal text, the form Add stores: a CRC of hexadecimal A is
    // looked up as "10". MIN makes the answer a single row.
    return db.SQL(QStringLiteral("SELECT MIN(ID) FROM %1 WHERE CRC = ? AND \"SIZE\" = ?").arg(GetTableName()), false,
                  {zq::db::QueryParam::Text(QString::number(crc)), zq::db::QueryParam::Int64(st.st_size)});
}
