// CDynPreferences: page registration, the sheet, listing and removal.
#include "host/CDynPreferences.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace zq::host;

CDynPreferences::~CDynPreferences()
{
    // Widgets may only go while the application exists; at process exit after
    // it, the pages are left to the operating system.
    if (!QApplication::instance()) {
        for (auto& entry : m_pages)
            (void)entry.page.release();
    }
}

bool CDynPreferences::Add(int pageID, QWidget* page)
{
    if (Find(pageID) >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynPreferences::Add"), LevelWarning, u"Preference page with ID %i already exists", pageID);
        return false;
    }
    m_index.emplace(pageID, static_cast<int>(m_pages.size()));
    m_pages.push_back({pageID, std::unique_ptr<QWidget>(page)});
    return true;
}

int CDynPreferences::Find(int pageID) const
{
    const auto it = m_index.find(pageID);
    return it == m_index.end() ? -1 : it->second;
}

int CDynPreferences::ShowSheet(QWidget* parent)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDialog sheet(parent);
    sheet.setWindowTitle(QStringLiteral("Preferences"));
    auto* tabs = new QTabWidget(&sheet);
    for (const auto& entry : m_pages)
        tabs->addTab(entry.page.get(), entry.page->windowTitle());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &sheet);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    QApplication::restoreOverrideCursor();
    const int result = sheet.exec();
    // The registry keeps the pages: take them back before the sheet goes.
    for (const auto& entry : m_pages) {
        entry.page->hide();
        entry.page->setParent(nullptr);
    }
    return result;
}

void CDynPreferences::Info() const
{
    int n = 0;
    for (const auto& entry : m_pages)
        zq::RootLog().LogSource(QStringLiteral("CDynPreferences::Info"), LevelInfo, u"%03i:\t%i\t%s", ++n, entry.id, entry.page->windowTitle());
}

void CDynPreferences::RemoveAll()
{
    // First to last, each page deleted as it leaves the registry.
    while (!m_pages.empty()) {
        std::unique_ptr<QWidget> page = std::move(m_pages.front().page);
        m_pages.erase(m_pages.begin());
        page.reset();
    }
    m_index.clear();
}
