// CDBBinary: the transfer of one BLOB column of one table, by row ID.
//
// Two pairs of operations:
// - pictures and other small values, whole in memory (a CLongBinary):
//   LoadBinaryData (column -> memory) and SaveBinaryData (memory -> column);
// - documents, streamed between a file and the column: LoadBinary (file ->
//   column, compressed on the way with CZqCrunchPacker when asked) and
//   SaveBinary (column -> file, restored with CZqCrunchUnpacker when the
//   bytes are in CZqCrunch's compressed form). Whatever the size, only one
//   buffer of 64 kB is held: the value travels in pieces (data at execution
//   on the way in, SQLGetData in chunks on the way out).
//
// The statements run on the given connection in the caller's transaction
// (or auto-commit); no operation commits or rolls back.
#pragma once

#include <QString>

#include <cstdint>

class CExtDatabase;
class CLongBinary;

class CDBBinary {
public:
    // `ratio` goes to the compression (0..9, else the default level);
    // `tempDir` to CZqCrunch for its work. The texts are copied.
    CDBBinary(CExtDatabase* database, const QString& table, const QString& column, int ratio = 0,
              const QString& tempDir = QString());

    // 1 when the row was found (the blob holds the column's bytes, or no
    // memory for NULL), 0 when no row has that ID, -1 after a database
    // error, which is shown as "CDBBinary::LoadBinaryData: " and its text.
    int LoadBinaryData(std::int64_t id, CLongBinary& blob);
    // Writes the blob's bytes (NULL for a blob without memory): 1, or -1
    // after a database error, which is logged as
    // "CDBBinary::SaveBinaryData: " and its text.
    int SaveBinaryData(std::int64_t id, CLongBinary& blob);

    // Stores the file at `path` into the column of row `id`, compressed
    // when `compress` is set. 0 on success; -1 when the file cannot be read
    // (no message), the compression fails, no row has that ID or the
    // database refuses (reported as "CDBBinary::LoadBinary: " and the
    // text); nothing is written then.
    int LoadBinary(std::int64_t id, const QString& path, bool compress);
    // The same for a file whose size and CRC32 the caller has recorded (in
    // the row, say): when the bytes sent do not match them (the file changed
    // meanwhile) the statement is abandoned and -1 answered.
    int LoadBinary(std::int64_t id, const QString& path, bool compress, std::uint64_t size, std::uint32_t crc);
    // Writes the column of row `id` into the file at `path`, replacing it,
    // and restores it when `decompress` is set and the bytes are in the
    // compressed form. The bytes go to a scratch file beside `path`, which
    // replaces the file only when everything was read and, when restored,
    // matched the size and CRC of its header; until then the file at `path`
    // is not touched, and the scratch file never stays behind. The file
    // written has the permissions the process's umask gives a new file (as
    // any program's save gives it). 0 on success;
    // -1 when no row has that ID ("CDBBinary::SaveBinary: row %1 of %2 not
    // found"), after a database error ("CDBBinary::SaveBinary: " and its
    // text), when the file cannot be written ("Cannot open file '%s' for
    // write", "Cannot write file '%s'") or the restoring fails
    // ("CDBBinary::SaveBinary: " and the library's text).
    int SaveBinary(std::int64_t id, const QString& path, bool decompress);

    // Quiet: failures are kept for GetErrorText instead of being reported.
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    // The text of the last failure reported or kept.
    const QString& GetErrorText() const { return m_error; }

private:
    struct Expected;
    QString RowStatement(const QString& verbAndColumns, std::int64_t id) const;
    int Store(std::int64_t id, const QString& path, bool compress, const Expected* expected);
    void Report(const QString& text);

    CExtDatabase* m_database;
    QString m_table;
    QString m_column;
    QString m_tempDir;
    int m_ratio;
    bool m_quiet = false;
    QString m_error;
};
