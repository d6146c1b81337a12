// The pane "Opportunities" of an account's record window.
#include "modules/opportunities/COpportunityChildView.h"

#include <QLabel>
#include <QVBoxLayout>

COpportunityChildView::COpportunityChildView(QWidget* parent)
    : CFrameView(parent)
{
    setObjectName(QStringLiteral("accountOpportunities"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Opportunities"), this));
    layout->addStretch();
}
