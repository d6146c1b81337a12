// MailError: the one exception of the mail-client layer. Its message is meant
// for the user and names the message or folder concerned; errorLine() is the
// line an import shows for a message it refuses.
#pragma once

#include <QString>

#include <stdexcept>

namespace zq::mailclient {

class MailError : public std::runtime_error
{
public:
    explicit MailError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString& message() const noexcept { return m_message; }
    QString errorLine() const { return QStringLiteral("ERROR: ") + m_message; }

private:
    QString m_message;
};

} // namespace zq::mailclient
