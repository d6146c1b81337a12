// CColorListBox: a list box whose items carry a key and their own text and
// background colours.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QListWidget>

#include <cstdint>
#include <vector>

class CColorListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    int AddItem(const QString& text, std::int64_t key, zq::win::COLORREF textColour, zq::win::COLORREF backColour);
    // An item in the window's text colours: appended when index < 0, else
    // inserted there; returns the item's index.
    int AddItem(const QString& text, std::int64_t key, int index = -1);
    // As CExtList::SelectKey: false when no item has the key; a multiple
    // selection keeps what is selected and adds the item.
    bool SelectKey(std::int64_t key);
    std::int64_t GetItemKey(int index) const;  // -1 when none
    std::int64_t GetSelKey() const;            // -1 when none is selected
    // An item without a record is left unchanged (false).
    bool SetItemColors(int index, zq::win::COLORREF textColour, zq::win::COLORREF backColour);

private:
    struct Record {
        std::int32_t reserved1 = 0;
        zq::win::COLORREF text = 0;
        zq::win::COLORREF back = 0xFFFFFF;
        std::int32_t reserved2 = 0;
        std::int64_t key = -1;
    };
    Record* recordOf(int index);
    const Record* recordOf(int index) const { return const_cast<CColorListBox*>(this)->recordOf(index); }
    void apply(QListWidgetItem* item, const Record& r);

    std::vector<Record> m_records;
};
