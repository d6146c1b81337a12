// CExtList: a list box whose items carry 64-bit keys; it can be locked so
// that left clicks leave the selection alone, and it remembers the last
// mouse position over it.
#pragma once

#include "ui/ItemKeys.h"

#include <QListWidget>
#include <QPoint>

#include <cstdint>

class CExtList : public QListWidget {
    Q_OBJECT
public:
    explicit CExtList(QWidget* parent = nullptr);

    // index < 0 appends, else inserts there; returns the item's index.
    int AddItem(const QString& text, std::int64_t key, int index = -1);
    bool SetItemKey(int index, std::int64_t key);
    bool DeleteItem(int index);  // the key stays behind
    std::int64_t GetItemKey(int index) const;  // -1 when none
    void ResetContent();
    std::int64_t GetCaretKey() const;  // key of the item with the caret, -1 when none
    // The index of the first item (in list order) with the key; -1 when none.
    int FindKey(std::int64_t key) const;
    // False when no item has the key. A list with a multiple selection adds
    // the item to the selection; a single-selection list makes it current.
    bool SelectKey(std::int64_t key);
    // Deletes the first item with the key (its key stays behind); nothing when none.
    void DeleteKey(std::int64_t key);

    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    QPoint LastMousePos() const { return m_lastMouse; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    zq::ui::ItemKeys m_keys;
    bool m_locked = false;
    QPoint m_lastMouse;
};
