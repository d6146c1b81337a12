// The record form of an opportunity: its subject and long text.
#include "modules/opportunities/COpportunityStdView.h"

#include "modules/opportunities/DealsModule.h"

#include "moduletables/CDAOTabOpportunity.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zq::deals;

COpportunityStdView::COpportunityStdView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("opportunityForm"));
    auto* layout = new QGridLayout(this);
    m_subject = new QLineEdit(this);
    m_subject->setReadOnly(true);
    zq::win::setCtrlId(m_subject, IdSubject);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    zq::win::setCtrlId(m_text, IdText);
    layout->addWidget(new QLabel(QStringLiteral("Subject"), this), 0, 0);
    layout->addWidget(m_subject, 0, 1);
    layout->addWidget(m_text, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
}

void COpportunityStdView::Reload()
{
    CRecordFormView::Reload();
    s_Opportunity row;
    if (State().facade && State().opportunities) {
        const std::int64_t id = State().facade->RElem2ID(Registration(), true);
        if (id > 0)
            row = State().opportunities->Get(State().facade->m_database, id);
    }
    m_subject->setText(row.SUBJECT);
    m_text->setPlainText(row.TEXT);
    SetModified(0, true, false);
}

void COpportunityStdView::Save()
{
    SetModified(0, true, true);
}
