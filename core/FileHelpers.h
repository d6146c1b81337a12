// Small helpers for the files that documents and attachments travel in: the
// CRC of a file (as stored with documents), safe file names, a byte copy,
// the read-only state, the name part of a path, removing a file.
#pragma once

#include <QString>

#include <cstdint>
#include <limits>

// The CRC32 (CZqCrunch::CRC32) of the file's bytes. A file that cannot be
// read, or that is not a regular file (a FIFO would never end), gives 0 and
// *ok FALSE.
std::uint32_t GetFileCRC32(const QString& path, bool* ok = nullptr);

// The name with every character a file name may not hold replaced by
// `replacement`: \ / : * ? " < > |, control characters (a "\r\n" pair gives
// one replacement), and with `asciiOnly` every character above code 128 (a
// character outside the 16-bit range counts once). A name that would be
// empty, "." or ".." becomes replacements only, so the result always names
// a file inside its folder.
QString MakeSafeFileName(const QString& name, QChar replacement, bool asciiOnly);

// Copies the source's bytes into a new or truncated target: 1, else 0 after
// the message "Duplicate: Cannot open input file %s", "Duplicate: Cannot open
// output file %s" or "Duplicate: Cannot write output file %s" (the target is
// removed then). Only regular files are copied. A source larger than
// maxBytes is refused before anything is written, and a copy that would
// pass maxBytes (the file grew meanwhile) stops there: "Duplicate: Input
// file %s is larger than %d bytes", the target removed.
int Duplicate(const QString& source, const QString& target, qint64 maxBytes = std::numeric_limits<qint64>::max());

// Read-only is the lack of write permission: set takes every write bit away,
// clear gives the owner his. 1, or 0 when the file's status cannot be read or
// changed.
int SetFileReadOnly(const QString& path, bool readOnly);
// TRUE when the owner may not write the file.
bool IsFileReadOnly(const QString& path);

// The text after the last '/' or '\' (the whole text when there is none).
QString FileNameFromPath(const QString& path);

// Deletes the file (not a folder): 1 when it was removed, else 0.
int RemoveFile(const QString& path);
