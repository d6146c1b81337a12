// The environment of the views tests: the application object, a scratch
// database with records of table 900 connected through the database facade,
// the host's services table with the view slots, the frames' data source and
// the views fixture module loaded.
#pragma once

#include "fixtures/ViewsFixture.h"

#include "tests/support/WaitForLayout.h"

#include "core/AppMessageBox.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class CDynDatabase;
namespace zq::facade {
class RecordChangeNotifier;
}

namespace zq::viewstest {

// Records of table 900 (object types 1 "Folder", 2 "Leaf", 3 "Orphan").
inline constexpr std::int64_t Folder = 90001;     // 900:1
inline constexpr std::int64_t Leaf = 90002;       // 900:2
inline constexpr std::int64_t Orphan = 90003;     // 900:3 (its view is in no module)
inline constexpr std::int64_t Deleted = 90004;    // TYPE bit 0
inline constexpr std::int64_t NoData = 90005;     // no row in T_ITEM
inline constexpr std::int64_t Folder2 = 90006;    // 900:1
// Relation 77: Folder type -> Leaf type (twice), Folder type -> Language;
// Leaf type -> Task type.
inline constexpr std::int64_t Relation = 77;

CDynDatabase& Facade();
// The facade's collector of journal notices (what the watchdog posts to).
zq::facade::RecordChangeNotifier& JournalNotifier();
void Execute(const std::string& sql);
QString GuiIni();
// The views of a window that count record-change notices (the fixture's
// views keep them in the properties "notices" and "lastRID").
QList<QWidget*> CountingViews(QWidget* window);
// The run count of a fixture command.
int Runs(int functionID);

class ViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    zq::MessageAnswerer answers;
};

} // namespace zq::viewstest
