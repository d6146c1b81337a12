// CTaskSimpleView: the record form of a simple task (view 37007): start day
// and time, duration, an optional reminder (the bell), status, priority, the
// subject and the record's creator. No accounts, links or end date. The save
// writes the TASK row and, when the permissions changed, the REGISTRATION
// row in one transaction.
#pragma once

#include "moduletables/CDAOTabTask.h"
#include "ui/frames/CRecordFormView.h"

class CExtCombo;
class CExtDateTimeCtrl;
class CTimeEdit;
class QCheckBox;
class QLabel;
class QPlainTextEdit;

class CTaskSimpleView : public CRecordFormView {
    Q_OBJECT
public:
    enum : int {
        IdStartLabel = 1056,
        IdStartDate = 10053,
        IdTimeLabel = 1061,
        IdTime = 1755,
        IdDurationLabel = 1062,
        IdDuration = 1756,
        IdBell = 10084,
        IdRemind = 1723,
        IdRemindAfter = 10085,
        IdStatusLabel = 1057,
        IdStatus = 1013,
        IdPriorityLabel = 1058,
        IdPriority = 1722,
        IdSubject = 1178,
        IdCreatorLabel = 1064,
        IdCreator = 10040,
    };
    // SUBJECT is 255 characters wide.
    static constexpr int SubjectLength = 255;

    Q_INVOKABLE explicit CTaskSimpleView(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;

protected:
    void OnInitialUpdate() override;

private:
    void UpdateBell();
    void MarkChanged();

    s_Task m_task;
    bool m_bell = false;
    bool m_loading = false;
    CExtDateTimeCtrl* m_date = nullptr;
    CTimeEdit* m_time = nullptr;
    CExtCombo* m_duration = nullptr;
    QCheckBox* m_bellBox = nullptr;
    CExtCombo* m_remind = nullptr;
    QLabel* m_remindAfter = nullptr;
    CExtCombo* m_status = nullptr;
    CExtCombo* m_priority = nullptr;
    QPlainTextEdit* m_subject = nullptr;
    QLabel* m_creator = nullptr;
};
