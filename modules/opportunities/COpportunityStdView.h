// COpportunityStdView: the record form of an opportunity in its record
// window: client, responsible, start and remind dates, status, the closed
// mark, the product classes, subject and long text. A check box hands the
// record to the user of the responsible account. The save writes the
// OPPORTUNITY row, its OPPORTUNITY_PRODUCT rows and (when the owner changed)
// the REGISTRATION row in one transaction; a failed save changes nothing and
// keeps the input.
#pragma once

#include "moduletables/CDAOTabOpportunity.h"

#include "core/ExtArrays.h"
#include "ui/frames/CRecordFormView.h"

#include <cstdint>

class CExtCombo;
class CExtDateTimeCtrl;
class CRecordLinkCtrl;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class COpportunityStdView : public CRecordFormView
{
    Q_OBJECT
public:
    enum : int {
        IdClientButton = 11031,
        IdClient = 11043,
        IdResponsibleButton = 11028,
        IdResponsible = 11042,
        IdOwner = 10139,
        IdStartLabel = 11102,
        IdStartDate = 10053,
        IdRemindLabel = 11103,
        IdRemindDate = 10054,
        IdProductsButton = 11032,
        IdProducts = 10001,
        IdStatusLabel = 11104,
        IdStatus = 1013,
        IdClosed = 10000,
        IdSubjectLabel = 11106,
        IdSubject = 10119,
        IdText = 1178,
    };
    // Makes the form apply its layout to its current size again.
    static constexpr unsigned WmRelayout = 1801;
    // What SUBJECT and the encoded TEXT hold, in characters.
    static constexpr int SubjectLength = 255;
    static constexpr int TextLength = 1025;

    Q_INVOKABLE explicit COpportunityStdView(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;
    bool onCommand(zq::win::UINT id) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    const s_Opportunity& Opportunity() const { return m_opportunity; }
    const CExtIDArray& Products() const { return m_products; }

protected:
    void OnInitialUpdate() override;

private:
    void BuildControls();
    void ConnectControls();
    void MarkChanged();
    // The product classes picked in the host's row-selection dialog.
    void OnProducts();
    void ShowProducts();
    // The owner box: enabled with a responsible, set when the record's owner
    // is the responsible's user.
    void UpdateOwnerCheck();

    s_Opportunity m_opportunity;
    CExtIDArray m_products;
    bool m_loading = false;

    QPushButton* m_clientButton = nullptr;
    CRecordLinkCtrl* m_client = nullptr;
    QPushButton* m_responsibleButton = nullptr;
    CRecordLinkCtrl* m_responsible = nullptr;
    QCheckBox* m_owner = nullptr;
    CExtDateTimeCtrl* m_startDate = nullptr;
    CExtDateTimeCtrl* m_remindDate = nullptr;
    QPushButton* m_productsButton = nullptr;
    QPlainTextEdit* m_productNames = nullptr;
    CExtCombo* m_status = nullptr;
    QCheckBox* m_closed = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
