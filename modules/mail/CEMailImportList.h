// CEMailImportList: the import dialog's list of rows; a click on a row's
// mark (its image) is told apart from a click elsewhere on the row.
#pragma once

#include "ui/CExtListCtrl.h"

#include <QRect>

namespace zq::mail {

class CEMailImportList : public CExtListCtrl
{
    Q_OBJECT
public:
    explicit CEMailImportList(QWidget* parent = nullptr);

signals:
    void markClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Where the row's image is drawn, in the list's viewport; empty when the
// row does not exist.
QRect MarkRect(const QTreeWidget& list, int row);

} // namespace zq::mail
