// The About box and the version block.
#include "host/app/CAboutDlg.h"

#include "platform/qtlayer/ControlIds.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#ifndef ZQDESK_VERSION
// Used when the build defines no version of its own; GetValue pastes it into a string literal, so
// a replacement must be a quoted string too.
#define ZQDESK_VERSION "0.1.0"
#endif

// Compares canonical paths, so a symbolic link or a relative path to the program still matches. A
// file that does not exist has an empty canonical path and does not match. Opening another file
// also ends an earlier successful Open.
bool CVersionInfo::Open(const QString& path)
{
    m_open = QFileInfo(path).canonicalFilePath() == QFileInfo(QApplication::applicationFilePath()).canonicalFilePath();
    return m_open;
}

// Answers nothing until Open has succeeded. Names are compared with case, and the language
// argument is ignored: there is one set of texts.
QString CVersionInfo::GetValue(const QString& name, unsigned) const
{
    if (!m_open)
        return {};
    if (name == u"FileDescription")
        return QStringLiteral("zqDesk shared desk");
    if (name == u"ProductVersion" || name == u"FileVersion")
        return QStringLiteral(ZQDESK_VERSION);
    if (name == u"LegalCopyright")
        return QStringLiteral("Copyright (C) the zqDesk developers");
    if (name == u"ProductName")
        return QStringLiteral("zqDesk");
    return {};
}

namespace {

QPixmap Emblem()
{
    QPixmap pixmap(64, 64);
    // A new pixmap has undefined contents; without this fill the margin of 4 pixels around the
    // rounded square could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2b, 0x57, 0x9a));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(4, 4, 56, 56, 10, 10);
    // Text is drawn with the pen, which was switched off for the square's outline; without a new
    // pen the letters would not appear.
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("zq"));
    return pixmap;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    setObjectName(QStringLiteral("about"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(Emblem());
    zq::win::setCtrlId(picture, 1781);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    CVersionInfo version;
    // Must come before GetValue, which returns an empty text while the block is not open; the name
    // line would then lack its version.
    version.Open(QApplication::applicationFilePath());
    auto* name = new QLabel(QStringLiteral("%1 %2").arg(QApplication::applicationName(), version.GetValue(QStringLiteral("ProductVersion"))), this);
    zq::win::setCtrlId(name, 1782);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    name->setFont(big);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Made by the zqDesk developers"), this), 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Support: see docs/running.md of your installation"), this), 0, Qt::AlignHCenter);
    auto* warning = new QLabel(QStringLiteral(" Warning: this program is protected by copyright law. Unauthorised reproduction or "
                                              "distribution of it, or of any part of it, may be prosecuted."), this);
    // Together with the fixed width set at the end, this breaks the long text into lines instead
    // of widening the box.
    warning->setWordWrap(true);
    zq::win::setCtrlId(warning, 1783);
    layout->addWidget(warning);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setFixedWidth(380);
}
