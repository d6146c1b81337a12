// CNewPermissionsDlg: "Set permissions" for the one record of a record
// window: owner, group and "Lock after save", edited in the caller's copy of
// the registration row (nothing is written to the database here).
#pragma once

#include "catalogue/CDAOTabRegistration.h"

#include <QDialog>

class CDynDatabase;
class CExtCombo;
class QCheckBox;
class QLabel;
class QPushButton;

class CNewPermissionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNewPermissionsDlg(CDynDatabase& database, QWidget* parentWidget = nullptr);

    // Fills the dialog from `registration` and runs it (QDialog::Accepted or Rejected).
    int DoModal();

    s_Registration registration;

    CExtCombo* owners = nullptr;        // 1759
    CExtCombo* groups = nullptr;        // 1760
    QLabel* databaseText = nullptr;     // 1800
    QCheckBox* lockAfterSave = nullptr; // 1745
    QPushButton* currentUser = nullptr; // 10139

    void OnInitDialog();
    void OnOK();

private:
    void UpdateOwnerLine();
    void SelectCurrentUser();

    CDynDatabase& m_database;
};
