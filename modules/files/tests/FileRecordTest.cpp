// The record form of documents and folders in its record window on the
// module test host: the name split into name and type, the folder's form,
// the one-transaction save with both link lists, names refused, opening,
// "&Update" from the edited copy or another file, its refusals shown, and
// "&Export to directory".
#include "modules/files/tests/FileWindowsSupport.h"

#include "modules/files/DocumentOpen.h"

#include "catalogue/CDAOTabAUser.h"
#include "core/FileHelpers.h"
#include "tests/support/OrdinaryUser.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRelListCtrl.h"

#include <QLabel>

#include <sys/stat.h>

using zq::filestest::Attached;
using zq::filestest::FileWindows;

namespace {

enum : int {
    DirectoryList = 11044, OtherList = 11045, NameEdit = 10427, TypeEdit = 11104, TypeName = 11102, SizeLabel = 11106,
    ViewButton = 11101, EditButton = 11103, UpdateButton = 11105,
};
// A command rather than a control: the tests send it through onCommand() and ask for its state
// through onCommandState(), never through Item().
constexpr unsigned ExportCommand = 38531;

// Drives the file form the way a user would: fields are typed, buttons clicked and commands sent,
// then the result is read back from the database or from the opened file, not from the form alone.
class FileRecord : public FileWindows
{
protected:
    // The window is opened by the registration id REG_ID, while Stored() and Content() work with
    // the row's own ID. The two must not be mixed.
    CRecordFormView* Form(const s_File3& row) { return OpenView<CRecordFormView>(row.REG_ID, "fileForm"); }
    template <class W = QWidget>
    static W* Item(QWidget* form, int id)
    {
        return qobject_cast<W*>(zq::win::dlgItem(form, id));
    }
    static QString Text(QWidget* form, int id)
    {
        if (auto* edit = Item<QLineEdit>(form, id))
            return edit->text();
        if (auto* label = Item<QLabel>(form, id))
            return label->text();
        return QStringLiteral("<none>");
    }
    // The ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    // setText() sends textChanged but not textEdited, so the form has to notice the input without
    // the latter.
    static void Type(QWidget* form, int id, const QString& text)
    {
        auto* edit = Item<QLineEdit>(form, id);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    }
    // The tests drop this result and judge a save by the stored row, the links and the messages.
    static bool Save(CRecordFormView* form) { return form->onCommand(zq::frames::CmdSave); }
    // Gives 0 for a user without an account. The save test cannot go on then, while the screenshot
    // test just leaves out the link.
    std::int64_t UserAccount()
    {
        CDynDatabase& f = host.Facade();
        const s_AUser user = f.m_tabAUser.Get(f.m_database, f.GetCurrentUserID());
        return user.ACCOUNT_RID.isEmpty() ? 0 : f.RID2rID(user.ACCOUNT_RID, true);
    }
    // Reads the document back by opening it through the module, so a comparison with the result
    // covers storing and restoring together.
    QByteArray Content(const s_File3& row)
    {
        // The count tells whether this call opened a file; without it, opened.last() could be the
        // file of an earlier step.
        const int before = opened.size();
        // An edited copy there is replaced by the stored document.
        host.Answers().SetAnswer(IDYES);
        const int result = zq::files::Open(Db(), *files, row.ID, tempDir, true);
        // Set back before the early return, so that later message boxes get IDOK on both paths.
        host.Answers().SetAnswer(IDOK);
        if (result != 1 || opened.size() == before)
            return "<not opened>";
        return Read(opened.last());
    }
};

TEST_F(FileRecord, TheFormShowsNameTypeSizeAndWhatAFolderCannotDo)
{
    // typeName is compared for the folder only; the empty value in the document cases is no
    // expectation.
    struct Case { const char* what; QString stored; bool folder; QString name, type, typeName; bool enabled; };
    const Case cases[] = {
        {"several dots", QStringLiteral("a.b.c"), false, QStringLiteral("a.b"), QStringLiteral("c"), QString(), true},
        {"no dot", QStringLiteral("plain"), false, QStringLiteral("plain"), QString(), QString(), true},
        {"a folder", QStringLiteral("Contracts"), true, QStringLiteral("Contracts"), QString(),
         QStringLiteral(" Directory"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ten characters of content are what the "10 bytes" below stands for. A name is split
        // at its last dot: "a.b.c" gives "a.b" and "c".
        const s_File3 row = c.folder ? FolderRow(c.stored) : Document(c.stored, "0123456789");
        CRecordFormView* form = Form(row);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Text(form, NameEdit), c.name);
        EXPECT_EQ(Text(form, TypeEdit), c.type);
        if (c.folder) {
            EXPECT_EQ(Text(form, TypeName), c.typeName);
        }
        EXPECT_EQ(Text(form, SizeLabel), c.folder ? QStringLiteral("0 bytes") : QStringLiteral("10 bytes"));
        for (const int id : {ViewButton, EditButton, UpdateButton, TypeEdit})
            EXPECT_EQ(Item(form, id)->isEnabled(), c.enabled) << id;
        // The command counts as handled for a folder too; only state.enabled tells the folder from
        // a document.
        zq::win::CmdState state;
        EXPECT_TRUE(form->onCommandState(ExportCommand, state));
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_FALSE(form->IsModified()) << "loading changes nothing";
    }
}

TEST_F(FileRecord, SaveWritesNameAndLinksInOneTransactionAndRefusesBadNames)
{
    const s_File3 row = Document(QStringLiteral("a.b.c"), "content");
    const std::int64_t account = UserAccount();
    ASSERT_NE(account, 0);
    CRecordFormView* form = Form(row);
    ASSERT_NE(form, nullptr);
    auto* others = Item<CRelListCtrl>(form, OtherList);
    ASSERT_NE(others, nullptr);
    ZqIDList toLink;
    toLink.Add(account);
    others->AddLinks(toLink);
    ASSERT_EQ(others->AddedItems().size(), 1u) << "the attachment waits for the save";
    EXPECT_TRUE(form->IsDataModified());

    // A name the database refuses: neither the name nor the link is written.
    Type(form, NameEdit, QStringLiteral("forced-failure"));
    Type(form, TypeEdit, QStringLiteral("txt"));
    // Forgets earlier messages, so the count below belongs to this save alone.
    host.Answers().Clear();
    Save(form);
    EXPECT_EQ(Stored(row.ID).NAME, QStringLiteral("a.b.c"));
    EXPECT_EQ(Links(row.REG_ID, account, Attached), 0) << "the link list was rolled back with the row";
    EXPECT_GE(host.Answers().Count(), 1) << "the failure is told";
    EXPECT_TRUE(form->IsModified()) << "the input stays";

    // Names that are no plain file names are refused before any write.
    for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a\tb"), QStringLiteral(" ")}) {
        SCOPED_TRACE(bad.toStdString());
        host.Answers().Clear();
        Type(form, NameEdit, bad);
        // Empties the type left from the step before, so the name field is the whole name. With
        // "txt" still there, the single space would no longer be a blank name.
        Type(form, TypeEdit, QString());
        Save(form);
        EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("name must not"))) << host.Answers().LastText().toStdString();
        EXPECT_EQ(Stored(row.ID).NAME, QStringLiteral("a.b.c"));
    }

    // An empty type: no trailing dot; the link comes with it.
    Type(form, NameEdit, QStringLiteral("a.b"));
    Type(form, TypeEdit, QString());
    host.Answers().Clear();
    Save(form);
    const s_File3 saved = Stored(row.ID);
    EXPECT_EQ(saved.NAME, QStringLiteral("a.b"));
    EXPECT_EQ(saved.SIZE, row.SIZE) << "the content stays";
    EXPECT_EQ(saved.CRC, row.CRC);
    // AddLinks() was called only once, before the failed save. The pending link therefore has to
    // outlive the rollback and the four refused names to be written here.
    EXPECT_EQ(Links(row.REG_ID, account, Attached), 1);
    EXPECT_FALSE(form->IsModified());
    // "a.b" was typed with an empty type, and the stored name is split again at its last dot.
    // Fields that differ from the input show that the form was reloaded.
    EXPECT_EQ(Text(form, NameEdit), QStringLiteral("a"));
    EXPECT_EQ(Text(form, TypeEdit), QStringLiteral("b")) << "reloaded from the stored name";
}

TEST_F(FileRecord, ViewAndEditOpenTheDocumentAndUpdateStoresTheEditedCopy)
{
    const s_File3 row = Document(QStringLiteral("report.txt"), "first version");
    CRecordFormView* form = Form(row);
    ASSERT_NE(form, nullptr);
    // click() does nothing on a disabled button, so the opened file also shows that the button was
    // enabled.
    Item<QPushButton>(form, ViewButton)->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(IsFileReadOnly(opened[0]));
    Item<QPushButton>(form, EditButton)->click();
    ASSERT_EQ(opened.size(), 2);
    const QString copy = opened[1];
    EXPECT_FALSE(IsFileReadOnly(copy));
    {
        // The inner scope closes the file and so flushes it. Otherwise the update could read a
        // copy whose 25 bytes are still in the buffer.
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("the edited second version");
    }

    // The dialog proposes the edited copy; the same name asks nothing.
    AnswerFileDialog(copy);
    host.Answers().Clear();
    Item<QPushButton>(form, UpdateButton)->click();
    EXPECT_EQ(dialogName, QStringLiteral("UpdatePicker"));
    EXPECT_EQ(proposed, copy);
    EXPECT_EQ(host.Answers().Count(), 0);
    s_File3 stored = Stored(row.ID);
    EXPECT_EQ(stored.NAME, QStringLiteral("report.txt"));
    EXPECT_EQ(stored.SIZE, 25);
    bool ok = false;
    // The column holds the checksum as decimal text, and it is that of the plain file, not of a
    // stored form.
    EXPECT_EQ(stored.CRC, QString::number(GetFileCRC32(copy, &ok)));
    EXPECT_EQ(Text(form, SizeLabel), QStringLiteral("25 bytes"));
    EXPECT_FALSE(form->IsModified());

    // Another file: the answer to "Change name to ... ?" decides the name;
    // the content is replaced either way.
    struct Case { const char* file; int answer; QString name; };
    // The order matters: IDNO leaves "report.txt", then IDYES renames the document to
    // "other-b.txt", the name the cancelled update at the end expects to find.
    const Case cases[] = {
        {"other-a.txt", IDNO, QStringLiteral("report.txt")},
        {"other-b.txt", IDYES, QStringLiteral("other-b.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both contents are 22 bytes long, so the size cannot tell the second update from the
        // first; only the comparison of the bytes does.
        const QByteArray bytes = QByteArray("content of ") + c.file;
        const QString path = Write(QString::fromLatin1(c.file), bytes);
        AnswerFileDialog(path);
        host.Answers().Clear();
        host.Answers().SetAnswer(c.answer);
        Item<QPushButton>(form, UpdateButton)->click();
        // Ends the case's answer before Content() sets its own.
        host.Answers().SetAnswer(IDOK);
        EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Change name to '%1' ?").arg(QString::fromLatin1(c.file)));
        stored = Stored(row.ID);
        EXPECT_EQ(stored.NAME, c.name);
        EXPECT_EQ(stored.SIZE, bytes.size());
        EXPECT_EQ(Content(stored), bytes);
    }

    // Cancelled: nothing changes.
    AnswerFileDialog(QString());
    Item<QPushButton>(form, UpdateButton)->click();
    EXPECT_EQ(Stored(row.ID).NAME, QStringLiteral("other-b.txt"));
}

TEST_F(FileRecord, UpdateRefusalsAreShownAndTheFormStaysAsItWas)
{
    const s_File3 row = Document(QStringLiteral("small.txt"), "small");
    CRecordFormView* form = Form(row);
    ASSERT_NE(form, nullptr);
    struct Case { const char* what; QString path; const char* message; };
    // One byte over the limit, the smallest size that has to be refused.
    const QString large = Write(QStringLiteral("large.txt"), QByteArray(zq::filestest::MaxSize + 1, 'x'));
    const QString unreadable = Write(QStringLiteral("unreadable.txt"), "secret");
    // An empty permission set is mode 000, which shuts out the file's owner as well. It has to
    // follow the writing of the file.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    const Case cases[] = {
        {"too large", large, "File is too large"},
        {"unreadable", unreadable, "File status error"},
    };
    // Made after the files are written and the form is open, and kept until the test ends, so each
    // update below runs as this user.
    zq::test::OrdinaryUser user;  // root reads any file
    ASSERT_TRUE(user.Error().empty()) << user.Error();
    // Checks the premise of the second case: if the file could be read, no status error would be
    // due.
    ASSERT_FALSE(QFile(unreadable).open(QIODevice::ReadOnly)) << "its user cannot read a file of mode 000";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerFileDialog(c.path);
        host.Answers().Clear();
        host.Answers().SetAnswer(IDNO);  // keep the name
        Item<QPushButton>(form, UpdateButton)->click();
        host.Answers().SetAnswer(IDOK);
        EXPECT_TRUE(host.Answers().LastText().contains(QString::fromLatin1(c.message)))
            << host.Answers().LastText().toStdString();
        const s_File3 stored = Stored(row.ID);
        EXPECT_EQ(stored.SIZE, row.SIZE);
        EXPECT_EQ(stored.CRC, row.CRC);
        EXPECT_EQ(Text(form, SizeLabel), QStringLiteral("5 bytes"));
    }
}

TEST_F(FileRecord, ExportWritesTheDocumentAndAGoneRowWritesNothing)
{
    // 15 bytes repeated 40 times, 600 in all.
    const QByteArray bytes = QByteArray("exported bytes ").repeated(40);
    const s_File3 row = Document(QStringLiteral("export.txt"), bytes);
    CRecordFormView* form = Form(row);
    ASSERT_NE(form, nullptr);
    const QString target = Path(QStringLiteral("exported.txt"));
    AnswerFileDialog(target);
    form->onCommand(ExportCommand);
    EXPECT_EQ(dialogName, QStringLiteral("ExportPicker"));
    EXPECT_EQ(Read(target), bytes) << "the restored bytes, not the stored form";

    // The row goes while the form still holds its loaded values, so the export has to look at the
    // database again to notice.
    host.Execute("DELETE FROM JFILE3 WHERE ID = " + std::to_string(row.ID));
    const QString second = Path(QStringLiteral("second.txt"));
    host.Answers().Clear();
    // The first export left "ExportPicker" here; without clearing it, the check for no dialog
    // would fail.
    dialogName.clear();
    form->onCommand(ExportCommand);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("This record no longer exists !"));
    EXPECT_TRUE(dialogName.isEmpty()) << "no dialog for a document that is gone";
    EXPECT_FALSE(QFileInfo::exists(second));
}

// The process's umask as the user's session sets it, for a case; the one
// before comes back after it.
class SessionUmask
{
public:
    // umask() sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so other threads are affected as long as the object lives.
    explicit SessionUmask(mode_t mask) : m_before(::umask(mask)) {}
    ~SessionUmask() { ::umask(m_before); }
    // A copy would restore the mask a second time, perhaps over one set in between.
    SessionUmask(const SessionUmask&) = delete;
    SessionUmask& operator=(const SessionUmask&) = delete;

private:
    mode_t m_before;
};

// An exported document is the user's file: it has the permissions his umask
// gives every new file, as a file saved by any program has them.
TEST_F(FileRecord, AnExportedDocumentHasThePermissionsOfTheUsersUmask)
{
    const s_File3 row = Document(QStringLiteral("modes.txt"), QByteArray("the user's own file"));
    CRecordFormView* form = Form(row);
    ASSERT_NE(form, nullptr);
    // Each mode is 0666 without the bits of the mask: 022 leaves 0644, 077 leaves 0600 and 002
    // leaves 0664.
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.umask));
        // The mask is written as three octal digits, giving "exported-022.txt" for the first case.
        // Each case needs a new file, since overwriting an existing one would keep its old mode.
        const QString target = Path(QStringLiteral("exported-%1.txt").arg(c.umask, 3, 8, QLatin1Char('0')));
        {
            // Only the export runs under the case's mask; the old one is back before the checks.
            const SessionUmask session(c.umask);
            AnswerFileDialog(target);
            form->onCommand(ExportCommand);
        }
        struct stat written {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &written), 0) << target.toStdString();
        // The mask 0777 drops the file type bits that st_mode also carries.
        EXPECT_EQ(written.st_mode & 0777, c.mode);
        EXPECT_EQ(Read(target), QByteArray("the user's own file"));
    }
}

TEST_F(FileRecord, ScreenshotOfADocumentsRecordWindow)
{
    const s_File3 folder = FolderRow(QStringLiteral("Contracts"));
    const s_File3 row = Document(QStringLiteral("Offer 2024.txt"), QByteArray("offer text ").repeated(100));
    // The first argument is the side the link starts from: the folder links to its content, while
    // the document links to the account.
    Link(folder.REG_ID, row.REG_ID, zq::filestest::Folder);
    if (const std::int64_t account = UserAccount())
        Link(row.REG_ID, account, zq::filestest::Attached);
    CRecordFormView* form = Form(row);
    ASSERT_NE(form, nullptr);
    QWidget* window = form->window();
    window->resize(760, 420);
    // The list may fill after the window opens, so the picture waits for its first row.
    EXPECT_TRUE(zq::test::WaitFor([&] { return Item<CRelListCtrl>(form, DirectoryList)->count() > 0; }));
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("files-record-window")).isEmpty());
}

} // namespace
