// CExtCombo: a drop-down list whose items carry 64-bit keys (record IDs).
#pragma once

#include "ui/ItemKeys.h"

#include <QComboBox>

#include <cstdint>

class CExtCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CExtCombo(QWidget* parent = nullptr);

    // Inserts at `index` when 0 <= index < count, else appends; returns the new item's index.
    int AddItem(const QString& text, std::int64_t key, int index = -1);
    bool SetItemKey(int index, std::int64_t key);
    std::int64_t GetItemKey(int index) const;  // -1 when none
    std::int64_t GetSelKey() const;            // -1 when none
    int FindItem(std::int64_t key) const;      // -1 when none
    bool SelectItem(std::int64_t key);
    // Removes the item that carries `key`; false when none does.
    bool DeleteItem(std::int64_t key);
    void ResetContent();
    // Puts the items in text order (the locale's, ignoring case), as a
    // sorted list shows them; keys and the selected item stay.
    void SortItems();

    void hidePopup() override;

signals:
    // The drop-down list closed (after a choice or without one).
    void popupHidden();

private:
    zq::ui::ItemKeys m_keys;
};
