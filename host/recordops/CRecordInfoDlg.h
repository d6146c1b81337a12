// CRecordInfoDlg: "Record details" for users. Shows the bookkeeping of one
// record read-only: creator, times, default language, object type, access
// rights, name and RID.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class CRecordInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRecordInfoDlg(QWidget* parentWidget = nullptr);

    // Fills the controls from `registration` and runs the dialog modally.
    int DoModal();

    s_Registration registration;

private:
    void OnInitDialog();
    QLabel* AddRow(int row, const QString& label, int id);

    QLabel* m_creator = nullptr;
    QLabel* m_created = nullptr;
    QLabel* m_changed = nullptr;
    QLabel* m_language = nullptr;
    QLabel* m_objectType = nullptr;
    QLabel* m_rights = nullptr;
    QLabel* m_name = nullptr;
    QLineEdit* m_rid = nullptr;
};
