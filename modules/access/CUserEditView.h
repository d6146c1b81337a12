// CUserEditView: the form of a user's record window (view 43507). It shows
// the user's name; editing the user comes with the user form.
#pragma once

#include "ui/frames/CRecordFormView.h"

class QLabel;

class CUserEditView : public CRecordFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CUserEditView(QWidget* parent = nullptr);

    void Reload() override;
    // Nothing here can be changed, so nothing is written.
    void Save() override { SetModified(0, true, true); }

private:
    QLabel* m_name = nullptr;
};
