// CAccountPersonView: the record form of a person (view 41502): the full
// name, composed from its parts while "=" is checked, the name parts and
// titles, date of birth, citizenship, sex, marital status and picture, the
// groups, the residence and the contact.
#pragma once

#include "modules/accounts/CAccountFormView.h"

class CDateEdit;
class QCheckBox;
class QRadioButton;

class CAccountPersonView : public CAccountFormView {
    Q_OBJECT
public:
    enum : int {
        IdFullName = 10427,
        IdCompose = 11019,
        IdTitleBefore = 10013,
        IdTitleAfter = 10017,
        IdPrename = 10005,
        IdLastname = 10723,
        IdBirthname = 10006,
        IdBirthDate = 10008,
        IdCitizenship = 10721,
        IdMale = 10428,
        IdFemale = 10168,
        IdMaritalStatus = 10722,
        IdPicture = 10160,
    };
    // SET0: bit 0 set for a woman, bit 4 set while the full name is composed.
    static constexpr std::int32_t FemaleBit = 0x01;
    static constexpr std::int32_t ComposedBit = 0x10;

    Q_INVOKABLE explicit CAccountPersonView(QWidget* parent = nullptr);

    // While "=" is checked: the full name from the title and name edits, and
    // the full-name edit read-only; otherwise the edit becomes writable.
    void ComposeFullName();

protected:
    void FillLists() override;
    void ShowAccount(const s_Account& row) override;
    bool ReadControls(s_Account& row) override;
    QWidget* FirstControl() const override;

private:
    QLineEdit* m_fullName = nullptr;
    QCheckBox* m_compose = nullptr;
    CDateEdit* m_birthDate = nullptr;
    CExtCombo* m_citizenship = nullptr;
    CExtCombo* m_marital = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
};
