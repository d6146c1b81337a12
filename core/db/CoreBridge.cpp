// The core's text services for the database layer (see CoreBridge.h).
#include "core/db/CoreBridge.h"

#include "core/AnsiCodePage.h"
#include "core/StoredText.h"

#include <cstring>

namespace zq::db::bridge {

QByteArray ToAnsi(const QString& text)
{
    return WideToAnsi(text);
}

QString FromAnsi(const char* bytes, qsizetype count)
{
    return AnsiToWide(QByteArrayView(bytes, count));
}

qsizetype FirstNonAnsi(const QString& text)
{
    // The leading :: names the core's function; a bare name would find this one as well.
    return ::FirstNonAnsi(text);
}

QByteArray EncodeStored(const QString& text)
{
    // Two bytes for each code unit plus one for the terminating zero: a text of 3 units gets a
    // buffer of 7.
    QByteArray out(text.size() * 2 + 1, '\0');
    EncodeDBText(reinterpret_cast<const char16_t*>(text.utf16()), out.data(), int(out.size()));
    // Cuts the terminator and any unused tail at the first zero byte.
    out.truncate(qsizetype(::strnlen(out.constData(), size_t(out.size()))));
    return out;
}

QString DecodeStored(const char* bytes, qsizetype count)
{
    return DecodeDBBytes(bytes, qsizetype(::strnlen(bytes, size_t(count))));
}

} // namespace zq::db::bridge
