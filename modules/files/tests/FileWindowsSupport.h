// The files module's windows on the module test host: the fixture of
// FilesFixture.h plus documents, folders, links and a person account made
// in the scratch database, record windows opened through the host, and the
// host's pickers and removal dialog answered.
#pragma once

#include "modules/files/tests/FilesFixture.h"

#include "modules/files/DocumentOpen.h"
#include "platform/dynload/ModuleExports.h"

#include "facade/CDynDatabase.h"
#include "host/recordops/CConfirmDeleteDlg.h"
#include "host/views/DialogRunner.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/frames/FrameIds.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace zq::filestest {

// Lets tests drive real record windows without a user: dialogs are answered in code and documents
// go to a recording opener. The row helpers write to the scratch database and refresh the facade's
// cache after each write, so a window opened next sees the rows. A test makes its rows, sets
// `pick` or calls AnswerFileDialog before the command that shows a dialog, and then reads
// `opened`, `confirmations` or the link counts. Link direction depends on the index: under 10105
// the folder is REG_ID and its content LINK_REG_ID, under 10101 the document is REG_ID and the
// account LINK_REG_ID.
inline constexpr std::int64_t Folder = 10105, Attached = 10101;

class FileWindows : public FilesConnected
{
protected:
    using FilesConnected::FilesConnected;

    void SetUp() override
    {
        FilesConnected::SetUp();
        // The loaded module shows documents through this opener: no desktop
        // program is started.
        setOpener = zq::dynload::FindFunction<void(const zq::files::DocumentOpener*)>("libzqDocs.so",
                                                                                       "Docs_SetDocumentOpener");
        // Without the export SetUp ends here with no hook installed, which is why TearDown tests
        // the pointer before calling it.
        ASSERT_NE(setOpener, nullptr);
        opener = [this](const QString& path) {
            opened.append(path);
            return true;
        };
        // The module gets the address of a member whose lambda captures this, so the hook must not
        // outlast the fixture.
        setOpener(&opener);
        zq::files::SetDocumentOpener(opener);  // the test's own calls
        // Runs in place of showing a dialog: the returned number is the dialog's result. A dialog
        // of another type is rejected, so an unexpected one ends as a cancel instead of waiting
        // for input.
        zq::host::views::SetDialogRunner([this](QDialog& dialog) {
            if (auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog)) {
                if (pick == 0)
                    return int(QDialog::Rejected);
                // The dialog is never shown, so its selection has to be filled here before it is
                // reported as accepted.
                picker->selection.assign(1, pick);
                return int(QDialog::Accepted);
            }
            if (auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog)) {
                ++confirmations;
                confirm->fromDestination->setChecked(true);
                // The button is found by its caption, ampersand included. If none matches, the
                // dialog keeps the result it came with.
                for (QPushButton* button : confirm->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("&OK"))
                        button->click();
                return confirm->result();
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // Both hooks capture this, so they are taken out while the fixture still exists.
        zq::host::views::SetDialogRunner(nullptr);
        if (setOpener)
            setOpener(nullptr);
        zq::files::SetDocumentOpener({});
    }

    // A document with content, or a folder (no content).
    s_File3 Document(const QString& name, const QByteArray& bytes)
    {
        s_File3 row;
        row.NAME = name;
        // The counter gives every document its own source file: source-1, then source-2, even when
        // two documents share a NAME. The check is EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(files->Add(Db(), row, 1021, 1, Write(QStringLiteral("source-") + QString::number(++sources), bytes),
                             tempDir),
                  0);
        UpdateCacheNow(host.Facade());
        return row;
    }
    s_File3 FolderRow(const QString& name)
    {
        s_File3 row;
        row.NAME = name;
        // Kind 2 makes a folder where Document passes 1; no source file is given, so there is no
        // content to store.
        EXPECT_EQ(files->Add(Db(), row, 1021, 2), 0);
        UpdateCacheNow(host.Facade());
        return row;
    }
    void Link(std::int64_t regID, std::int64_t linkRegID, std::int64_t index)
    {
        s_ObjectRelation2 link;
        link.REG_ID = regID;
        link.LINK_REG_ID = linkRegID;
        link.REL_INDEX = index;
        EXPECT_EQ(host.Facade().m_tabObjectRelation2.Add(Db(), &link), 0);
        UpdateCacheNow(host.Facade());
    }
    int Links(std::int64_t regID, std::int64_t linkRegID, std::int64_t index) const
    {
        // Goes through Count and therefore sees committed rows only, whatever the facade's cache
        // holds.
        return Count("OBJECT_RELATION2", "REG_ID = " + std::to_string(regID) + " AND LINK_REG_ID = "
                                              + std::to_string(linkRegID) + " AND REL_INDEX = " + std::to_string(index));
    }
    s_File3 Stored(std::int64_t id)
    {
        UpdateCacheNow(host.Facade());
        s_File3 row;
        files->DirectAccess(Db(), id, row);
        return row;
    }
    // A person account (table 104, object type 2) with the rID given.
    void Account(std::int64_t rID, const std::string& name)
    {
        // OWNER is taken from the DB_ID of ABASE row 1010, so without that row nothing is
        // inserted. For rID 76001 the REG_ID text becomes '976001'.
        host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, "
                     "OWNERG, UMASK, \"TYPE\") SELECT " + std::to_string(rID) + ", '9" + std::to_string(rID)
                     + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010");
        // The account row has its own ID, kept apart from the registration by an offset: 76001
        // gives 576001.
        host.Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(rID + 500000) + ", "
                     + std::to_string(rID) + ", '" + name + "')");
        UpdateCacheNow(host.Facade());
    }

    // The view named `name` in the record window of `rID`; the lower area is
    // opened and `pageID` shown when given.
    template <class V>
    V* OpenView(std::int64_t rID, const char* name, int pageID = 0)
    {
        QWidget* window = host.OpenRecord(rID);
        if (!window)
            return nullptr;
        if (pageID != 0) {
            // The pages live in the lower area, so it must be open before a page can be shown; the
            // command is skipped when a lower folder is already there.
            if (auto* frame = qobject_cast<CRecordSplitFrame*>(window); frame && !frame->LowerFolder())
                frame->RouteCommand(zq::frames::CmdChildWindow);
            for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
                if (folder->viewIDs.contains(pageID))
                    folder->ShowPage(pageID, true);
        }
        V* view = nullptr;
        // Looks the view up again on each round, by type and object name, because it may appear or
        // become visible only after further events.
        zq::test::WaitFor([&] {
            view = window->findChild<V*>(QString::fromLatin1(name));
            return view && view->isVisible();
        });
        return view;
    }

    // Answers the next file dialog with `path` (rejects it when empty); the
    // dialog's proposal is kept in `proposed`.
    void AnswerFileDialog(const QString& path)
    {
        // Call this before the command that opens the dialog: the timer fires inside the dialog's
        // own event loop, while the command is still blocked in it.
        QTimer::singleShot(0, [this, path] {
            zq::test::WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Read before selectFile replaces the selection; value(0) gives an empty string when
            // nothing is proposed.
            proposed = dialog->selectedFiles().value(0);
            dialogName = dialog->objectName();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            // QFileDialog makes accept protected, but it is public in QDialog; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    void (*setOpener)(const zq::files::DocumentOpener*) = nullptr;
    zq::files::DocumentOpener opener;
    QStringList opened;
    // The rID that the record picker returns; 0 cancels it, which is also what a test gets that
    // sets nothing.
    std::int64_t pick = 0;
    int confirmations = 0;
    int sources = 0;
    QString proposed;
    QString dialogName;
};

} // namespace zq::filestest
