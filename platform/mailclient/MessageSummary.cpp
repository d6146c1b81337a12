// Reading a message's header block only.
#include "platform/mailclient/MessageSummary.h"

#include "platform/mailclient/AddressList.h"
#include "platform/mailclient/GMimeSupport.h"

#include <QFile>

namespace zq::mailclient {
namespace {

using gmime::ObjectPtr;

// Headers are seldom longer; a longer block is read as far as this.
constexpr qsizetype MaxHeaderBytes = 256 * 1024;
// The size of one read, small enough that a short header block costs a single read and little of
// the message's body is fetched.
constexpr qsizetype ChunkBytes = 16 * 1024;

// The file's bytes up to the blank line that ends the headers.
QByteArray HeaderBlock(QFile& file)
{
    // Grows by one chunk a round until the blank line turns up, the file ends or the limit is
    // reached. Without a blank line, whatever was read is returned.
    QByteArray block;
    while (block.size() < MaxHeaderBytes) {
        const QByteArray chunk = file.read(ChunkBytes);
        if (chunk.isEmpty())
            break;
        // The blank line can straddle two chunks, with up to three bytes of "\r\n\r\n" at the end
        // of the earlier one. With 16384 bytes already read, the search starts again at 16381, not
        // at the beginning.
        const qsizetype searchFrom = std::max<qsizetype>(0, block.size() - 3);
        block += chunk;
        const qsizetype lf = block.indexOf("\n\n", searchFrom);
        const qsizetype crlf = block.indexOf("\r\n\r\n", searchFrom);
        // The earlier of the two forms ends the headers, since a later match lies in the body; -1
        // means that form was not found.
        const qsizetype end = lf < 0 ? crlf : crlf < 0 ? lf : std::min(lf, crlf);
        if (end >= 0) {
            // Keeps one byte of the separator, which the "\n" added in ReadMessageSummary
            // completes: "\n" becomes "\n\n", and "\r" becomes "\r\n".
            block.truncate(end + 1);
            break;
        }
    }
    return block;
}

} // namespace

MessageSummary ReadMessageSummary(const QString& path)
{
    MessageSummary summary;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return summary;
    const QByteArray block = HeaderBlock(file) + "\n";
    gmime::EnsureStarted();
    const gmime::ParserOptions options;
    const ObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(block.constData(), std::size_t(block.size())));
    const ObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const ObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options.get()));
    // Set before the parse result is looked at: readable tells that the file could be opened, even
    // when no message comes out of it.
    summary.readable = true;
    if (!message)
        return summary;
    summary.subject = gmime::Utf8(g_mime_message_get_subject(message.get())).simplified();
    summary.date = gmime::LocalDateTime(g_mime_message_get_date(message.get()));
    const auto from = gmime::RawHeaders(GMIME_OBJECT(message.get()), {"from"});
    if (!from.empty()) {
        const std::vector<MailRecipient> senders = ReadAddressList(from.begin()->second, MailRecipientType::From, options);
        if (!senders.empty())
            summary.sender = senders.front().name.isEmpty() ? senders.front().address : senders.front().name;
    }
    return summary;
}

} // namespace zq::mailclient
