// CNewDatabaseDlg: "New database", the number and name of a database row to
// add. OK takes only a whole number as the number.
#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;

class CNewDatabaseDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IdNumber = 11294;
    static constexpr int IdName = 11295;

    explicit CNewDatabaseDlg(QWidget* parent = nullptr);

    // Shows the dialog with these values; TRUE on OK (the entered values kept).
    bool Run();
    std::int32_t m_dbID = 0;
    QString m_name;

    void accept() override;

private:
    QLineEdit* m_number = nullptr;
    QLineEdit* m_nameEdit = nullptr;
};
