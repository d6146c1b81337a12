// COpportunityStdView: the record form of an opportunity in its record
// window. This form shows the subject and the long text; editing the
// opportunity's fields and products comes with the full form.
#pragma once

#include "ui/frames/CRecordFormView.h"

class QLineEdit;
class QPlainTextEdit;

class COpportunityStdView : public CRecordFormView
{
    Q_OBJECT
public:
    static constexpr int IdSubject = 10119;
    static constexpr int IdText = 1178;

    Q_INVOKABLE explicit COpportunityStdView(QWidget* parent = nullptr);

    void Reload() override;
    // Nothing is edited here: there is nothing to write.
    void Save() override;

private:
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
