// CDiaryFilterDlg: the diary filter dialog (11009 "Diary filter"): the
// filter's name, whose records (the logged-in user or another account
// picked with "&Select") and the check boxes of its bits.
#pragma once

#include "modules/diary/DiaryFilter.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq::diary {

class CDiaryFilterDlg : public QDialog
{
    Q_OBJECT
public:
    enum : int { IdName = 10097, IdMe = 10060, IdOther = 10061, IdSelect = 10066, IdAccount = 10076 };

    CDiaryFilterDlg(const s_DiaryFilter& filter, QWidget* parent = nullptr);
    const s_DiaryFilter& Filter() const { return m_filter; }

    void accept() override;

private:
    void UpdateOther();
    void ShowAccount();
    void Select();

    s_DiaryFilter m_filter;
    QLineEdit* m_name = nullptr;
    QRadioButton* m_me = nullptr;
    QRadioButton* m_other = nullptr;
    QPushButton* m_select = nullptr;
    QLabel* m_account = nullptr;
    std::map<int, QCheckBox*> m_bits;  // bit -> check box
};

} // namespace zq::diary
