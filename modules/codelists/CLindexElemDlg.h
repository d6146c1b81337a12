// CLindexElemDlg: "Change" (7062), one element of an index list: its value
// (digits only) and its text.
#pragma once

#include "catalogue/CDAOTabLindex.h"

#include <QDialog>

class QLineEdit;

namespace zq::codelists {

// The number typed in a digits-only edit: 0 when empty; false (and a message
// naming `what`) when it does not fit a 32-bit integer.
bool ReadIndexNumber(const QString& text, const QString& what, std::int32_t& out);

} // namespace zq::codelists

class CLindexElemDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IdValue = 10012;
    static constexpr int IdText = 10011;

    // Shows the element's value and text; OK puts them back into it.
    explicit CLindexElemDlg(const s_LindexElem& element, QWidget* parent = nullptr);
    const s_LindexElem& Element() const { return m_element; }

    void accept() override;

private:
    s_LindexElem m_element;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_text = nullptr;
};
