// CAccountSimpleView: the simple account's controls and columns.
#include "modules/accounts/CAccountSimpleView.h"

#include "modules/accounts/AccountFormSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace zq::accounts;

// Builds the short form of a simple account and exchanges the full name and the address with an
// s_Account row. The notice goes one way only, from the row into a label. The constructor creates
// the controls that the other methods then use, by pointer or by id.
CAccountSimpleView::CAccountSimpleView(QWidget* parent)
    : CAccountFormView(parent, u"CAccountSimpleView::Save")
{
    setObjectName(QStringLiteral("simpleAccountForm"));
    QGridLayout* grid = BuildKindForm(QStringLiteral("About"));
    m_fullName = AddLine(grid, 0, 0, QStringLiteral("Full name"), IdFullName);
    grid->addWidget(new QLabel(QStringLiteral("Notice"), this), 1, 0, Qt::AlignTop);
    m_notice = AccountControl(new QLabel(this), IdNotice);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_notice, 1, 1);
    grid->setRowStretch(2, 1);
    TrackChanges();
}

QWidget* CAccountSimpleView::FirstControl() const { return m_fullName; }

void CAccountSimpleView::ShowAccount(const s_Account& row)
{
    SetLine(IdFullName, row.NAME);
    ShowAddress(row);
    // The notice is edited elsewhere; the form only shows it.
    m_notice->setText(NoticeText(row.OTHER));
}

bool CAccountSimpleView::ReadControls(s_Account& row)
{
    // Only the name and the address are written; OTHER keeps the value the row came with, since
    // the label offers nothing to read back.
    row.NAME = Line(IdFullName);
    ReadAddress(row);
    return true;
}
