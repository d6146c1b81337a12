// The row selection dialog.
#include "ui/CSelectRow2Dlg.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/EnumTables.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The dialog edits a copy of the caller's rows, and each tree item stores under this role its
// index in that copy, so sorting the tree does not break the link. A changed check box travels
// from onItemChanged as a posted message to windowProc, which settles it against the maximum and
// updates the row and checkedCount. The two buttons for all rows change the copy directly and
// rebuild the tree with fill. onOK accepts only a count within the limits, and Select then hands
// the copy back.
constexpr int rowRole = Qt::UserRole;
}

CSelectRow2Dlg::CSelectRow2Dlg(QWidget* parent)
    : QDialog(parent)
{
    setFont(zq::win::dialogFont());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(4);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto makeButton = [this, buttons](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        // No button takes over Enter when it gets the focus, so the default stays with OK.
        b->setAutoDefault(false);
        zq::win::setCtrlId(b, id);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* selectAll = makeButton(QStringLiteral("&Select"), SelectAllId);
    QPushButton* clear = makeButton(QStringLiteral("C&lear"), ClearId);
    buttons->addStretch(1);
    QPushButton* ok = makeButton(QStringLiteral("OK"), IDOK);
    ok->setDefault(true);
    outer->addLayout(buttons);

    tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    zq::win::setCtrlId(tree, TreeId);
    outer->addWidget(tree, 1);
    resize(260, 320);

    connect(selectAll, &QPushButton::clicked, this, &CSelectRow2Dlg::onSelectAll);
    connect(clear, &QPushButton::clicked, this, &CSelectRow2Dlg::onClear);
    connect(ok, &QPushButton::clicked, this, &CSelectRow2Dlg::onOK);
    connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { onItemChanged(item); });
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // Both rows are kept because the check box change may be reported before or after the
        // current row moves; onItemChanged needs the row from before the click in either case.
        m_previousRow = m_currentRow;
        m_currentRow = current ? current->data(0, rowRole).toInt() : -1;
    });
}

// Returns 1 after OK and 2 otherwise; the caller's list is written only after OK.
int CSelectRow2Dlg::Select(QList<s_SelectRow>& callerRows, unsigned minimum, unsigned maximum,
                           const QList<s_SelectRow>* extra, int sort)
{
    rows = callerRows;
    extraRows = extra ? *extra : QList<s_SelectRow>();
    minCount = minimum;
    maxCount = maximum;
    sortRows = sort;
    fill();
    // Counted up before and after the run, so a confirmation queued in one run matches no later
    // one: if the number is 5 during exec, it is 6 afterwards and 7 in the next run.
    ++m_run;
    const int result = exec();
    ++m_run;
    if (result != QDialog::Accepted)
        return 2;
    callerRows = rows;
    return 1;
}

int CSelectRow2Dlg::SelectEnumBits(const s_EnumItem* table, unsigned* mask, unsigned minimum, unsigned maximum, int)
{
    if (!table || !mask)
        return 2;
    QList<s_SelectRow> enumRows;
    // A negative value ends the table.
    for (const s_EnumItem* e = table; e->value >= 0; ++e) {
        if (e->value > 31) {
            zq::RootLog().LogSource(QStringLiteral("CSelectRow2Dlg::SelectEnumBits"), LogLevel::Warning,
                                    u"Enumeration value %i does not fit a bit mask", e->value);
            continue;
        }
        const auto text = QString::fromUtf16(e->text);
        // Each value is a bit position: a mask of 5, binary 101, ticks the entries with values 0
        // and 2.
        enumRows.append(s_SelectRow(e->value, text, (*mask >> e->value) & 1u, 0, 0));
    }
    if (Select(enumRows, minimum, maximum, nullptr, sortRows) != 1)
        return 2;
    // Built from the listed rows alone, so a bit that no row stands for comes back as 0. After a
    // cancel the mask is left as it was.
    unsigned result = 0;
    for (const s_SelectRow& r : enumRows)
        if (r.ticked)
            result |= 1u << r.ID;
    *mask = result;
    return 1;
}

// Searches by stored index because sorting may have moved the item; -1 finds nothing and gives
// null.
QTreeWidgetItem* CSelectRow2Dlg::itemOfRow(int row) const
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, rowRole).toInt() == row)
            return tree->topLevelItem(i);
    return nullptr;
}

void CSelectRow2Dlg::fill()
{
    // Changes to the items made while this flag is up are the program's own, and onItemChanged
    // ignores them.
    m_filling = true;
    checkedCount = 0;
    // Remembered as a row index, since clear deletes the item itself.
    const int selectedRow = tree->currentItem() ? tree->currentItem()->data(0, rowRole).toInt() : -1;
    tree->clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(QStringList{rows[i].text});
        item->setData(0, rowRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, rows[i].ticked ? Qt::Checked : Qt::Unchecked);
        if (rows[i].ticked)
            ++checkedCount;
        tree->addTopLevelItem(item);
    }
    if (sortRows)
        tree->sortItems(0, Qt::AscendingOrder);
    if (QTreeWidgetItem* item = itemOfRow(selectedRow))
        tree->setCurrentItem(item);
    m_filling = false;
    updateTitle();
}

void CSelectRow2Dlg::SetCaption(const QString& text)
{
    caption = text;
    updateTitle();
}

void CSelectRow2Dlg::updateTitle()
{
    // Three ticks of at most five read "Selected 3/5"; without a limit only the count is shown.
    const QString count = maxCount == NoLimit ? QStringLiteral("Selected %1").arg(checkedCount)
                                              : QStringLiteral("Selected %1/%2").arg(checkedCount).arg(maxCount);
    setWindowTitle(caption.isEmpty() ? count : caption + QStringLiteral(" - ") + count);
}

void CSelectRow2Dlg::onItemChanged(QTreeWidgetItem* item)
{
    if (m_filling || !item)
        return;
    // Handled once the tree has finished changing the check box: the row
    // clicked, and the row that was current before the click.
    const int row = item->data(0, rowRole).toInt();
    // With row 2 current and a click on row 4, the tree may already have moved: then m_currentRow
    // is 4 and m_previousRow is 2. If it has not, m_currentRow is still 2. Both ways give 2.
    const int previous = (row == m_currentRow) ? m_previousRow : m_currentRow;
    zq::win::postMsg(this, zq::win::WM_SELECTROW_CHECK, zq::win::WPARAM(qint64(previous)), row);
}

zq::win::LRESULT CSelectRow2Dlg::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg != zq::win::WM_SELECTROW_CHECK)
        return 0;
    const int row = int(lParam);
    QTreeWidgetItem* item = itemOfRow(row);
    // The message is handled later, when the rows may have been replaced, so the index is checked
    // again.
    if (!item || row < 0 || row >= rows.size())
        return 0;
    s_SelectRow& r = rows[row];
    // The box is read now rather than taken from the message, and acts only where it differs from
    // the row, so a second message for the same state changes no count.
    const bool nowTicked = item->checkState(0) == Qt::Checked;
    if (nowTicked && !r.ticked) {
        if (checkedCount < maxCount) {
            r.ticked = 1;
            ++checkedCount;
        } else {
            // One tick too many: undone at once.
            m_filling = true;
            // The flag keeps this change from posting a message of its own.
            item->setCheckState(0, Qt::Unchecked);
            m_filling = false;
            if (QTreeWidgetItem* before = itemOfRow(int(qint64(wParam))))
                tree->setCurrentItem(before);
        }
    } else if (!nowTicked && r.ticked) {
        r.ticked = 0;
        --checkedCount;
    }
    updateTitle();
    return 0;
}

void CSelectRow2Dlg::onSelectAll()
{
    // With a maximum set, ticking every row could exceed it, so the button does nothing.
    if (maxCount != NoLimit)
        return;
    for (s_SelectRow& r : rows)
        r.ticked = 1;
    // Recounts the ticks and redraws the boxes from the rows, with no message per row.
    fill();
}

void CSelectRow2Dlg::onClear()
{
    for (s_SelectRow& r : rows)
        r.ticked = 0;
    fill();
}

void CSelectRow2Dlg::onOK()
{
    // Outside the limits nothing happens and the dialog stays open.
    if (minCount <= checkedCount && checkedCount <= maxCount)
        accept();
}

bool CSelectRow2Dlg::event(QEvent* e)
{
    // A click elsewhere confirms the dialog, as a drop-down would.
    // The confirmation is for this run only: closing the dialog deactivates it
    // too, and that must not confirm the next run at once.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) {
        const int run = m_run;
        // Queued, so the dialog is not closed from inside its own deactivation; by then it may be
        // hidden or in another run, hence both tests.
        QMetaObject::invokeMethod(
            this, [this, run] { if (run == m_run && isVisible()) onOK(); }, Qt::QueuedConnection);
    }
    return QDialog::event(e);
}
