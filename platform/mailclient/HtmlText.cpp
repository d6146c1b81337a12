// HTML to plain text through Qt's rich-text reader, with resource loading off:
// QTextDocument would otherwise read local files a message names (a style
// sheet link to any path, even a device).
#include "platform/mailclient/HtmlText.h"

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace zq::mailclient {
namespace {

class NoResourceDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

} // namespace

QString HtmlToPlainText(const QString& html)
{
    NoResourceDocument document;
    document.setHtml(html);
    QString text = document.toPlainText();
    // Pictures stand in the text as object replacement characters.
    text.remove(QChar::ObjectReplacementCharacter);
    return text.trimmed();
}

} // namespace zq::mailclient
