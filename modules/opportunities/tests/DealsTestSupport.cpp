// Shared pieces of the opportunities module's tests.
#include "DealsTestSupport.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/grid/CExtGrid.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <QWidget>

namespace zq::dealstest {

zq::test::ModuleHostOptions DealsOptions(zq::test::ModuleHostOptions::Database database,
                                         std::function<void(zq::fb::FbSession&)> seed)
{
    zq::test::ModuleHostOptions o;
    o.modules = {QStringLiteral("zqDeals")};
    o.database = database;
    o.seed = std::move(seed);
    return o;
}

// Concatenating with NULL gives NULL, which COALESCE turns into '<null>', so an empty text ("=")
// stays distinct from NULL and a stored 3 reads "=3". Each call attaches a new session and
// therefore sees committed data only. Both arguments are pasted in as SQL; `from` may carry a
// WHERE.
std::string Value(const zq::test::ModuleTestHost& host, const std::string& expression, const std::string& from)
{
    return host.Scratch().attach().queryValue("SELECT COALESCE('=' || (" + expression + "), '<null>') FROM " + from);
}

// Add() fills in the row through the pointer, and callers rely on the ID and REG_ID of the
// returned copy. A failure is recorded without ending the test, so the row comes back even then.
s_Opportunity AddOpportunity(zq::test::ModuleTestHost& host, const QString& subject, const QString& text, std::int32_t set0)
{
    s_Opportunity row;
    row.SUBJECT = subject;
    row.TEXT = text;
    row.SET0 = set0;
    auto* table = host.Table<CDAOTabOpportunity>(37);
    if (!table || table->Add(host.Database(), &row, Language, 1) != 0)
        ADD_FAILURE() << "opportunity not written: " << subject.toStdString();
    return row;
}

s_ProductCls AddProductClass(zq::test::ModuleTestHost& host, const QString& name, const QString& code,
                             const QString& description)
{
    s_ProductCls row;
    row.NAME = name;
    row.CODE = code;
    row.DESCRIPTION = description;
    auto* table = host.Table<CDAOTabProductCls>(45);
    if (!table || table->Add(host.Database(), &row, Language) != 0)
        ADD_FAILURE() << "product class not written: " << name.toStdString();
    return row;
}

// The offset keeps the two kinds of ID apart: registration 74001 has account 574001, so a mix-up
// shows in a comparison.
std::int64_t AccountOf(std::int64_t rID) { return rID + 500000; }

// The name is pasted between quotes and must not contain an apostrophe. For rID 74001 the
// registration's REG_ID is '974001'.
void AddPersonAccount(zq::test::ModuleTestHost& host, std::int64_t rID, const std::string& name)
{
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                 "UMASK, \"TYPE\") SELECT " + std::to_string(rID) + ", '9" + std::to_string(rID)
                 + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010");
    host.Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(AccountOf(rID)) + ", "
                 + std::to_string(rID) + ", '" + name + "')");
    // Rows written by plain SQL bypass the module's table objects, so the caches are refreshed by
    // hand.
    UpdateCacheNow(host.Facade());
}

void SetGridMax(zq::test::ModuleTestHost& host, int rows)
{
    const QVariant value(rows);
    host.Services()->SetOption(u"gridmax", &value);
}

QWidget* ViewIn(QWidget* window, const char* objectName)
{
    if (!window)
        return nullptr;
    // findChild() searches descendants only, so the window itself is checked first.
    if (window->objectName() == QLatin1String(objectName))
        return window;
    return window->findChild<QWidget*>(QString::fromLatin1(objectName));
}

CExtGrid* GridOf(QWidget* view)
{
    return view ? qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000)) : nullptr;
}

// A missing window makes the view and the grid null too, so checking `grid` covers all three.
OpenedList OpenList(zq::test::ModuleTestHost& host, int viewID, const char* objectName)
{
    OpenedList list;
    list.window = host.OpenView(viewID);
    list.view = ViewIn(list.window, objectName);
    list.grid = GridOf(list.view);
    return list;
}

zq::win::LRESULT Send(QWidget* view, zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    return zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(view), msg, wParam, lParam);
}

zq::win::LRESULT Command(QWidget* view, unsigned id)
{
    return Send(view, zq::win::WM_COMMAND_ID, id, 0);
}

std::vector<std::int64_t> RowKeys(const CExtGrid& grid)
{
    std::vector<std::int64_t> keys;
    for (int r = 0; r < grid.Data().RowCount(); ++r)
        keys.push_back(grid.Data().GetRow(r).key);
    return keys;
}

QString CellText(const CExtGrid& grid, int row, int column)
{
    // A column's definition index differs from its position in the row's cells; a negative
    // position has no cell to read.
    const int position = grid.Column(column).position;
    if (position < 0 || !grid.Data().IsValidCell(row, position))
        return {};
    return grid.Data().GetRow(row).cells[static_cast<std::size_t>(position)].text;
}

} // namespace zq::dealstest
