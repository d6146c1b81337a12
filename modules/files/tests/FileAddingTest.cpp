// Adding folders and files as the module's lists do: one folder with its
// links in one transaction; batches of files behind the "Pending operation"
// window, whose questions are answered by pressing its buttons; files
// picked in the open-file dialog and files dropped as a URI list.
#include "modules/files/FileAdding.h"
#include "modules/files/tests/FilesFixture.h"

#include "tests/support/PendingDriver.h"

#include "dialogs/CPendingDlgThr.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/FileDialogStart.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <set>

using zq::filestest::FilesConnected;
using zq::test::PendingDriver;
using zq::files::FileEntry;

namespace {

// Adds the helpers of these tests to the connected fixture. The tests call the adding functions
// directly and then check three places against each other: the rows in JFILE3, REGISTRATION and
// OBJECT_RELATION2, the IDs written back into the entries, and what the user was asked or told. An
// entry starts with `rID` 0 and keeps it when its file is not stored.
class FileAdding : public FilesConnected
{
protected:
    // The links that file `rID` under the folder.
    int LinksFrom(std::int64_t folder, std::int64_t rID, std::int64_t relIndex)
    {
        // The direction matters: the first ID is the side that holds the link. A count is returned
        // rather than a yes or no, so a link written twice shows up as 2.
        return Count("OBJECT_RELATION2", "REG_ID = " + std::to_string(folder) + " AND LINK_REG_ID = "
                                             + std::to_string(rID) + " AND REL_INDEX = " + std::to_string(relIndex));
    }
    // Adds a record of type 2, a folder, and returns it with the IDs it was given. A failure is
    // only noted here, because a fatal assertion cannot be used in a function that returns a
    // value; the caller gets the folder either way.
    s_File3 NewFolder(const CObjectRelation2Array& templates = {})
    {
        s_File3 folder;
        EXPECT_EQ(zq::files::Add(Context(), folder, 2, templates, nullptr), 1);
        return folder;
    }
    std::int64_t StoredAs(const QString& name)
    {
        // MAX over no rows yields one row with null, which COALESCE turns into 0, so there is
        // always a number to convert and 0 means that no such name is stored. If several rows
        // share the name, the highest registration ID is returned.
        const std::string value = Value("SELECT COALESCE(MAX(REG_ID), 0) FROM JFILE3 WHERE NAME = '" + name.toStdString() + "'");
        return std::stoll(value);
    }
};

} // namespace

// Goes from a folder without a parent to linked ones and then to two refused adds, which must
// leave the tables as they were.
TEST_F(FileAdding, FoldersAreRowsWithoutContentFiledByTheirTemplates)
{
    const s_File3 root = NewFolder();
    ASSERT_NE(root.REG_ID, 0);
    EXPECT_EQ(Value("SELECT OTYPE FROM REGISTRATION WHERE ID = " + std::to_string(root.REG_ID)), "2");
    // Joins name, size, checksum and content state into one text. Each column that may be null
    // needs its COALESCE, since a null operand would make the whole text null. An empty name, size
    // 0 and no checksum give "|0||no data".
    EXPECT_EQ(Value("SELECT COALESCE(NAME, '') || '|' || \"SIZE\" || '|' || COALESCE(CRC, '') || '|' || "
                    "IIF(DATA IS NULL, 'no data', 'data') FROM JFILE3 WHERE ID = " + std::to_string(root.ID)),
              "|0||no data");

    // In a folder (10105: the folder holds the new record) and attached to
    // a record (10101: the new record is attached to it).
    const s_File3 inside = NewFolder(zq::files::LinkTemplates(root.REG_ID, 10105));
    // The two link kinds run in opposite directions: with 10105 the existing folder holds the link
    // to the new record, with 10101 the new record holds the link to the existing one. That is why
    // the arguments change places below.
    EXPECT_EQ(LinksFrom(root.REG_ID, inside.REG_ID, 10105), 1);
    const s_File3 attached = NewFolder(zq::files::LinkTemplates(root.REG_ID, 10101));
    EXPECT_EQ(LinksFrom(attached.REG_ID, root.REG_ID, 10101), 1);
    // Without a parent there is nothing to link to, so the record is stored unfiled.
    EXPECT_TRUE(zq::files::LinkTemplates(0, 10105).empty());
    // No message so far, so those read below come from the refused adds.
    EXPECT_TRUE(host.Answers().Messages().empty());

    // A parent that is gone, or a failing write: nothing is created, the
    // user is told and the row keeps its IDs.
    const int rows = Count("JFILE3");
    // Both counts are taken after the successful adds, so any row left behind by a refused one
    // shows as a difference.
    const int registrations = Count("REGISTRATION");
    s_File3 orphan;
    EXPECT_EQ(zq::files::Add(Context(), orphan, 2, zq::files::LinkTemplates(987654321, 10105), nullptr), 0);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("This record no longer exists !"));
    EXPECT_EQ(host.Answers().Messages().back().style, MB_OK) << "said in the one box every window says it in";
    // Makes the next add fail although its parent exists, so this refusal has a different cause
    // from the one before.
    SetOption(QStringLiteral("DEFAULT_COMPRESS_RATIO"), QStringLiteral("0"));
    s_File3 refused;
    EXPECT_EQ(zq::files::Add(Context(), refused, 2, zq::files::LinkTemplates(root.REG_ID, 10105), nullptr), 0);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Missing or wrong option DEFAULT_COMPRESS_RATIO"));
    // The log line carries the name of the operation in front; the text shown to the user does
    // not.
    EXPECT_TRUE(Logged(QStringLiteral("CTabFile3View::Add: Missing or wrong option DEFAULT_COMPRESS_RATIO")));
    EXPECT_EQ(refused.ID, 0);
    EXPECT_EQ(refused.REG_ID, 0);
    EXPECT_EQ(Count("JFILE3"), rows);
    EXPECT_EQ(Count("REGISTRATION"), registrations);
    // A refused add must also end its transaction, or later work on this connection would run
    // inside it.
    EXPECT_TRUE(Db().NoTransPending());
}

// One batch with each outcome: stored, duplicate accepted, error passed over, duplicate refused.
// The last file shows that refusing a duplicate skips only that file, whereas Cancel after an
// error ends the batch.
TEST_F(FileAdding, BatchAsksAboutDuplicatesAndErrorsAndStoresFileByFile)
{
    const s_File3 folder = NewFolder();
    // Stored first and under another name than the files of the batch, so the two duplicates can
    // be recognised only by their content.
    const QString existing = Write(QStringLiteral("kept.txt"), "content stored before");
    s_File3 before;
    before.NAME = QStringLiteral("kept.txt");
    ASSERT_EQ(files->Add(Db(), before, 1021, 1, existing, tempDir), 0);

    std::vector<FileEntry> entries = {
        {Write(QStringLiteral("one.txt"), "the first file"), 0},
        {Write(QStringLiteral("two.txt"), "content stored before"), 0},   // duplicate, answered OK
        {Path(QStringLiteral("vanished.txt")), 0},                        // error, answered OK
        {Write(QStringLiteral("four.txt"), "content stored before"), 0},  // duplicate, answered Cancel
        {Write(QStringLiteral("five.txt"), "the last file"), 0},
    };
    host.Answers().SetAnswer(0);  // the window asks; the driver presses
    // The driver is given each text the window shows and returns the button to press: 0 for none,
    // 1 for OK, 2 for Cancel. Any question not foreseen here gets Cancel, and the checks on the
    // questions below then fail.
    PendingDriver driver([&](const QString& text, bool question) {
        if (!question)
            return 0;
        if (text.startsWith(entries[1].path) && text.contains(QStringLiteral("WARNING")))
            return 1;
        if (text.startsWith(entries[3].path) && text.contains(QStringLiteral("WARNING")))
            return 2;
        if (text.startsWith(entries[2].path) && text.contains(QStringLiteral("ERROR")))
            return 1;
        return 2;
    });
    // Counted after the folder and kept.txt were added, so the difference below comes from the
    // batch alone.
    const int registrations = Count("REGISTRATION");
    zq::files::AddFiles(Context(), entries, zq::files::LinkTemplates(folder.REG_ID, 10105), nullptr, false);

    // A fatal check, because the lines below index the questions. They must come in the order of
    // the files.
    ASSERT_EQ(driver.Questions().size(), 3u);
    EXPECT_EQ(driver.Questions()[0], entries[1].path + QStringLiteral("\r\nWARNING: This file is already in database as "
                                                                      "'kept.txt'\r\n Continue importing this file ?"));
    EXPECT_EQ(driver.Questions()[1], entries[2].path + QStringLiteral("\r\nERROR: File status error. Check if the file "
                                                                      "can be read\r\nContinue with next file ?"));
    // By now kept.txt and two.txt both hold this content; only the start of the text is compared,
    // not the name it gives.
    EXPECT_TRUE(driver.Questions()[2].startsWith(entries[3].path + QStringLiteral("\r\nWARNING: ")));
    EXPECT_TRUE(Logged(QStringLiteral("CTabFile3View::AddFiles: File status error. Check if the file can be read")));

    // Stored: 1, 2 and 5, each with its record and its link into the folder.
    const std::int64_t stored[] = {entries[0].rID, entries[1].rID, entries[4].rID};
    for (std::int64_t rID : stored) {
        ASSERT_NE(rID, 0);
        EXPECT_EQ(LinksFrom(folder.REG_ID, rID, 10105), 1);
    }
    EXPECT_EQ(entries[2].rID, 0);
    EXPECT_EQ(entries[3].rID, 0);
    EXPECT_EQ(StoredAs(QStringLiteral("one.txt")), entries[0].rID);
    EXPECT_EQ(StoredAs(QStringLiteral("five.txt")), entries[4].rID);
    EXPECT_EQ(StoredAs(QStringLiteral("four.txt")), 0);
    EXPECT_EQ(Count("REGISTRATION"), registrations + 3);
    // Counts all links the folder holds, whatever they point to, so a link left over from a
    // skipped file would show as a fourth.
    EXPECT_EQ(Count("OBJECT_RELATION2", "REG_ID = " + std::to_string(folder.REG_ID)), 3);
    // The table object and the listeners know them at once.
    EXPECT_EQ(files->Get(Db(), host.Facade().rID2ID(entries[4].rID, false)).NAME, QStringLiteral("five.txt"));
    EXPECT_TRUE(Db().NoTransPending());
    // The window must be gone when the call returns, also after a batch that asked questions.
    EXPECT_EQ(CPendingDlgThr::OpenCount(), 0);
}

// Here the same Cancel that skips a duplicate follows an error and stops everything after it. What
// was stored before stays, because each file is stored on its own.
TEST_F(FileAdding, AnErrorAnsweredCancelEndsTheBatch)
{
    std::vector<FileEntry> entries = {
        {Write(QStringLiteral("a.txt"), "a"), 0},
        {Write(QStringLiteral("b.txt"), QByteArray(zq::filestest::MaxSize, 'b')), 0},  // too large
        {Write(QStringLiteral("c.txt"), "c"), 0},
    };
    host.Answers().SetAnswer(0);
    // Presses Cancel on any question and leaves the window alone while it only reports progress.
    PendingDriver driver([](const QString&, bool question) { return question ? 2 : 0; });
    zq::files::AddFiles(Context(), entries, {}, nullptr, false);
    ASSERT_EQ(driver.Questions().size(), 1u);
    EXPECT_EQ(driver.Questions()[0], entries[1].path + QStringLiteral("\r\nERROR: File is too large. Maximum size is "
                                                                      "4096 bytes\r\nContinue with next file ?"));
    EXPECT_NE(entries[0].rID, 0);
    EXPECT_EQ(entries[1].rID, 0);
    // The third file is a good one and would have been stored, so its 0 shows that the batch never
    // reached it.
    EXPECT_EQ(entries[2].rID, 0);
    EXPECT_EQ(StoredAs(QStringLiteral("c.txt")), 0);
    // Without links the records are stored unfiled.
    EXPECT_EQ(Count("OBJECT_RELATION2", "LINK_REG_ID = " + std::to_string(entries[0].rID) + " OR REG_ID = "
                                            + std::to_string(entries[0].rID)),
              0);
}

// Presses Cancel during the progress display, not at a question. Each file has its own content, so
// no duplicate warning gets in the way.
TEST_F(FileAdding, CancelStopsBeforeTheNextFile)
{
    std::vector<FileEntry> entries;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("batch%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        entries.push_back({Write(name, "file number " + QByteArray::number(i)), 0});
    }
    // Cancel is pressed while the window shows the name of a file after the
    // first; that file is the last one stored.
    int pressedAt = -1;
    PendingDriver driver([&](const QString& text, bool question) {
        // Presses only once and only while a file name is shown; texts that do not begin with the
        // common name are passed over.
        if (question || pressedAt >= 0 || !text.startsWith(QStringLiteral("batch")))
            return 0;
        // The names are padded to two digits, so the number sits at a fixed place: "batch07.txt"
        // gives "07" and thus 7.
        const int shown = text.mid(5, 2).toInt();
        if (shown < 1)
            return 0;
        pressedAt = shown;
        return 2;
    });
    zq::files::AddFiles(Context(), entries, {}, nullptr, false);
    ASSERT_GE(pressedAt, 1) << "the window was not served during the batch";
    // At least one file must be left when Cancel is pressed, or the loop below could not tell a
    // stopped batch from a finished one.
    ASSERT_LT(pressedAt, 59);
    // The file on display is still finished. If Cancel came at 7, files 0 to 7 have an ID and 8 to
    // 59 have none.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].rID != 0, i <= pressedAt) << "file " << i;
}

// The first file fails while its content is being stored, after the batch has already begun with
// it. Its row, registration and link must all vanish together, and the second file must still go
// in.
TEST_F(FileAdding, AFailedContentStoreInABatchLeavesNoRowRegistrationOrLink)
{
    const s_File3 folder = NewFolder();
    std::vector<FileEntry> entries = {
        {Write(zq::filestest::ForcedFailureName, "refused by the database"), 0},
        {Write(QStringLiteral("after.txt"), "stored after it"), 0},
    };
    const int registrations = Count("REGISTRATION");
    zq::files::AddFiles(Context(), entries, zq::files::LinkTemplates(folder.REG_ID, 10105), nullptr, false);
    // The host's answerer answers the question with OK: the batch goes on.
    ASSERT_EQ(host.Answers().Count(), 1);
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("\r\nERROR: The content of '")));
    EXPECT_EQ(entries[0].rID, 0);
    EXPECT_NE(entries[1].rID, 0);
    EXPECT_EQ(Count("JFILE3", "NAME = 'forced-failure.txt'"), 0);
    // Exactly one more, for after.txt; a registration left from the failed file would make it two.
    EXPECT_EQ(Count("REGISTRATION"), registrations + 1);
    EXPECT_EQ(Count("OBJECT_RELATION2", "REG_ID = " + std::to_string(folder.REG_ID)), 1);
}

// Of the three special characters only the middle one, U+010F, is replaced; U+0160 and U+20AC are
// kept. The file on disk keeps its own name, and only the stored name changes.
TEST_F(FileAdding, NamesTheColumnCannotHoldAreStoredWithUnderscores)
{
    const QString name = QString::fromUtf16(u"\u0160e\u010Fa \u20AC.txt");
    std::vector<FileEntry> entries = {{Write(name, "named"), 0}};
    zq::files::AddFiles(Context(), entries, {}, nullptr, false);
    ASSERT_NE(entries[0].rID, 0);
    EXPECT_EQ(files->Get(Db(), host.Facade().rID2ID(entries[0].rID, false)).NAME,
              QString::fromUtf16(u"\u0160e_a \u20AC.txt"));
    // The second line appears only when the stored name differs from the file's name; equal names
    // give the name alone.
    EXPECT_EQ(zq::files::ProgressText(name, QString::fromUtf16(u"\u0160e_a \u20AC.txt")),
              name + QString::fromUtf16(u"\r\nstored as '\u0160e_a \u20AC.txt': characters the name column cannot "
                                        u"hold were replaced by '_'"));
    EXPECT_EQ(zq::files::ProgressText(QStringLiteral("plain.txt"), QStringLiteral("plain.txt")),
              QStringLiteral("plain.txt"));
}

TEST_F(FileAdding, PickedFilesRememberTheirFolderAndDroppedFilesAreLocalOnes)
{
    const QString a = Write(QStringLiteral("picked-a.txt"), "picked a");
    const QString b = Write(QStringLiteral("picked-b.txt"), "picked b");
    // The dialog opens where the program's file dialogs start; the folder
    // the files are picked in is kept for the next one.
    const QString start = zq::win::FileDialogStart();
    // Makes sure that the start folder is not already the one the files are picked in; otherwise
    // the later check for the remembered folder would prove nothing.
    ASSERT_NE(start, work.path());
    QString opened;
    // The call below blocks while its dialog is open, so the operator's part is queued beforehand
    // and runs inside the dialog's own event loop. It waits until a modal window is really there.
    QTimer::singleShot(0, [&] {
        zq::test::WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("FilePicker"));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        // Read before the directory is changed on the next line, so it holds where the dialog
        // opened by itself.
        opened = dialog->directory().absolutePath();
        dialog->setDirectory(work.path());
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // Several names are entered the way Qt's file dialog expects them, each in quotes and
        // separated by a space. They are looked up in the directory set above.
        edit->setText(QStringLiteral("\"picked-a.txt\" \"picked-b.txt\""));
        // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    std::vector<FileEntry> picked = zq::files::AddPickedFiles(Context(), {}, nullptr);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].path, a);
    EXPECT_EQ(picked[1].path, b);
    EXPECT_NE(picked[0].rID, 0);
    EXPECT_NE(picked[1].rID, 0);
    EXPECT_EQ(opened, start);
    EXPECT_EQ(zq::win::FileDialogStart(), work.path());

    // Cancelled: nothing, and the folder stays; the dialog opened there.
    opened.clear();
    QTimer::singleShot(0, [&] {
        zq::test::WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    EXPECT_TRUE(zq::files::AddPickedFiles(Context(), {}, nullptr).empty());
    EXPECT_EQ(opened, work.path());
    EXPECT_EQ(zq::win::FileDialogStart(), work.path());

    // Dropped: local files of a URI list; other URLs are left out.
    const QString dropped = Write(QStringLiteral("dropped.txt"), "dropped");
    QMimeData data;
    // One local file and one web address: the drop is accepted for the sake of the first, and only
    // that one is returned.
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl(QStringLiteral("https://example.org/x.txt"))});
    EXPECT_TRUE(zq::files::HasDroppedFiles(&data));
    EXPECT_EQ(zq::files::DroppedFiles(&data), QStringList {dropped});
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.txt"))});
    EXPECT_FALSE(zq::files::HasDroppedFiles(&remote));
    QMimeData text;
    // A path given as plain text is no URI list, so it does not count as a dropped file even
    // though the file exists.
    text.setText(dropped);
    EXPECT_FALSE(zq::files::HasDroppedFiles(&text));
    const std::vector<FileEntry> stored = zq::files::AddDroppedFiles(Context(), &data, {}, nullptr);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(StoredAs(QStringLiteral("dropped.txt")), stored[0].rID);

    // Only regular local files of at most 260 characters; the rest is named.
    const QString deep = work.filePath(QString(120, QLatin1Char('d')) + QLatin1Char('/') + QString(120, QLatin1Char('e')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + QStringLiteral("/long.txt");
    {
        // The inner block closes the file, so its content is on disk before the path is used.
        QFile f(longPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("long");
    }
    ASSERT_GT(longPath.size(), 260);
    QMimeData mixed;
    // One usable file and four that are left out, each for a different reason: a folder, a path
    // that is too long, a file that does not exist and an address that is not local.
    mixed.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(work.path()), QUrl::fromLocalFile(longPath),
                   QUrl::fromLocalFile(work.filePath(QStringLiteral("missing.txt"))),
                   QUrl(QStringLiteral("ftp://example.org/y.txt"))});
    QStringList skipped;
    EXPECT_EQ(zq::files::DroppedFiles(&mixed, &skipped), QStringList {dropped});
    // Every URL that is left out is reported, the remote one included: five were given, one is
    // returned, so four are listed.
    EXPECT_EQ(skipped.size(), 4);
}
