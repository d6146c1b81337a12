// CSelectRow2Dlg: tick rows in a list of check boxes, between a lower and an
// upper bound on the number ticked; the title shows the count. It behaves
// like a drop-down: losing activation confirms it (within the bounds).
#pragma once

#include "platform/qtlayer/WindowMessages.h"
#include "core/SelectRow.h"

#include <QDialog>
#include <QList>

struct s_EnumItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSelectRow2Dlg : public QDialog, public zq::win::MsgTarget {
    Q_OBJECT
public:
    static constexpr unsigned NoLimit = 0xFFFFFFFFu;
    static constexpr int TreeId = 1591;
    static constexpr int SelectAllId = 1183;
    static constexpr int ClearId = 1184;

    explicit CSelectRow2Dlg(QWidget* parent = nullptr);

    // 1 when confirmed (the caller's rows are replaced by the edited ones), else 2.
    virtual int Select(QList<s_SelectRow>& rows, unsigned minCount, unsigned maxCount,
                       const QList<s_SelectRow>* extraRows = nullptr, int sortRows = 0);
    // One row per entry (until a negative value); ticked when bit `value` of
    // the mask is set. 1 and the rebuilt mask when confirmed, else 2 and the
    // mask unchanged. Values beyond bit 31 cannot be in a mask: they are left
    // out and logged.
    virtual int SelectEnumBits(const s_EnumItem* table, unsigned* mask, unsigned minCount, unsigned maxCount,
                               int unused = 0);

    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    unsigned CheckedCount() const { return checkedCount; }
    // Says what is chosen: the title reads "<caption> - Selected 1/1".
    void SetCaption(const QString& text);
    void SetSortRows(int sort) { sortRows = sort; }

protected:
    bool event(QEvent* e) override;

private:
    void fill();
    void updateTitle();
    void onItemChanged(QTreeWidgetItem* item);
    void onSelectAll();
    void onClear();
    void onOK();
    QTreeWidgetItem* itemOfRow(int row) const;

    QList<s_SelectRow> rows;
    QList<s_SelectRow> extraRows;
    unsigned minCount = 0;
    unsigned maxCount = NoLimit;
    unsigned checkedCount = 0;
    int sortRows = 0;
    QString caption;
    QTreeWidget* tree = nullptr;
    bool m_filling = false;
    int m_currentRow = -1;
    int m_previousRow = -1;
    int m_run = 0;  // counts runs, so that a late confirmation finds its own
};
