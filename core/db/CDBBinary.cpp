// BLOB transfer by row ID (see CDBBinary.h).
#include "core/CurrentException.h"
#include "core/db/CDBBinary.h"

#include "core/db/CDBVariant.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/LongData.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CExtArchive.h"
#include "core/CGlobalMem.h"

#include "platform/crunch/CZqCrunch.h"
#include "platform/crunch/CZqCrunchPacker.h"
#include "platform/crunch/CZqCrunchUnpacker.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <string>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Moves the value of one column, in the row with a given ID, between the database and either a
// memory block or a file. The directions differ by name: LoadBinaryData and SaveBinary read from
// the database, while SaveBinaryData and LoadBinary write to it. File transfers run in pieces
// through callbacks, with packing or unpacking in between. A file or compression failure inside a
// callback is thrown as TransferError through the database call and turned into -1 by the public
// method. Reading goes through a scratch file, so the target changes only after the whole value
// has arrived.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A failure of the file or the compression while the value is being sent:
// the statement is abandoned and the text reported.
class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

CDBBinary::CDBBinary(CExtDatabase* database, const QString& table, const QString& column, int ratio,
                     const QString& tempDir)
    : m_database(database), m_table(table), m_column(column), m_tempDir(tempDir), m_ratio(ratio)
{
}

// Messages of the transfers: shown, collected or dropped by the message
// mode, or only kept when the transfer is quiet.
void CDBBinary::Report(const QString& text)
{
    // Kept before the quiet check, so the text is there even when nothing is shown.
    m_error = text;
    if (!m_quiet)
        AppMessageBox(text, MB_OK, 1);
}

// Table and column names are put into the SQL exactly as the constructor got them, without
// quoting; the ID is added as a decimal number.
QString CDBBinary::RowStatement(const QString& verbAndColumns, std::int64_t id) const
{
    return verbAndColumns + QStringLiteral(" WHERE ID = ") + QString::number(id);
}

// ---- whole values ------------------------------------------------------------

int CDBBinary::LoadBinaryData(std::int64_t id, CLongBinary& blob)
{
    // Returns 1 when the row exists, 0 when it does not and -1 on a database error. A NULL value
    // also counts as 1, and then leaves the blob without a block.
    try {
        CRecordsetU rs(m_database);
        rs.Open(CRecordset::useDefaultType,
                RowStatement(QStringLiteral("SELECT %1 FROM %2").arg(m_column, m_table), id), CRecordset::readOnly);
        if (rs.IsEOF()) {
            rs.Close();
            return 0;
        }
        CDBVariant value;
        rs.GetFieldValue(0, value, SQL_C_BINARY);
        rs.Close();
        // The old block is freed only after the new value has been read, so a failed read or a
        // missing row leaves the caller's blob as it was.
        if (blob.m_hData) {
            zq::GlobalFree(blob.m_hData);
            blob.m_hData = nullptr;
        }
        if (value.m_kind == CDBVariant::Kind::Binary && value.m_pbinary) {
            // The variant is ours alone: its block moves into the blob.
            blob.m_hData = value.m_pbinary->m_hData;
            blob.m_dwDataLength = value.m_pbinary->m_dwDataLength;
            // Gives up the variant's hold on the block, so that the blob is its one owner.
            value.m_pbinary->m_hData = nullptr;
        }
        return 1;
    } catch (const CDBException& e) {
        Report(QStringLiteral("CDBBinary::LoadBinaryData: ") + e.m_strError);
        return -1;
    }
}

int CDBBinary::SaveBinaryData(std::int64_t id, CLongBinary& blob)
{
    // A parameter left from an earlier statement would otherwise take part in this one. The list
    // is cleared again on both ways out, because the parameter added below points at the caller's
    // blob.
    m_database->ClearParameters();
    try {
        if (blob.m_hData) {
            s_DBParam param;
            param.kind = 1;
            param.binary = &blob;
            m_database->AddParameter(param);
            // Returning 1 means that the statement ran; whether a row had this ID is not checked
            // here.
            m_database->ExecuteSQL(RowStatement(QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_table, m_column), id));
        } else {
            m_database->ExecuteSQL(
                RowStatement(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(m_table, m_column), id));
        }
    } catch (const CDBException& e) {
        m_database->ClearParameters();
        // Failures here go to the log and not through Report, so m_error is not set.
        zq::RootLog().LogSource(QStringLiteral("CDBBinary::SaveBinaryData"), LogLevel::Info, u"%s", e.m_strError);
        return -1;
    }
    m_database->ClearParameters();
    return 1;
}

// ---- streamed files ------------------------------------------------------------

struct CDBBinary::Expected {
    std::uint64_t size;
    std::uint32_t crc;
};

// Size and CRC are taken from the file itself, which costs an extra reading pass when compressing.
int CDBBinary::LoadBinary(std::int64_t id, const QString& path, bool compress)
{
    return Store(id, path, compress, nullptr);
}

// For a caller that already knows size and CRC: the extra pass is saved, and a file that no longer
// matches them makes the transfer fail.
int CDBBinary::LoadBinary(std::int64_t id, const QString& path, bool compress, std::uint64_t size, std::uint32_t crc)
{
    const Expected expected {size, crc};
    return Store(id, path, compress, &expected);
}

// The common path of both LoadBinary forms; returns 0 on success and -1 on failure. A null
// expected means that nothing is known about the file beforehand.
int CDBBinary::Store(std::int64_t id, const QString& path, bool compress, const Expected* expected)
{
    m_error.clear();
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Checked before opening because fopen can succeed on a directory when reading; only the later
    // reads would then fail.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // An unreadable file only sets m_error; unlike the later failures it is not passed to
        // Report.
        m_error = QStringLiteral("Cannot read file '%1'").arg(path);
        return -1;
    }
    File file(std::fopen(name.constData(), "rb"));
    if (!file) {
        m_error = QStringLiteral("Cannot read file '%1'").arg(path);
        return -1;
    }
    const std::uint64_t size = expected ? expected->size : static_cast<std::uint64_t>(st.st_size);
    std::uint32_t crc = expected ? expected->crc : 0;
    if (compress && !expected) {
        // The compressed form starts with the original's CRC: one pass
        // ahead of the compression.
        CZqCrunch crunch(QFile::encodeName(m_tempDir).constData());
        crc = crunch.CRC32(name.constData());
        // Every 32-bit number can be a valid CRC, so failure is recognised by the error text.
        if (*crunch.GetErrorText()) {
            Report(QStringLiteral("CDBBinary::LoadBinary: %1").arg(QString::fromLocal8Bit(crunch.GetErrorText())));
            return -1;
        }
    }
    const QString sql = RowStatement(QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_table, m_column), id);
    try {
        // The callback reads the file from its current position to the end and does not rewind, so
        // it can serve only one run of the statement.
        const long long rows = zq::db::ExecuteWithLongData(*m_database, sql, [&](const zq::db::LongDataPut& put) {
            std::unique_ptr<CZqCrunchPacker> packer;
            if (compress)
                packer = std::make_unique<CZqCrunchPacker>(m_ratio, size, crc, [&](const char* data, std::size_t n) {
                    // Packed bytes go straight on to the statement. The packer decides when this
                    // is called, so a Write need not match one put.
                    put(data, n);
                    return true;
                });
            std::vector<char> piece(zq::db::LongDataPiece);
            std::uint64_t sent = 0;
            std::uint32_t sentCrc = 0;
            std::size_t got;
            while ((got = std::fread(piece.data(), 1, piece.size(), file.get())) > 0) {
                if (packer) {
                    // The raw piece must not be put as well; with a packer, only its output
                    // belongs in the value.
                    if (packer->Write(piece.data(), got) != 0)
                        throw TransferError(packer->GetErrorText());
                    continue;
                }
                if (expected) {
                    sent += got;
                    sentCrc = CZqCrunch::UpdateCRC32(sentCrc, piece.data(), got);
                }
                put(piece.data(), got);
            }
            // fread returns 0 both at the end and on an error. Without this test a file that was
            // read halfway would be stored as if complete.
            if (std::ferror(file.get()))
                throw TransferError("Cannot read " + path.toStdString());
            // The packer compares what it was given with the size and CRC
            // of its header; a plain copy is compared here.
            if (packer && packer->Finish() != 0)
                throw TransferError(packer->GetErrorText());
            if (!packer && expected && (sent != expected->size || sentCrc != expected->crc))
                throw TransferError("the file '" + path.toStdString() + "' changed while it was stored");
        });
        // The update ran but matched no row, which the database does not treat as an exception.
        if (rows == 0) {
            Report(QStringLiteral("CDBBinary::LoadBinary: row %1 of %2 not found").arg(id).arg(m_table));
            return -1;
        }
    } catch (const CDBException& e) {
        Report(QStringLiteral("CDBBinary::LoadBinary: ") + e.m_strError);
        return -1;
    } catch (const TransferError&) {
        // Must be called inside the handler, while the exception is still the current one.
        Report(QStringLiteral("CDBBinary::LoadBinary: %1").arg(zq::DescribeCurrentException()));
        return -1;
    }
    return 0;
}

namespace {

// The scratch file that receives a value read from the database: made
// beside the target, renamed over it once complete, removed otherwise. It
// becomes the user's file: made with the permissions the user's umask gives
// a new file, not the owner-only ones of a scratch file.
class ScratchTarget {
public:
    // Sharing the target's directory keeps both names on one file system, which rename needs. If
    // no name or no file could be made, IsOpen tells.
    explicit ScratchTarget(const QString& target) : m_target(target)
    {
        const QFileInfo info(target);
        m_name = CExtArchive::GenerateTempFile(info.absolutePath(), QStringLiteral(".tmp"), &m_problem, 0666);
        if (!m_name.isEmpty())
            m_file.reset(std::fopen(QFile::encodeName(m_name).constData(), "wb"));
    }
    // Closes first, then removes the file unless it was committed. This is the cleanup for each
    // early return of SaveBinary.
    ~ScratchTarget()
    {
        m_file.reset();
        if (!m_name.isEmpty() && !m_committed)
            ::unlink(QFile::encodeName(m_name).constData());
    }
    ScratchTarget(const ScratchTarget&) = delete;
    ScratchTarget& operator=(const ScratchTarget&) = delete;

    bool IsOpen() const { return static_cast<bool>(m_file); }
    bool Failed() const { return m_failed; }
    bool Write(const char* data, std::size_t n)
    {
        // A short write counts as a failure, and the failure sticks: later calls write nothing
        // more and return false.
        m_failed = m_failed || std::fwrite(data, 1, n, m_file.get()) != n;
        return !m_failed;
    }
    // Closes the file and puts it in the target's place.
    bool Commit()
    {
        // fclose stands first so that it runs even after an earlier failure. Its result matters
        // because buffered bytes may reach the disk only here, for instance when it is full.
        // release keeps the deleter from closing the file a second time. The file must be open.
        m_failed = std::fclose(m_file.release()) != 0 || m_failed;
        if (m_failed)
            return false;
        // rename replaces an existing target in one step. If it fails, the flag stays false and
        // the destructor removes the scratch file.
        m_committed = ::rename(QFile::encodeName(m_name).constData(), QFile::encodeName(m_target).constData()) == 0;
        return m_committed;
    }

private:
    QString m_target;
    QString m_name;
    QString m_problem;
    File m_file;
    bool m_failed = false;
    bool m_committed = false;
};

// Sends the value's bytes to the scratch file, through the unpacker when
// the first bytes show the compressed form and restoring was asked for.
class RestoringSink {
public:
    // Keeps a reference to the scratch target, which must therefore outlive the sink.
    RestoringSink(ScratchTarget& out, bool decompress) : m_out(out), m_decompress(decompress) {}

    void Put(const char* data, std::size_t n)
    {
        if (m_undecided) {
            // The header may arrive spread over several pieces. If it were 16 bytes long, pieces
            // of 10 and 20 bytes would put 10 and then 6 bytes into m_head, and the remaining 14
            // would go on to Send.
            const std::size_t need = CZqCrunchUnpacker::HeaderSize() - m_head.size();
            const std::size_t take = std::min(n, need);
            m_head.append(data, take);
            data += take;
            n -= take;
            if (m_head.size() < CZqCrunchUnpacker::HeaderSize())
                return;
            Decide();
        }
        Send(data, n);
    }
    // Ends the value; the unpacker's text, or empty when all is well.
    std::string Finish()
    {
        // Call this once, after the last Put. With no bytes at all the Send below does nothing.
        if (m_undecided) {
            // Shorter than the header: never the compressed form.
            m_undecided = false;
            Send(m_head.data(), m_head.size());
        }
        if (m_unpacker && m_unpacker->Finish() != 0)
            return m_unpacker->GetErrorText();
        return {};
    }

private:
    // Runs once, when the header is full. The unpacker has to exist before the Send, since Send
    // chooses its way by m_unpacker, and the header bytes must pass through it too. Without
    // decompress, a compressed value is written just as it is stored.
    void Decide()
    {
        m_undecided = false;
        if (m_decompress && CZqCrunchUnpacker::HasMagic(m_head.data(), m_head.size()))
            m_unpacker = std::make_unique<CZqCrunchUnpacker>(
                [this](const char* data, std::size_t n) { return m_out.Write(data, n); });
        Send(m_head.data(), m_head.size());
        m_head.clear();
    }
    void Send(const char* data, std::size_t n)
    {
        if (n == 0)
            return;
        if (m_unpacker) {
            if (m_unpacker->Write(data, n) != 0)
                throw TransferError(m_unpacker->GetErrorText());
        } else if (!m_out.Write(data, n)) {
            // This text only ends the transfer: SaveBinary looks at the scratch file's failure
            // first and reports that with the path.
            throw TransferError("Cannot write");
        }
    }

    ScratchTarget& m_out;
    bool m_decompress;
    bool m_undecided = true;
    std::string m_head;
    std::unique_ptr<CZqCrunchUnpacker> m_unpacker;
};

} // namespace

// Returns 0 on success and -1 on failure, unlike the whole-value methods, where 1 is success.
int CDBBinary::SaveBinary(std::int64_t id, const QString& path, bool decompress)
{
    m_error.clear();
    ScratchTarget scratch(path);
    if (!scratch.IsOpen()) {
        Report(QStringLiteral("Cannot open file '%1' for write").arg(path));
        return -1;
    }
    const QString sql = RowStatement(QStringLiteral("SELECT %1 FROM %2").arg(m_column, m_table), id);
    RestoringSink sink(scratch, decompress);
    bool isNull = false;
    bool found = false;
    std::string restoreError;
    try {
        // isNull is filled but makes no difference here: a NULL value delivers no bytes and ends
        // as an empty file.
        found = zq::db::ReadLongData(
            *m_database, sql, [&](const char* data, std::size_t n) { sink.Put(data, n); }, isNull);
        restoreError = sink.Finish();
    } catch (const CDBException& e) {
        Report(QStringLiteral("CDBBinary::SaveBinary: ") + e.m_strError);
        return -1;
    } catch (const TransferError& e) {
        restoreError = e.what();
    }
    // Tested before restoreError, because a failed write can also surface as an error of the
    // unpacker, and the file is then the real cause.
    if (scratch.Failed()) {
        Report(QStringLiteral("Cannot write file '%1'").arg(path));
        return -1;
    }
    if (!restoreError.empty()) {
        Report(QStringLiteral("CDBBinary::SaveBinary: %1").arg(QString::fromUtf8(restoreError.c_str())));
        return -1;
    }
    // Must come before Commit, otherwise a missing row would replace the target with an empty
    // file.
    if (!found) {
        Report(QStringLiteral("CDBBinary::SaveBinary: row %1 of %2 not found").arg(id).arg(m_table));
        return -1;
    }
    // An empty or NULL value makes an empty file.
    if (!scratch.Commit()) {
        Report(QStringLiteral("Cannot write file '%1'").arg(path));
        return -1;
    }
    return 0;
}
