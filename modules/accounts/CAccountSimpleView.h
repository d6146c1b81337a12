// CAccountSimpleView: the record form of a simple account (view 41501): the
// full name, the notice shown read-only, the groups, the residence and the
// contact.
#pragma once

#include "modules/accounts/CAccountFormView.h"

class QLabel;

class CAccountSimpleView : public CAccountFormView {
    Q_OBJECT
public:
    enum : int { IdFullName = 10427, IdNotice = 11000 };

    Q_INVOKABLE explicit CAccountSimpleView(QWidget* parent = nullptr);

protected:
    void ShowAccount(const s_Account& row) override;
    bool ReadControls(s_Account& row) override;
    QWidget* FirstControl() const override;

private:
    QLineEdit* m_fullName = nullptr;
    QLabel* m_notice = nullptr;
};
