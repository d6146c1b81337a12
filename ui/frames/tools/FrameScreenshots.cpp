// Shows the frames offscreen and writes a PNG of each for a person to judge:
// a record window with two folder pages and its lower area, a split frame
// with a grid and the tool column, the record select dialog with results, and
// a directory tree.
//   zqFrameScreenshots [output directory]   (default: ./screenshots)
#include "SampleViews.h"

#include "../tests/FrameTestSupport.h"
#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtCombo.h"
#include "ui/CExtListCtrl.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/tools/ScreenshotSupport.h"
#include "tests/support/TestProcess.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace zq::frametest;
using namespace zq::grid;

// Renders four sample windows without a visible screen and stores a picture of each. main prepares
// the application, the host's icons and the table of views, then runs one scene function after
// another. A scene builds its frame or dialog, brings it into the state to be seen and passes it
// to save, which grabs the widget and writes the file. Failures do not stop the run: they are
// added up in g_failed, which decides the exit status.
SampleForm::SampleForm(QWidget* parent)
    : CFrameView(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(12, 12, 12, 12);
    form->addRow(QStringLiteral("Name"), new QLineEdit(QStringLiteral("Alpha"), this));
    form->addRow(QStringLiteral("Kind"), new QLineEdit(QStringLiteral("Folder"), this));
    form->addRow(QStringLiteral("Responsible"), new QLineEdit(QStringLiteral("ann"), this));
    auto* note = new QPlainTextEdit(QStringLiteral("Shared project folder of the sales team."), this);
    note->setMaximumHeight(70);
    form->addRow(QStringLiteral("Note"), note);
}

SampleNotes::SampleNotes(QWidget* parent)
    : CFrameView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QPlainTextEdit(QStringLiteral("Notes of the record."), this));
}

// The grid is a child of this view, so Qt deletes the two together. CExtGrid::Owner also falls
// back to the parent widget when no owner was set.
SampleGridView::SampleGridView(QWidget* parent)
    : CFrameView(parent)
    , m_grid(new CExtGrid(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    auto col = [](const char16_t* title, int domain, int width, int align) {
        s_GridColumn c;
        c.SetTitle(QString::fromUtf16(title));
        c.domain = domain;
        c.width = width;
        c.alignment = std::int16_t(align);
        // The heading follows the cells only for 7: Orders passes 7 and gets 7 for both, Name
        // passes 1 and gets 1, and a different value would still give the heading 1.
        c.headerAlignment = align == 7 ? 7 : 1;
        return c;
    };
    // Init is given no count, so the empty column at the end marks where the list stops; three
    // columns are taken over.
    const s_GridColumn columns[] = {col(u"Name", GD_TEXT, 2400, 1), col(u"City", GD_TEXT, 1600, 1),
                                    col(u"Orders", GD_INT, 1000, 7), s_GridColumn {}};
    m_grid->Init(columns, true, 300, false);
    const struct { const char16_t* name; const char16_t* city; int orders; } rows[] = {
        {u"Brandt Maschinenbau GmbH", u"Stuttgart", 42}, {u"Alder & Sons Ltd.", u"Leeds", 7},
        {u"Dupont Logistique", u"Lyon", 19},             {u"Fontana Ceramiche", u"Faenza", 25},
        {u"Gruber Holz KG", u"Linz", 11},
    };
    // The rows must exist before they are filled, because SetCell stores nothing in a row the grid
    // does not have. Init has to come earlier still, since applying columns empties the rows.
    m_grid->SetRowCount(int(std::size(rows)));
    for (int r = 0; r < int(std::size(rows)); ++r) {
        m_grid->SetCell(r, 0, QString::fromUtf16(rows[r].name));
        m_grid->SetCell(r, 1, QString::fromUtf16(rows[r].city));
        // A GD_INT column takes its number only through the pointer overload; the 64-bit one would
        // be refused as the wrong kind. The number is copied during the call, so pointing into the
        // local array is enough.
        m_grid->SetCell(r, 2, &rows[r].orders);
    }
}

SampleToolView::SampleToolView(QWidget* parent)
    : CFrameView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(this);
    list->addItems({QStringLiteral("New account"), QStringLiteral("New task"), QStringLiteral("Import..."),
                    QStringLiteral("Export...")});
    layout->addWidget(list);
}

namespace {

// Counts windows that could not be created and pictures that could not be written.
int g_failed = 0;

// Small icons by object type: a folder (3) and a leaf (4); the rest plain.
zq::win::ImageList sampleIcons()
{
    zq::win::ImageList images;
    for (int i = 0; i < 40; ++i) {
        QPixmap pm(16, 16);
        // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        if (i == 3) {
            p.setPen(QColor(170, 120, 30));
            p.setBrush(QColor(240, 200, 90));
            // The half-pixel offsets keep the one-pixel outline sharp under antialiasing: edges at
            // 1.5 and 1.5 + 13 = 14.5 fill exactly the pixel columns 1 and 14.
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.drawRect(QRectF(1.5, 2.5, 6, 2));
        } else if (i == 4) {
            p.setPen(QColor(40, 120, 60));
            p.setBrush(QColor(120, 200, 120));
            p.drawEllipse(QRectF(3, 2, 10, 12));
        } else {
            p.setPen(QColor(110, 110, 110));
            p.setBrush(QColor(220, 220, 220));
            p.drawRect(QRectF(3.5, 2.5, 9, 11));
        }
        // Painting ends before the pixmap is handed on, since a pixmap should not be copied while
        // a painter is active on it. Images are added in loop order, so i is also the index in the
        // list.
        p.end();
        images.add(pm);
    }
    return images;
}

void save(QWidget& window, const QString& dir, const QString& name)
{
    // Layout and painting run through posted events, and handling one can post the next, so a
    // single pass might catch the window half arranged.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (!zq::shots::SavePng(window.grab(), dir, name))
        ++g_failed;
}

// ViewItems also appears as text in the section name VIEW-705 in directory, so the two must be
// changed together.
enum : int { ViewGeneral = 701, ViewNotes = 702, ViewLinks = 703, ViewCustomers = 704, ViewItems = 705 };

void recordWindow(const QString& dir)
{
    CRecordSplitFrame frame(Alpha);
    frame.SetViews({ViewGeneral, ViewNotes}, {ViewLinks});
    if (!frame.Create()) {
        ++g_failed;
        return;
    }
    frame.resize(720, 520);
    frame.show();
    frame.RouteCommand(zq::frames::CmdChildWindow);
    // QSplitter scales these sizes to the room it has: 300 and 160 give the first pane about 65
    // percent. They are set after the command, so that nothing it does to the panes overrides
    // them.
    frame.Splitter()->setSizes({300, 160});
    save(frame, dir, QStringLiteral("frames-record-window"));
}

void splitFrame(const QString& dir)
{
    // The factory is set on the class and not on one frame, so it is in place before the frame
    // below is constructed.
    CSplitFrame::SetToolPaneClasses([](QWidget* p) { return new SampleToolView(p); }, {});
    CSplitFrame frame(ViewCustomers);
    frame.resize(760, 300);
    frame.show();
    if (!frame.Create()) {
        ++g_failed;
        return;
    }
    frame.RouteCommand(zq::frames::CmdToolWindow);
    frame.Splitter()->setSizes({160, 595});
    save(frame, dir, QStringLiteral("frames-split-grid"));
}

void recordSelect(const QString& dir)
{
    CRecordSelectDlg2 dlg;
    dlg.types.Add({ItemTable, 1, 0});
    dlg.types.Add({ItemTable, 2, 0});
    dlg.types.Add({30, 1, 0});
    dlg.selection.Add(Alpha);
    dlg.selection.Add(1121);
    // The dialog is initialised by hand and opened with show, which returns at once, so the search
    // and the capture can follow. Types and selection are filled in beforehand for the
    // initialisation to find.
    dlg.OnInitDialog();
    dlg.FindEdit()->setText(QStringLiteral("Item 0"));
    dlg.show();
    dlg.SearchName();
    save(dlg, dir, QStringLiteral("frames-record-select"));
}

void directory(const QString& dir, const QString& iniPath)
{
    // The settings are written before the frame is constructed, so that they are already there
    // when it looks for them.
    CIniFile ini(iniPath);
    ini.WriteString(QStringLiteral("ROOTELEMENTS"), RidOf(Alpha) + ";" + RidOf(Beta) + ";", QStringLiteral("VIEW-705"));
    ini.WriteString(QStringLiteral("DEFROOT"), RidOf(Alpha), QStringLiteral("VIEW-705"));
    CDirFrame frame(ViewItems);
    frame.resize(620, 300);
    if (!frame.Create()) {
        ++g_failed;
        return;
    }
    frame.show();
    frame.Splitter()->setSizes({220, 400});
    CTabDir3View* tree = frame.Tree();
    tree->Setup(ItemTable, {}, TreeRelation, false, nullptr);
    QTreeWidgetItem* alpha = tree->TreeCtrl()->topLevelItem(0);
    alpha->setExpanded(true);
    // The children are counted after the expansion, so that any added by it are included.
    if (alpha->childCount() > 0)
        alpha->child(0)->setExpanded(true);
    save(frame, dir, QStringLiteral("frames-directory"));
}

} // namespace

int main(int argc, char** argv)
{
    // Run by CTest like the test programs: in a home of its own, ended by SIGTERM.
    const zq::test::TestProcess process;
    // Qt picks its platform plugin while QApplication is constructed, so the preference must be
    // set before that.
    zq::shots::PreferOffscreen();
    QApplication app(argc, argv);
    zq::win::installFontSubstitutes();
    const QString dir = zq::shots::OutputDir(argc, argv);
    // Nobody is there to close a message box, and InitColumns, for one, raises a box when the grid
    // font is not found.
    zq::MessageAnswerer answers(IDOK);
    FrameTestScope scope;
    const zq::win::ImageList icons = sampleIcons();
    // The host gets only the address, so the list stays in main until the scenes are done.
    Host().smallImages = &icons;
    // Views are registered by meta-object, and Qt can construct a class that way only through a
    // Q_INVOKABLE constructor.
    Host().AddView(ViewGeneral, QStringLiteral("General"), &SampleForm::staticMetaObject);
    Host().AddView(ViewNotes, QStringLiteral("Notes"), &SampleNotes::staticMetaObject);
    Host().AddView(ViewLinks, QStringLiteral("Customers"), &SampleGridView::staticMetaObject);
    Host().AddView(ViewCustomers, QStringLiteral("Customers"), &SampleGridView::staticMetaObject);
    Host().AddView(ViewItems, QStringLiteral("Items"), &SampleGridView::staticMetaObject);
    recordWindow(dir);
    splitFrame(dir);
    recordSelect(dir);
    directory(dir, scope.IniPath());
    return g_failed == 0 ? 0 : 1;
}
