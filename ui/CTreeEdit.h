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

private:
    zq::ui::ItemKeys m_keys;
};

// The check state of a tree item: 0 unchecked, 1 checked, 2 partly checked,
// -1 for an item (or tree) without a check box.
int TreeGetCheck(const QTreeWidget* tree, const QTreeWidgetItem* item);
