// CTabDir4View: the linked-record tree of a directory manager (CDir4Frame).
// It starts from root records chosen by the user, reads the children of a
// node only when the node is expanded (with whether each child has children
// itself, in the same statement) and forgets them when it is collapsed. One
// node per record, however many items show it (a record linked under two
// shown parents has two items). The tree refreshes nodes when records
// change, moves or copies links by drag and drop, and offers the record
// commands on the selected record. A derived view supplies what a node shows
// (CreateNode, FillNode, GetItemInfo, GetColumns, ReadColumns); the frame
// tells it its table, relation index, direction and list (SetTree).
#pragma once

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/CDirTreeView.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CDynDatabase;
class CRecordsetU;
class QTreeWidgetItem;

// One record of the tree. A derived view may derive a larger node; nodes are
// destroyed as what they were made.
struct s_Dir4Node {
    virtual ~s_Dir4Node() = default;

    s_Registration record;  // its ID is the node's rID, its REG_ID the RID
    s_ObjectType type;      // its ICON is the node's image in the base view
    int overlay1 = 0;       // items show overlay 1 (image 14)
    int overlay2 = 0;       // without overlay1: overlay 2 (image 32)
    int hasChildren = 0;    // shown as the expand button
    int expanded = 0;       // how many of the node's items are expanded
    QList<QTreeWidgetItem*> items;  // every item that shows the record
    std::intptr_t user = 0;         // the derived view's own use
};

// What a node's items show.
struct s_Dir4ItemInfo {
    QString text;
    int image = 0;
};

class CTabDir4View : public CDirTreeView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabDir4View(QWidget* parent = nullptr);
    ~CTabDir4View() override;

    // What the tree shows: records of `table` linked under `relIndex` in the
    // direction (0: children are the LINK_REG_ID side), and the list pane
    // told of selection changes. The frame sets it before the initial update.
    void SetTree(std::int64_t table, std::int64_t relIndex, int reverse, QWidget* listWnd);
    std::int64_t Table() const { return m_table; }
    std::int64_t RelIndex() const { return m_relIndex; }
    int Reverse() const { return m_reverse; }

    // Selects the record's first item; without a node nothing is selected.
    void SelectRecord(std::int64_t rID);
    // Shows the record's first item in bold (0 or less: no mark).
    void MarkRecord(std::int64_t rID) { SetBoldItem(rID); }
    std::int64_t GetSelectedRecord() const { return GetSelKey(); }
    // HASCHILD: whether the record has children in the direction.
    bool HasChild(std::int64_t rID, std::int64_t relIndex, int direction);
    // Rereads one record and brings its items up to date.
    void RefreshRecord(std::int64_t rID);
    // Every node brought up to date (command 33051): two statements, whatever
    // the number of nodes.
    void Refresh();
    // Clears the tree and builds it again from the roots.
    void Rebuild();
    void LoadSettings();
    void SaveSettings();

    // The record's node; null when it has none.
    s_Dir4Node* Node(std::int64_t rID) const;
    int NodeCount() const { return static_cast<int>(m_nodes.size()); }
    std::vector<std::int64_t> Roots() const;

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    // A new empty node; a derived view makes a larger one.
    virtual std::unique_ptr<s_Dir4Node> CreateNode();
    // The node's REGISTRATION row and type were read outside a child query:
    // the derived view reads its own row.
    virtual void FillNode(s_Dir4Node&) {}
    // The text and image of the node's items: the RID and the type's icon.
    virtual void GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info);
    // The view's columns, each prefixed by the alias and a point; read by ReadColumns.
    virtual QString GetColumns(const QString&) { return {}; }
    // Reads the view's columns of the current row into the node from `column` on.
    virtual void ReadColumns(s_Dir4Node&, CRecordsetU&, int&) {}
    // The records shown as roots while none was chosen ("Change root"): a
    // view whose records have a top level lists it; nothing when they have
    // none or it could not be read.
    virtual std::optional<std::vector<std::int64_t>> TopLevelRecords() { return std::nullopt; }

    void OnInitialUpdate() override;
    QString SettingsSection() const override;
    void OnExpanded(QTreeWidgetItem* item) override;
    void OnCollapsed(QTreeWidgetItem* item) override;
    void ShowContextMenu(const QPoint& pos) override;
    void ItemGoing(QTreeWidgetItem* item) override;
    void BeginDrag(QTreeWidgetItem* item) override;
    bool AcceptsDrag(const QMimeData* data) const override;
    int DragEffect(const QMimeData* data, QTreeWidgetItem* target, Qt::KeyboardModifiers modifiers) const override;
    void DropRecords(const QMimeData* data, QTreeWidgetItem* target, int effect) override;
    QTreeWidgetItem* DropTargetAt(const QPoint& pos) const override { return ItemOnLabel(pos); }

private:
    struct ReadState;

    s_Dir4Node* NodeOf(const QTreeWidgetItem* item) const;
    s_Dir4Node& EnsureNode(std::int64_t rID);
    void ClearTree();
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, std::int64_t rID);
    void SetItemDisplay(QTreeWidgetItem* item);
    void SetNodeDisplay(s_Dir4Node& node);
    // Reads a node's registration row from the cache, its type, then FillNode.
    void ReadNodeFromCache(s_Dir4Node& node, std::int64_t rID);
    // The columns of a read's row after the key: the view's, REGISTRATION, HASCHILD.
    void ReadNodeRow(s_Dir4Node& node, CRecordsetU& rs, int column);
    QString TableName() const;
    bool ReadChildren(const std::vector<std::int64_t>& parents, ReadState& state, const QString& source);
    // The item's children as listed: others deleted, missing ones inserted.
    void Reconcile(QTreeWidgetItem* item, const std::vector<std::int64_t>& children, ReadState* state);
    void RefreshDirection0(std::int64_t rID);
    // The roots to show: the chosen ones, else the top level.
    std::vector<std::int64_t> ShownRoots();
    // While the top level is shown: its items follow the records' changes.
    void FollowTopLevel();
    void RefreshDirection1(std::int64_t rID);
    void ChangeRoot();
    void SetDefaultRoot();
    void DeleteSelected();
    void OpenRecord();
    // The host's link removal (RID_DeleteRel): the link between parent and
    // record under the tree's index, inside the host's transaction.
    static void RemoveLink(const s_Registration* parent, const s_Registration* record, void* context);

    std::unordered_map<std::int64_t, std::unique_ptr<s_Dir4Node>> m_nodes;
    std::int64_t m_table = 0;
    std::int64_t m_relIndex = 0;
    int m_reverse = 0;
    // The record whose node RefreshRecord holds while its items change.
    std::int64_t m_refreshing = 0;
};
