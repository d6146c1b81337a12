// CFolderFrame: a child window that shows one of its registered views at a
// time, with folder tabs along its bottom edge to switch between them. A page
// is made when it is shown and destroyed when another replaces it; the page
// is asked first, so a form with unsaved changes can keep its page.
#pragma once

#include "ui/frames/CFolderTabCtrl.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CFrameView;
class QScrollArea;

class CFolderFrame : public QWidget {
    Q_OBJECT
public:
    explicit CFolderFrame(QWidget* parent = nullptr);

    // Filled by the owner before CreateFolder.
    QList<int> viewIDs;
    bool showTabs = false;
    // The page scrolls where the folder is smaller than the page's least
    // size, instead of being squeezed (a record's form: its fields never
    // overlap).
    bool scrollPage = false;

    // Adds the tabs and shows the first view; it becomes the active view of
    // the parent frame when `activate` is set. False when the page cannot be made.
    bool CreateFolder(bool activate);
    bool ShowPage(int viewID, bool activate);
    // Next (or previous) page, no wrap-around; asks the current page first.
    // False at the ends, when the page refuses or when the new page fails.
    bool ShowNextPage(bool previous);
    // Index of the first view ID whose class the page is of (derived classes
    // count); -1 when none.
    int FindPageIndex(const QObject* page) const;
    void SetTabsVisible(bool visible);
    void SetHighlight(bool on);
    bool Highlight() const { return m_highlight; }

    // The page (the child with the first pane ID); null when none.
    QWidget* Page() const { return m_page; }
    CFolderTabCtrl* Tabs() const { return m_tabs; }
    // The answer a tab click gets: 0 when the page changed, else -1.
    int OnTabClick(int index);
    // What the page asks for, with the border and the tab strip.
    QSize sizeHint() const override;
    // The least the page's layout needs, with the border and the tab strip:
    // the windows around it never squeeze its labels and buttons.
    QSize minimumSizeHint() const override;

protected:
    // The window of a registered view; null when it cannot be made.
    virtual QWidget* CreatePage(int viewID);
    // A page whose layout changed (a group shown) may need more room.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LayoutPage();
    // Whether the page may go: a cell being typed in it finished (or dropped
    // on the user's word) and the page's own answer.
    bool MayLeavePage();
    // Where the pages live: the folder, or the widget its scroll area scrolls.
    QWidget* PageArea();

    CFolderTabCtrl* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    // Holds the pages in the scroll area, at least as large as the page's least size.
    QWidget* m_scrolled = nullptr;
    QPointer<QWidget> m_page;
    // The page has had its first update (its lists are filled).
    bool m_pageUpdated = false;
    bool m_highlight = false;
};
