// CConfirmDeleteDlg: "Confirm deletion", which asks how the selected records
// are to be deleted: removed from the record they are linked to, or removed
// completely from the database. It names the records it is asked about.
#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QRadioButton;
class CDynDatabase;

class CConfirmDeleteDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConfirmDeleteDlg(CDynDatabase* database, QWidget* parentWidget = nullptr);

    // Runs the dialog for the records linked to `parent` (0: none); answers
    // QDialog::Accepted with `choice` set, or Rejected.
    int DoModal(std::int64_t parent, int count);

    // The names shown: the first ten, then "and N more".
    static constexpr int NamesShown = 10;

    std::int64_t parent = 0;
    int count = 0;
    int choice = 0;  // 0 remove from destination, 1 complete removal
    // The records asked about, named under the question (set before DoModal).
    std::vector<std::int64_t> records;

    QLabel* question = nullptr;
    QListWidget* names = nullptr;
    QRadioButton* fromDestination = nullptr;
    QRadioButton* complete = nullptr;

private:
    void OnInitDialog();
    void OnOK();

    CDynDatabase* m_database;
};
