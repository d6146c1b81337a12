// DocxError: the one exception type of the document layer. Every failure
// (unreadable or unsafe file, malformed part, stale handle, failed save or
// conversion) is reported with a message meant for the user.
#pragma once

#include <QString>

#include <stdexcept>

namespace zq::docx {

class DocxError : public std::runtime_error
{
public:
    explicit DocxError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace zq::docx
