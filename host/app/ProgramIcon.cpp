// The program's icon, drawn in the style of the icon strips: a coloured
// rounded tile with a white symbol (the letters "zq").
#include "host/app/ProgramIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace zq::app {

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(43, 87, 154));
        const qreal margin = size / 16.0;
        painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 5.0, size / 5.0);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(size * 9 / 16);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("zq"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace zq::app
