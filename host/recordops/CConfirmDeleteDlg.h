// CConfirmDeleteDlg: "Confirm deletion", which asks how the selected records
// are to be deleted: removed from the record they are linked to, or removed
// completely from the database.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QRadioButton;
class CDynDatabase;

class CConfirmDeleteDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConfirmDeleteDlg(CDynDatabase* database, QWidget* parentWidget = nullptr);

    // Runs the dialog for the records linked to `parent` (0: none); answers
    // QDialog::Accepted with `choice` set, or Rejected.
    int DoModal(std::int64_t parent, int count);

    std::int64_t parent = 0;
    int count = 0;
    int choice = 0;  // 0 remove from destination, 1 complete removal

    QLabel* question = nullptr;
    QRadioButton* fromDestination = nullptr;
    QRadioButton* complete = nullptr;

private:
    void OnInitDialog();
    void OnOK();

    CDynDatabase* m_database;
};
