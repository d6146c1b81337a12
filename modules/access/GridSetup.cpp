// The shared set-up of the access administration grids.
#include "modules/access/GridSetup.h"

#include "modules/access/GuardModule.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>

namespace zq::guard {

namespace {

CIniFile LayoutFile()
{
    QString guiPath;
    if (s_DynServices* s = State().services)
        s->GetOptionString(&guiPath, u"guipath");
    return CIniFile(guiPath);
}

constexpr int FunctionPlace = 8;

// Watches the grid's parts for the context menu event.
class CGridMenuFilter : public QObject
{
public:
    CGridMenuFilter(CExtGrid& grid, QWidget* view, bool dataCellOnly)
        : QObject(view), m_grid(grid), m_view(view), m_dataCellOnly(dataCellOnly)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return QObject::eventFilter(watched, event);
        const QPoint pos = m_grid.mapFromGlobal(static_cast<QContextMenuEvent*>(event)->globalPos());
        if (zq::grid::ExtGridContextMenu(m_grid, pos.x(), pos.y(), m_view))
            return true;
        int row = -1, column = -1;
        m_grid.HitTest(pos, row, column);
        s_DynServices* s = State().services;
        if (s && (!m_dataCellOnly || (row > 0 && column > 0)))
            s->ShowFunctionMenu(m_view, -1, -1, FunctionPlace, 0, 0);
        return true;
    }

private:
    CExtGrid& m_grid;
    QWidget* m_view;
    bool m_dataCellOnly;
};

} // namespace

void ShowMenusOnRightClick(CExtGrid& grid, QWidget* view, bool dataCellOnly)
{
    auto* filter = new CGridMenuFilter(grid, view, dataCellOnly);
    grid.viewport()->installEventFilter(filter);
    grid.horizontalHeader()->installEventFilter(filter);
    grid.verticalHeader()->installEventFilter(filter);
    if (auto* corner = grid.findChild<QAbstractButton*>())
        corner->installEventFilter(filter);
}

zq::grid::s_GridColumn GridColumn(const char16_t* title, int domain, int width, bool editable, int flags)
{
    zq::grid::s_GridColumn c;
    c.SetTitle(QString::fromUtf16(title));
    c.domain = domain;
    c.width = width;
    c.editable = editable ? 1 : 0;
    c.flags = flags;
    c.askToggle = domain == zq::grid::GD_CHECK ? 1 : 0;
    return c;
}

int CheckMarkOption()
{
    s_DynServices* s = State().services;
    return s ? s->GetOptionInt(u"grid_true_check") : 0;
}

QString GridLayoutName(QWidget* view)
{
    QString section;
    if (s_DynServices* s = State().services)
        s->GetViewSection(&section, s->GetViewID(view));
    return section;
}

void SetUpGrid(CExtGrid& grid, QWidget* view, const std::vector<zq::grid::s_GridColumn>& columns, int firstWidth,
               bool emptyLastLine)
{
    if (s_DynServices* s = State().services)
        grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    grid.Init(columns.data(), true, firstWidth, emptyLastLine);
    grid.LoadLayout(LayoutFile(), GridLayoutName(view));
}

void SaveGridLayout(const CExtGrid& grid, QWidget* view)
{
    CIniFile ini = LayoutFile();
    grid.SaveLayout(ini, GridLayoutName(view));
}

} // namespace zq::guard
