// The property sheet of the profile editor: pages "Profile", "Database",
// "Exchange via shared directories" and "Exchange via SSH server" over one
// edited profile. A page takes its values back and checks them when the user
// leaves it or confirms the sheet.
#pragma once

#include "host/app/Profile.h"

#include "ui/CPropertySheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace zq::app {

class ProfileSheet : public CPropertySheet
{
    Q_OBJECT
public:
    explicit ProfileSheet(const s_Profile& profile, QWidget* parent = nullptr);

    const s_Profile& Edited() const { return m_edited; }
    // The controls of a page by their dialog IDs.
    QWidget* Control(int page, int id) const;

    // Page checks (they show their message): TRUE when the page may be left.
    bool LeaveProfilePage();
    bool LeaveDatabasePage();
    bool LeaveSharedPage();
    bool LeaveSshPage();
    // The connection test of the "Database" page; returns the message shown.
    QString TestConnection();

protected:
    bool LeavePage(int page) override;
    void EnterPage(int page) override;

private:
    QWidget* ProfilePage();
    QWidget* DatabasePage();
    QWidget* SharedPage();
    QWidget* SshPage();

    s_Profile m_edited;
};

} // namespace zq::app
