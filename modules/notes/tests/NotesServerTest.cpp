// Two clients on the server: a note that another client deletes leaves the
// note manager's list at the next notice the host's watchdog brings.
#include "NotesTestSupport.h"

#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

#include "platform/qtlayer/ControlIds.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::notestest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

TEST(NotesServer, ANoteDeletedByAnotherClientLeavesTheList)
{
    ZQ_REQUIRE_SERVER();
    ModuleHostOptions o = NotesHost(ModuleHostOptions::Database::Server);
    o.watchdog = true;
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    const s_Note kept = AddNote(host, {1, "kept", "", 0, CTimestamp(), ""});
    const s_Note gone = AddNote(host, {1, "gone", "", 0, CTimestamp(), ""});
    const QVariant limit(100);
    host.Services()->SetOption(u"gridmax", &limit);
    CItemFormView* view = ViewIn(host.OpenView(NoteManager));
    ASSERT_NE(view, nullptr);
    CExtGrid* grid = GridOf(view);
    qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016))->click();
    ASSERT_EQ(grid->Data().RowCount(), 2);

    {
        // Another client removes the note as the record operations do: its
        // links, its row and its registration.
        auto other = host.Scratch().attach();
        const std::string rID = std::to_string(gone.REG_ID);
        other.execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID = " + rID + " OR LINK_REG_ID = " + rID);
        other.execute("DELETE FROM NOTE WHERE ID = " + std::to_string(gone.ID));
        other.execute("DELETE FROM REGISTRATION WHERE ID = " + rID);
    }
    EXPECT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == 1; }, 20000));
    EXPECT_EQ(grid->Data().FindRowByRegID(gone.REG_ID), -1);
    EXPECT_GE(grid->Data().FindRowByRegID(kept.REG_ID), 0);
}

} // namespace
