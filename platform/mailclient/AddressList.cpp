// Address headers into recipients: split, then each element through GMime's
// address parser, or decoded as a bare name.
#include "platform/mailclient/AddressList.h"

namespace zq::mailclient {
namespace {

using gmime::ObjectPtr;

// A quoted string's quotes and backslashes removed; the rest as it is.
QString Unquoted(const QString& phrase)
{
    QString text;
    text.reserve(phrase.size());
    bool quoted = false;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        const QChar c = phrase[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < phrase.size()) {
            text += phrase[++i];
        } else {
            text += c;
        }
    }
    return text.simplified();
}

QString BareName(const QByteArray& element, const gmime::ParserOptions& options)
{
    char* decoded = g_mime_utils_header_decode_phrase(options.get(), element.constData());
    const QString name = Unquoted(gmime::Utf8(decoded));
    g_free(decoded);
    return name;
}

void AppendAddress(InternetAddress* address, MailRecipientType type, std::vector<MailRecipient>& recipients)
{
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
        InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
        for (int i = 0; members && i < internet_address_list_length(members); ++i)
            AppendAddress(internet_address_list_get_address(members, i), type, recipients);
        return;
    }
    if (!INTERNET_ADDRESS_IS_MAILBOX(address))
        return;
    MailRecipient recipient;
    recipient.name = gmime::Utf8(internet_address_get_name(address)).simplified();
    recipient.address = gmime::Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))).trimmed();
    recipient.type = type;
    if (!recipient.name.isEmpty() || !recipient.address.isEmpty())
        recipients.push_back(std::move(recipient));
}

// An element with an address in it: "a@b", "<a@b>", "Name <a>", "Group: ...;".
bool HasAddress(const QByteArray& element)
{
    return element.contains('@') || element.contains('<') || element.contains(':');
}

// Calls take(element) for each element in turn, cut out of the value whole
// (not built a byte at a time); the caller never holds them all.
template <class Take>
void ForEachElement(const QByteArray& value, Take&& take)
{
    const auto cut = [&](qsizetype from, qsizetype to) {
        const QByteArray element = value.mid(from, to - from).trimmed();
        if (!element.isEmpty())
            take(element);
    };
    qsizetype start = 0;
    bool quoted = false;
    bool inAngle = false;
    bool inGroup = false;
    int comment = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((quoted || comment > 0) && c == '\\' && i + 1 < value.size()) {
            ++i;
        } else if (quoted) {
            quoted = c != '"';
        } else if (comment > 0) {
            comment += c == '(' ? 1 : c == ')' ? -1 : 0;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            comment = 1;
        } else if (c == '<') {
            inAngle = true;
        } else if (c == '>') {
            inAngle = false;
        } else if (!inAngle && c == ':') {
            inGroup = true;
        } else if (!inAngle && inGroup && c == ';') {
            inGroup = false;
        } else if (!inAngle && !inGroup && c == ',') {
            cut(start, i);
            start = i + 1;
        }
    }
    cut(start, value.size());
}

} // namespace

QList<QByteArray> SplitAddressList(const QByteArray& value)
{
    QList<QByteArray> elements;
    ForEachElement(value, [&](const QByteArray& element) { elements.append(element); });
    return elements;
}

std::vector<MailRecipient> ReadAddressList(const QByteArray& rawValue, MailRecipientType type, const gmime::ParserOptions& options)
{
    // Each element is parsed as it is cut: a list of many thousand stays a
    // walk over the value, never a second list of the same size.
    std::vector<MailRecipient> recipients;
    ForEachElement(gmime::EightBitToUtf8(gmime::Unfold(rawValue)), [&](const QByteArray& element) {
        if (HasAddress(element)) {
            const ObjectPtr<InternetAddressList> list(internet_address_list_parse(options.get(), element.constData()));
            const int count = list ? internet_address_list_length(list.get()) : 0;
            for (int i = 0; i < count; ++i)
                AppendAddress(internet_address_list_get_address(list.get(), i), type, recipients);
            // An empty group ("undisclosed-recipients:;") names nobody.
            if (count > 0)
                return;
        }
        const QString name = BareName(element, options);
        if (!name.isEmpty())
            recipients.push_back({name, QString(), type});
    });
    return recipients;
}

QString DisplayList(const std::vector<MailRecipient>& recipients)
{
    QStringList names;
    for (const MailRecipient& recipient : recipients)
        names.append(recipient.name.isEmpty() ? recipient.address : recipient.name);
    return names.join(QStringLiteral("; "));
}

} // namespace zq::mailclient
