// The tabbed sheet.
#include "ui/CPropertySheet.h"

#include <QDialogButtonBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

// The sheet keeps its own page number, m_current, beside the tab widget's, so when the tab has
// already changed it can still ask the old page and go back if LeavePage refuses. Derived sheets
// add their pages through Tabs and then call StartPages.
CPropertySheet::CPropertySheet(QWidget* parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int next) {
        // Adding the first tab reports index 0, which equals m_current, so that page is entered by
        // StartPages instead.
        if (next == m_current)
            return;
        if (!LeavePage(m_current)) {
            // Keeps the way back from counting as another page change.
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(m_current);
            return;
        }
        m_current = next;
        EnterPage(next);
    });
}

void CPropertySheet::StartPages()
{
    m_current = 0;
    if (m_tabs->count() > 0)
        EnterPage(0);
}

bool CPropertySheet::LeavePage(int) { return true; }
void CPropertySheet::EnterPage(int) {}
void CPropertySheet::Closing(int) {}

void CPropertySheet::done(int result)
{
    // Cancel does not ask the page.
    if (result == QDialog::Accepted && m_tabs->count() > 0 && !LeavePage(m_current))
        return;
    Closing(result);
    QDialog::done(result);
}
