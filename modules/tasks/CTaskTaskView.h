// CTaskTaskView: the record form of a task and of a recurrent task (views
// 37008 and 37018): subject, text, start, end or duration, status and
// priority, the responsible and the supervisor account, further linked
// records (3501), and for an override task its recurrent task. Two check
// boxes hand the record to the user of the responsible or the supervisor.
// The save writes the TASK row, the other links and, when the permissions
// changed, the REGISTRATION row in one transaction. The reminder and
// activity boxes are hidden and never stored.
#pragma once

#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"
#include "ui/frames/CRecordFormView.h"

#include <cstdint>

class CExtCombo;
class CExtDateTimeCtrl;
class CRecordLinkCtrl;
class CRelListCtrl;
class CTimeEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CTaskTaskView : public CRecordFormView {
    Q_OBJECT
public:
    enum : int {
        IdResponsibleButton = 11028,
        IdResponsible = 11042,
        IdResponsibleOwner = 10139,
        IdSupervisorButton = 11029,
        IdSupervisor = 11043,
        IdSupervisorOwner = 10133,
        IdOtherButton = 11031,
        IdOthers = 11044,
        IdStartLabel = 10131,
        IdStartDate = 10053,
        IdStartTimeLabel = 10141,
        IdStartTime = 1755,
        IdDurationRadio = 10123,
        IdDuration = 1756,
        IdEndRadio = 10124,
        IdEndDate = 10054,
        IdEndTimeLabel = 1063,
        IdEndTime = 1757,
        IdRemindLabel = 10144,
        IdRemind = 10125,
        IdRemindAfter = 10145,
        IdStatusLabel = 10143,
        IdStatus = 1013,
        IdPriorityLabel = 10142,
        IdPriority = 1722,
        IdActivityLabel = 1059,
        IdActivity = 1724,
        IdSubjectLabel = 10147,
        IdSubject = 10119,
        IdText = 1178,
        IdParentLabel = 10126,
        IdParent = 11045,
    };
    static constexpr int SubjectLength = 255;
    static constexpr int TextLength = 1025;

    Q_INVOKABLE explicit CTaskTaskView(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;
    bool onCommand(zq::win::UINT id) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    const s_Task& Task() const { return m_task; }

protected:
    void OnInitialUpdate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    void UpdateControls();
    void MarkChanged();
    void OnDateChanged();
    void LayoutOthers();
    bool IsRecurrent() const;
    bool IsOverride() const;

    s_Task m_task;
    CTaskRecurrenceArray m_parents;
    bool m_loading = false;

    CRecordLinkCtrl* m_responsible = nullptr;
    CRecordLinkCtrl* m_supervisor = nullptr;
    CRecordLinkCtrl* m_parent = nullptr;
    CRelListCtrl* m_others = nullptr;
    QPushButton* m_responsibleButton = nullptr;
    QPushButton* m_supervisorButton = nullptr;
    QPushButton* m_otherButton = nullptr;
    QCheckBox* m_responsibleOwner = nullptr;
    QCheckBox* m_supervisorOwner = nullptr;
    QLabel* m_startLabel = nullptr;
    CExtDateTimeCtrl* m_startDate = nullptr;
    CTimeEdit* m_startTime = nullptr;
    QRadioButton* m_durationRadio = nullptr;
    QRadioButton* m_endRadio = nullptr;
    CExtCombo* m_duration = nullptr;
    CExtDateTimeCtrl* m_endDate = nullptr;
    QLabel* m_endTimeLabel = nullptr;
    CTimeEdit* m_endTime = nullptr;
    CExtCombo* m_remind = nullptr;
    CExtCombo* m_status = nullptr;
    CExtCombo* m_priority = nullptr;
    CExtCombo* m_activity = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_parentLabel = nullptr;
};
