// BLOB transfer by row ID (see CDBBinary.h).
#include "core/db/CDBBinary.h"

#include "core/db/CDBVariant.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/LongData.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CGlobalMem.h"

#include "platform/crunch/CZqCrunch.h"
#include "platform/crunch/CZqCrunchPacker.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {

// Messages of the transfers: shown, collected or dropped by the message mode.
void Report(const QString& text)
{
    AppMessageBox(text, MB_OK, 1);
}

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

QString CDBBinary::RowStatement(const QString& verbAndColumns, std::int64_t id) const
{
    return verbAndColumns + QStringLiteral(" WHERE ID = ") + QString::number(id);
}

// ---- whole values ------------------------------------------------------------

int CDBBinary::LoadBinaryData(std::int64_t id, CLongBinary& blob)
{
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
        if (blob.m_hData) {
            zq::GlobalFree(blob.m_hData);
            blob.m_hData = nullptr;
        }
        if (value.m_kind == CDBVariant::Kind::Binary && value.m_pbinary) {
            // The variant is ours alone: its block moves into the blob.
            blob.m_hData = value.m_pbinary->m_hData;
            blob.m_dwDataLength = value.m_pbinary->m_dwDataLength;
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
    m_database->ClearParameters();
    try {
        if (blob.m_hData) {
            s_DBParam param;
            param.kind = 1;
            param.binary = &blob;
            m_database->AddParameter(param);
            m_database->ExecuteSQL(RowStatement(QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_table, m_column), id));
        } else {
            m_database->ExecuteSQL(
                RowStatement(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(m_table, m_column), id));
        }
    } catch (const CDBException& e) {
        m_database->ClearParameters();
        zq::RootLog().Log(5, u"CDBBinary::SaveBinaryData: %s", e.m_strError);
        return -1;
    }
    m_database->ClearParameters();
    return 1;
}

// ---- streamed files ------------------------------------------------------------

int CDBBinary::LoadBinary(std::int64_t id, const QString& path, bool compress)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return -1;
    File file(std::fopen(name.constData(), "rb"));
    if (!file)
        return -1;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint32_t crc = 0;
    if (compress) {
        // The compressed form starts with the original's CRC: one pass
        // ahead of the compression.
        CZqCrunch crunch(QFile::encodeName(m_tempDir).constData());
        crc = crunch.CRC32(name.constData());
        if (*crunch.GetErrorText()) {
            Report(QStringLiteral("CDBBinary::LoadBinary: %1").arg(QString::fromLocal8Bit(crunch.GetErrorText())));
            return -1;
        }
    }
    const QString sql = RowStatement(QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_table, m_column), id);
    try {
        zq::db::ExecuteWithLongData(*m_database, sql, [&](const zq::db::LongDataPut& put) {
            std::unique_ptr<CZqCrunchPacker> packer;
            if (compress)
                packer = std::make_unique<CZqCrunchPacker>(m_ratio, size, crc, [&](const char* data, std::size_t n) {
                    put(data, n);
                    return true;
                });
            std::vector<char> piece(zq::db::LongDataPiece);
            std::size_t got;
            while ((got = std::fread(piece.data(), 1, piece.size(), file.get())) > 0) {
                if (!packer)
                    put(piece.data(), got);
                else if (packer->Write(piece.data(), got) != 0)
                    throw TransferError(packer->GetErrorText());
            }
            if (std::ferror(file.get()))
                throw TransferError("Cannot read " + path.toStdString());
            if (packer && packer->Finish() != 0)
                throw TransferError(packer->GetErrorText());
        });
    } catch (const CDBException& e) {
        Report(QStringLiteral("CDBBinary::LoadBinary: ") + e.m_strError);
        return -1;
    } catch (const TransferError& e) {
        Report(QStringLiteral("CDBBinary::LoadBinary: %1").arg(QString::fromLocal8Bit(e.what())));
        return -1;
    }
    return 0;
}

int CDBBinary::SaveBinary(std::int64_t id, const QString& path, bool decompress)
{
    const QByteArray name = QFile::encodeName(path);
    const QString sql = RowStatement(QStringLiteral("SELECT %1 FROM %2").arg(m_column, m_table), id);
    // The target is opened with the first piece (or at the end for an empty
    // or NULL value), so that a missing row leaves it untouched.
    File file;
    bool cannotOpen = false;
    const auto open = [&] {
        if (!file && !cannotOpen) {
            file.reset(std::fopen(name.constData(), "wb"));
            cannotOpen = !file;
        }
        return static_cast<bool>(file);
    };
    bool isNull = false;
    bool found = false;
    bool writeFailed = false;
    try {
        found = zq::db::ReadLongData(
            *m_database, sql,
            [&](const char* data, std::size_t n) {
                if (!open())
                    throw TransferError("open");
                if (std::fwrite(data, 1, n, file.get()) != n) {
                    writeFailed = true;
                    throw TransferError("write");
                }
            },
            isNull);
    } catch (const CDBException& e) {
        if (file) {
            file.reset();
            std::remove(name.constData()); // a half-written copy is no copy
        }
        Report(QStringLiteral("CDBBinary::SaveBinary: ") + e.m_strError);
        return -1;
    } catch (const TransferError&) {
        // reported below
    }
    if (!cannotOpen && !writeFailed) {
        if (!found)
            return 0;
        open(); // an empty or NULL value still makes an empty file
    }
    if (cannotOpen) {
        Report(QStringLiteral("Cannot open file '%1' for write").arg(path));
        return -1;
    }
    if (writeFailed || std::fclose(file.release()) != 0) {
        file.reset();
        std::remove(name.constData());
        Report(QStringLiteral("Cannot write file '%1'").arg(path));
        return -1;
    }
    if (decompress) {
        CZqCrunch crunch(QFile::encodeName(m_tempDir).constData());
        if (crunch.IsZipped(name.constData()) && crunch.Unzip(name.constData()) != 0) {
            Report(QStringLiteral("CDBBinary::SaveBinary: %1").arg(QString::fromLocal8Bit(crunch.GetErrorText())));
            return -1;
        }
    }
    return 0;
}
