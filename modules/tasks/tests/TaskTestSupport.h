// What the tasks module's tests share: the module test host with zqTodo and
// the edition on an embedded scratch database, and task rows made and read
// through the shared task table objects.
#pragma once

#include "tests/support/ModuleTestHost.h"

#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "facade/CDynDatabase.h"
#include "host/HostContext.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace zq::tasks::test {

class TaskHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ModuleHostOptions options;
        options.modules = Modules();
        options.seed = [this](zq::fb::FbSession& s) { Seed(s); };
        m_host = std::make_unique<zq::test::ModuleTestHost>(options);
        ASSERT_TRUE(m_host->Start()) << m_host->Error().toStdString();
        ASSERT_NE(Tasks(), nullptr);
        ASSERT_NE(Recurrences(), nullptr);
    }
    void TearDown() override { m_host.reset(); }
    // The modules loaded before zqAdmin.
    virtual QStringList Modules() const { return {QStringLiteral("zqTodo")}; }
    // Runs on the scratch database before the host connects.
    virtual void Seed(zq::fb::FbSession&) {}

    zq::test::ModuleTestHost& Host() { return *m_host; }
    CExtDatabase& Db() { return m_host->Database(); }
    CDynDatabase& Facade() { return m_host->Facade(); }
    CDAOTabTask* Tasks() { return m_host->Table<CDAOTabTask>(35); }
    CDAOTabTaskRecurrence* Recurrences() { return m_host->Table<CDAOTabTaskRecurrence>(117); }

    // The stored row, read past the cache.
    s_Task Stored(std::int64_t id)
    {
        s_Task row;
        Tasks()->DirectAccess(Db(), id, row);
        return row;
    }
    std::int64_t Count(const QString& sql) { return Db().SQL(sql, true); }
    // The rID of the first administrator's own account (a record tasks link to).
    std::int64_t AccountRID() { return Count(QStringLiteral("SELECT MIN(REG_ID) FROM ACCOUNT")); }

    // A recurrent task stored through the table object (kind 3).
    s_Task StoreRule(int type, int every, CTimestamp start, CTimestamp end, const QString& subject = QStringLiteral("Rule"))
    {
        s_Task t;
        t.SUBJECT = subject;
        t.REC_TYPE = type;
        t.REC_EVERY = every;
        t.REC_START = start;
        t.REC_END = end;
        t.DATE = start;
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_RECURRENT), 0);
        return t;
    }

private:
    std::unique_ptr<zq::test::ModuleTestHost> m_host;
};

// The task manager opened as the user does (its menu function 37027), the
// task found by its subject and made the current row of its list (`list`,
// when given); null when any of it fails.
inline CItemFormView* ManagerWith(zq::test::ModuleTestHost& host, const s_Task& task, CExtGrid** list = nullptr)
{
    constexpr int Manager = 37027, Search = 1706, Column = 11017, Find = 11016, BySubject = 1;
    if (host.Services()->ExecuteFunction(nullptr, Manager, DYNPLACE_MENU, 0) != 1)
        return nullptr;
    const int open = zq::host::Reg().views.FindOpenView(Manager);
    QWidget* window = open >= 0 ? zq::host::Reg().views.GetAt(open).hWnd : nullptr;
    QWidget* view = !window ? nullptr
        : window->objectName() == QLatin1String("taskManager") ? window
                                                                : window->findChild<QWidget*>(QStringLiteral("taskManager"));
    auto* edit = view ? qobject_cast<QLineEdit*>(zq::win::dlgItem(view, Search)) : nullptr;
    auto* combo = view ? qobject_cast<CExtCombo*>(zq::win::dlgItem(view, Column)) : nullptr;
    auto* find = view ? qobject_cast<QPushButton*>(zq::win::dlgItem(view, Find)) : nullptr;
    if (!edit || !combo || !find || !combo->SelectItem(BySubject))
        return nullptr;
    edit->setText(task.SUBJECT);
    find->click();
    auto* grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000));
    if (list)
        *list = grid;
    const int row = grid ? grid->Data().FindRowByRegID(task.REG_ID) : -1;
    if (row < 0)
        return nullptr;
    grid->SetCurRow(row);
    return qobject_cast<CItemFormView*>(view);
}

inline std::string Show(const CTimestamp& t) { return FormatTimestamp(t, TS_DATETIME).toStdString(); }

} // namespace zq::tasks::test
