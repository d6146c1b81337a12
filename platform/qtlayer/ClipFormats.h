// Registered clipboard and drag formats: a name gets a process-wide number
// (kept by modules as shared variables) and travels as a MIME type.
#pragma once

#include <QString>

namespace zq::win {

constexpr int CF_UNICODETEXT = 13;

class ClipFormats {
public:
    // The same name always gives the same number (from 0xC000 upwards).
    static int registerFormat(const QString& name);
    // "application/x-zqdesk-<name>" for registered formats, "text/plain" for
    // CF_UNICODETEXT, empty for unknown numbers.
    static QString mimeType(int format);
    static QString formatName(int format);
};

} // namespace zq::win
