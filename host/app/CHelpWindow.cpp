// The help file shown in the program (see CHelpWindow.h).
#include "host/app/CHelpWindow.h"

#include "core/DesktopOpen.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How long the button waits for the desktop to say whether it opened the guide.
constexpr int DesktopWaitMs = 3000;

} // namespace

CHelpWindow::CHelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    m_text = new QTextBrowser(this);
    m_text->setOpenExternalLinks(false);
    m_desktop = new QPushButton(QStringLiteral("Open in the desktop's &viewer"), this);
    m_why = new QLabel(this);
    m_why->setWordWrap(true);
    m_why->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_why->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_desktop);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_why);
    layout->addLayout(buttons);
    connect(m_desktop, &QPushButton::clicked, this, &CHelpWindow::OpenOnDesktop);
    resize(760, 640);
}

CHelpWindow::~CHelpWindow() = default;

bool CHelpWindow::ShowFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    const QFileInfo info(path);
    m_folder = info.absolutePath();
    m_text->setSearchPaths({m_folder});
    const QString suffix = info.suffix().toLower();
    if (suffix == u"md")
        m_text->setMarkdown(text);
    else if (suffix == u"html" || suffix == u"htm")
        m_text->setHtml(text);
    else
        m_text->setPlainText(text);
    m_name = info.completeBaseName().isEmpty() ? QStringLiteral("help") : info.completeBaseName();
    ShowReason(QString());
    setWindowTitle(QStringLiteral("Help - %1").arg(info.fileName()));
    show();
    // Laid out, the text knows its room.
    layout()->activate();
    FitPictures();
    raise();
    activateWindow();
    return true;
}

void CHelpWindow::OpenOnDesktop()
{
    if (!m_copies)
        m_copies = std::make_unique<QTemporaryDir>();
    const QString copy = m_copies->filePath(m_name + QStringLiteral(".html"));
    QFile file(copy);
    // The pictures are named as in the guide: the copy finds them in the
    // guide's folder.
    QString html = m_text->document()->toHtml();
    html.replace(html.indexOf(QLatin1String("<head>")), 6,
                 QStringLiteral("<head><base href=\"%1\" />").arg(QUrl::fromLocalFile(m_folder + u'/').toString().toHtmlEscaped()));
    if (!m_copies->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(html.toUtf8()) < 0 || !file.flush()) {
        ShowReason(QStringLiteral("The guide could not be written for the desktop's viewer (%1)").arg(copy));
        return;
    }
    file.close();
    ShowReason(QString());
    zq::OpenWithDesktop(copy, [this](const QString& why) { ShowReason(why); }, this, DesktopWaitMs);
}

void CHelpWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPictures();
}

void CHelpWindow::FitPictures()
{
    QTextDocument* document = m_text->document();
    const qreal room = std::max(100, m_text->viewport()->width() - 2 * int(document->documentMargin()) - 4);
    // The pictures whose width is to change, with their new formats.
    struct Placed {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Placed> changed;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isImageFormat())
                continue;
            QTextImageFormat format = it.fragment().charFormat().toImageFormat();
            const QImage image = HelpPicture(*document, format.name());
            if (image.isNull())
                continue;
            const qreal width = std::min<qreal>(image.width(), room);
            if (std::abs(format.width() - width) < 0.5)
                continue;
            format.setWidth(width);
            format.setHeight(image.height() * width / image.width());
            changed.push_back({it.fragment().position(), it.fragment().length(), format});
        }
    if (changed.empty())
        return;
    // The text is laid out in steps while the window shows it (after the
    // file is read and after each resize). A change lays out again only the
    // blocks it touches and moves those after them: blocks the steps had not
    // reached yet would be moved without ever being laid out, and drawn
    // blank. Asking the document's size finishes the layout first.
    document->size();
    QTextCursor cursor(document);
    for (const Placed& placed : changed) {
        cursor.setPosition(placed.position);
        cursor.setPosition(placed.position + placed.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(placed.format);
    }
}

QImage HelpPicture(QTextDocument& document, const QString& name)
{
    // The file's bytes, or the picture the text's layout keeps once shown.
    const QVariant data = document.resource(QTextDocument::ImageResource, QUrl(name));
    switch (data.userType()) {
    case QMetaType::QImage:
        return data.value<QImage>();
    case QMetaType::QPixmap:
        return data.value<QPixmap>().toImage();
    default:
        return QImage::fromData(data.toByteArray());
    }
}

void CHelpWindow::ShowReason(const QString& why)
{
    m_why->setText(why);
    m_why->setVisible(!why.isEmpty());
}
