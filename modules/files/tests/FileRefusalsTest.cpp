// Every write of the files module on a record the user may not change: the
// file form's save and "&Update", and the Files pane of a folder (storing
// files and making folders in it, linking, removing, dropping, moving out of
// another folder), each tried on a record that is writable, in the user's
// group, locked, another user's, another group's, marked deleted or gone
// (tests/support/RefusalTable.h); the file manager's writes in the folder
// chosen in its tree in a second table. A new document or folder is the
// user's own, and so is its link to the record it is attached to: an
// account's Files page takes it on a locked or another user's account too,
// while a folder, whose link to its content starts from the folder, refuses
// it saying which right is missing.
#include "modules/files/tests/FileWindowsSupport.h"

#include "modules/files/FilesTables.h"

#include "tests/support/RecordGoneOnce.h"
#include "tests/support/RecordRefusals.h"
#include "tests/support/RefusalTable.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRelFormView.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <memory>

using zq::filestest::FileWindows;
using zq::filestest::Folder;
using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

namespace {

constexpr int RelatedFiles = 38002, StoreFiles = 38003, NewFolder = 38004, AddExisting = 33062, Export = 38531;
constexpr int Name = 10427, Update = 11105;
constexpr int FileManager = 38006, FindText = 10706;

constexpr RefusalTexts FormSave {"The record is locked. The changes are not saved.",
                                 "You may not change this record. The changes are not saved.",
                                 "The record is marked deleted. The changes are not saved.",
                                 "This record no longer exists !"};
constexpr RefusalTexts Shared = zq::test::AccessRefusals;
// Filing new documents and folders into a folder: the folder's links change,
// so its rights decide, and the refusal says which right is missing.
constexpr RefusalTexts Filing {Shared.locked, Shared.otherOwner, "Record is marked deleted", "This record no longer exists !"};
// A new document or folder attached to a record (its Files page): the link is
// the new record's, so the record only has to be there.
constexpr RefusalTexts Attaching {nullptr, nullptr, "Record is marked deleted", "This record no longer exists !"};
constexpr RefusalTexts Batch = zq::test::BatchRefusals;
// The file manager: its Add existing says why the folder refuses; a folder
// that is gone disables filing new records in it (refused, nothing said).
constexpr RefusalTexts ManagerAdd {"The record is locked. No record is added to it.",
                                   "You may not change this record. No record is added to it.",
                                   "The record is marked deleted. No record is added to it.",
                                   "This record no longer exists !"};
constexpr RefusalTexts ManagerFiling {Shared.locked, Shared.otherOwner, "Record is marked deleted", ""};
constexpr RefusalTexts Removal = zq::test::RemovalRefusals;

class FileRefusals : public FileWindows
{
protected:
    // The accounts module makes an account's record window with its pages.
    FileRefusals() : FileWindows({QStringLiteral("zqContacts"), QStringLiteral("zqDocs")}, zq::test::SeedStranger) {}

    CItemFormView* OpenPane(std::int64_t record)
    {
        pane = OpenView<CItemFormView>(record, "relatedFiles", RelatedFiles);
        grid = pane ? qobject_cast<CExtGrid*>(zq::win::dlgItem(pane, 10001)) : nullptr;
        return grid ? pane : nullptr;
    }
    bool Command(unsigned id) { return dynamic_cast<zq::win::CmdTarget*>(pane)->onCommand(id); }
    // Whether one new record of the object type is attached to the account.
    std::function<bool(const std::string&)> AttachedTo(std::int64_t account, int objectType)
    {
        return [this, account, objectType](const std::string&) {
            return Count("OBJECT_RELATION2 l JOIN REGISTRATION r ON r.ID = l.REG_ID",
                         "l.LINK_REG_ID = " + std::to_string(account) + " AND l.REL_INDEX = "
                             + std::to_string(zq::filestest::Attached) + " AND r.OTYPE = " + std::to_string(objectType))
                   == 1;
        };
    }
    // A person account of the user, unlocked.
    std::int64_t NewAccount()
    {
        const std::int64_t rID = ++accounts;
        zq::test::AddOwnAccount(host, rID, "Account " + std::to_string(rID));
        return rID;
    }
    // A folder's pane with a document in it, the document current.
    std::pair<std::int64_t, std::int64_t> PaneWithDocument()
    {
        const s_File3 folder = FolderRow(QStringLiteral("Folder"));
        const s_File3 doc = Document(QStringLiteral("inside.txt"), "inside");
        Link(folder.REG_ID, doc.REG_ID, Folder);
        if (!OpenPane(folder.REG_ID) || grid->Data().FindRowByRegID(doc.REG_ID) < 0)
            return {0, 0};
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            grid->SetCheck(r, 0, 0);
        grid->SetCurRow(grid->Data().FindRowByRegID(doc.REG_ID));
        return {folder.REG_ID, doc.REG_ID};
    }
    // Drops the document on the pane; with a source folder it is moved out
    // of that folder (Shift held).
    void Drop(std::int64_t doc, std::int64_t source = 0)
    {
        const QString rid = host.Facade().m_tabRegistration.Get(Db(), doc).REG_ID;
        const QString from = source ? host.Facade().m_tabRegistration.Get(Db(), source).REG_ID : QString();
        auto data = std::make_unique<QMimeData>();
        const auto mime = [](int format) { return zq::win::ClipFormats::mimeType(format); };
        data->setData(mime(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock({rid}));
        data->setData(mime(zq::grid::DragFormatRidInfo()),
                      zq::grid::BuildRidInfo(from, rid, 101, source ? Folder : 0, 0, 1, 1));
        const Qt::DropActions actions = source ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
        const Qt::KeyboardModifiers keys = source ? Qt::ShiftModifier : Qt::NoModifier;
        QDragEnterEvent enter(QPoint(5, 5), actions, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(grid->viewport(), &enter);
        QDropEvent dropped(QPoint(5, 5), actions, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(grid->viewport(), &dropped);
    }
    // A document dropped on a new folder's pane, moved out of the folder it
    // is in: the write tried on that folder.
    WriteAttempt MoveOutOfAnotherFolder()
    {
        const s_File3 folder = FolderRow(QStringLiteral("Target"));
        const s_File3 source = FolderRow(QStringLiteral("Source"));
        const s_File3 doc = Document(QStringLiteral("moved.txt"), "moved");
        Link(source.REG_ID, doc.REG_ID, Folder);
        return WriteAttempt {OpenPane(folder.REG_ID) ? source.REG_ID : 0,
                             [this, doc, source] { Drop(doc.REG_ID, source.REG_ID); }};
    }
    // New records filed from a folder's pane into the folder, and attached
    // from an account's Files page to the account: the write tried on the
    // folder or the account.
    WriteAttempt StoreInFolder()
    {
        const s_File3 folder = FolderRow(QStringLiteral("Inbox"));
        const QString file = Write(QStringLiteral("stored.txt"), "stored");
        return WriteAttempt {OpenPane(folder.REG_ID) ? folder.REG_ID : 0, [this, file] {
                                 AnswerFileDialog(file);
                                 Command(StoreFiles);
                             }};
    }
    WriteAttempt FolderInFolder()
    {
        const s_File3 folder = FolderRow(QStringLiteral("Outer"));
        return WriteAttempt {OpenPane(folder.REG_ID) ? folder.REG_ID : 0, [this] { Command(NewFolder); }};
    }
    WriteAttempt FolderForAccount()
    {
        const std::int64_t account = NewAccount();
        return WriteAttempt {OpenPane(account) ? account : 0, [this] { Command(NewFolder); },
                             AttachedTo(account, zq::files::FolderObjectType)};
    }
    void CloseWindows() { zq::test::CloseRecordWindows(host); }

    // The file manager with `folder` the one root of its tree, chosen.
    CRelFormView* OpenManager(std::int64_t folder)
    {
        CIniFile ini(host.GuiIni());
        ini.WriteString(QStringLiteral("ROOTELEMENTS"), host.Facade().rID2RID(folder, false) + ";",
                        QStringLiteral("VIEW-%1").arg(FileManager));
        manager = host.OpenView(FileManager);
        auto* tree = manager ? manager->findChild<CTabDir4View*>() : nullptr;
        CRelFormView* list = nullptr;
        for (QWidget* w : manager ? manager->findChildren<QWidget*>() : QList<QWidget*>())
            if (zq::win::ctrlId(w) == FindText)
                list = qobject_cast<CRelFormView*>(w->parentWidget());
        if (!tree || !list)
            return nullptr;
        tree->SelectRecord(folder);
        zq::test::HandlePending();  // the tree tells the list
        grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(list, 10001));
        pane = nullptr;
        return tree->GetSelectedRecord() == folder && grid ? list : nullptr;
    }
    // Files dropped from the desktop on the manager's list.
    void DropFile(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        QDropEvent dropped(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &dropped);
    }
    void CloseManager()
    {
        CloseWindows();
        if (manager)
            manager->close();
        zq::test::HandlePending();
    }

    CItemFormView* pane = nullptr;
    CExtGrid* grid = nullptr;
    QPointer<QWidget> manager;
    std::int64_t accounts = 7800000;
};

TEST_F(FileRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    CRecordFormView* form = nullptr;
    const std::vector<WritePath> paths = {
        {"save the file form", FormSave,
         [&] {
             const s_File3 doc = Document(QStringLiteral("named.txt"), "named");
             form = OpenView<CRecordFormView>(doc.REG_ID, "fileForm");
             auto* name = form ? qobject_cast<QLineEdit*>(zq::win::dlgItem(form, Name)) : nullptr;
             if (!name)
                 return WriteAttempt {};
             name->setText(QStringLiteral("renamed"));
             return WriteAttempt {doc.REG_ID, [&] { form->onCommand(zq::frames::CmdSave); }};
         }},
        {"update the document's content", Shared,
         [&] {
             const s_File3 doc = Document(QStringLiteral("content.txt"), "old");
             form = OpenView<CRecordFormView>(doc.REG_ID, "fileForm");
             auto* update = form ? qobject_cast<QPushButton*>(zq::win::dlgItem(form, Update)) : nullptr;
             if (!update)
                 return WriteAttempt {};
             const QString fresh = Write(QStringLiteral("content.txt"), "new content");
             return WriteAttempt {doc.REG_ID, [this, update, fresh] {
                                      AnswerFileDialog(fresh);
                                      update->click();
                                  }};
         }},
        {"store a file in a folder (its pane)", Filing, [&] { return StoreInFolder(); }},
        {"make a folder in a folder (its pane)", Filing, [&] { return FolderInFolder(); }},
        {"store a file for an account (its Files page)", Attaching,
         [&] {
             const std::int64_t account = NewAccount();
             const QString file = Write(QStringLiteral("attached.txt"), "attached");
             return WriteAttempt {OpenPane(account) ? account : 0,
                                  [this, file] {
                                      AnswerFileDialog(file);
                                      Command(StoreFiles);
                                  },
                                  AttachedTo(account, zq::files::FileObjectType)};
         }},
        {"make a folder for an account (its Files page)", Attaching, [&] { return FolderForAccount(); }},
        {"add an existing document (the document)", Shared,
         [&] {
             const s_File3 folder = FolderRow(QStringLiteral("Target"));
             const s_File3 doc = Document(QStringLiteral("loose.txt"), "loose");
             pick = doc.REG_ID;
             return WriteAttempt {OpenPane(folder.REG_ID) ? doc.REG_ID : 0, [this] { Command(AddExisting); }};
         }},
        {"add an existing document (the folder)", Shared,
         [&] {
             const s_File3 folder = FolderRow(QStringLiteral("Target"));
             const s_File3 doc = Document(QStringLiteral("loose.txt"), "loose");
             pick = doc.REG_ID;
             return WriteAttempt {OpenPane(folder.REG_ID) ? folder.REG_ID : 0, [this] { Command(AddExisting); }};
         }},
        {"remove a document from its folder (the document)", Batch,
         [&] {
             const auto [folder, doc] = PaneWithDocument();
             return WriteAttempt {doc, [this] { Command(zq::frames::CmdDelete); }};
         }},
        {"remove a document from its folder (the folder)", Removal,
         [&] {
             const auto [folder, doc] = PaneWithDocument();
             return WriteAttempt {doc ? folder : 0, [this] { Command(zq::frames::CmdDelete); }};
         }},
        {"drop a document into a folder", Shared,
         [&] {
             const s_File3 folder = FolderRow(QStringLiteral("Target"));
             const s_File3 doc = Document(QStringLiteral("dropped.txt"), "dropped");
             return WriteAttempt {OpenPane(folder.REG_ID) ? folder.REG_ID : 0, [this, doc] { Drop(doc.REG_ID); }};
         }},
        {"move a document out of another folder (that folder)", Shared, [&] { return MoveOutOfAnotherFolder(); }},
    };
    zq::test::RunRefusalTable(host, paths, [&] { CloseWindows(); });
}

// The file manager files into the folder chosen in its tree: the folder's
// rights decide, and the chosen record's for Add existing.
TEST_F(FileRefusals, TheFileManagerRefusesAFolderTheUserMayNotChange)
{
    CRelFormView* list = nullptr;
    const auto command = [&](unsigned id) { return [&list, id] { list->onCommand(id); }; };
    // A document picked for the manager's folder; the case is made on the
    // folder or on the document.
    const auto addInManager = [&](bool onFolder) {
        const s_File3 folder = FolderRow(QStringLiteral("Target"));
        pick = Document(QStringLiteral("loose.txt"), "loose").REG_ID;
        list = OpenManager(folder.REG_ID);
        return WriteAttempt {list ? (onFolder ? folder.REG_ID : pick) : 0, command(AddExisting)};
    };
    // A document in the manager's folder, selected; the case is made on the
    // folder or on the document.
    const auto removeInManager = [&](bool onFolder) {
        const s_File3 folder = FolderRow(QStringLiteral("Folder"));
        const s_File3 doc = Document(QStringLiteral("inside.txt"), "inside");
        Link(folder.REG_ID, doc.REG_ID, Folder);
        list = OpenManager(folder.REG_ID);
        const int row = list ? grid->Data().FindRowByRegID(doc.REG_ID) : -1;
        if (row < 0)
            return WriteAttempt {};
        grid->SetCheck(row, 0, 1);
        grid->SetCurRow(row);
        pick = 0;
        return WriteAttempt {onFolder ? folder.REG_ID : doc.REG_ID, command(zq::frames::CmdDelete)};
    };
    const std::vector<WritePath> paths = {
        {"store a file in the manager's folder", ManagerFiling,
         [&] {
             const s_File3 folder = FolderRow(QStringLiteral("Inbox"));
             list = OpenManager(folder.REG_ID);
             const QString file = Write(QStringLiteral("stored.txt"), "stored");
             return WriteAttempt {list ? folder.REG_ID : 0, [&, file] {
                                      AnswerFileDialog(file);
                                      list->onCommand(StoreFiles);
                                  }};
         }},
        {"drop a file from the desktop on the manager's folder", Filing,
         [&] {
             const s_File3 folder = FolderRow(QStringLiteral("Inbox"));
             list = OpenManager(folder.REG_ID);
             const QString file = Write(QStringLiteral("dropped.txt"), "dropped");
             return WriteAttempt {list ? folder.REG_ID : 0, [this, file] { DropFile(file); }};
         }},
        {"make a folder in the manager's folder", ManagerFiling,
         [&] {
             const s_File3 folder = FolderRow(QStringLiteral("Outer"));
             list = OpenManager(folder.REG_ID);
             return WriteAttempt {list ? folder.REG_ID : 0, command(NewFolder)};
         }},
        {"add an existing document in the manager (the folder)", ManagerAdd, [&] { return addInManager(true); }},
        {"add an existing document in the manager (the document)", Shared, [&] { return addInManager(false); }},
        {"remove a document in the manager (the folder)", Removal, [&] { return removeInManager(true); }},
        {"remove a document in the manager (the document)", Batch, [&] { return removeInManager(false); }},
    };
    zq::test::RunRefusalTable(host, paths, [&] { CloseManager(); });
}

// A document or folder a colleague removes, or the record new ones are
// filed under, met by a command of the module: said gone once; the record's window, open meanwhile, is told of the
// removal later and says nothing more. A folder whose registration went
// with it is said gone without its number.
TEST_F(FileRefusals, ACommandThatMeetsARemovedRecordSaysSoOnce)
{
    CRelFormView* list = nullptr;
    // A document in a folder the manager shows, and the document's window.
    const auto inManager = [&] {
        const s_File3 folder = FolderRow(QStringLiteral("Shown"));
        const s_File3 doc = Document(QStringLiteral("shown.txt"), "shown");
        Link(folder.REG_ID, doc.REG_ID, Folder);
        list = OpenView<CRecordFormView>(doc.REG_ID, "fileForm") ? OpenManager(folder.REG_ID) : nullptr;
        const int row = list ? grid->Data().FindRowByRegID(doc.REG_ID) : -1;
        if (row >= 0)
            grid->SetCurRow(row);
        return row >= 0 ? doc.REG_ID : 0;
    };
    const std::vector<zq::test::GoneCommand> commands = {
        {"export a document from its window",
         [&] {
             const s_File3 doc = Document(QStringLiteral("exported.txt"), "exported");
             auto* form = OpenView<CRecordFormView>(doc.REG_ID, "fileForm");
             return WriteAttempt {form ? doc.REG_ID : 0, [form] { form->onCommand(Export); }};
         }},
        {"export a document from the file manager",
         [&] { return WriteAttempt {inManager(), [&] { list->onCommand(Export); }}; }},
        {"add an existing document to the manager's folder",
         [&] {
             const s_File3 folder = FolderRow(QStringLiteral("Target"));
             pick = Document(QStringLiteral("loose.txt"), "loose").REG_ID;
             list = OpenView<CRecordFormView>(folder.REG_ID, "fileForm") ? OpenManager(folder.REG_ID) : nullptr;
             return WriteAttempt {list ? folder.REG_ID : 0, [&] { list->onCommand(AddExisting); }};
         }},
        {"move a document out of another folder", [&] { return MoveOutOfAnotherFolder(); }},
        {"store a file in a folder (its pane)", [&] { return StoreInFolder(); }},
        {"make a folder in a folder (its pane)", [&] { return FolderInFolder(); }},
        {"make a folder for an account (its Files page)", [&] { return FolderForAccount(); }},
    };
    zq::test::RunGoneOnceTable(host, commands, [&] { CloseManager(); });
}

} // namespace
