// The user-job manager and editor.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CUserJobDialogs.h"
#include "host/views/DialogRunner.h"

#include "ui/CExtCombo.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

using namespace zq::viewstest;
using namespace zq::viewsfixture;
using zq::host::Reg;
using zq::host::views::SetDialogRunner;

// Tests the job manager and the editor against the host's real job registry, with both kinds of
// input scripted. Names come from a text asker that hands out nextText, and the editor that the
// manager opens is filled by the runner from EditWith. A test therefore sets nextText or calls
// EditWith before it triggers the dialog method that needs it. Tests of the editor alone build the
// dialog themselves and call OnInitDialog and OnNext directly, without a runner.
class UserJobDialogsTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // The directory is shared by the whole run, so the file is removed before Load; otherwise
        // jobs saved by an earlier test would upset the counts.
        QFile::remove(GuiIni() + QStringLiteral(".jobs"));
        Reg().userJobs.Load(GuiIni() + QStringLiteral(".jobs"));
        CUserJobManagerDlg::SetTextAsker([this](const QString&, const QString& caption, QString& out) {
            captions << caption;
            out = nextText;
            // An empty nextText acts like Cancel, and any other text like OK.
            return !nextText.isEmpty();
        });
    }
    void TearDown() override
    {
        // The asker captured this fixture object, so it has to go before the object does. The
        // dialog runner is cleared by the base class.
        CUserJobManagerDlg::SetTextAsker({});
        ViewsTest::TearDown();
    }
    // The editor fills name and process and presses "&Next >>".
    static void EditWith(const QString& name, int process, bool autostart)
    {
        // Captures by value, because the runner is called long after EditWith has returned and its
        // arguments are gone.
        SetDialogRunner([=](QDialog& d) {
            auto& dlg = dynamic_cast<CUserJobEditDlg&>(d);
            dlg.NameEdit()->setText(name);
            dlg.ProcessBox()->SelectItem(process);
            if (autostart)
                dlg.AutostartBox()->setChecked(true);
            dlg.OnNext();
            // When OnNext refuses the input the dialog would stay open, so it is rejected here and
            // the caller sees a cancelled editor.
            if (dlg.result() != QDialog::Accepted)
                dlg.reject();
            return dlg.result();
        });
    }
    QStringList captions;
    QString nextText;
};

TEST_F(UserJobDialogsTest, CategoriesAndJobsAreManaged)
{
    CUserJobManagerDlg dlg(Reg().userJobs, Reg().processes);
    dlg.Fill();
    ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.Tree()->topLevelItem(0)->text(0), QStringLiteral("<root>"));

    nextText = QStringLiteral("Exports");
    // Without a current item there is no category or job to go by when the new category is placed.
    dlg.Tree()->setCurrentItem(nullptr);
    dlg.OnNewCategory();
    EXPECT_EQ(captions.last(), QStringLiteral("Enter name of new category"));
    ASSERT_EQ(Reg().userJobs.GetCategoryCount(), 1);
    const int category = Reg().userJobs.GetCategoryIDs().GetAt(0);

    // A new job under the selected category, configured by its process.
    EditWith(QStringLiteral("Weekly export"), SmallProcess, true);
    dlg.Tree()->setCurrentItem(dlg.FindItem(category));
    dlg.OnNewJob();
    ASSERT_EQ(Reg().userJobs.GetJobCount(), 1);
    const s_UserJob job = Reg().userJobs.Get(Reg().userJobs.GetByCategory(category, 0).GetAt(0));
    EXPECT_EQ(job.name, QStringLiteral("Weekly export"));
    EXPECT_EQ(job.processID, SmallProcess);
    // The flag comes from the ticked autostart box, the third argument of EditWith.
    EXPECT_EQ(job.flags, 1);
    // The editor did not fill in these 8 bytes; they come from the process when OnNext has it
    // configure the job.
    EXPECT_EQ(job.data, QByteArray::fromHex("a0a1a2a3a4a5a6a7"));
    // FindItem takes the ids of jobs and categories alike, and 0 gives the root item.
    EXPECT_EQ(dlg.FindItem(job.id)->parent(), dlg.FindItem(category));

    // "&New user job" with a job selected files the new job under its category.
    EditWith(QStringLiteral("Another"), SmallProcess, false);
    dlg.Tree()->setCurrentItem(dlg.FindItem(job.id));
    dlg.OnNewJob();
    EXPECT_EQ(Reg().userJobs.GetByCategory(category, 0).GetSize(), 2);

    // A category with jobs is kept.
    answers.Clear();
    // Questions asked from here on get IDOK, so the deletion below is stopped by the category's
    // content and not by a cancelled question.
    answers.SetAnswer(IDOK);
    dlg.Tree()->setCurrentItem(dlg.FindItem(category));
    dlg.OnDelete();
    EXPECT_EQ(answers.LastText(), QStringLiteral("Category is not empty"));
    EXPECT_EQ(Reg().userJobs.GetCategoryCount(), 1);

    // Renaming keeps the item where it is.
    nextText = QStringLiteral("Mail exports");
    // The category is still the current item, since its deletion was refused, so OnEdit renames
    // it.
    dlg.OnEdit();
    EXPECT_EQ(Reg().userJobs.GetCategory(category).name, QStringLiteral("Mail exports"));
    EXPECT_EQ(dlg.FindItem(category)->text(0), QStringLiteral("Mail exports"));

    // Root cannot be changed or deleted.
    dlg.Tree()->setCurrentItem(dlg.FindItem(0));
    dlg.OnEdit();
    EXPECT_EQ(answers.LastText(), QStringLiteral("Root cannot be changed"));
    dlg.OnDelete();
    EXPECT_EQ(answers.LastText(), QStringLiteral("Root cannot be deleted"));

    // Deleting the jobs, then the category.
    for (int id : Reg().userJobs.GetByCategory(category, 0)) {
        dlg.Tree()->setCurrentItem(dlg.FindItem(id));
        dlg.OnDelete();
    }
    EXPECT_EQ(Reg().userJobs.GetJobCount(), 0);
    // The order matters: with even one of the two jobs left, the category would be refused again
    // as not empty.
    dlg.Tree()->setCurrentItem(dlg.FindItem(category));
    dlg.OnDelete();
    EXPECT_EQ(Reg().userJobs.GetCategoryCount(), 0);
}

TEST_F(UserJobDialogsTest, EditorRefusesWhatCannotBeSaved)
{
    struct Case { QString name; int process; const char* message; };
    // Each case has one thing wrong: a valid process without a name, a name without a process, and
    // then both given but a process that asks for too much data.
    const Case cases[] = {
        {QString(), SmallProcess, "Name cannot be empty"},
        {QStringLiteral("No process"), 0, "Process must be selected"},
        {QStringLiteral("Too big"), HugeProcess, "Process requested too big data buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CUserJobEditDlg dlg(Reg().userJobs, Reg().processes);
        // The dialog is never run, so its initialisation is called by hand before the controls are
        // used.
        dlg.OnInitDialog();
        dlg.NameEdit()->setText(c.name);
        // Process 0 stands for no choice, so the box is left as OnInitDialog set it.
        if (c.process)
            dlg.ProcessBox()->SelectItem(c.process);
        // Cleared for each case, so the message checked below cannot be left over from the one
        // before.
        answers.Clear();
        dlg.OnNext();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(answers.LastText(), QString::fromLatin1(c.message));
    }
}

TEST_F(UserJobDialogsTest, SwitchingTheProcessResetsTheConfiguration)
{
    s_UserJob job;
    job.id = Reg().userJobs.GetFreeID();
    job.name = QStringLiteral("Old");
    job.processID = 77777;  // its module is not loaded
    job.data = QByteArray(4, 'x');
    Reg().userJobs.Add(job);
    CUserJobEditDlg dlg(Reg().userJobs, Reg().processes);
    // The job is handed over before OnInitDialog, which looks up its process and reports the
    // unknown ID.
    dlg.job = job;
    answers.Clear();
    dlg.OnInitDialog();
    EXPECT_EQ(answers.LastText(), QStringLiteral("Process with ID 77777 does not exist"));
    // The autostart box is only usable with a known process, and selecting one in the box is
    // enough to enable it.
    EXPECT_FALSE(dlg.AutostartBox()->isEnabled());
    dlg.ProcessBox()->SelectItem(SmallProcess);
    EXPECT_TRUE(dlg.AutostartBox()->isEnabled());
    dlg.OnNext();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // The job keeps its id, so the edit changes the existing job and does not create a second one.
    EXPECT_EQ(dlg.job.id, job.id);
    // The 4 old bytes were made for another process, so they are replaced and not extended.
    EXPECT_EQ(dlg.job.data.size(), 8);  // the new process's size, configured by it
}

TEST_F(UserJobDialogsTest, ModifyFunctionRunsTheManager)
{
    s_DynFunctionParam query {0, DYNMODE_QUERY, DYNPLACE_MENU, 0, nullptr, DYNFUNCID_USERJOBS_MODIFY};
    // A query only answers through `result`; no runner is installed yet, and the manager is not
    // expected to open.
    ShowUserJobManager(&query);
    EXPECT_EQ(query.result, 1);
    s_UserJobCategory category {Reg().userJobs.GetFreeCategoryID(), QStringLiteral("Reports")};
    Reg().userJobs.CategoryAdd(category);
    QString shown;
    SetDialogRunner([&shown](QDialog& d) {
        auto& dlg = dynamic_cast<CUserJobManagerDlg&>(d);
        // SetUp left the registry empty, so the one category added above is the first child of the
        // root.
        shown = dlg.FindItem(0)->child(0)->text(0);
        dlg.reject();
        return dlg.result();
    });
    s_DynFunctionParam run {0, DYNMODE_RUN, DYNPLACE_MENU, 0, nullptr, DYNFUNCID_USERJOBS_MODIFY};
    ShowUserJobManager(&run);
    EXPECT_EQ(shown, QStringLiteral("Reports"));
}
