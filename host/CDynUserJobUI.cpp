// CDynUserJobUI: filling the user-job menus and running jobs.
#include "host/CDynUserJobUI.h"

#include "host/CDynFunctions.h"
#include "host/CZQProcessManager.h"
#include "host/CZQUserJobManager.h"
#include "host/HostErrors.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CurrentException.h"

#include <QAction>
#include <QMenu>

using namespace zq::host;

void CDynUserJobUI::Purge()
{
    // A QPointer turns null when its menu is destroyed. Dropping those entries keeps the lists
    // from growing, as each refill of a top-level menu adds new submenu entries.
    std::erase_if(m_menus, [](const QPointer<QMenu>& m) { return m.isNull(); });
    std::erase_if(m_categoryMenus, [](const CategoryMenu& m) { return m.menu.isNull(); });
}

void CDynUserJobUI::AddMenu(QMenu* menu)
{
    Purge();
    for (const auto& m : m_menus) {
        if (m == menu)
            return;
    }
    m_menus.emplace_back(menu);
}

void CDynUserJobUI::AppendJob(QMenu* menu, int jobID, const s_DynFunctionParam* param, bool catchErrors)
{
    // Outside the try block, so a failure of this lookup reaches the caller whatever catchErrors
    // says.
    s_UserJob job = m_jobs.Get(jobID);
    bool enabled = false;
    if (m_processes.Exists(job.processID)) {
        // The query runs on a copy of the parameters, so mode, result and function ID of the
        // caller's structure stay as they are for the next job.
        s_DynFunctionParam query = *param;
        query.mode = DYNMODE_QUERY;
        // Starting from 0 means that a process which leaves the result alone gets a disabled item;
        // only exactly 1 enables it.
        query.result = 0;
        query.functionID = job.id;
        auto* data = job.data.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(job.data.data());
        try {
            m_processes.Get(job.processID)->Run(&query, data, static_cast<int>(job.data.size()));
            enabled = query.result == 1;
        } catch (const CException& e) {
            // With catchErrors off the exception ends the filling before this job's item is added.
            // With it on, the job appears disabled and the remaining ones still follow.
            if (!catchErrors)
                throw;
            zq::RootLog().LogSource(QStringLiteral("CDynUserJobUI::PrepareMenu"), LogLevel::Warning, u"%s", e.GetMessage());
            enabled = false;
        }
    }
    QAction* action = menu->addAction(job.name);
    action->setData(job.id);
    action->setEnabled(enabled);
}

// Handles two kinds of menu: a category submenu created by an earlier call is filled with its
// jobs, and a menu given to AddMenu is rebuilt from scratch. Any other menu is left untouched and
// gives false.
bool CDynUserJobUI::PrepareMenu(QMenu* menu, const s_DynFunctionParam* param)
{
    Purge();
    for (const auto& c : m_categoryMenus) {
        if (c.menu == menu) {
            const int category = c.categoryID;
            menu->clear();
            for (int id : m_jobs.GetByCategory(category, 0))
                AppendJob(menu, id, param, false);
            return true;
        }
    }
    bool topLevel = false;
    for (const auto& m : m_menus)
        topLevel = topLevel || m == menu;
    if (!topLevel)
        return false;

    // QMenu::clear removes the actions but does not delete the submenus made by addMenu, so they
    // are collected first, while the actions still lead to them. deleteLater defers the deletion,
    // so their entries in m_categoryMenus go in a later Purge.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            sub->deleteLater();
    }
    menu->clear();
    for (int id : m_jobs.GetCategoryIDs()) {
        QMenu* sub = menu->addMenu(m_jobs.GetCategory(id).name);
        // The submenu stays empty for now; a call of PrepareMenu with it finds the category
        // through this entry and fills it.
        m_categoryMenus.push_back({sub, id});
    }
    // Jobs of category 0 stand directly in the top-level menu.
    for (int id : m_jobs.GetByCategory(0, 0))
        AppendJob(menu, id, param, true);
    menu->addSeparator();
    const s_DynFunction modify = m_functions.Get(DYNFUNCID_USERJOBS_MODIFY);
    QAction* action = menu->addAction(zq::dyn::Text(modify.name));
    action->setData(DYNFUNCID_USERJOBS_MODIFY);
    return true;
}

bool CDynUserJobUI::Execute(s_DynFunctionParam* param)
{
    if (!m_jobs.Exists(param->functionID))
        return false;
    // Both lookups stand outside the try block: what they raise goes to the caller, while a
    // failure of the run is logged and shown here and still returns true.
    s_UserJob job = m_jobs.Get(param->functionID);
    CZQProcess* process = m_processes.Get(job.processID);
    // The run works on a copy: the stored configuration stays as it is.
    QByteArray data = job.data;
    try {
        // With bit 0 set, the job runs at once with its stored bytes. Otherwise the process is
        // configured first, and any answer but 1 ends without a run.
        if (job.flags & 1) {
            process->Run(param, data.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
        } else {
            int size = static_cast<int>(data.size());
            if (process->Configure(data.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(data.data()), &size) == 1) {
                // Configure may change size, but the buffer keeps its length. For 64 bytes, an
                // answer of 80 becomes 64 and -1 becomes 0, which passes a null pointer to Run.
                size = std::clamp(size, 0, static_cast<int>(data.size()));
                process->Run(param, size != 0 ? reinterpret_cast<unsigned char*>(data.data()) : nullptr, size);
            }
        }
    } catch (...) {
        zq::LogCurrentException(QStringLiteral("CDynUserJobUI::Execute"), LogLevel::Error);
        AppMessageBox(QStringLiteral("Uncaught exception"), MB_ICONERROR);
    }
    return true;
}
