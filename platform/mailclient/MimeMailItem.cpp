// One message file parsed with GMime: the record, and the parts written out.
#include "platform/mailclient/MimeMailItem.h"

#include "platform/mailclient/AddressList.h"
#include "platform/mailclient/AttachmentNames.h"
#include "platform/mailclient/GMimeSupport.h"
#include "platform/mailclient/HtmlText.h"
#include "platform/mailclient/LocalTime.h"
#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MessageClass.h"
#include "platform/mailclient/OutputFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace zq::mailclient {
namespace {

using gmime::ObjectPtr;

// Counted in characters of the trimmed Message-ID; a longer one is replaced by a hash in EntryId.
constexpr qsizetype MaxEntryIdLength = 255;

// A reason the message cannot be read; the item adds which message it is.
struct Refusal
{
    QString reason;
};

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Lower case matters here, because FindBody and IsBodyCandidate compare the result exactly with
// "text/plain" and "text/html". GMime hands over an allocated string, which is freed once the text
// is copied.
QString MimeTypeOf(GMimeObject* object)
{
    char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
    const QString text = gmime::Utf8(type).toLower();
    g_free(type);
    return text;
}

// A part without a Content-Disposition gives null and counts as not attached, so ordinary text
// parts remain candidates for the body.
bool HasAttachmentDisposition(GMimeObject* object)
{
    const char* disposition = g_mime_object_get_disposition(object);
    return disposition && g_ascii_strcasecmp(disposition, GMIME_DISPOSITION_ATTACHMENT) == 0;
}

// A leaf part, and the multipart/alternative it is one of the forms of.
struct Leaf
{
    // Both pointers are borrowed from the message's tree and are good for as long as the message
    // lives.
    GMimeObject* object;
    // Null when no multipart/alternative encloses the part.
    GMimeObject* alternative;
    QString mimeType;
};

QString NestingReason()
{
    return QStringLiteral("its parts are nested more than %1 levels deep").arg(MimeMailItem::MaxNesting);
}

// Walks the tree depth first, so leaves end up in the order the parts have in the message; the
// choice of the body and the numbering of attachments rest on that order. An attached message is
// not a multipart and becomes one leaf, so its own parts are not listed. The top part has depth 0:
// depth 50 is still accepted, 51 is refused.
void CollectLeaves(GMimeObject* object, GMimeObject* alternative, int depth, std::vector<Leaf>& leaves)
{
    if (depth > MimeMailItem::MaxNesting)
        throw Refusal {NestingReason()};
    if (!GMIME_IS_MULTIPART(object)) {
        leaves.push_back({object, alternative, MimeTypeOf(object)});
        return;
    }
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    if (count == 0)
        throw Refusal {QStringLiteral("its MIME structure is broken")};
    GMimeContentType* type = g_mime_object_get_content_type(object);
    // The nearest enclosing alternative is handed down through other multiparts. In
    // alternative(plain, related(html, image)) the html and image leaves still carry the outer
    // alternative, which lets IsFormOfBody pair the html with the plain text.
    GMimeObject* forms = g_mime_content_type_is_type(type, "multipart", "alternative") ? object : alternative;
    for (int i = 0; i < count; ++i)
        CollectLeaves(g_mime_multipart_get_part(multipart, i), forms, depth + 1, leaves);
}

// A text part marked as an attachment is kept out, so an attached .txt file neither becomes the
// body nor vanishes as another form of it.
bool IsBodyCandidate(const Leaf& leaf, const char* mimeType)
{
    return GMIME_IS_TEXT_PART(leaf.object) && leaf.mimeType == QLatin1String(mimeType) && !HasAttachmentDisposition(leaf.object);
}

// The first text/plain part, else the first HTML part; -1 for none.
std::pair<int, bool> FindBody(const std::vector<Leaf>& leaves)
{
    // The type is the outer loop, so plain text wins wherever it stands: for the leaves html, pdf,
    // plain the result is index 2, not 0.
    for (const char* type : {"text/plain", "text/html"}) {
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            if (IsBodyCandidate(leaves[i], type))
                return {int(i), leaves[i].mimeType == u"text/html"};
        }
    }
    return {-1, false};
}

// Another form of the body (the HTML beside the plain text) is no attachment.
bool IsFormOfBody(const Leaf& leaf, const Leaf& body)
{
    // The null test comes first because two parts outside any alternative both have a null pointer
    // and would compare equal; a second text part of a multipart/mixed would then be dropped from
    // the attachments.
    return body.alternative && leaf.alternative == body.alternative
        && (IsBodyCandidate(leaf, "text/plain") || IsBodyCandidate(leaf, "text/html"));
}

// Writing the wrapper to a stream undoes the transfer encoding, such as base64. The byte array
// belongs to the memory stream, so the result is copied out before the stream is released. A part
// without content gives an empty array.
QByteArray DecodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return QByteArray();
    const ObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, memory.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

QString BodyText(const Leaf& body, bool html, const CancelCheck& cancelled)
{
    // Null when the part names no charset; DecodeCharset gets it as it is.
    const char* charset = g_mime_object_get_content_type_parameter(body.object, "charset");
    QString text = gmime::DecodeCharset(DecodedContent(GMIME_PART(body.object)), charset);
    if (html)
        text = HtmlToPlainText(text, cancelled);
    // Most bodies have no CR at all; the search for the pair is the dearer step.
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString GivenName(GMimeObject* object)
{
    // The file name call exists for GMimePart alone. Other leaves, such as attached messages, are
    // asked for the disposition's filename first and the content type's name second.
    if (GMIME_IS_PART(object))
        return gmime::Utf8(g_mime_part_get_filename(GMIME_PART(object)));
    const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
    if (!name)
        name = g_mime_object_get_content_type_parameter(object, "name");
    return gmime::Utf8(name);
}

// The number is used for the fallback name alone. An attached message called "Minutes" becomes
// "Minutes.eml", and the lengthened name passes through SafeFileName again.
QString AttachmentName(const Leaf& leaf, int number)
{
    QString name = SafeFileName(GivenName(leaf.object));
    if (name.isEmpty())
        return FallbackAttachmentName(number, leaf.mimeType);
    if (GMIME_IS_MESSAGE_PART(leaf.object) && !name.endsWith(QStringLiteral(".eml"), Qt::CaseInsensitive))
        name = SafeFileName(name + QStringLiteral(".eml"));
    return name;
}

std::vector<MailRecipient> Recipients(const std::multimap<QByteArray, QByteArray>& headers, const char* name,
                                      MailRecipientType type, const gmime::ParserOptions& options)
{
    std::vector<MailRecipient> recipients;
    // A field may occur more than once: two Cc lines are read one after the other and joined into
    // one list. The name must be in lower case like the keys asked of RawHeaders.
    const auto [first, last] = headers.equal_range(name);
    for (auto it = first; it != last; ++it) {
        std::vector<MailRecipient> more = ReadAddressList(it->second, type, options);
        recipients.insert(recipients.end(), more.begin(), more.end());
    }
    return recipients;
}

// The time of the newest delivery step (the topmost Received header), else
// the time the file was written.
QDateTime ReceivedTime(const std::multimap<QByteArray, QByteArray>& headers, int fd)
{
    const auto received = headers.find("received");
    if (received != headers.end()) {
        const QByteArray value = gmime::Unfold(received->second);
        // The date of a Received field follows its last semicolon: "from a by b; Mon, 4 Mar 2024
        // 17:45:10 +0000" leaves the part from "Mon" on. Without a semicolon, or with a date that
        // cannot be decoded, the file's time is used below.
        const qsizetype semicolon = value.lastIndexOf(';');
        if (semicolon >= 0) {
            GDateTime* date = g_mime_utils_header_decode_date(value.mid(semicolon + 1).constData());
            if (date) {
                const QDateTime time = gmime::LocalDateTime(date);
                g_date_time_unref(date);
                return time;
            }
        }
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return QDateTime();
    return LocalTimeOf(status.st_mtim.tv_sec);
}

// Calls take for every block of the file from its start; false on a read error.
bool ReadWhole(int fd, const std::function<bool(const char*, qsizetype)>& take)
{
    // Read in blocks of 64 KiB, so the memory needed does not grow with the message.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    off_t offset = 0;
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so hashing or
        // saving does not disturb a GMime stream on the same descriptor.
        const ssize_t read = ::pread(fd, buffer.data(), std::size_t(buffer.size()), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        // A false from take ends the reading as well, so a caller whose take can fail sees one
        // result for read and write errors.
        if (!take(buffer.constData(), read))
            return false;
        offset += read;
    }
}

QString EntryId(GMimeMessage* message, int fd)
{
    const QString messageId = gmime::Utf8(g_mime_message_get_message_id(message)).trimmed();
    if (!messageId.isEmpty() && messageId.size() <= MaxEntryIdLength)
        return messageId;
    // With the Message-ID missing or too long, the id is made from the file's bytes: the same
    // content gives the same id, whatever the file is called. It has 45 characters, "sha1:" and 40
    // hex digits.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!ReadWhole(fd, [&hash](const char* data, qsizetype size) {
            hash.addData(QByteArrayView(data, size));
            return true;
        }))
        throw Refusal {QStringLiteral("the file cannot be read (%1)").arg(SystemError(errno))};
    return QStringLiteral("sha1:") + QString::fromLatin1(hash.result().toHex());
}

// The open message file and its size.
struct OpenedFile
{
    // The receiver must see to closing it; the constructor passes it on to ownFile or to the file
    // stream.
    int fd;
    off_t size;
};

OpenedFile OpenMessageFile(const QString& path)
{
    // Non-blocking, so that something other than a file in its place (a pipe)
    // cannot hold the program; it is refused below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            throw Refusal {QStringLiteral("the file is no longer there")};
        throw Refusal {QStringLiteral("the file cannot be read (%1)").arg(SystemError(errno))};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Refusal {QStringLiteral("it is not a file")};
    }
    if (status.st_size == 0) {
        ::close(fd);
        throw Refusal {QStringLiteral("the file is empty")};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, status.st_size};
}

// Files up to this size are parsed from memory.
constexpr off_t InMemoryLimit = 1 << 20;

// The whole file as a memory stream when it is small; null for a large one
// (or when it cannot be read whole, and the file stream reads it instead).
ObjectPtr<GMimeStream> SmallFileInMemory(const OpenedFile& file)
{
    // A file of exactly 1 MiB still goes into memory. Null tells the constructor to open a file
    // stream instead.
    if (file.size > InMemoryLimit)
        return nullptr;
    // The cast cannot cut the size, which is at most 1 MiB here. Reserving does not set the
    // length, hence the separate call that follows.
    GByteArray* bytes = g_byte_array_sized_new(guint(file.size));
    g_byte_array_set_size(bytes, guint(file.size));
    off_t offset = 0;
    while (offset < file.size) {
        const ssize_t read = ::pread(file.fd, bytes->data + offset, std::size_t(file.size - offset), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        offset += read;
    }
    g_byte_array_set_size(bytes, guint(offset));
    // The stream takes the bytes.
    return ObjectPtr<GMimeStream>(g_mime_stream_mem_new_with_byte_array(bytes));
}

} // namespace

// The order of the members matters, since they are destroyed from the last to the first: the
// message goes before the streams its parts read from, ownFile closes the descriptor after them,
// and options outlives the message.
struct MimeMailItem::Parsed
{
    // Closes the message file of a message parsed from memory (a file stream
    // owns it otherwise).
    struct ClosedAtEnd
    {
        int fd = -1;
        ClosedAtEnd() = default;
        // A copy would close the same descriptor a second time.
        ClosedAtEnd(const ClosedAtEnd&) = delete;
        ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
        ~ClosedAtEnd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };

    QString label;
    // Kept while the message lives: GMime may use them when it reads the
    // message's headers later.
    gmime::ParserOptions options;
    ClosedAtEnd ownFile;  // the file of a message parsed from memory
    int fd = -1;          // owned by stream or by ownFile
    ObjectPtr<GMimeStream> stream;
    // A small file is parsed from memory (one read, no seeks); a large one
    // from the file, so that its parts are never held whole.
    ObjectPtr<GMimeStream> memory;
    ObjectPtr<GMimeMessage> message;
    // Runs parallel to m_message.attachments: an index means the same part in both, and
    // saveAttachment relies on it.
    std::vector<GMimeObject*> attachments;  // parts of message
};

// The helpers throw a Refusal with the bare reason, and the catch below turns it into a MailError
// with the label. A cancellation is no Refusal and passes through unchanged. Either way m_parsed
// is already built, so its destructor releases what was opened.
MimeMailItem::MimeMailItem(const QString& path, const QString& label, const CancelCheck& cancelled)
    : m_parsed(std::make_unique<Parsed>())
{
    gmime::EnsureStarted();
    m_parsed->label = label;
    try {
        const OpenedFile file = OpenMessageFile(path);
        m_parsed->fd = file.fd;
        m_parsed->memory = SmallFileInMemory(file);
        // The file stream only for a file parsed from the file itself.
        if (m_parsed->memory)
            m_parsed->ownFile.fd = file.fd;
        else
            m_parsed->stream.reset(g_mime_stream_fs_new(file.fd));
        GMimeStream* source = m_parsed->memory ? m_parsed->memory.get() : m_parsed->stream.get();
        const gmime::ParserOptions& options = m_parsed->options;
        {
            const ObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(source));
            g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
            // Makes the parts refer to ranges of the source stream instead of copies of their
            // content. The stream therefore has to live as long as the message, which is why
            // Parsed holds both.
            g_mime_parser_set_persist_stream(parser.get(), TRUE);
            m_parsed->message.reset(g_mime_parser_construct_message(parser.get(), options.get()));
        }
        GMimeMessage* message = m_parsed->message.get();
        // A message of headers alone has no MIME part.
        GMimeObject* top = message ? g_mime_message_get_mime_part(message) : nullptr;
        if (!message || (!top && g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message))) == 0))
            throw Refusal {QStringLiteral("it holds no mail headers")};
        // These two are asked after the parse, which was run with the same options. CollectLeaves
        // gives the same reasons for what it finds in the finished tree.
        if (options.nestingOverflow())
            throw Refusal {NestingReason()};
        if (options.structureBroken())
            throw Refusal {QStringLiteral("its MIME structure is broken")};

        StopIfCancelled(cancelled);
        std::vector<Leaf> leaves;
        if (top)
            CollectLeaves(top, nullptr, 0, leaves);
        // body is an index into leaves, or -1, so leaves must keep its order from here to the
        // attachment loop.
        const auto [body, html] = FindBody(leaves);

        // A message of headers alone has no type to go by and gets the plain note class.
        m_message.messageClass = top ? MessageClassFor(MimeTypeOf(top)) : QString::fromLatin1(ClassNote);
        m_message.subject = gmime::Utf8(g_mime_message_get_subject(message)).simplified();
        m_message.body = body >= 0 ? BodyText(leaves[std::size_t(body)], html, cancelled) : QString();
        StopIfCancelled(cancelled);
        m_message.sentOn = gmime::LocalDateTime(g_mime_message_get_date(message));
        const auto headers = gmime::RawHeaders(GMIME_OBJECT(message), {"from", "reply-to", "to", "cc", "bcc", "received"});
        m_message.receivedTime = ReceivedTime(headers, m_parsed->fd);
        m_message.entryId = EntryId(message, m_parsed->fd);

        const std::vector<MailRecipient> from = Recipients(headers, "from", MailRecipientType::From, options);
        if (!from.empty()) {
            m_message.senderName = from.front().name;
            m_message.senderAddress = from.front().address;
        }
        const std::vector<MailRecipient> replyTo = Recipients(headers, "reply-to", MailRecipientType::From, options);
        // Without a usable Reply-To, answers go to the From addresses.
        m_message.replyRecipients = replyTo.empty() ? from : replyTo;
        const std::vector<MailRecipient> to = Recipients(headers, "to", MailRecipientType::To, options);
        const std::vector<MailRecipient> cc = Recipients(headers, "cc", MailRecipientType::Cc, options);
        const std::vector<MailRecipient> bcc = Recipients(headers, "bcc", MailRecipientType::Bcc, options);
        StopIfCancelled(cancelled);
        m_message.toText = DisplayList(to);
        m_message.ccText = DisplayList(cc);
        m_message.bccText = DisplayList(bcc);
        // One list in the order To, Cc, Bcc, each entry carrying the type it was read with.
        for (const auto* list : {&to, &cc, &bcc})
            m_message.recipients.insert(m_message.recipients.end(), list->begin(), list->end());

        for (std::size_t i = 0; i < leaves.size(); ++i) {
            // The chosen body and its other forms are skipped. With no body found, each leaf
            // becomes an attachment.
            if (int(i) == body || (body >= 0 && IsFormOfBody(leaves[i], leaves[std::size_t(body)])))
                continue;
            m_parsed->attachments.push_back(leaves[i].object);
            // The number counts attachments, not leaves: for plain, html and pdf, where the first
            // two are forms of the body, the pdf is leaf 2 but attachment 1.
            m_message.attachments.push_back({AttachmentName(leaves[i], int(m_message.attachments.size()) + 1), leaves[i].mimeType});
        }
        m_message.messageFileName = MessageFileName(m_message.subject);
    } catch (const Refusal& refusal) {
        throw MailError(QStringLiteral("Message %1 cannot be read: %2").arg(label, refusal.reason));
    }
}

// Defined here, where Parsed is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
MimeMailItem::~MimeMailItem() = default;

const MailMessage& MimeMailItem::message() const
{
    return m_message;
}

// Changes the record in memory; the message file is not touched.
void MimeMailItem::setUnread(bool unread)
{
    m_message.unread = unread;
}

void MimeMailItem::saveAttachment(int index, const QString& path)
{
    // The index counts from 0, the error text from 1: index 2 of a message with two attachments
    // reports "no attachment 3".
    if (index < 0 || std::size_t(index) >= m_parsed->attachments.size())
        throw MailError(QStringLiteral("Message %1 has no attachment %2").arg(m_parsed->label).arg(index + 1));
    const QString& name = m_message.attachments[std::size_t(index)].fileName;
    // Until commit is reached, leaving this method by an exception removes the file.
    OutputFile out(path, QStringLiteral("Attachment '%1' of message %2").arg(name, m_parsed->label));
    const ObjectPtr<GMimeStream> stream(g_mime_stream_fs_new(out.descriptor()));
    // A file stream closes its descriptor by default. Here that is the task of OutputFile, and a
    // second close could hit a descriptor opened elsewhere meanwhile.
    g_mime_stream_fs_set_owner(GMIME_STREAM_FS(stream.get()), FALSE);
    GMimeObject* part = m_parsed->attachments[std::size_t(index)];
    // Stays 0 when the part has no content, in which case an empty file is saved.
    ssize_t written = 0;
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* attached = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        // An attached message is written whole, headers included, so that the result is a message
        // file of its own.
        if (attached)
            written = g_mime_object_write_to_stream(GMIME_OBJECT(attached), nullptr, stream.get());
    } else if (GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part))) {
        // Writes the decoded content, so a base64 part arrives as the original bytes.
        written = g_mime_data_wrapper_write_to_stream(content, stream.get());
    }
    // The flush has to succeed before commit, which closes the descriptor beneath the stream.
    if (written < 0 || g_mime_stream_flush(stream.get()) != 0)
        out.fail(errno);
    out.commit();
}

// Copies the bytes of the file opened by the constructor rather than writing out the parsed
// message, so GMime's formatting has no part in the result.
void MimeMailItem::saveMessage(const QString& path)
{
    OutputFile out(path, QStringLiteral("Message %1").arg(m_parsed->label));
    if (!ReadWhole(m_parsed->fd, [&out](const char* data, qsizetype size) { return out.write(data, size); }))
        out.fail(errno);
    out.commit();
}

} // namespace zq::mailclient
