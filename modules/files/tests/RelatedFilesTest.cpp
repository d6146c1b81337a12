// The related-files pane on the module test host: in an account's window the
// documents attached to it (10101) only, in a folder's window the folder's
// content (10105); rows kept up to date by change notices; New folder,
// Add existing and Delete through the host's removal dialog; "&View file";
// drops of documents (Shift moves them out of their folder).
#include "modules/files/tests/FileWindowsSupport.h"

#include "modules/files/DocumentOpen.h"

#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QDropEvent>
#include <QMimeData>

#include <map>

using zq::filestest::Attached;
using zq::filestest::FileWindows;
using zq::filestest::Folder;

namespace {

// Drives the related-files pane inside real record windows. Open shows a record and stores its
// pane and grid in `view` and `grid`; the other helpers work on these, so Open must have succeeded
// first, and a second Open redirects them to the new window. The tests prepare documents and
// links, send commands or drops to the pane, and check the outcome twice: in the database through
// Links and Count, and in the grid. Where a row follows a change notice the grid is polled,
// because the redraw may come later than the call.
constexpr int RelatedFiles = 38002;
constexpr std::int64_t Anna = 76001, Bert = 76002;
// Columns are numbered as defined, not as shown; Cell turns such a number into the current
// position.
enum : int { ColCheck = 0, ColName = 4, ColType = 5, ColSize = 6 };

class RelatedFiles_ : public FileWindows
{
protected:
    // The account's real record window: the accounts module's person form
    // above, this module's pane among the pages below.
    RelatedFiles_() : FileWindows({QStringLiteral("zqContacts"), QStringLiteral("zqDocs")}) {}

    void SetUp() override
    {
        // Comes first because the accounts are inserted through the running host.
        FileWindows::SetUp();
        Account(Anna, "Anna Account");
        Account(Bert, "Bert Account");
    }

    bool Open(std::int64_t rID)
    {
        view = OpenView<CItemFormView>(rID, "relatedFiles", RelatedFiles);
        if (view && (rID == Anna || rID == Bert)) {
            // Form and pane sit in different branches of the window, so the search climbs from the
            // pane and looks through the children of each ancestor. The class is compared by name
            // because it belongs to another module.
            bool realForm = false;
            for (QWidget* w = view; w && !realForm; w = w->parentWidget())
                for (CRecordFormView* form : w->findChildren<CRecordFormView*>())
                    realForm = realForm || QByteArray(form->metaObject()->className()) == "CAccountPersonView";
            EXPECT_TRUE(realForm) << "the account window has no person form of the accounts module";
        }
        // A missing pane leaves the grid null, and Open then reports false.
        grid = view ? qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10001)) : nullptr;
        return grid != nullptr;
    }
    QString Cell(int row, int column) const
    {
        // A negative position means that the column is not shown, which gives an empty text.
        // GetCellText counts from one where data rows and positions count from zero: row 0 at
        // position 2 is read as (1, 3).
        const int p = grid->Column(column).position;
        return p < 0 ? QString() : grid->GetCellText(row + 1, p + 1);
    }
    std::map<QString, int> Names() const
    {
        // Counts rows per name, so a document listed twice shows up as 2 while the order of the
        // rows does not matter.
        std::map<QString, int> names;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            ++names[Cell(r, ColName)];
        return names;
    }
    // Negative when the record is not listed, which the tests use to see that a row has gone.
    int RowOf(std::int64_t rID) const { return grid->Data().FindRowByRegID(rID); }
    void Select(std::int64_t rID)
    {
        // Checked rows count as the selection too, so all checks are cleared before the row is
        // made current. The record must be listed, or there is no row to go to.
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            grid->SetCheck(r, 0, 0);
        grid->SetCurRow(RowOf(rID));
    }
    bool Command(unsigned id) { return dynamic_cast<zq::win::CmdTarget*>(view)->onCommand(id); }
    bool Enabled(unsigned id)
    {
        zq::win::CmdState state;
        // Asks the pane as a menu would before showing the entry; the handler writes its answer
        // into `state`.
        dynamic_cast<zq::win::CmdTarget*>(view)->onCommandState(id, state);
        return state.enabled;
    }
    QString Rid(std::int64_t rID) { return host.Facade().rID2RID(rID, false); }
    // Drops the records on the grid as the file manager drags them out of
    // `source` (relation 10105), with Shift held or not.
    bool Drop(const std::vector<std::int64_t>& rIDs, std::int64_t source, bool shift)
    {
        std::vector<QString> rids;
        for (const std::int64_t rID : rIDs)
            rids.push_back(Rid(rID));
        QMimeData data;
        // A drag carries two formats: the list of records, and a description of where they come
        // from. The pane needs the second one to know which folder link a move has to remove.
        data.setData(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock(rids));
        // The single record's text is given only when exactly one is dragged; for more it is empty
        // and the count at the end tells how many there are.
        data.setData(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRidInfo()),
                     zq::grid::BuildRidInfo(Rid(source), rids.size() == 1 ? rids[0] : QString(), 101, Folder, 0, 1,
                                            static_cast<int>(rids.size())));
        const Qt::KeyboardModifiers keys = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // Both actions are offered, so the Shift key alone decides between linking and moving.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(grid->viewport(), &enter);
        // As in a real drag, a pane that refuses the enter event never gets the drop.
        if (!enter.isAccepted())
            return false;
        QApplication::sendEvent(grid->viewport(), &drop);
        return drop.isAccepted();
    }

    // Both belong to the record window that Open found and are not deleted here.
    CItemFormView* view = nullptr;
    CExtGrid* grid = nullptr;};

TEST_F(RelatedFiles_, AnAccountListsItsAttachedDocumentsAndAFolderItsContent)
{
    // Five links cover the cases: attached to Anna, attached to Bert, a folder holding Anna, and
    // the folder's two entries.
    const s_File3 attached = Document(QStringLiteral("contract.txt"), "contract");
    const s_File3 elsewhere = Document(QStringLiteral("other.txt"), "other");
    const s_File3 folder = FolderRow(QStringLiteral("Anna's folder"));
    const s_File3 inner = FolderRow(QStringLiteral("Inner"));
    Link(attached.REG_ID, Anna, Attached);
    Link(elsewhere.REG_ID, Bert, Attached);
    Link(folder.REG_ID, Anna, Folder);  // a folder that holds the account
    Link(folder.REG_ID, attached.REG_ID, Folder);
    Link(folder.REG_ID, inner.REG_ID, Folder);

    ASSERT_TRUE(Open(Anna));
    // The whole map is compared, so neither Bert's document nor the folder that holds Anna may
    // appear.
    EXPECT_EQ(Names(), (std::map<QString, int> {{QStringLiteral("contract.txt"), 1}}));
    view->window()->resize(900, 520);
    EXPECT_FALSE(zq::test::Screenshot(view->window(), QStringLiteral("files-account-window")).isEmpty());
    // The content "contract" is eight bytes long.
    EXPECT_EQ(Cell(RowOf(attached.REG_ID), ColSize), QStringLiteral("8"));
    EXPECT_TRUE(Enabled(38003)) << "documents may be attached to accounts";

    ASSERT_TRUE(Open(folder.REG_ID));
    // The document also has its link to Anna, yet it is listed once here because only the folder's
    // content link counts.
    EXPECT_EQ(Names(), (std::map<QString, int> {{QStringLiteral("contract.txt"), 1}, {QStringLiteral("Inner"), 1}}));
    EXPECT_EQ(Cell(RowOf(inner.REG_ID), ColType), QStringLiteral("Directory"));
    EXPECT_TRUE(Enabled(38003));
    EXPECT_TRUE(Enabled(38004));

    // "&View file": one file row; never a folder.
    Select(inner.REG_ID);
    EXPECT_FALSE(Enabled(38005));
    Select(attached.REG_ID);
    EXPECT_TRUE(Enabled(38005));
    // With two rows checked the command has no single file to show.
    grid->SetCheck(RowOf(attached.REG_ID), 0, 1);
    grid->SetCheck(RowOf(inner.REG_ID), 0, 1);
    EXPECT_FALSE(Enabled(38005)) << "two rows";
    grid->SetCheck(RowOf(inner.REG_ID), 0, 0);
    grid->SetCheck(RowOf(attached.REG_ID), 0, 0);
    // After the checks are cleared the attached document is still the current row, so the command
    // applies to it.
    Command(38005);
    ASSERT_EQ(opened.size(), 1);
    // The opener got the path of a file on disk, and its content must be what was stored in the
    // database.
    EXPECT_EQ(Read(opened[0]), "contract");
}

TEST_F(RelatedFiles_, ChangesElsewhereRedrawOrRemoveTheRow)
{
    s_File3 doc = Document(QStringLiteral("draft.txt"), "draft");
    Link(doc.REG_ID, Anna, Attached);
    ASSERT_TRUE(Open(Anna));
    ASSERT_GE(RowOf(doc.REG_ID), 0);

    doc.NAME = QStringLiteral("final.txt");
    // The row already carries its ID and REG_ID from the first Add, so the new name goes to the
    // same record.
    ASSERT_EQ(files->Add(Db(), doc, 1021, 0), 0);
    UpdateCacheNow(host.Facade());
    // The cache is refreshed before the notice; in the other order the pane could read the old
    // name again.
    host.Services()->NotifyRecordChanged(doc.REG_ID, nullptr);
    // The row is looked up on each round, since a redraw may move it.
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(doc.REG_ID) >= 0 && Cell(RowOf(doc.REG_ID), ColName) == "final.txt"; }));

    // Plain SQL tells the pane nothing, so the row can leave the grid only through the notice that
    // follows.
    host.Execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(doc.REG_ID));
    UpdateCacheNow(host.Facade());
    host.Services()->NotifyRecordChanged(doc.REG_ID, nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(doc.REG_ID) < 0; }));
    // Only the link was deleted; the document must still be stored.
    EXPECT_EQ(Count("JFILE3", "ID = " + std::to_string(doc.ID)), 1);
}

TEST_F(RelatedFiles_, NewFolderAddExistingAndDeleteWorkThroughTheLinks)
{
    const s_File3 doc = Document(QStringLiteral("existing.txt"), "existing");
    ASSERT_TRUE(Open(Anna));
    EXPECT_TRUE(Names().empty());

    // Add existing: the chosen document is attached to the account.
    pick = doc.REG_ID;
    // `pick` is set beforehand because the picker is answered while this command runs.
    Command(33062);
    EXPECT_EQ(Links(doc.REG_ID, Anna, Attached), 1);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(doc.REG_ID) >= 0; }));

    // Delete: the host's removal dialog runs the pane's remover; the
    // document itself stays.
    Select(doc.REG_ID);
    Command(zq::frames::CmdDelete);
    // Exactly one dialog must have asked; the link is then removed by that dialog, not by the
    // command itself.
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(Links(doc.REG_ID, Anna, Attached), 0);
    EXPECT_EQ(Count("JFILE3", "ID = " + std::to_string(doc.ID)), 1);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(doc.REG_ID) < 0; }));

    // A folder inside a folder: made, linked with 10105, listed.
    const s_File3 folder = FolderRow(QStringLiteral("Outer"));
    ASSERT_TRUE(Open(folder.REG_ID));
    // Counted first, so that the check is for one more row whatever the table already holds.
    const int before = Count("JFILE3");
    Command(38004);
    EXPECT_EQ(Count("JFILE3"), before + 1);
    // The new folder's REG_ID is not known here, so the link is counted by its outer folder and
    // index; one match shows that it was linked once.
    EXPECT_EQ(Count("OBJECT_RELATION2", "REG_ID = " + std::to_string(folder.REG_ID) + " AND REL_INDEX = 10105"), 1);
    EXPECT_EQ(grid->Data().RowCount(), 1);
}

TEST_F(RelatedFiles_, APlainDropLinksAndAShiftDropMovesOutOfTheFolder)
{
    const s_File3 source = FolderRow(QStringLiteral("Inbox"));
    const s_File3 copied = Document(QStringLiteral("copied.txt"), "copied");
    const s_File3 moved = Document(QStringLiteral("moved.txt"), "moved");
    Link(source.REG_ID, copied.REG_ID, Folder);
    Link(source.REG_ID, moved.REG_ID, Folder);
    ASSERT_TRUE(Open(Anna));
    // Set before the drops, so that a question asked during one of them is answered with OK.
    host.Answers().SetAnswer(IDOK);

    EXPECT_TRUE(Drop({copied.REG_ID}, source.REG_ID, false));
    // The drop turns the direction round: in the folder link the document is LINK_REG_ID, in the
    // attachment it is REG_ID.
    EXPECT_EQ(Links(copied.REG_ID, Anna, Attached), 1);
    EXPECT_EQ(Links(source.REG_ID, copied.REG_ID, Folder), 1) << "a plain drop copies";

    EXPECT_TRUE(Drop({moved.REG_ID}, source.REG_ID, true));
    EXPECT_EQ(Links(moved.REG_ID, Anna, Attached), 1);
    // The new link alone would not show a move; the old one must be gone as well.
    EXPECT_EQ(Links(source.REG_ID, moved.REG_ID, Folder), 0) << "Shift moves";
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(copied.REG_ID) >= 0 && RowOf(moved.REG_ID) >= 0; }));

    // Into another folder's window: the content link moves there.
    const s_File3 target = FolderRow(QStringLiteral("Archive"));
    // Sends the following drops to the Archive window, as Open replaces the stored grid.
    ASSERT_TRUE(Open(target.REG_ID));
    // The plain drop left this document in Inbox, so there is still a content link that Shift can
    // move.
    EXPECT_TRUE(Drop({copied.REG_ID}, source.REG_ID, true));
    EXPECT_EQ(Links(target.REG_ID, copied.REG_ID, Folder), 1);
    EXPECT_EQ(Links(source.REG_ID, copied.REG_ID, Folder), 0);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(copied.REG_ID) >= 0; }));

    // The folder's own record is not dropped on itself.
    EXPECT_FALSE(Drop({target.REG_ID}, source.REG_ID, false));
}

} // namespace

