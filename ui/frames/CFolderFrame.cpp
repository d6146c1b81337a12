// CFolderFrame: pages made from registered views, tabs, paging and the
// close query before a page goes.
#include "ui/frames/CFolderFrame.h"

#include "core/CAppLog.h"
#include "core/CException.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

using namespace zq::frames;

namespace {
constexpr int Border = 2;

// The page's first update; false when it failed (a record form whose record
// is gone has told the user already; other failures are told here).
bool RunInitialUpdate(CFrameView* view)
{
    try {
        view->InitialUpdate();
        return true;
    } catch (const CUserException&) {
        return false;
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("CFolderFrame::ShowPage"), LogLevel::Error, u"%s", e.GetMessage());
        e.ReportError();
        return false;
    }
}
} // namespace

CFolderFrame::CFolderFrame(QWidget* parent)
    : QWidget(parent)
{
    m_tabs = new CFolderTabCtrl(this);
    zq::win::setCtrlId(m_tabs, 1);
    m_tabs->SetClickHandler([this](int index) { return OnTabClick(index); });
    m_tabs->hide();
}

bool CFolderFrame::CreateFolder(bool activate)
{
    if (scrollPage && !m_scroll) {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        // No tab stop of its own: Tab goes from field to field.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scrolled = new QWidget;
        m_scroll->setWidget(m_scrolled);
        m_scrolled->installEventFilter(this);
    }
    for (int id : viewIDs)
        m_tabs->AddTab(ViewName(id));
    if (viewIDs.isEmpty() || !ShowPage(viewIDs.first(), activate))
        return false;
    SetTabsVisible(showTabs);
    return true;
}

QWidget* CFolderFrame::CreatePage(int viewID)
{
    const s_DynView* view = FindViewInfo(viewID);
    return view ? NewViewWidget(view->viewClass, nullptr) : nullptr;
}

bool CFolderFrame::ShowPage(int viewID, bool activate)
{
    CExtWaitCursor wait;
    const int index = static_cast<int>(viewIDs.indexOf(viewID));
    QWidget* page = CreatePage(viewID);
    if (!page) {
        zq::RootLog().LogSource(QStringLiteral("CFolderFrame::ShowPage"), LogLevel::Error, u"View %i could not be created", viewID);
        return false;
    }
    QPointer<QWidget> previous = m_page;
    page->setParent(PageArea());
    zq::win::setCtrlId(page, IdFirstPane);
    if (previous)
        zq::win::setCtrlId(previous, 0);
    m_page = page;
    m_pageUpdated = false;
    page->installEventFilter(this);
    LayoutPage();
    updateGeometry();  // another page, another least size
    m_tabs->SetCurSel(index);
    CFrameView* view = FirstViewIn(page);
    if (view && !RunInitialUpdate(view)) {
        // The page could not show its record: the previous page stays.
        page->hide();
        page->setParent(nullptr);
        page->deleteLater();
        m_page = previous;
        m_pageUpdated = true;
        if (previous)
            zq::win::setCtrlId(previous, IdFirstPane);
        m_tabs->SetCurSel(FindPageIndex(previous));
        LayoutPage();
        return false;
    }
    // Shown before it becomes the active view: the focus it takes then is the
    // window's own, which the window gives back when it is activated again
    // (after the question whether to save the page left). A hidden page's
    // focus would not reach the window, which would give it back to the view
    // that had it before.
    page->show();
    m_pageUpdated = true;
    if (m_scroll)
        LayoutPage();
    if (activate) {
        for (CFrameHost* frame = ParentFrame(this); frame; frame = ParentFrame(dynamic_cast<QWidget*>(frame)))
            frame->SetActiveView(nullptr, false);
        if (CFrameHost* frame = ParentFrame(this); frame && view)
            frame->SetActiveView(view, true);
    }
    if (previous) {
        previous->hide();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    return true;
}

int CFolderFrame::OnTabClick(int index)
{
    if (index < 0 || index >= viewIDs.size())
        return -1;
    if (m_page && !MayLeavePage())
        return -1;
    return ShowPage(viewIDs[index], true) ? 0 : -1;
}

bool CFolderFrame::ShowNextPage(bool previous)
{
    const int index = FindPageIndex(m_page);
    const int next = previous ? index - 1 : index + 1;
    if (index < 0 || next < 0 || next >= viewIDs.size())
        return false;
    if (!MayLeavePage())
        return false;
    return ShowPage(viewIDs[next], true);
}

bool CFolderFrame::MayLeavePage()
{
    // Leaving the page destroys it: a cell being typed in is finished as
    // Enter does, and a form with unsaved changes is asked first.
    return FinishCellEdits(m_page) && AskClose(m_page) != CloseAnswer::Refuse;
}

int CFolderFrame::FindPageIndex(const QObject* page) const
{
    if (!page)
        return -1;
    for (int i = 0; i < viewIDs.size(); ++i) {
        const s_DynView* view = FindViewInfo(viewIDs[i]);
        if (view && view->viewClass && page->metaObject()->inherits(view->viewClass))
            return i;
    }
    return -1;
}

void CFolderFrame::SetTabsVisible(bool visible)
{
    m_tabs->setVisible(visible);
    LayoutPage();
}

void CFolderFrame::SetHighlight(bool on)
{
    if (m_highlight != on) {
        m_highlight = on;
        update();
    }
}

QWidget* CFolderFrame::PageArea()
{
    return m_scrolled ? m_scrolled : this;
}

void CFolderFrame::LayoutPage()
{
    const QRect inner = rect().adjusted(Border, Border, -Border, -Border);
    const int tabHeight = m_tabs->isVisibleTo(this) ? CFolderTabCtrl::StripHeight() : 0;
    const QRect pages(inner.x(), inner.y(), inner.width(), std::max(0, inner.height() - tabHeight));
    if (m_scroll) {
        m_scroll->setGeometry(pages);
        // Never smaller than the page needs: the scroll area scrolls the
        // rest. A page is asked once it has had its first update: a list's
        // size asked for before it was filled would not follow its items.
        if (m_page && m_pageUpdated)
            m_scrolled->setMinimumSize(m_page->minimumSizeHint().expandedTo(QSize(0, 0)));
    }
    if (m_page)
        m_page->setGeometry(m_scrolled ? m_scrolled->rect() : pages);
    if (tabHeight)
        m_tabs->setGeometry(inner.x(), inner.bottom() + 1 - tabHeight, inner.width(), tabHeight);
}

QSize CFolderFrame::sizeHint() const
{
    const QSize page = m_page ? m_page->sizeHint() : QSize();
    if (!page.isValid())
        return QWidget::sizeHint();
    const int tabHeight = showTabs ? CFolderTabCtrl::StripHeight() : 0;
    return page + QSize(2 * Border, 2 * Border + tabHeight);
}

QSize CFolderFrame::minimumSizeHint() const
{
    const QSize page = m_page ? m_page->minimumSizeHint() : QSize();
    if (!page.isValid())
        return QWidget::minimumSizeHint();
    const int tabHeight = m_tabs->isVisibleTo(this) ? CFolderTabCtrl::StripHeight() : 0;
    return page + QSize(2 * Border, 2 * Border + tabHeight);
}

bool CFolderFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // The page may need more room than the scroll area gives it now.
        if (m_scroll)
            LayoutPage();
    }
    if (watched == m_scrolled && event->type() == QEvent::Resize)
        LayoutPage();
    return QWidget::eventFilter(watched, event);
}

void CFolderFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPage();
}

void CFolderFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor edge = m_highlight ? QColor(Qt::black) : palette().color(QPalette::Mid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge);
    const QRect r = rect();
    painter.drawRect(0, 0, r.width(), Border);
    painter.drawRect(0, r.height() - Border, r.width(), Border);
    painter.drawRect(0, 0, Border, r.height());
    painter.drawRect(r.width() - Border, 0, Border, r.height());
}
