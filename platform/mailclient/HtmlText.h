// An HTML body as plain text, for messages that have no text/plain part.
// Nothing the HTML refers to (style sheets, pictures) is loaded. Needs the
// application object of a Qt GUI program (QGuiApplication or QApplication).
#pragma once

#include <QString>

namespace zq::mailclient {

QString HtmlToPlainText(const QString& html);

} // namespace zq::mailclient
