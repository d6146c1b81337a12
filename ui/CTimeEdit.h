// CTimeEdit: an editable choice of times (its edit part takes typed times,
// its list offers the usual ones).
#pragma once

#include <QComboBox>

class CTimeEdit : public QComboBox {
    Q_OBJECT
public:
    explicit CTimeEdit(QWidget* parent = nullptr);
};
