// Reading the address headers (From, Reply-To, To, Cc, Bcc) into recipients.
// The list is split at its commas first, so that a recipient given by name
// only ("Anna Bell") stays a recipient of its own, with an empty address,
// instead of running into the next one's name. RFC 2047 words, quoted names
// and 8-bit names are decoded; groups give their members.
#pragma once

#include "platform/mailclient/GMimeSupport.h"
#include "platform/mailclient/MailMessage.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace zq::mailclient {

// The recipients of one raw (folded, undecoded) header value.
std::vector<MailRecipient> ReadAddressList(const QByteArray& rawValue, MailRecipientType type, const gmime::ParserOptions& options);

// The top-level elements of an address list, split at the commas outside
// quotes, comments, angle brackets and groups.
QList<QByteArray> SplitAddressList(const QByteArray& value);

// "Anna Bell; bob@example.com": each recipient's name, or its address when it has none.
QString DisplayList(const std::vector<MailRecipient>& recipients);

} // namespace zq::mailclient
