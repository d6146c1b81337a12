// The ANSI code page of the system: Windows-1252 through a total, reversible
// table (every byte maps to one character; the five bytes that the code page
// leaves undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D), so that
// stored bytes come back unchanged. WideToAnsi turns characters outside the
// code page into '?'; writers ask FirstNonAnsi first and refuse such a text.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>

char16_t AnsiByteToChar(unsigned char byte);
// The byte of a character, or -1 when the code page lacks it.
int AnsiCharToByte(char16_t c);

QString AnsiToWide(QByteArrayView bytes);
QByteArray WideToAnsi(QStringView text);
// The index of the first character the code page lacks, -1 when it has all.
qsizetype FirstNonAnsi(QStringView text);
// The text with every character the code page lacks replaced by
// `replacement` (a pair of surrogates counts as one character).
QString ReplaceNonAnsi(QStringView text, QChar replacement);
