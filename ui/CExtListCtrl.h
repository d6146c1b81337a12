// CExtListCtrl: a list view (rows with columns) whose rows carry 64-bit keys,
// with a border that shows whether it has the focus.
#pragma once

#include "ui/ItemKeys.h"

#include <QTreeWidget>

#include <cstdint>

class CExtListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CExtListCtrl(QWidget* parent = nullptr);

    int InsertItem(const QString& text, std::int64_t key = -1, int index = -1);
    bool SetItemKey(int index, std::int64_t key);
    std::int64_t GetItemKey(int index) const;  // -1 when none
    bool DeleteAllItems();
    int FindItem(std::int64_t key) const;  // -1 when none
    // Clears the selection, then selects, focuses and shows every row with the key.
    void SelectKey(std::int64_t key);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showFocusBorder(bool focused);

    zq::ui::ItemKeys m_keys;
};
