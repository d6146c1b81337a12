// CNoteFormView: what the two note editors share: the note's date and time,
// subject, text and plainly linked records (10301), the reminder block (day,
// reason, responsible person, completed or failed) with the owner toggle
// that hands the note to the responsible person's user, and the save that
// writes the note, its link changes and its registration in one transaction.
// The mail editor adds the sender and the addressees (participants of a
// meeting).
#pragma once

#include "moduletables/CDAOTabNote.h"
#include "ui/frames/CRecordFormView.h"

#include <cstdint>

class CExtDateTimeCtrl;
class CRecordLinkCtrl;
class CRelListCtrl;
class CTimeEdit;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CNoteFormView : public CRecordFormView
{
    Q_OBJECT
public:
    enum : int {
        IdDate = 10411,
        IdTime = 11000,
        IdOtherButton = 11031,
        IdOthers = 11044,
        IdSubjectLabel = 11045,
        IdSubject = 11036,
        IdTextLabel = 11046,
        IdText = 10178,
        IdRemind = 11003,
        IdRemindGroup = 11011,
        IdRemindDateLabel = 11016,
        IdRemindDate = 11022,
        IdReasonLabel = 11013,
        IdReason = 11014,
        IdResponsibleButton = 11034,
        IdResponsible = 11047,
        IdOwnerToggle = 10139,
        IdCompleted = 11049,
        IdFailed = 11050,
        IdFromButton = 11028,
        IdFrom = 11042,
        IdToButton = 11029,
        IdTo = 11043,
    };

    void Reload() override;
    void Save() override;
    bool onCommand(zq::win::UINT id) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    const s_Note& Note() const { return m_note; }

protected:
    // `mail`: the form of mails, calls, meetings and posts (sender and
    // addressee rows); otherwise the form of plain notes.
    CNoteFormView(bool mail, QWidget* parent);
    void OnInitialUpdate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    void MarkChanged();
    // Shows the reminder block while "Re&mind me on" is checked, and the owner
    // toggle from the data: checked when the note's owner user is the
    // responsible account's user.
    void UpdateReminderControls();
    void RemindClicked();
    void LayoutLists();
    bool IsMeeting() const;

    const bool m_mail;
    s_Note m_note;
    bool m_loading = false;

    CExtDateTimeCtrl* m_date = nullptr;
    CTimeEdit* m_time = nullptr;
    QPushButton* m_otherButton = nullptr;
    CRelListCtrl* m_others = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_remind = nullptr;
    QGroupBox* m_remindGroup = nullptr;
    CExtDateTimeCtrl* m_remindDate = nullptr;
    QLineEdit* m_reason = nullptr;
    QPushButton* m_responsibleButton = nullptr;
    CRecordLinkCtrl* m_responsible = nullptr;
    QCheckBox* m_ownerToggle = nullptr;
    QCheckBox* m_completed = nullptr;
    QCheckBox* m_failed = nullptr;
    // The mail form's sender and addressees.
    QPushButton* m_fromButton = nullptr;
    CRecordLinkCtrl* m_from = nullptr;
    QPushButton* m_toButton = nullptr;
    CRelListCtrl* m_to = nullptr;
};
