// What the layer's readers share over GMime: the one-time start of the
// library, owning pointers for its objects, parser options that note the
// parser's complaints, and text from the bytes and charsets mail carries.
// Included by the layer's sources only (the public headers know no GMime).
#pragma once

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>

namespace zq::mailclient::gmime {

// Starts GMime once per process (any thread).
void EnsureStarted();

struct ObjectUnref
{
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

// Loose parsing (mail as it is, not as it should be), 8-bit text read as
// UTF-8 or else Windows-1252, and the parser's complaints noted.
class ParserOptions
{
public:
    ParserOptions();
    ~ParserOptions();
    ParserOptions(const ParserOptions&) = delete;
    ParserOptions& operator=(const ParserOptions&) = delete;

    GMimeParserOptions* get() const { return m_options; }
    // A multipart without a boundary.
    bool structureBroken() const { return m_structureBroken; }
    // MIME nesting beyond the parser's own limit.
    bool nestingOverflow() const { return m_nestingOverflow; }

private:
    static void onWarning(gint64 offset, GMimeParserWarning warning, const gchar* item, gpointer self);

    GMimeParserOptions* m_options;
    bool m_structureBroken = false;
    bool m_nestingOverflow = false;
};

// Text from GMime's UTF-8 (null gives an empty text).
QString Utf8(const char* text);
// Bytes in the named charset as text. An unknown or missing charset reads
// the bytes as UTF-8 when they are valid UTF-8, else as Windows-1252.
QString DecodeCharset(const QByteArray& bytes, const char* charset);
// Bytes of a raw header as UTF-8: as they are when valid UTF-8, else read as
// Windows-1252.
QByteArray EightBitToUtf8(const QByteArray& bytes);
// A header value without its line folding.
QByteArray Unfold(const QByteArray& raw);
// The raw (folded, undecoded) values of the named headers, names in lower
// case, in the order of the file.
std::multimap<QByteArray, QByteArray> RawHeaders(GMimeObject* object, const QByteArrayList& names);
// A date of GMime's in local time; invalid for null.
QDateTime LocalDateTime(GDateTime* date);

} // namespace zq::mailclient::gmime
