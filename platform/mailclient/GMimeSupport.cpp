// GMime's start, parser options and the text conversions of the layer.
#include "platform/mailclient/GMimeSupport.h"

#include "platform/mailclient/LocalTime.h"

#include <algorithm>
#include <mutex>

namespace zq::mailclient::gmime {
namespace {

// Brings header and body bytes of uncertain encoding to Unicode, and wraps GMime's start, parser
// options and header access. Text without a usable charset is read as UTF-8 if it validates,
// otherwise as Windows-1252, and as Latin-1 when that conversion fails. Parser warnings come back
// through a callback that sets flags on the ParserOptions object.
bool IsUtf8(const QByteArray& bytes)
{
    return g_utf8_validate(bytes.constData(), bytes.size(), nullptr);
}

// Windows-1252 leaves five bytes undefined; iconv refuses them, so such text
// is read as Latin-1, which maps every byte.
QString FromWindows1252(const QByteArray& bytes)
{
    gsize written = 0;
    char* converted = g_convert(bytes.constData(), bytes.size(), "UTF-8", "WINDOWS-1252", nullptr, &written, nullptr);
    if (!converted)
        return QString::fromLatin1(bytes);
    QString text = QString::fromUtf8(converted, qsizetype(written));
    g_free(converted);
    return text;
}

// UTF-8 has to be tried first, since Windows-1252 accepts nearly any bytes. C3 A9 validates and
// gives "é"; a lone E9 does not validate and gives "é" through Windows-1252.
QString FromUnknownCharset(const QByteArray& bytes)
{
    return IsUtf8(bytes) ? QString::fromUtf8(bytes) : FromWindows1252(bytes);
}

} // namespace

void EnsureStarted()
{
    // call_once lets several threads ask for the start at once: one runs it, the others wait until
    // it is done.
    static std::once_flag started;
    std::call_once(started, [] { g_mime_init(); });
}

ParserOptions::ParserOptions()
    : m_options(g_mime_parser_options_new())
{
    static const char* fallback[] = {"utf-8", "windows-1252", nullptr};
    g_mime_parser_options_set_address_compliance_mode(m_options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(m_options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_rfc2047_compliance_mode(m_options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_allow_addresses_without_domain(m_options, TRUE);
    g_mime_parser_options_set_fallback_charsets(m_options, fallback);
    // GMime keeps this pointer, so the object must stay at its address for as long as a parser
    // uses the options.
    g_mime_parser_options_set_warning_callback(m_options, &ParserOptions::onWarning, this);
}

ParserOptions::~ParserOptions()
{
    g_mime_parser_options_free(m_options);
}

// Flags are only set here, never cleared, so they add up over everything parsed with the same
// options. Other warnings are ignored.
void ParserOptions::onWarning(gint64, GMimeParserWarning warning, const gchar*, gpointer self)
{
    auto* options = static_cast<ParserOptions*>(self);
    if (warning == GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY)
        options->m_structureBroken = true;
    else if (warning == GMIME_CRIT_NESTING_OVERFLOW)
        options->m_nestingOverflow = true;
}

QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString DecodeCharset(const QByteArray& bytes, const char* charset)
{
    // A missing, utf-8 or us-ascii label leads to detection from the bytes, so a Windows-1252
    // letter in text labelled us-ascii still decodes.
    if (!charset || !*charset || g_ascii_strcasecmp(charset, "utf-8") == 0 || g_ascii_strcasecmp(charset, "us-ascii") == 0)
        return FromUnknownCharset(bytes);
    // An unknown charset name or a failed conversion also ends in detection, so the caller gets
    // text rather than an error.
    iconv_t converter = g_mime_iconv_open("UTF-8", charset);
    if (converter == iconv_t(-1))
        return FromUnknownCharset(bytes);
    char* converted = g_mime_iconv_strndup(converter, bytes.constData(), size_t(bytes.size()));
    g_mime_iconv_close(converter);
    if (!converted)
        return FromUnknownCharset(bytes);
    QString text = QString::fromUtf8(converted);
    g_free(converted);
    return text;
}

QByteArray EightBitToUtf8(const QByteArray& bytes)
{
    return IsUtf8(bytes) ? bytes : FromWindows1252(bytes).toUtf8();
}

QByteArray Unfold(const QByteArray& raw)
{
    // Most header values are on one line: nothing to take out.
    const char* const begin = raw.constData();
    const char* const end = begin + raw.size();
    const char* lineEnd = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    if (lineEnd == end)
        return raw.trimmed();
    QByteArray unfolded;
    unfolded.reserve(raw.size());
    unfolded.append(begin, lineEnd - begin);
    for (const char* c = lineEnd; c != end; ++c) {
        // Only the line break characters go; the blank that begins a continuation line stays and
        // separates the words: "a\r\n b" becomes "a b".
        if (*c != '\r' && *c != '\n')
            unfolded.append(*c);
    }
    return unfolded.trimmed();
}

std::multimap<QByteArray, QByteArray> RawHeaders(GMimeObject* object, const QByteArrayList& names)
{
    std::multimap<QByteArray, QByteArray> headers;
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    const int count = g_mime_header_list_get_count(list);
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
        // Lowered before the lookup, so the caller's names must be in lower case to match.
        // Repeated headers each get an entry, in message order within one name.
        const QByteArray name = QByteArray(g_mime_header_get_name(header)).toLower();
        if (names.contains(name))
            headers.emplace(name, QByteArray(g_mime_header_get_raw_value(header)));
    }
    return headers;
}

QDateTime LocalDateTime(GDateTime* date)
{
    if (!date)
        return QDateTime();
    return LocalTimeOf(g_date_time_to_unix(date));
}

} // namespace zq::mailclient::gmime
