// CDAOTabFile3: the cached table object of JFILE3 (table 101): stored files;
// shown by their name. The edition module creates this object and registers
// it in the facade's table list, where every module finds it by table ID.
//
// Add is the one writer of documents: the files module and the mail import
// store through it. A document's DATA holds the file's bytes in CZqCrunch's
// compressed form, SIZE its size and CRC the decimal text of its CRC32
// (GetFileCRC32); COMPRESSED and DBSIZE are written as the row carries them.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

class CAppLog;

struct s_File3 {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    std::int32_t COMPRESSED = 0, SIZE = 0, DBSIZE = 0;
    QString DESCRIPTION, CRC;
};

class CDAOTabFile3 : public CModuleTable<s_File3>
{
public:
    using CModuleTable<s_File3>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("JFILE3"); }
    std::int64_t GetTableID() const override { return daoJFILE3; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_File3& row, CRecordsetU& rs, int& column) override;

    // Adds (ID 0) or rewrites the document `row`; a REG_ID of 0 registers a
    // new record of table 101 with `objectType` (1 file, 2 folder) and
    // `language` first. With a `path`, SIZE, CRC and DATA are taken from that
    // file (compressed with the ratio DEFAULT_COMPRESS_RATIO; `tempDir` is
    // handed to the transfer); without, DATA stays as it is.
    //
    // Refused before anything is written, as a CDBException (return code -1)
    // to the caller: DEFAULT_COMPRESS_RATIO missing or not above 0 ("Missing
    // or wrong option DEFAULT_COMPRESS_RATIO"); with a file, BINARYDATA_MAXSIZE
    // missing or not above 0 ("Missing or wrong option BINARYDATA_MAXSIZE"), a
    // file that is not a readable regular file ("File status error. Check if
    // the file can be read"), a file of BINARYDATA_MAXSIZE bytes or more, or
    // one too large for SIZE ("File is too large. Maximum size is %i bytes").
    //
    // The registration, the row and its content are one unit: when any of
    // them fails (the content too), nothing stays. Inside Add's own
    // transaction (none was open) the failure is rolled back, logged with
    // the source "CDAOTabFile3::Add" in `log` (the root log when null)
    // and -1 returned; inside the caller's transaction it is logged and
    // thrown on for the caller to roll back. `row` receives its new ID,
    // REG_ID, SIZE and CRC only when Add succeeds.
    int Add(CExtDatabase& db, s_File3& row, std::int64_t language, int objectType, const QString& path = QString(),
            const QString& tempDir = QString(), CAppLog* log = nullptr);

    // The ID of a document with the content of the file at `path` (the same
    // CRC and SIZE), the lowest when several match; 0 when none does, the
    // file cannot be read, or the query fails (logged).
    std::int64_t FindByCRC(CExtDatabase& db, const QString& path);
};
