// CDirFrame: the directory frame, a tree of records on the left and a
// registered view on the right. CTabDir3View: the tree. It starts from root
// records kept per view in the layout file, grows along record links of one
// relation index, expands lazily, follows record changes, and opens records
// and sets the default root from its context menu.
#pragma once

#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CFrameView.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CTreeEdit;
class QSplitter;
class QTreeWidgetItem;
class CTabDir3View;

class CDirFrame : public QWidget, public CFrameHost {
    Q_OBJECT
public:
    // viewID: the view on the right; 0 takes the view ID of the frame above.
    explicit CDirFrame(int viewID = 0, QWidget* parent = nullptr);

    // Makes the tree and the view; false without a view.
    bool Create();

    void SetActiveView(CFrameView* view, bool notify = true) override;
    CFrameView* GetActiveView() const override { return m_activeView; }

    int ViewID() const { return viewID; }
    QSplitter* Splitter() const { return splitter; }
    CTabDir3View* Tree() const;
    QWidget* RightPane() const;

private:
    int viewID;
    QPointer<CFrameView> m_activeView;
    QSplitter* splitter = nullptr;
};

class CTabDir3View : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabDir3View(QWidget* parent = nullptr);

    // The tree of the directory frame that holds the window (or lies inside
    // it); null when there is none. What the host's directory slots act on.
    static CTabDir3View* FromWindow(QWidget* window);

    // Stores the settings and rebuilds the whole tree; answers 1.
    int Setup(std::int64_t table, const QList<int>& tables, std::int64_t relIndex, bool childrenLinkTo,
              QObject* partner);
    std::int64_t GetSelKey() const;
    // Shows the first item of the record in bold; 0 or less only clears.
    void SetBoldItem(std::int64_t rID);
    // SetBoldItem while selecting an item is held back (services slot 18).
    void MarkItem(std::int64_t rID);
    QList<std::int64_t> RootRIDs() const;

    void LoadLayout();
    void SaveLayout();
    void InsertRoots();
    void RefreshAll();
    // Rebuilds the item from its record; false when the item was deleted.
    bool BuildNode(QTreeWidgetItem* item, bool expand);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;
    zq::frames::CloseAnswer QueryClose() override { return zq::frames::CloseAnswer::Allow; }

    // The item under the last right click (the context menu's target).
    void SetClickedItem(QTreeWidgetItem* item) { clickedItem = item; }
    CTreeEdit* TreeCtrl() const { return tree; }
    std::int64_t DefaultRoot() const { return defaultRoot; }
    const QStringList& RootElements() const { return rootRIDs; }
    QTreeWidgetItem* BoldItem() const { return markedItem; }
    // The item shown as the target of records dragged over the tree.
    QTreeWidgetItem* DropHighlight() const { return dropItem; }
    int Overlay(const QTreeWidgetItem* item) const;

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ViewIDOfFrame() const;
    void OnExpanded(QTreeWidgetItem* item);
    void OnCollapsed(QTreeWidgetItem* item);
    void OnSelectionChanged(QTreeWidgetItem* current);
    void ShowContextMenu(const QPoint& pos);
    void SetDefaultRoot();
    void PostToPartner();
    void SortChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* FindItem(std::int64_t rID) const;
    // Deletes the item and its subtree, forgetting the clicked and bold items inside.
    void DeleteItem(QTreeWidgetItem* item);
    // The bold item back to normal; no bold item afterwards.
    void ClearBoldItem();
    void SetDropHighlight(QTreeWidgetItem* item);
    // Drags over the tree; true when the event was one.
    bool HandleDrag(QEvent* event);

    QTreeWidgetItem* clickedItem = nullptr;
    QTreeWidgetItem* markedItem = nullptr;
    QTreeWidgetItem* dropItem = nullptr;
    int dropFormat = 0;
    std::int64_t defaultRoot = 0;
    QStringList rootRIDs;
    std::int64_t relIndex = 0;
    bool childrenLinkTo = false;
    bool busy = false;
    std::int64_t table = 0;
    QList<int> tables;
    QPointer<QObject> partner;
    zq::win::ImageList images;
    CTreeEdit* tree = nullptr;
    bool deleting = false;
};
