// An HTML body as plain text, for messages that have no text/plain part.
// Nothing the HTML refers to (style sheets, pictures) is loaded. Needs the
// application object of a Qt GUI program (QGuiApplication or QApplication).
//
// Qt's reader takes time in proportion to the text times its nesting depth,
// so elements nested deeper than MaxHtmlDepth lose their tags and keep their
// text: the reading stays linear in the length (see HtmlText.cpp).
#pragma once

#include "platform/mailclient/MailError.h"

#include <QString>

namespace zq::mailclient {

inline constexpr int MaxHtmlDepth = 128;

// Raises MailCancelled when cancelled says so (asked while the HTML is
// prepared; Qt's own reading of it cannot be stopped, but is linear).
QString HtmlToPlainText(const QString& html, const CancelCheck& cancelled = {});

// The HTML written anew in the plain form Qt reads as this layer does, with
// the tags of elements nested deeper than maxDepth left out and their text
// kept. Linear in the length of the HTML.
QString FlattenDeepHtml(const QString& html, int maxDepth, const CancelCheck& cancelled = {});

} // namespace zq::mailclient
