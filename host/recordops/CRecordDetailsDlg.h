// CRecordDetailsDlg: "Record details" for developers. Every column of one
// record's REGISTRATION row, looked up by RID or by rID, with buttons that
// list the record's graph and open its shares. Used modally, or as the one
// modeless window the record details reuse.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

#include <QDialog>
#include <QString>

#include <map>

class QLineEdit;

class CRecordDetailsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRecordDetailsDlg(QWidget* parentWidget = nullptr);

    // Holds the RID and runs the dialog modally.
    int DoModal(const QString& rid);
    // Holds the RID, fills the window, shows it and brings it to the top.
    void ShowModeless(const QString& rid);

    // The field with that control ID (null when there is none).
    QLineEdit* Field(int id) const;

    // "&1. RID", "&2. (RID) primary", "RID &all", "&Shares".
    void OnLookupRid();
    void OnLookupPrimary();
    void OnListGraph();
    void OnShares();

    // The RID shown.
    QString rid;

    // Enter does not close the dialog.
    void accept() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    // Reads the held RID's registration row into the fields; FALSE (fields
    // kept) when there is none.
    bool Fill();
    QLineEdit* AddField(int row, int column, const QString& label, int id);

    std::map<int, QLineEdit*> m_fields;
};
