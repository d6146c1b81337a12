// CLoginDlg: choose a profile of the profile file and type its password. It
// closes with OK only once the profile was loaded and decrypted.
#pragma once

#include "host/app/Profile.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

class CLoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CLoginDlg(QWidget* parent = nullptr);

    void SetProfileFile(const QString& path) { m_profileFile = path; }
    const s_Profile& Profile() const { return m_profile; }

    // Fills the list and preselects (also run by exec).
    void Prepare();
    // The OK step; TRUE when the profile loaded (the dialog is then accepted).
    bool TryLogin();

    QComboBox* ProfileList() const { return m_list; }
    QLineEdit* PasswordEdit() const { return m_password; }

    int exec() override;

private:
    QString m_profileFile;
    QStringList m_names;
    s_Profile m_profile;
    QComboBox* m_list;
    QLineEdit* m_password;
};
