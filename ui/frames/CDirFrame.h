// CDirFrame: the host's directory frame, a tree of records on the left and a
// registered view on the right (a CDir4Frame whose panes are CTabDir3View
// and the view's class). CTabDir3View: the tree. It starts from root records
// kept per view in the layout file, grows along record links of one relation
// index, expands lazily, follows record changes, and opens records and sets
// the default root from its context menu.
#pragma once

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/CDir4Frame.h"
#include "ui/frames/CDirTreeView.h"

#include <QList>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CTabDir3View;

class CDirFrame : public CDir4Frame {
    Q_OBJECT
public:
    // viewID: the view on the right; 0 takes the view ID of the frame above.
    explicit CDirFrame(int viewID = 0, QWidget* parent = nullptr);

    CTabDir3View* Tree() const;
    QWidget* RightPane() const { return ListPane(); }

protected:
    bool OnCreateClient() override;
};

class CTabDir3View : public CDirTreeView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabDir3View(QWidget* parent = nullptr);

    // The tree of the directory frame that holds the window (or lies inside
    // it); null when there is none. What the host's directory slots act on.
    static CTabDir3View* FromWindow(QWidget* window);

    // Stores the settings and rebuilds the whole tree; answers 1.
    int Setup(std::int64_t table, const QList<int>& tables, std::int64_t relIndex, bool childrenLinkTo,
              QObject* partner);
    QList<std::int64_t> RootRIDs() const;

    void LoadLayout();
    void SaveLayout();
    void InsertRoots();
    // Every item brought up to date from its record and links, in a constant
    // number of statements whatever the number of items.
    void RefreshAll();
    // Rebuilds the item from its record; false when the item was deleted.
    bool BuildNode(QTreeWidgetItem* item, bool expand);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;
    QString SettingsSection() const override;
    void OnExpanded(QTreeWidgetItem* item) override;
    void OnCollapsed(QTreeWidgetItem* item) override;
    void ShowContextMenu(const QPoint& pos) override;

private:
    // What an item shows of its record, read for many records at once.
    struct Facts {
        s_Registration row;
        bool hasChildren = false;
        int overlay = 0;
        int icon = 0;
    };
    using FactsMap = std::unordered_map<std::int64_t, Facts>;

    int ViewIDOfFrame() const;
    void SetDefaultRoot();
    // False after a database error (logged): the tree is then left as it is.
    bool ReadRecords(const std::vector<std::int64_t>& rIDs, FactsMap& out);
    bool ReadChildren(const std::vector<std::int64_t>& parents, std::unordered_map<std::int64_t, FactsMap>& out);
    // Shows the facts; with `children` (the item's children as read) the
    // child items follow them, and are made when the item had some or `expand`.
    void Apply(QTreeWidgetItem* item, const Facts& facts, const FactsMap* children, bool expand);

    std::int64_t relIndex = 0;
    bool childrenLinkTo = false;
    std::int64_t table = 0;
    QList<int> tables;
};
