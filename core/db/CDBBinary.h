// CDBBinary: the transfer of one BLOB column of one table, by row ID.
//
// Two pairs of operations:
// - pictures and other small values, whole in memory (a CLongBinary):
//   LoadBinaryData (column -> memory) and SaveBinaryData (memory -> column);
// - documents, streamed between a file and the column: LoadBinary (file ->
//   column, compressed on the way with CZqCrunchPacker when asked) and
//   SaveBinary (column -> file, restored with CZqCrunch::Unzip when the bytes
//   are in its compressed form). Whatever the size, only one buffer of 64 kB
//   is held: the value travels in pieces (data at execution on the way in,
//   SQLGetData in chunks on the way out).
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
    // (no message), the compression fails or the database refuses (shown as
    // "CDBBinary::LoadBinary: " and the error text); nothing is written then.
    int LoadBinary(std::int64_t id, const QString& path, bool compress);
    // Writes the column of row `id` into the file at `path`, replacing it,
    // and restores it when `decompress` is set and the bytes are in the
    // compressed form. 0 on success and when no row has that ID (the file is
    // not touched then); -1 after a database error ("CDBBinary::SaveBinary: "),
    // when the file cannot be written ("Cannot open file '%s' for write") or
    // the restoring fails ("CDBBinary::SaveBinary: " and the library's text;
    // the compressed file stays at `path`).
    int SaveBinary(std::int64_t id, const QString& path, bool decompress);

private:
    QString RowStatement(const QString& verbAndColumns, std::int64_t id) const;

    CExtDatabase* m_database;
    QString m_table;
    QString m_column;
    QString m_tempDir;
    int m_ratio;
};
