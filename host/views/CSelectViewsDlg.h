// CSelectViewsDlg: "Select views" (dialog 406): which rows are selected and in
// which order. Available rows on the left, selected rows on the right.
#pragma once

#include "core/SelectRow.h"

#include <QDialog>
#include <QList>

class CExtListCtrl;

class CSelectViewsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSelectViewsDlg(QWidget* parent = nullptr);

    // The working copy; on OK the result (selected rows first, flag set).
    QList<s_SelectRow> rows;

    void OnInitDialog();
    void MoveToSelected();
    void MoveToAvailable();
    void MoveUp();
    void MoveDown();
    void accept() override;

    CExtListCtrl* Available() const { return m_available; }
    CExtListCtrl* Selected() const { return m_selected; }
    // Row indexes of a list in display order.
    QList<int> Order(CExtListCtrl* list) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Shift(int delta);

    CExtListCtrl* m_available = nullptr;
    CExtListCtrl* m_selected = nullptr;
};

int SelectViews(QList<s_SelectRow>* rows);
