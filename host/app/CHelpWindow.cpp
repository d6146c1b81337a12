// The help file shown in the program (see CHelpWindow.h).
#include "host/app/CHelpWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    m_text = new QTextBrowser(this);
    m_text->setOpenExternalLinks(false);
    m_why = new QLabel(this);
    m_why->setWordWrap(true);
    m_why->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_why);
    resize(760, 640);
}

bool CHelpWindow::ShowFile(const QString& path, const QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"md")
        m_text->setMarkdown(text);
    else if (suffix == u"html" || suffix == u"htm")
        m_text->setHtml(text);
    else
        m_text->setPlainText(text);
    m_why->setText(why);
    m_why->setVisible(!why.isEmpty());
    setWindowTitle(QStringLiteral("Help - %1").arg(QFileInfo(path).fileName()));
    show();
    raise();
    activateWindow();
    return true;
}
