// CDynUserJobUI: the user-job menus ("Import / E&xport"): categories become
// submenus, jobs become items whose state their process decides, and running
// a job runs its process with the job's configuration bytes.
#pragma once

#include "protocol/DynProtocol.h"

#include <QPointer>

#include <vector>

class CDynFunctions;
class CZQProcessManager;
class CZQUserJobManager;
class QMenu;

class CDynUserJobUI
{
public:
    CDynUserJobUI(CZQUserJobManager& jobs, CZQProcessManager& processes, CDynFunctions& functions)
        : m_jobs(jobs), m_processes(processes), m_functions(functions) {}

    void AddMenu(QMenu* menu);
    // TRUE when the menu is one of the user-job menus and has been filled.
    bool PrepareMenu(QMenu* menu, const s_DynFunctionParam* param);
    // TRUE when the parameters' function ID is a user job (it has been run).
    bool Execute(s_DynFunctionParam* param);

private:
    void Purge();
    // Adds the job's item; its process decides whether it is enabled.
    void AppendJob(QMenu* menu, int jobID, const s_DynFunctionParam* param, bool catchErrors);

    CZQUserJobManager& m_jobs;
    CZQProcessManager& m_processes;
    CDynFunctions& m_functions;
    std::vector<QPointer<QMenu>> m_menus;
    struct CategoryMenu {
        QPointer<QMenu> menu;
        int categoryID;
    };
    std::vector<CategoryMenu> m_categoryMenus;
};
