// CException: message copy into a caller's buffer and the standard report.
#include "core/CException.h"

#include "core/AppMessageBox.h"

#include <algorithm>

// Delivers an exception's message to a caller's buffer, to a message box or as UTF-8 bytes. Each
// way asks the virtual GetMessage for the text, so a derived class needs to override only that.
bool CException::GetErrorMessage(char16_t* buffer, unsigned maxChars, unsigned*) const
{
    if (!buffer || maxChars == 0)
        return false;
    const QString message = GetMessage();
    // One place is reserved for the terminating zero: "Out of memory." with maxChars 5 is cut to
    // its first 4 characters.
    const auto count = std::min<qsizetype>(message.size(), qsizetype(maxChars) - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(message.utf16()), count, buffer);
    buffer[count] = u'\0';
    return true;
}

int CException::ReportError(unsigned style, unsigned) const
{
    return AppMessageBox(GetMessage(), style == 0 ? MB_ICONEXCLAMATION : style);
}

const char* CException::what() const noexcept
{
    // Held in a member so that the returned pointer outlives this call; the next what() replaces
    // the bytes.
    m_what = GetMessage().toUtf8();
    return m_what.constData();
}
