// CDirTreeView: what the directory trees share. A directory tree shows
// records linked through OBJECT_RELATION2, starting from root records kept
// in the view's settings (WIDTH, ROOTELEMENTS, DEFROOT in the layout file),
// and tells a partner window (the list beside it) of each change of
// selection with command 33071. This base holds the tree control, the
// settings, the bold mark, the selection and notification locks, the item
// display (icon, overlay, expand button), the drop highlight, the default
// root's refusals and the record commands on the selected record. The host's
// directory tree (CTabDir3View) and the modules' linked-record tree
// (CTabDir4View) derive from it.
#pragma once

#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CFrameView.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>

class CIniFile;
class CTreeEdit;
class QMimeData;
class QSplitter;
class QTreeWidgetItem;

class CDirTreeView : public CFrameView {
    Q_OBJECT
public:
    explicit CDirTreeView(QWidget* parent = nullptr);

    CTreeEdit* TreeCtrl() const { return tree; }
    // The rID of the selected item; 0 when none.
    std::int64_t GetSelKey() const;
    // Shows the first item of the record in bold; 0 or less only clears.
    void SetBoldItem(std::int64_t rID);
    // SetBoldItem while selecting an item is held back.
    void MarkItem(std::int64_t rID);
    // The rID of the bold item; 0 when none.
    std::int64_t GetMarkedRecord() const;
    QTreeWidgetItem* BoldItem() const { return markedItem; }
    // The item shown as the target of records dragged over the tree.
    QTreeWidgetItem* DropHighlight() const { return dropItem; }
    // The item under the last right click (the context menu's target).
    void SetClickedItem(QTreeWidgetItem* item) { clickedItem = item; }
    QTreeWidgetItem* ClickedItem() const { return clickedItem; }
    std::int64_t DefaultRoot() const { return defaultRoot; }
    const QStringList& RootElements() const { return rootRIDs; }
    // The overlay an item shows (0 none, 1, 2).
    int Overlay(const QTreeWidgetItem* item) const;
    // The window told of selection changes.
    void SetPartner(QObject* window) { partner = window; }
    QObject* Partner() const { return partner; }
    bool SelectionLocked() const { return busy; }

    zq::frames::CloseAnswer QueryClose() override { return zq::frames::CloseAnswer::Allow; }
    // The record commands need a selected item that is a record.
    bool hasRecordsFor(zq::win::UINT id) override;

protected:
    // The section of the view's settings in the layout file.
    virtual QString SettingsSection() const = 0;
    // WIDTH (laid onto the splitter around the view), ROOTELEMENTS and DEFROOT.
    void ReadSettings();
    // WIDTH and ROOTELEMENTS (each RID followed by ";" when `trailing`, else
    // joined by it); DEFROOT as well when `withDefaultRoot`.
    void WriteSettings(bool trailing, bool withDefaultRoot);
    QSplitter* Splitter() const;

    // The shared small icons with the overlays, and the control font.
    void SetupImages();
    // The item's text, icon (normal and selected), overlay and expand button.
    void ShowItem(QTreeWidgetItem* item, const QString& text, int icon, int overlay, bool hasChildren);
    // Deletes the item with its subtree; ItemGoing runs for each of them
    // first, and the right-clicked, bold and highlighted items inside are forgotten.
    void DeleteItem(QTreeWidgetItem* item);
    void DeleteChildren(QTreeWidgetItem* item);
    virtual void ItemGoing(QTreeWidgetItem*) {}
    void ClearBoldItem();

    // Tells the partner (posted command 33071).
    void PostSelectionChanged();
    // Both locks on: no item selected, no mark; `tell` then runs; locks off.
    template <class Tell>
    void ClearSelection(Tell&& tell)
    {
        busy = true;
        deleting = true;
        SelectNone();
        SetBoldItem(0);
        tell();
        busy = false;
        deleting = false;
    }
    // The right-clicked item when it may become the default root; null
    // after "No item selected" or "Selected item is not a root item".
    QTreeWidgetItem* DefaultRootCandidate();

    // Open, shares, translations, details, permissions (then announced) and
    // language (announced) on the one record; false for other commands.
    bool RunOnRecord(zq::win::UINT id, std::int64_t rID);
    // The commands RunOnRecord runs.
    static bool IsRecordCommand(zq::win::UINT id);

    // Drags over the tree: whether the drag is taken at all, the effect of
    // dropping on `target` (DROPEFFECT_*; 0 refuses), and the drop itself.
    virtual bool AcceptsDrag(const QMimeData* data) const;
    virtual int DragEffect(const QMimeData*, QTreeWidgetItem*, Qt::KeyboardModifiers) const { return 0; }
    virtual void DropRecords(const QMimeData*, QTreeWidgetItem*, int) {}
    // The item a drag at the point aims at: the item under it.
    virtual QTreeWidgetItem* DropTargetAt(const QPoint& pos) const;
    // The item whose icon or label is under the point; null elsewhere.
    QTreeWidgetItem* ItemOnLabel(const QPoint& pos) const;

    // A drag of the item begins (the tree control's own drag); nothing in the base.
    virtual void BeginDrag(QTreeWidgetItem*) {}

    virtual void OnExpanded(QTreeWidgetItem* item) = 0;
    virtual void OnCollapsed(QTreeWidgetItem* item) = 0;
    virtual void ShowContextMenu(const QPoint& pos) = 0;
    virtual void OnSelectionChanged(QTreeWidgetItem* current);

    bool eventFilter(QObject* watched, QEvent* event) override;

    CTreeEdit* tree = nullptr;
    QTreeWidgetItem* clickedItem = nullptr;
    QTreeWidgetItem* markedItem = nullptr;
    QTreeWidgetItem* dropItem = nullptr;
    std::int64_t defaultRoot = 0;
    QStringList rootRIDs;
    // Selection lock: the user cannot select an item while it is set.
    bool busy = false;
    // Notification lock: selection changes are not passed to the partner.
    bool deleting = false;
    QPointer<QObject> partner;
    zq::win::ImageList images;

private:
    friend class CDirTreeCtrl;
    void SelectNone();
    void SetDropHighlight(QTreeWidgetItem* item);
    bool HandleDrag(QEvent* event);
};
