// CUserEditView: the user's name in the user's record window.
#include "modules/access/CUserEditView.h"

#include "modules/access/GuardModule.h"

#include "facade/CDynDatabase.h"

#include <QLabel>
#include <QVBoxLayout>

CUserEditView::CUserEditView(QWidget* parent)
    : CRecordFormView(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("userName"));
    layout->addWidget(m_name);
    layout->addStretch();
}

void CUserEditView::Reload()
{
    CRecordFormView::Reload();
    if (CDynDatabase* facade = zq::guard::Facade()) {
        s_AUser user;
        facade->m_tabAUser.GetElement(facade->m_database, facade->rID2ID(GetRegID(), true), user);
        m_name->setText(user.NAME);
    }
    SetModified(0, true, false);
}
