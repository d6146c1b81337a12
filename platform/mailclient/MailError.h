// MailError: the one exception of the mail-client layer. Its message is meant
// for the user and names the message or folder concerned; errorLine() is the
// line an import shows for a message it refuses. MailCancelled, a kind of
// it, says that the user stopped the reading.
#pragma once

#include <QString>

#include <functional>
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

// The user stopped the reading of a message (see CancelCheck).
class MailCancelled : public MailError
{
public:
    MailCancelled() : MailError(QStringLiteral("The reading of the message was cancelled")) {}
};

// Asked now and then while a message is read; true stops the reading with
// MailCancelled. An empty one never stops it.
using CancelCheck = std::function<bool()>;

inline void StopIfCancelled(const CancelCheck& cancelled)
{
    if (cancelled && cancelled())
        throw MailCancelled();
}

} // namespace zq::mailclient
