// The keyed combo box.
#include "ui/CExtCombo.h"

#include "platform/qtlayer/Fonts.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace {

// Fills the item and draws its text in the shared control font.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setFont(zq::win::GetControlFont());
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
    }
};

} // namespace

CExtCombo::CExtCombo(QWidget* parent)
    : QComboBox(parent)
{
}

int CExtCombo::AddItem(const QString& text, std::int64_t key, int index)
{
    int at = count();
    if (index >= 0 && index < count()) {
        insertItem(index, text);
        at = index;
    } else {
        addItem(text);
    }
    SetItemKey(at, key);
    return at;
}

bool CExtCombo::SetItemKey(int index, std::int64_t key)
{
    if (index < 0 || index >= count())
        return false;
    setItemData(index, m_keys.set(itemData(index).toInt(), key));
    return true;
}

std::int64_t CExtCombo::GetItemKey(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    return m_keys.get(itemData(index).toInt()).value_or(-1);
}

std::int64_t CExtCombo::GetSelKey() const
{
    return GetItemKey(currentIndex());
}

int CExtCombo::FindItem(std::int64_t key) const
{
    for (int i = 0; i < count(); ++i)
        if (m_keys.get(itemData(i).toInt()) == key)
            return i;
    return -1;
}

bool CExtCombo::DeleteItem(std::int64_t key)
{
    const int index = FindItem(key);
    if (index < 0)
        return false;
    removeItem(index);
    return true;
}

bool CExtCombo::SelectItem(std::int64_t key)
{
    const int i = FindItem(key);
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

void CExtCombo::ResetContent()
{
    clear();
    m_keys.clear();
}

void CExtCombo::SetOwnerDraw(bool on)
{
    if (on)
        setItemDelegate(new OwnerDrawDelegate(this));
    else
        setItemDelegate(new QStyledItemDelegate(this));
}

void CExtCombo::hidePopup()
{
    const bool shown = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (shown)
        emit popupHidden();
}

void CExtCombo::SortItems()
{
    const std::int64_t selected = currentIndex() >= 0 ? GetSelKey() : -1;
    const bool hadSelection = currentIndex() >= 0;
    std::vector<std::pair<QString, std::int64_t>> items;
    for (int i = 0; i < count(); ++i)
        items.emplace_back(itemText(i), GetItemKey(i));
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first.toCaseFolded(), b.first.toCaseFolded()) < 0;
    });
    const QSignalBlocker block(this);
    ResetContent();
    for (const auto& [text, key] : items)
        AddItem(text, key);
    setCurrentIndex(-1);
    if (hadSelection)
        SelectItem(selected);
}
