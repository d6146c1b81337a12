// What the tests of the opportunities module share: the module test host with
// zqDeals (and zqAdmin), rows written through the module's table objects,
// column values read back on a session of their own, the views' widgets and
// commands.
#pragma once

#include "tests/support/ModuleTestHost.h"

#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabOpportunityProduct.h"
#include "moduletables/CDAOTabProductCls.h"

#include "platform/qtlayer/WindowMessages.h"

#include <QString>

#include <cstdint>
#include <string>

class CExtGrid;
class QWidget;

namespace zq::dealstest {

inline constexpr int ManagerView = 42500;
inline constexpr int RelatedView = 42501;
inline constexpr int FormView = 42502;
inline constexpr int ProductClassesView = 42504;
inline constexpr std::int64_t Language = 1021;

// The host with zqDeals, then zqAdmin, on a scratch database of `database`;
// `seed` runs before anything connects.
zq::test::ModuleHostOptions DealsOptions(
    zq::test::ModuleHostOptions::Database database = zq::test::ModuleHostOptions::Database::Embedded,
    std::function<void(zq::fb::FbSession&)> seed = {});

// A column value as text: "<null>" for NULL, else "=" and the value (a stored
// text column comes back in its stored bytes).
std::string Value(const zq::test::ModuleTestHost& host, const std::string& expression, const std::string& from);

// An opportunity written through the module's table object (own transaction).
s_Opportunity AddOpportunity(zq::test::ModuleTestHost& host, const QString& subject, const QString& text = QString(),
                             std::int32_t set0 = 0);
s_ProductCls AddProductClass(zq::test::ModuleTestHost& host, const QString& name, const QString& code = QString(),
                             const QString& description = QString());

// A person account (ACCOUNT row ID = rID + 500000) registered by SQL and
// known to the caches; RID "9<rID>".
std::int64_t AccountOf(std::int64_t rID);
void AddPersonAccount(zq::test::ModuleTestHost& host, std::int64_t rID, const std::string& name);

// The option as the program keeps it.
void SetGridMax(zq::test::ModuleTestHost& host, int rows);

// The view inside an opened view window (by its object name) and its grid.
QWidget* ViewIn(QWidget* window, const char* objectName);
CExtGrid* GridOf(QWidget* view);
// A list view opened in a window of the host: the window, the view named
// `objectName` in it and the view's grid, null where missing.
struct OpenedList {
    QWidget* window = nullptr;
    QWidget* view = nullptr;
    CExtGrid* grid = nullptr;
};
OpenedList OpenList(zq::test::ModuleTestHost& host, int viewID, const char* objectName);
// A command as a menu sends it; the view's answer.
zq::win::LRESULT Command(QWidget* view, unsigned id);
zq::win::LRESULT Send(QWidget* view, zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam);

// The rIDs of the grid's rows in display order.
std::vector<std::int64_t> RowKeys(const CExtGrid& grid);
// A cell's shown text by column definition (hidden columns give "").
QString CellText(const CExtGrid& grid, int row, int column);

} // namespace zq::dealstest
