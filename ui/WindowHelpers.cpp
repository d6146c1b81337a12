// The window helpers.
#include "ui/WindowHelpers.h"

#include "platform/qtlayer/ControlIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

CExtWaitCursor::CExtWaitCursor()
{
    // Override cursors need a QApplication. Qt keeps them on a stack, so m_set records that this
    // object pushed one and the destructor pops just that one; nested objects stay balanced.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

CExtWaitCursor::~CExtWaitCursor()
{
    if (m_set)
        QApplication::restoreOverrideCursor();
}

QDialogButtonBox* MakeOkCancel(QWidget* parent, QPushButton** ok)
{
    auto* buttons = new QDialogButtonBox(parent);
    QPushButton* okButton = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    zq::win::setCtrlId(okButton, 1);
    okButton->setDefault(true);
    zq::win::setCtrlId(buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), 2);
    if (ok)
        *ok = okButton;
    return buttons;
}

bool CopyToClipboard(const QString& text)
{
    // QGuiApplication::clipboard() needs a GUI application, which a console program does not have.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}

namespace {

std::int64_t itemData(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toLongLong();
}

// The position is looked up in the parent, or in the tree for a top-level item, which has no
// parent item. Null after the last sibling.
QTreeWidgetItem* nextSibling(QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    QTreeWidget* tree = item->treeWidget();
    if (parent) {
        const int i = parent->indexOfChild(item);
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    const int i = tree->indexOfTopLevelItem(item);
    return i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

// `item` and its subtree, then its following siblings and their subtrees.
QTreeWidgetItem* searchFrom(QTreeWidgetItem* item, std::int64_t data)
{
    for (QTreeWidgetItem* it = item; it; it = nextSibling(it)) {
        if (itemData(it) == data)
            return it;
        // The recursion enters at the first child only, since searchFrom goes on through the
        // siblings itself.
        if (it->childCount() > 0)
            if (QTreeWidgetItem* found = searchFrom(it->child(0), data))
                return found;
    }
    return nullptr;
}

// Direct children only, in the order of QObject::children(); objects that are not widgets, such as
// layouts, are left out.
QList<QWidget*> childWidgets(QWidget* w)
{
    QList<QWidget*> list;
    for (QObject* o : w->children())
        if (auto* cw = qobject_cast<QWidget*>(o))
            list.append(cw);
    return list;
}

// Goes through `run` from index `from` in one direction, testing each widget before its children.
// Backwards, the children are entered at the last one: A, B, C are visited as C, B, A, each
// followed by its own subtree.
QWidget* searchWindows(const QList<QWidget*>& run, int from, const QMetaObject& cls, bool backwards)
{
    const int step = backwards ? -1 : 1;
    for (int i = from; i >= 0 && i < run.size(); i += step) {
        QWidget* w = run[i];
        if (w->metaObject()->inherits(&cls))
            return w;
        const QList<QWidget*> kids = childWidgets(w);
        if (!kids.isEmpty())
            if (QWidget* found = searchWindows(kids, backwards ? int(kids.size()) - 1 : 0, cls, backwards))
                return found;
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem* FindTreeItemByData(QTreeWidget* tree, std::int64_t data, QTreeWidgetItem* start)
{
    if (!tree)
        return nullptr;
    if (!start)
        return tree->topLevelItemCount() > 0 ? searchFrom(tree->topLevelItem(0), data) : nullptr;
    return searchFrom(start, data);
}

QWidget* FindChildOfClass(QWidget* window, const QMetaObject& cls, bool backwards)
{
    if (!window)
        return nullptr;
    QWidget* parent = window->parentWidget();
    // Without a parent there are no siblings to go on to, so the run is the window alone.
    if (!parent)
        return searchWindows({window}, 0, cls, backwards);
    const QList<QWidget*> siblings = childWidgets(parent);
    return searchWindows(siblings, int(siblings.indexOf(window)), cls, backwards);
}

bool SetDlgEditText(int id, const QString& text, QWidget* dialog, int limit)
{
    QWidget* item = zq::win::dlgItem(dialog, id);
    if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        // The limit is set before the text, since QLineEdit cuts a text to its maximum length. 0
        // gives 32767, QLineEdit's own default, and a negative value leaves the present limit. The
        // multi-line edits below ignore `limit`.
        if (limit >= 0)
            edit->setMaxLength(limit > 0 ? limit : 32767);
        edit->setText(text);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(item)) {
        plain->setPlainText(text);
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(item)) {
        rich->setPlainText(text);
        return true;
    }
    return false;
}

// `text` keeps its former value when the item is missing or is no edit.
bool GetDlgEditText(int id, QString& text, QWidget* dialog)
{
    QWidget* item = zq::win::dlgItem(dialog, id);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        text = edit->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(item))
        text = plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(item))
        text = rich->toPlainText();
    else
        return false;
    return true;
}

bool SetDlgCheck(int id, int state, QWidget* dialog)
{
    auto* button = qobject_cast<QAbstractButton*>(zq::win::dlgItem(dialog, id));
    if (!button)
        return false;
    // Only a check box can show the partial state. On any other button 2 ends in setChecked(true),
    // like every value but 0.
    if (auto* box = qobject_cast<QCheckBox*>(button); box && state == 2) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return true;
    }
    button->setChecked(state != 0);
    return true;
}

bool GetDlgCheck(int id, int& state, QWidget* dialog)
{
    auto* button = qobject_cast<QAbstractButton*>(zq::win::dlgItem(dialog, id));
    if (!button)
        return false;
    // A partly checked box also answers isChecked() with true, so the partial state has to be
    // tested first.
    if (auto* box = qobject_cast<QCheckBox*>(button))
        state = box->checkState() == Qt::PartiallyChecked ? 2 : box->isChecked() ? 1 : 0;
    else
        state = button->isChecked() ? 1 : 0;
    return true;
}

void SelectListRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list ? list->item(row) : nullptr;
    if (!item)
        return;
    const auto mode = list->selectionMode();
    // setSelected adds the row without clearing the other selected rows and leaves the current row
    // where it is. A null list or a row out of range has already returned.
    if (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection)
        item->setSelected(true);
    else
        list->setCurrentRow(row);
}
