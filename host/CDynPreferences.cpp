// CDynPreferences: page registration, the sheet, listing and removal.
#include "host/CDynPreferences.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"
#include "core/CException.h"

#include "ui/CPropertySheet.h"

#include <QApplication>
#include <QDialog>
#include <QMetaMethod>
#include <QTabWidget>

#include <algorithm>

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
        zq::RootLog().LogSource(QStringLiteral("CDynPreferences::Add"), LogLevel::Warning, u"Preference page with ID %i already exists", pageID);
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

namespace {

// One of the sheet's calls to a page (OnSetActive and OnKillActive answer
// bool, OnOK and OnCancel nothing). A page without the call agrees; a
// failure inside it is reported and counts as a refusal.
bool CallPage(QWidget* page, const char* name)
{
    const QMetaObject* meta = page->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(name) + "()").constData()));
    if (index < 0)
        return true;
    const QMetaMethod method = meta->method(index);
    try {
        if (method.returnMetaType() == QMetaType::fromType<bool>()) {
            bool answer = true;
            method.invoke(page, Qt::DirectConnection, Q_RETURN_ARG(bool, answer));
            return answer;
        }
        method.invoke(page, Qt::DirectConnection);
        return true;
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDynPreferences::ShowSheet"), LogLevel::Error, u"%s", e.GetMessage());
        e.ReportError();
        return false;
    }
}

// The sheet: each page is told when it becomes current and when it is
// left (it may keep the user there); OK tells every page that was shown
// to store its values, Cancel tells them to drop them.
class PreferenceSheet : public CPropertySheet
{
public:
    PreferenceSheet(QWidget* parent, const std::vector<QWidget*>& pages)
        : CPropertySheet(parent)
    {
        setWindowTitle(QStringLiteral("Preferences"));
        for (QWidget* page : pages)
            Tabs()->addTab(page, page->windowTitle());
        StartPages();
    }

protected:
    bool LeavePage(int index) override
    {
        QWidget* page = Tabs()->widget(index);
        return !page || CallPage(page, "OnKillActive");
    }

    void EnterPage(int index) override
    {
        QWidget* page = Tabs()->widget(index);
        if (!page)
            return;
        if (std::find(m_shown.begin(), m_shown.end(), page) == m_shown.end())
            m_shown.push_back(page);
        CallPage(page, "OnSetActive");
    }

    void Closing(int result) override
    {
        for (QWidget* page : m_shown)
            CallPage(page, result == QDialog::Accepted ? "OnOK" : "OnCancel");
    }

private:
    std::vector<QWidget*> m_shown;
};

} // namespace

int CDynPreferences::ShowSheet(QWidget* parent)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<QWidget*> pages;
    for (const auto& entry : m_pages)
        pages.push_back(entry.page.get());
    int result = QDialog::Rejected;
    {
        PreferenceSheet sheet(parent, pages);
        QApplication::restoreOverrideCursor();
        result = sheet.exec();
        // The registry keeps the pages: take them back before the sheet goes.
        for (QWidget* page : pages) {
            page->hide();
            page->setParent(nullptr);
        }
    }
    return result;
}

void CDynPreferences::Info() const
{
    int n = 0;
    for (const auto& entry : m_pages)
        zq::RootLog().LogSource(QStringLiteral("CDynPreferences::Info"), LogLevel::Info, u"%03i:\t%i\t%s", ++n, entry.id, entry.page->windowTitle());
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
