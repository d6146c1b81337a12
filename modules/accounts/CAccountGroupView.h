// CAccountGroupView: the record form of a group of accounts (view 41505):
// the groups it belongs to, its name, country and address, and its notice,
// which takes the room left below.
#pragma once

#include "modules/accounts/CAccountFormView.h"

class CAccountGroupView : public CAccountFormView {
    Q_OBJECT
public:
    enum : int { IdFullName = 10427, IdAddress = 10014, IdNotice = 11001 };

    Q_INVOKABLE explicit CAccountGroupView(QWidget* parent = nullptr);

protected:
    void ShowAccount(const s_Account& row) override;
    bool ReadControls(s_Account& row) override;
    QWidget* FirstControl() const override;
};
