// File names of attachments and of the whole message: made safe (no path
// separators, no control characters, not empty, not "." or "..", at most 255
// characters with the extension kept), and made up from the type when a
// part names none.
#pragma once

#include <QString>

namespace zq::mailclient {

// The name with '/', '\\', control characters and line separators replaced
// by '_'; empty when nothing usable is left.
QString SafeFileName(const QString& name);
// Whether the name holds one of the characters SafeFileName replaces.
bool HoldsUnsafeNameCharacter(const QString& name);

// "attachment-<number>.<extension of the type>"; a message/rfc822 part gives ".eml".
QString FallbackAttachmentName(int number, const QString& mimeType);

// "Mail (<subject>).eml", made safe.
QString MessageFileName(const QString& subject);

} // namespace zq::mailclient
