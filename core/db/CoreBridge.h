// Where the database layer meets the core's text services: the ANSI code
// page and the stored text encoding, in the forms the layer needs (byte
// arrays without the terminating zero).
#pragma once

#include <QByteArray>
#include <QString>

#include <sql.h>

namespace zq::db::bridge {

QByteArray ToAnsi(const QString& text);
QString FromAnsi(const char* bytes, qsizetype count);
// The index of the first character the ANSI code page lacks, -1 for none.
qsizetype FirstNonAnsi(const QString& text);
// The stored text encoding of every code unit (2 bytes each).
QByteArray EncodeStored(const QString& text);
// Decodes up to the first zero byte within count bytes.
QString DecodeStored(const char* bytes, qsizetype count);

} // namespace zq::db::bridge
