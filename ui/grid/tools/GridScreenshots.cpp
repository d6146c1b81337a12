// Shows sample grids offscreen and writes a PNG of each for a person to judge:
// a sorted list with row colours, a check column, pictures and a locked cell,
// and the same list with an in-place editor open.
//   zqGridScreenshots [output directory]   (default: ./screenshots)
#include "core/CTimestamp.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/grid/CExtGrid.h"
#include "ui/tools/ScreenshotSupport.h"
#include "tests/support/TestProcess.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

using namespace zq::grid;

namespace {

int g_failed = 0;

// A small strip of status pictures: green, amber and red dots, and a check mark.
zq::win::ImageList sampleImages()
{
    zq::win::ImageList images;
    const QColor colours[] = {QColor(60, 160, 80), QColor(230, 160, 40), QColor(200, 60, 50)};
    for (const QColor& c : colours) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(c);
        p.setPen(c.darker(130));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        images.add(pm);
    }
    QPixmap check(16, 16);
    check.fill(Qt::transparent);
    QPainter p(&check);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
    p.end();
    images.add(check);
    return images;
}

std::vector<s_GridColumn> sampleColumns()
{
    auto col = [](const char16_t* title, int domain, int width, int align, int flags = 0, int image = -1) {
        s_GridColumn c;
        c.SetTitle(QString::fromUtf16(title));
        c.domain = domain;
        c.width = width;
        c.alignment = std::int16_t(align);
        c.headerAlignment = align == 7 ? 7 : (align == 4 ? 4 : 1);
        c.flags = flags;
        c.image = image;
        c.editable = 1;
        return c;
    };
    return {
        col(u"Done", GD_CHECK, 540, 4, 0, 3),
        col(u"State", GD_PICTURE, 700, 4),
        col(u"Name", GD_EDITTEXT, 2700, 1, 8),
        col(u"City", GD_TEXT, 1800, 1),
        col(u"Orders", GD_INT, 1000, 7),
        col(u"Turnover", GD_INT64, 1500, 7),
        col(u"Last contact", GD_DATE, 1500, 1, TS_DATE),
        s_GridColumn{},
    };
}

struct Sample {
    const char16_t* name;
    const char16_t* city;
    int orders;
    std::int64_t turnover;
    CTimestamp lastContact;
    int state;
    int done;
};

void fill(CExtGrid& grid)
{
    const Sample rows[] = {
        {u"Brandt Maschinenbau GmbH", u"Stuttgart", 42, 1284500, CTimestamp(2026, 11, 28), 0, 1},
        {u"Alder & Sons Ltd.", u"Leeds", 7, 98200, CTimestamp(2026, 9, 3), 1, 0},
        {u"Cortes Importaciones", u"Valencia", IntNoValue, 0, CTimestamp(), 2, 0},
        {u"Dupont Logistique", u"Lyon", 19, 455000, CTimestamp(2026, 12, 1), 0, 1},
        {u"Eriksson Trä AB", u"Uppsala", 3, 21750, CTimestamp(2025, 6, 17), 1, 0},
        {u"Fontana Ceramiche", u"Faenza", 25, 602300, CTimestamp(2026, 10, 12), 0, 0},
        {u"Gruber Holz KG", u"Linz", 11, 187400, CTimestamp(2026, 8, 22), 0, 1},
        {u"Hansen Fisk A/S", u"Bergen", 0, 0, CTimestamp(2024, 2, 9), 2, 0},
    };
    CExtGridRedrawLock lock(grid);
    grid.SetRowCount(int(std::size(rows)));
    for (int r = 0; r < int(std::size(rows)); ++r) {
        const Sample& s = rows[r];
        grid.Data().GetRow(r).key = 100 + r;
        grid.SetCell(r, 0, &s.done);
        grid.SetCell(r, 1, &s.state);
        grid.SetCell(r, 2, QString::fromUtf16(s.name));
        grid.SetCell(r, 3, QString::fromUtf16(s.city));
        grid.SetCell(r, 4, &s.orders);
        grid.SetCell(r, 5, s.turnover);
        grid.SetCell(r, 6, s.lastContact);
    }
    // A record of another owner in grey text, a marked one in a light colour,
    // and a cell that is locked against editing.
    grid.SetRowForeColor(7, zq::win::rgb(128, 128, 128));
    grid.SetRowFontStyle(3, CellBold);
    grid.SetRowBackColor(5, zq::win::rgb(255, 246, 214));
    grid.SetCellLocked(1, 5, true);
    grid.SetCellLocked(4, 5, true);
}

void save(QWidget& window, const QString& dir, const QString& name)
{
    QApplication::processEvents();
    if (!zq::shots::SavePng(window.grab(), dir, name))
        ++g_failed;
}

} // namespace

int main(int argc, char** argv)
{
    // Run by CTest like the test programs: in a home of its own, ended by SIGTERM.
    const zq::test::TestProcess process;
    zq::shots::PreferOffscreen();
    QApplication app(argc, argv);
    zq::win::installFontSubstitutes();
    const QString dir = zq::shots::OutputDir(argc, argv);

    const zq::win::ImageList images = sampleImages();
    auto cols = sampleColumns();

    QWidget window;
    window.resize(688, 226);
    window.setAutoFillBackground(true);
    CExtGrid grid(&window);
    grid.setGeometry(0, 0, 688, 226);
    grid.SetImageList(&images);
    grid.SetToolTips(true, 5000);
    grid.Init(cols.data(), true, 450, true);
    fill(grid);
    grid.SortByColumn(3, false);  // by name, A to Z
    grid.SelectRowByKey(103);
    window.show();
    grid.setFocus();
    save(window, dir, QStringLiteral("grid-list"));

    // The same list with the name of the current record being edited.
    grid.BeginEdit(grid.GetCurRow() + 1, 3, false, 0, EditByEnter);
    save(window, dir, QStringLiteral("grid-edit"));
    grid.CancelEdit();
    return g_failed ? 1 : 0;
}
