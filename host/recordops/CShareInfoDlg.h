// CShareInfoDlg: "Share information", the replication state of one record
// towards one remote database (its TRANSFER row). Changes nothing.
#pragma once

#include "catalogue/CDAOTabExportPair.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <map>

class CExtCombo;
class QLineEdit;
class QPushButton;

class CShareInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CShareInfoDlg(QWidget* parentWidget = nullptr);

    // Runs modally for the record, starting from the TRANSFER row with that
    // ID (0: none).
    int DoModal(std::int64_t recordID, std::int64_t startTransferID);

    // The field with that control ID (null when none).
    QLineEdit* Field(int id) const;
    CExtCombo* Databases() const { return m_databases; }
    QPushButton* ShareRidButton() const { return m_shareRidButton; }

    // "&OK" and Enter fill the dialog again and leave it open.
    void accept() override { Fill(); }
    void OnShareRid();
    void OnRid();

    std::int64_t rID = 0;
    std::int64_t transferID = 0;
    s_Transfer transfer;
    QString shareRID;

private:
    void OnInitDialog();
    void FillDatabases(std::int64_t preselect);
    void Fill();
    QLineEdit* AddField(int row, int column, const QString& label, int id);

    CExtCombo* m_databases = nullptr;
    QPushButton* m_shareRidButton = nullptr;
    std::map<int, QLineEdit*> m_fields;
};
