// CTreeEdit: a tree whose items carry 64-bit keys (0 means none).
#pragma once

#include "ui/ItemKeys.h"

#include <QList>
#include <QTreeWidget>

#include <cstdint>

class CTreeEdit : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeEdit(QWidget* parent = nullptr);

    // The item that got its key first among the live items with that key; null when none.
    QTreeWidgetItem* FindItem(std::int64_t key) const;
    // Appends every live item with that key to `out`; returns how many.
    int FindAllItems(std::int64_t key, QList<QTreeWidgetItem*>& out) const;
    bool SetItemKey(QTreeWidgetItem* item, std::int64_t key);
    std::int64_t GetItemKey(const QTreeWidgetItem* item) const;  // 0 for null or none
    bool DeleteAllItems();
    // Sorts the children of `item` (the top-level items for null) by the
    // first column, ascending, unless they are in that order already: a
    // sort tells the view its layout changed, and the view then lays out
    // and measures every item again, even when nothing moved.
    void SortChildren(QTreeWidgetItem* item);

    // Held while many items change at once (a refresh, an expansion): the
    // tree lays its items and its column out once when the outermost one
    // ends, instead of once per changed item.
    class Changes {
    public:
        explicit Changes(CTreeEdit& tree);
        ~Changes();
        Changes(const Changes&) = delete;
        Changes& operator=(const Changes&) = delete;

    private:
        CTreeEdit& m_tree;
    };

private:
    void BeginChanges();
    void EndChanges();
    // An item changed, came or went (after the view has heard of it).
    void ItemsChanged();

    zq::ui::ItemKeys m_keys;
    int m_changes = 0;         // Changes held
    bool m_layoutHeld = false; // the column is fixed until the last Changes ends
};

// The check state of a tree item: 0 unchecked, 1 checked, 2 partly checked,
// -1 for an item (or tree) without a check box.
int TreeGetCheck(const QTreeWidget* tree, const QTreeWidgetItem* item);
