// CSelectViewsDlg.
#include "host/views/CSelectViewsDlg.h"

#include "host/views/DialogButton.h"
#include "host/views/DialogRunner.h"
#include "host/views/ViewSlots.h"

#include "ui/CExtListCtrl.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Makes one row both current and selected. The index is clamped, so a caller can pass the place of
// a row it has just removed: with rows 0 and 1 left, index 2 selects row 1.
void SelectIndex(CExtListCtrl* list, int index)
{
    // An empty list has to leave here: the clamp below would get an upper bound of -1, under its
    // lower bound 0, which std::clamp does not allow.
    if (list->topLevelItemCount() == 0)
        return;
    index = std::clamp(index, 0, list->topLevelItemCount() - 1);
    QTreeWidgetItem* item = list->topLevelItem(index);
    list->setCurrentItem(item);
    item->setSelected(true);
}

} // namespace

// Builds the controls only; the lists stay empty until OnInitDialog runs. From then on an item's
// key is the index of its row in rows, and the move methods shift items between the lists without
// touching rows. Nothing may reorder rows until accept has read the keys back.
CSelectViewsDlg::CSelectViewsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select views"));
    setFont(zq::win::dialogFont(8));
    auto* grid = new QGridLayout(this);
    m_available = new CExtListCtrl(this);
    m_selected = new CExtListCtrl(this);
    zq::win::setCtrlId(m_available, 1702);
    zq::win::setCtrlId(m_selected, 1701);
    for (CExtListCtrl* list : {m_available, m_selected}) {
        list->setHeaderHidden(true);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Key presses go to the list that has the focus, not to the dialog, so the dialog filters
        // them to see Insert and Delete.
        list->installEventFilter(this);
    }
    auto* right = zq::host::views::MakeButton(this, QStringLiteral(">"), 1256);
    auto* left = zq::host::views::MakeButton(this, QStringLiteral("<"), 1626);
    auto* up = zq::host::views::MakeButton(this, QStringLiteral("&Up"), 1279);
    auto* down = zq::host::views::MakeButton(this, QStringLiteral("&Down"), 1278);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(right);
    middle->addWidget(left);
    middle->addStretch();
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Selected"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_selected, 1, 2);
    grid->addLayout(order, 1, 3);
    QDialogButtonBox* buttons = MakeOkCancel(this);
    grid->addWidget(buttons, 2, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectViewsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(right, &QPushButton::clicked, this, &CSelectViewsDlg::MoveToSelected);
    connect(left, &QPushButton::clicked, this, &CSelectViewsDlg::MoveToAvailable);
    connect(up, &QPushButton::clicked, this, &CSelectViewsDlg::MoveUp);
    connect(down, &QPushButton::clicked, this, &CSelectViewsDlg::MoveDown);
    connect(m_available, &QTreeWidget::itemDoubleClicked, this, &CSelectViewsDlg::MoveToSelected);
    connect(m_selected, &QTreeWidget::itemDoubleClicked, this, &CSelectViewsDlg::MoveToAvailable);
}

// Fills both lists from rows, which must be set before the call.
void CSelectViewsDlg::OnInitDialog()
{
    m_available->clear();
    m_selected->clear();
    int widest = 0;
    const QFontMetrics metrics(m_available->font());
    for (int i = 0; i < rows.size(); ++i) {
        const s_SelectRow& row = rows[i];
        (row.ticked ? m_selected : m_available)->InsertItem(row.text, i);
        widest = std::max(widest, metrics.horizontalAdvance(row.text));
    }
    for (CExtListCtrl* list : {m_available, m_selected}) {
        // Both lists get the width of the longest text, because a row can move to either side. A
        // longest text of 80 pixels counts as 100 and gives a column of 110 in a list at least 130
        // wide.
        list->setColumnWidth(0, std::max(widest, 100) + 10);
        list->setMinimumWidth(std::max(widest, 100) + 30);
        SelectIndex(list, 0);
    }
}

QList<int> CSelectViewsDlg::Order(CExtListCtrl* list) const
{
    QList<int> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(static_cast<int>(list->GetItemKey(i)));
    return out;
}

// Moves the current item to the end that InsertItem reports, under the same key. MoveToAvailable
// takes the same steps in the other direction.
void CSelectViewsDlg::MoveToSelected()
{
    QTreeWidgetItem* item = m_available->currentItem();
    if (!item)
        return;
    const int index = m_available->indexOfTopLevelItem(item);
    // The key is read while the item still exists. takeTopLevelItem then hands ownership to the
    // caller, which is why the item is deleted by hand.
    const int rowIndex = static_cast<int>(m_available->GetItemKey(index));
    delete m_available->takeTopLevelItem(index);
    const int at = m_selected->InsertItem(rows[rowIndex].text, rowIndex);
    m_selected->clearSelection();
    SelectIndex(m_selected, at);
    m_available->clearSelection();
    // With no current item left, the next click ends at the null test above. Otherwise the row
    // that moved up into the gap is selected, so repeated clicks empty the list.
    if (m_available->topLevelItemCount() == 0)
        m_available->setCurrentItem(nullptr);
    else
        SelectIndex(m_available, index);
}

void CSelectViewsDlg::MoveToAvailable()
{
    QTreeWidgetItem* item = m_selected->currentItem();
    if (!item)
        return;
    const int index = m_selected->indexOfTopLevelItem(item);
    const int rowIndex = static_cast<int>(m_selected->GetItemKey(index));
    delete m_selected->takeTopLevelItem(index);
    const int at = m_available->InsertItem(rows[rowIndex].text, rowIndex);
    m_available->clearSelection();
    SelectIndex(m_available, at);
    m_selected->clearSelection();
    if (m_selected->topLevelItemCount() == 0)
        m_selected->setCurrentItem(nullptr);
    else
        SelectIndex(m_selected, index);
}

// Moves the current selected row by delta places. Up from row 0 gives target -1 and down from the
// last row gives the row count; both leave the order as it is.
void CSelectViewsDlg::Shift(int delta)
{
    QTreeWidgetItem* item = m_selected->currentItem();
    if (!item)
        return;
    const int index = m_selected->indexOfTopLevelItem(item);
    const int target = index + delta;
    if (target < 0 || target >= m_selected->topLevelItemCount())
        return;
    // The item is only detached here, not deleted: the same object goes back in with its key and
    // text.
    m_selected->takeTopLevelItem(index);
    m_selected->insertTopLevelItem(target, item);
    m_selected->clearSelection();
    SelectIndex(m_selected, target);
}

void CSelectViewsDlg::MoveUp() { Shift(-1); }
void CSelectViewsDlg::MoveDown() { Shift(1); }

// Rebuilds rows from the two lists. If rows holds A, B, C and the lists show C, A as selected and
// B as available, the keys 2, 0 and 1 give C, A, B with ticked 1, 1, 0.
void CSelectViewsDlg::accept()
{
    QList<s_SelectRow> result;
    for (int i : Order(m_selected)) {
        s_SelectRow row = rows[i];
        row.ticked = 1;
        result.push_back(row);
    }
    for (int i : Order(m_available)) {
        s_SelectRow row = rows[i];
        row.ticked = 0;
        result.push_back(row);
    }
    // Replaced only after both loops, since the keys index the old order. After this they no
    // longer match rows.
    rows = result;
    QDialog::accept();
}

bool CSelectViewsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_available && key == Qt::Key_Insert) {
            MoveToSelected();
            // Returning true keeps the key from the list's own handling.
            return true;
        }
        if (watched == m_selected && key == Qt::Key_Delete) {
            MoveToAvailable();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Edits a copy, so the caller's rows change only on OK (1); a cancelled dialog returns 0 and
// leaves them alone. rows must not be null.
int SelectViews(QList<s_SelectRow>* rows)
{
    CSelectViewsDlg dlg;
    dlg.rows = *rows;
    dlg.OnInitDialog();
    if (zq::host::views::RunDialog(dlg) != QDialog::Accepted)
        return 0;
    *rows = dlg.rows;
    return 1;
}

namespace zq::host::views {
int Slot59_SelectViews(QList<s_SelectRow>* rows) { return ::SelectViews(rows); }
} // namespace zq::host::views
