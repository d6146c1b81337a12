// CNoteMainView: the plain note editor (view 37519 "Note text", opened by
// view ID only): the note's date, text and reminder, without links, subject
// or responsible person. It alone refuses a reminder that is both completed
// and failed. Its save writes the note and the note's registration (owner,
// group, lock and language as the form holds them) in one transaction.
#pragma once

#include "moduletables/CDAOTabNote.h"
#include "ui/frames/CRecordFormView.h"

class CExtDateTimeCtrl;
class CTimeEdit;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

class CNoteMainView : public CRecordFormView
{
    Q_OBJECT
public:
    enum : int {
        IdDate = 10411,
        IdTime = 11000,
        IdText = 10178,
        IdRemind = 11003,
        IdRemindGroup = 11011,
        IdRemindDate = 11022,
        IdReasonLabel = 11013,
        IdReason = 11014,
        IdCompleted = 11025,
        IdFailed = 11026,
    };

    Q_INVOKABLE explicit CNoteMainView(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;

private:
    void MarkChanged();
    // Shows the block while "Re&mind me on" is checked and sets its controls
    // from the stored note (a note without a reminder day takes its date).
    void UpdateReminderControls();

    s_Note m_note;
    bool m_loading = false;
    CExtDateTimeCtrl* m_date = nullptr;
    CTimeEdit* m_time = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_remind = nullptr;
    QGroupBox* m_remindGroup = nullptr;
    CExtDateTimeCtrl* m_remindDate = nullptr;
    QLineEdit* m_reason = nullptr;
    QCheckBox* m_completed = nullptr;
    QCheckBox* m_failed = nullptr;
};
