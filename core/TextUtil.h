// Small text and number helpers: number texts, bits, variants, tokens,
// escaping for ';'-separated records, hexadecimal text and the MD5 fingerprint.
#pragma once

#include "core/FormatString.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>

QString Int64ToString(std::int64_t value);
QString IntToString(int value);
QString RepeatChar(QChar c, int n);

int* SetBit(int* value, int n, bool set);
int TestBit(int value, int n);

// Integers become their decimal text, floating-point values the text of the
// value cut toward zero, an empty variant the empty text (unless keepEmpty);
// other kinds stay as they are.
void Variant2String(QVariant& value, bool keepEmpty = false);

// Reads the next blank-separated or double-quoted token from cursor (an index
// into text): 1 with a token, 0 at the end, -1 for a missing closing quote.
int GetNextToken(const QString& text, qsizetype& cursor, QString& token);

// CR, LF, '"', ':', ',' and ';' become '#' and the character raised by 55; '#'
// itself becomes "#Z" so that every text comes back unchanged.
QString EscapeString(const QString& text);
QString UnescapeString(const QString& text);

void EnsureTrailing(QString& text, const QString& suffix);

int Bin2Hex(const unsigned char* bytes, int length, char* buffer, int bufferSize);
int Hex2Bin(const char* hex, int textLength, unsigned char* buffer, int bufferSize);

// 32 upper-case hex digits of the MD5 of the text's UTF-16 code units (low
// byte first); the empty text for the empty text.
QString FingerprintMD5(const QString& text);
