// The help file shown in the program (see CHelpWindow.h).
#include "host/app/CHelpWindow.h"

#include "core/DesktopOpen.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>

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
    if (!m_copies->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(m_text->document()->toHtml().toUtf8()) < 0 || !file.flush()) {
        ShowReason(QStringLiteral("The guide could not be written for the desktop's viewer (%1)").arg(copy));
        return;
    }
    file.close();
    ShowReason(QString());
    zq::OpenWithDesktop(copy, [this](const QString& why) { ShowReason(why); }, this, DesktopWaitMs);
}

void CHelpWindow::ShowReason(const QString& why)
{
    m_why->setText(why);
    m_why->setVisible(!why.isEmpty());
}
