// CAccountCompanyView: the record form of a company (view 41503): name and
// additional name, company and tax IDs, legal form, "VAT payer" and the logo,
// the groups, the residence and the contact.
#pragma once

#include "modules/accounts/CAccountFormView.h"

class QCheckBox;

class CAccountCompanyView : public CAccountFormView {
    Q_OBJECT
public:
    enum : int {
        IdFullName = 10007,
        IdNameDetail = 10008,
        IdCompanyID = 10375,
        IdTaxID = 10377,
        IdLegalForm = 10379,
        IdVatPayer = 10722,
        IdLogo = 10551,
    };
    // SET0 bit 1: the company pays VAT.
    static constexpr std::int32_t VatPayerBit = 0x02;

    Q_INVOKABLE explicit CAccountCompanyView(QWidget* parent = nullptr);

protected:
    void FillLists() override;
    void ShowAccount(const s_Account& row) override;
    bool ReadControls(s_Account& row) override;
    QWidget* FirstControl() const override;

private:
    CExtCombo* m_legalForm = nullptr;
    QCheckBox* m_vatPayer = nullptr;
};
