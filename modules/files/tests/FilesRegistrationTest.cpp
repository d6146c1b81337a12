// The files module loaded by the host's module registry: its name, and its
// views and commands registered each on its own request, alone and in the
// program's load order before the edition module; the module's private
// scratch folder.
#include "modules/files/FilesModule.h"

#include "tests/support/ModuleTestHost.h"

#include "host/HostContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Checks how the files module answers registration requests: the host broadcasts a request with an
// ID, the module adds the matching row, and the test reads it back from Reg(). With the module
// loaded alone, rows appear only through the test's own requests; with the edition module present,
// loading alone must produce them all. Neither case needs a database. The scratch folder test uses
// no host and plays load and unload itself by calling ScratchDir and Unloading in turn.
ModuleHostOptions Alone()
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqDocs")};
    o.edition = false;
    o.database = ModuleHostOptions::Database::None;
    return o;
}

QString NameOf(const char16_t* text)
{
    // Reads up to the terminating zero; a null pointer gives an empty string, so unset texts can
    // be compared too.
    return QString::fromUtf16(text);
}

} // namespace

TEST(FilesModule, EachRequestRegistersOnlyItsOwnRow)
{
    ModuleTestHost host(Alone());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 1);
    EXPECT_EQ(Reg().modules.GetAt(0).name, QStringLiteral("ZQ File, version 3"));
    EXPECT_EQ(Reg().views.GetSize(), 0) << "nothing is offered before it is asked for";
    EXPECT_EQ(Reg().functions.GetSize(), 0);

    // The two views named "File manager", one request at a time.
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 38006));
    // The size is asserted before the row is read. As both views carry the same name, only the ID
    // shows that the right one was added.
    ASSERT_EQ(Reg().views.GetSize(), 1);
    EXPECT_EQ(Reg().views.GetAt(0).id, 38006);
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 38000));
    ASSERT_EQ(Reg().views.GetSize(), 2);
    EXPECT_EQ(Reg().views.GetAt(1).id, 38000);

    const struct {
        int id;
        const char* name;
        int menu;
        int flags;
    } views[] = {
        {38006, "File manager", 0, DYNVIEW_MANAGER | DYNVIEW_WINDOW},
        {38000, "File manager", 6001, DYNVIEW_MANAGER | DYNVIEW_WINDOW},
        {38001, "File", 6000, DYNVIEW_RECORD},
        {38002, "Files", 0, DYNVIEW_CHILD | DYNVIEW_WINDOW},
    };
    // 38006 and 38000 are requested here for the second time. Six requests in all must leave four
    // rows, so a repeated request adds no duplicate.
    for (const auto& v : views) {
        SCOPED_TRACE(v.id);
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, v.id));
        // Find gives a position, negative when the ID is not registered, so it is checked before
        // GetAt.
        const int at = Reg().views.Find(v.id);
        ASSERT_GE(at, 0);
        const s_DynView& view = Reg().views.GetAt(at);
        EXPECT_EQ(NameOf(view.name), QString::fromLatin1(v.name));
        EXPECT_EQ(view.menuID, v.menu);
        EXPECT_EQ(view.flags, v.flags);
        EXPECT_EQ(view.open, nullptr);
    }
    EXPECT_EQ(Reg().views.GetSize(), 4);

    const struct {
        int id;
        int flags;
        const char* name;
        int image;
    } functions[] = {
        {38006, DYNFUNC_VIEW, "&File manager", 15},
        {38003, 0, "&File", -1},
        {38004, 0, "&Directory", -1},
        {38005, 0, "&View file", -1},
    };
    for (const auto& f : functions) {
        SCOPED_TRACE(f.id);
        // Commands have a list of their own: the view requests for 38006 have added nothing to it,
        // so each request here must add exactly one row.
        const int before = Reg().functions.GetSize();
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, f.id));
        ASSERT_EQ(Reg().functions.GetSize(), before + 1);
        const s_DynFunction function = Reg().functions.Get(f.id);
        // The ampersand belongs to the registered name and marks the menu's access key.
        EXPECT_EQ(NameOf(function.name), QString::fromLatin1(f.name));
        // The host marks view commands for a state query of its own.
        EXPECT_EQ(function.flags & ~DYNFUNC_QUERY, f.flags);
        EXPECT_EQ(function.image, f.image);
        EXPECT_EQ(function.callback, nullptr);
        EXPECT_TRUE(NameOf(function.help).isEmpty());
    }

    // IDs of others, and requests of other kinds, register nothing.
    host.ClearLog();
    // Five IDs times four request types make twenty broadcasts. 38007 lies just past the module's
    // last ID, and 0 and -1 cover the values that are no ID at all.
    for (int id : {38007, 38531, 41514, 0, -1})
        for (std::uint16_t type : {DYNMSG_VIEW, DYNMSG_FUNCTION, DYNMSG_PREFPAGE, DYNMSG_TRANSLATOR})
            host.Broadcast(zq::dyn::IdRequest(type, id));
    // These requests carry a name instead of an ID and must be passed over as well.
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"temppath"));
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_COMMAND, u"flist"));
    EXPECT_EQ(Reg().views.GetSize(), 4);
    EXPECT_EQ(Reg().functions.GetSize(), 4);
    EXPECT_EQ(Reg().preferences.GetSize(), 0);
    // The log was cleared before the foreign requests, so this covers them alone: the module must
    // also stay silent about them.
    EXPECT_FALSE(host.Logged(QStringLiteral("zqDocs")));
}

TEST(FilesModule, InTheProgramsOrderTheEditionAsksForEveryRow)
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqDocs")};
    o.database = ModuleHostOptions::Database::None;
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    // Only zqDocs is named in the options; the second module is the edition, which is loaded
    // unless switched off as in Alone.
    ASSERT_EQ(Reg().modules.GetSize(), 2);
    // No request is sent by this test, so each row found here was asked for during loading.
    for (int id : {38006, 38000, 38001, 38002})
        EXPECT_GE(Reg().views.Find(id), 0) << id;
    for (int id : {38006, 38003, 38004, 38005})
        EXPECT_GE(Reg().functions.Find(id), 0) << id;
    EXPECT_FALSE(host.Logged(QStringLiteral("already exists")));
    // The command opens the frame.
    EXPECT_EQ(Reg().functions.Get(38006).flags & DYNFUNC_VIEW, DYNFUNC_VIEW);
}

TEST(FilesModule, TheScratchFolderIsPrivateAndGoesWithTheModule)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString tempPath = temp.filePath(QStringLiteral("profile temp"));  // made when missing
    // Drops a scratch folder this process may still hold, so that the next call has to make a new
    // one.
    zq::files::Unloading();
    const QString scratch = zq::files::ScratchDir(tempPath);
    ASSERT_FALSE(scratch.isEmpty());
    // The scratch folder must lie directly below the temp path, not deeper and not beside it.
    EXPECT_EQ(QFileInfo(scratch).absolutePath(), QFileInfo(tempPath).absoluteFilePath());
    EXPECT_EQ(zq::files::ScratchDir(tempPath), scratch) << "one folder for the whole load";
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder would fail the S_ISDIR check
    // below.
    ASSERT_EQ(::lstat(QFile::encodeName(scratch).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask removes the file type bits; what remains must be owner access only, so 0755 would
    // fail.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    QFile left(QDir(scratch).filePath(QStringLiteral("0.tmp")));
    // A file left inside makes the folder non-empty, so unloading has to remove the content along
    // with it.
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    zq::files::Unloading();
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_TRUE(QFileInfo(tempPath).isDir()) << "the profile's folder stays";
    // Each load gets a new name; nothing is made without a temppath.
    const QString next = zq::files::ScratchDir(tempPath);
    EXPECT_NE(next, scratch);
    zq::files::Unloading();
    // Asked after unloading, since otherwise the folder of the current load could be returned.
    EXPECT_TRUE(zq::files::ScratchDir(QString()).isEmpty());
}
