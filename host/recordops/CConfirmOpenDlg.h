// CConfirmOpenDlg: "Confirm operation", which asks whether all the selected
// records are to be opened or only the active one.
#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;

class CConfirmOpenDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConfirmOpenDlg(QWidget* parentWidget = nullptr);

    // Fills the controls from `count` and `choice`, runs the dialog and
    // answers QDialog::Accepted with `choice` set, or Rejected.
    int DoModal();

    int count = 0;
    int choice = 0;  // 0 open all records, 1 the active record only

    QLabel* question = nullptr;
    QRadioButton* openAll = nullptr;
    QRadioButton* activeOnly = nullptr;

private:
    void OnInitDialog();
    void OnOK();
};
