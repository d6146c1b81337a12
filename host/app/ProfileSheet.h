// The property sheet of the profile editor: pages "Profile", "Database",
// "Exchange via shared directories" and "Exchange via SSH server" over one
// edited profile. A page takes its values back and checks them when the user
// leaves it or confirms the sheet.
#pragma once

#include "host/app/Profile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace zq::app {

class ProfileSheet : public QDialog
{
    Q_OBJECT
public:
    explicit ProfileSheet(const s_Profile& profile, QWidget* parent = nullptr);

    const s_Profile& Edited() const { return m_edited; }
    QTabWidget* Tabs() const { return m_tabs; }
    // The controls of a page by their dialog IDs.
    QWidget* Control(int page, int id) const;

    // Page checks (they show their message): TRUE when the page may be left.
    bool LeaveProfilePage();
    bool LeaveDatabasePage();
    bool LeaveSharedPage();
    bool LeaveSshPage();
    // The connection test of the "Database" page; returns the message shown.
    QString TestConnection();

    void done(int result) override;

private:
    void Fill(int page);
    bool Leave(int page);
    QWidget* ProfilePage();
    QWidget* DatabasePage();
    QWidget* SharedPage();
    QWidget* SshPage();

    s_Profile m_edited;
    QTabWidget* m_tabs;
    int m_current = 0;
};

} // namespace zq::app
