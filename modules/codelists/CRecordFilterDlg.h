// CRecordFilterDlg: the "Filter" dialog (7059) on a record filter: its name,
// the kinds of records to find and the kinds of parents they must not have
// (two trees of the OBJECT rows, the filter's kinds checked), and whose
// records: the logged user's, another owner's (picked with "&Select") or
// everybody's. It opens showing the filter it edits.
#pragma once

#include "modules/codelists/RecordFilter.h"

#include <QDialog>

class CTreeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq::codelists {

class CRecordFilterDlg : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IdName = 10427,
        IdTypes = 10717,
        IdParentTypes = 10718,
        IdLoggedUser = 10060,
        IdOther = 10061,
        IdAll = 10059,
        IdSelect = 10066,
        IdOwnerText = 10076,
    };

    explicit CRecordFilterDlg(QWidget* parent = nullptr);

    // The filter shown; after OK the edited one.
    void SetFilter(const s_RecordFilter& filter);
    const s_RecordFilter& Filter() const { return m_filter; }

    void accept() override;

private:
    void FillTree(CTreeEdit& tree, const CArrayEx<std::int64_t, std::int64_t>& checked);
    void OwnerModeClicked();
    void SelectOwner();

    s_RecordFilter m_filter;
    QLineEdit* m_name = nullptr;
    CTreeEdit* m_types = nullptr;
    CTreeEdit* m_parentTypes = nullptr;
    QRadioButton* m_loggedUser = nullptr;
    QRadioButton* m_other = nullptr;
    QRadioButton* m_all = nullptr;
    QPushButton* m_select = nullptr;
    QLabel* m_ownerText = nullptr;
};

} // namespace zq::codelists
