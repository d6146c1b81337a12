// CAccountEmployeeView: the page "Employee" (view 41509), which no record
// window of this installation places: its "&User" button and a text, no
// data. It reads and writes nothing and never holds changes.
#pragma once

#include "ui/frames/CRecordFormView.h"

class CAccountEmployeeView : public CRecordFormView {
    Q_OBJECT
public:
    enum : int { IdUser = 11003, IdText = 11004 };

    Q_INVOKABLE explicit CAccountEmployeeView(QWidget* parent = nullptr);

    void Reload() override;
    // Nothing to write: the flags are cleared.
    void Save() override;
};
