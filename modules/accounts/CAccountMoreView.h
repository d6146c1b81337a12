// CAccountMoreView: the page "More" of a simple account, a person or a
// company (view 41506): further contacts, business information, bank
// accounts and the notice. It writes only these columns (and the notice),
// so a save of the kind's form and of this page never undo each other.
#pragma once

#include "modules/accounts/CAccountFormView.h"

class CAccountMoreView : public CAccountFormView {
    Q_OBJECT
public:
    enum : int {
        IdPhone3 = 10726,
        IdMail2 = 10027,
        IdMail3 = 10465,
        IdUrl2 = 10029,
        IdUrl3 = 10470,
        IdOther = 10472,
        IdCompanyID = 10375,
        IdTaxID = 10377,
        IdLegalForm = 10379,
        IdBankAccounts = 10381,
        IdNotice = 11001,
    };
    // BANK_ACCOUNTS is the one wider text column: stored encoded in 2,050
    // bytes, it holds 1,025 characters.
    static constexpr int BankAccountsLength = 1025;

    Q_INVOKABLE explicit CAccountMoreView(QWidget* parent = nullptr);

protected:
    void FillLists() override;
    void ShowAccount(const s_Account& row) override;
    bool ReadControls(s_Account& row) override;
    QWidget* FirstControl() const override { return nullptr; }

private:
    CExtCombo* m_legalForm = nullptr;
};
