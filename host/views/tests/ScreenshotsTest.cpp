// Offscreen pictures for a person to look at: a record window with several
// placed views, the international-strings editor and the tool window
// (build-dir/screenshots/views-*.png).
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CMultiStringDlg.h"
#include "host/views/CToolWindow.h"
#include "host/views/DialogRunner.h"

#include "ui/frames/CRecordSplitFrame.h"

#include "core/CIniFile.h"
#include "core/TextUtil.h"
#include "platform/qtlayer/ImageList.h"

#include <QDir>
#include <QPointer>

using namespace zq::viewstest;

namespace {
// Opens three windows in turn, waits until each is laid out and saves a grab of it as a PNG.
// Nothing compares the pictures; the checks only cover that a window opens, settles, can be saved
// and, for the last one, goes away again. The dialog is reached through an installed runner. The
// last window depends on the host context and the ini file, so both are filled before it is
// created.
QString ShotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("ZQ_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/views-") + name + QStringLiteral(".png");
}
} // namespace

TEST_F(ViewsTest, Screenshots)
{
    auto* frame = qobject_cast<CRecordSplitFrame*>(zq::host::Services()->OpenRecord(Folder));
    ASSERT_NE(frame, nullptr);
    frame->resize(900, 600);
    // The command is sent only while the lower area is missing, so a frame that already opened
    // with one is left alone.
    if (!frame->LowerFolder())
        frame->RouteCommand(33097);  // the lower area with the list of related records
    ASSERT_TRUE(zq::test::WaitForLayout(frame));
    EXPECT_TRUE(frame->grab().save(ShotPath(QStringLiteral("record-window"))));

    CMultiString text(1021, 250);
    text.Set(1021, QStringLiteral("Annual budget"));
    text.Set(1022, QStringLiteral("Jahresbudget"), FingerprintMD5(QStringLiteral("Budget")), 1);
    text.Set(1023, QStringLiteral("Budget annuel"), FingerprintMD5(QStringLiteral("Annual budget")), 0);
    // Takes the place of the dialog's own modal loop: reject() ends it without a user, and
    // EditMultiString below can return.
    zq::host::views::SetDialogRunner([](QDialog& d) {
        d.show();
        EXPECT_TRUE(zq::test::WaitForLayout(&d));
        EXPECT_TRUE(d.grab().save(ShotPath(QStringLiteral("multistring"))));
        d.reject();
        return d.result();
    });
    zq::host::Services()->EditMultiString(&text, 0, 250, 0, 1022, Folder);

    // The program's icon strips, as the host loads them at connect.
    zq::win::ImageList large;
    large.loadStrip(qEnvironmentVariable("ZQ_SOURCE_DIR") + QStringLiteral("/host/app/files/all_icons_large.bmp"), 32, zq::win::rgb(255, 0, 150));
    zq::host::Context().imageLarge = reinterpret_cast<std::intptr_t>(&large);
    CIniFile ini(GuiIni());
    ini.WriteString(QStringLiteral("TOOL_INDEX"), QStringLiteral("60101, 60102"), QStringLiteral("TOOL_SECTION"));
    CToolFrameBkg* tool = CToolFrameBkg::Create();
    tool->showNormal();
    tool->resize(700, 420);
    ASSERT_TRUE(zq::test::WaitForLayout(tool));
    EXPECT_TRUE(tool->grab().save(ShotPath(QStringLiteral("tool-window"))));
    QPointer<CToolFrameBkg> gone(tool);
    tool->Destroy();
    EXPECT_TRUE(zq::test::WaitFor([&] { return gone.isNull(); }));
    // The context holds the bare address of a local object, so it is cleared before the list goes
    // out of scope, and after the window is gone.
    zq::host::Context().imageLarge = 0;
}
