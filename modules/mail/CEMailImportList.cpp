// The import dialog's list with its clickable marks.
#include "modules/mail/CEMailImportList.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace zq::mail {

// Adds one thing to the list's normal press handling: a left press on a row's image in column 0
// emits markClicked with the row's index. The image's rectangle is asked of the style, from an
// option describing the cell.
CEMailImportList::CEMailImportList(QWidget* parent) : CExtListCtrl(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(16, 16));
}

void CEMailImportList::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, so slots of markClicked run after its own handling.
    CExtListCtrl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && MarkRect(*this, index.row()).contains(event->position().toPoint()))
        emit markClicked(index.row());
}

QRect MarkRect(const QTreeWidget& list, int row)
{
    QTreeWidgetItem* item = list.topLevelItem(row);
    // The empty rectangle contains no point, so a press on a row without an image emits no signal.
    if (!item || item->icon(0).isNull())
        return {};
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(item);
    option.rect.setWidth(list.columnWidth(0));
    option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.decorationSize = list.iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.font = list.font();
    return list.style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, &list);
}

} // namespace zq::mail
