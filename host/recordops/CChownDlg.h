// CChownDlg: "Set permissions" for a list of records: which of owner, group
// and lock status are to change, and to what. Also the owner and group lists
// and the owner line that the one-record permissions dialog shares.
#pragma once

#include "host/views/ViewsSupport.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CDynDatabase;
class CExtCombo;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zq::host::recordops {

inline constexpr int OperationOwner = 1;
inline constexpr int OperationGroup = 2;
inline constexpr int OperationLock = 4;

// One item per AUSER row (display value in `language`), keyed by ID.
void FillOwnerList(CDynDatabase& db, CExtCombo& list, std::int64_t language);
// One item per AGROUP row (display value in `language`), keyed by ID.
void FillGroupList(CDynDatabase& db, CExtCombo& list, std::int64_t language);
// " <database>" for the home database of `user`, or " <number> (unknown)".
QString OwnerDatabaseText(CDynDatabase& db, std::int64_t user);
// The owner line: the home database of the chosen owner in `databaseText`,
// the current-user button checked exactly when the chosen owner is the
// current user.
void ShowOwnerLine(CDynDatabase& db, const CExtCombo& owners, QLabel& databaseText, QPushButton& currentUser);
// The current-user button: push-like, checkable, with the shared small icon 79.
QPushButton* MakeCurrentUserButton(QWidget* parent);
// The actual language of the program (0 when none is set).
using zq::host::views::ActualLanguage;

} // namespace zq::host::recordops

class CChownDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChownDlg(CDynDatabase& database, QWidget* parentWidget = nullptr);

    // Fills the dialog from the members and runs it (QDialog::Accepted or Rejected).
    int DoModal();

    std::int64_t owner = 0;
    std::int32_t ownerDatabase = 0;
    std::int64_t group = 0;
    std::int32_t lockValue = 1;  // bit 0: 1 unlock, 0 lock
    std::int32_t operations = 0;

    QCheckBox* changeOwner = nullptr;   // 1766
    CExtCombo* owners = nullptr;        // 1759
    QLabel* databaseLabel = nullptr;    // 1803
    QLabel* databaseText = nullptr;     // 1800
    QPushButton* currentUser = nullptr; // 10139
    QCheckBox* changeGroup = nullptr;   // 1767
    CExtCombo* groups = nullptr;        // 1760
    QCheckBox* changeLock = nullptr;    // 1768
    QRadioButton* lock = nullptr;       // 1801
    QRadioButton* unlock = nullptr;     // 1802

    void OnInitDialog();
    void OnOK();

private:
    void ShowChosenParts();
    void UpdateOwnerLine();
    void SelectCurrentUser();

    CDynDatabase& m_database;
};
