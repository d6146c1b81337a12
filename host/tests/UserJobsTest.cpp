// User jobs and categories in the layout file: round trip, dense keys,
// malformed texts, limits.
#include "host/tests/HostTestSupport.h"

#include "host/HostErrors.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/CZQException.h"

#include <QAction>
#include <QMenu>

#include <array>

using namespace zq::host;
using namespace zq::test;

namespace {

// Exercises a job manager that keeps its jobs and categories in a temporary gui.ini. Changes reach
// the file as they are made, so the tests read single keys back or load a second manager from the
// same path to see what was really stored. The later fixture builds on this one: it loads the
// shared registry's manager from that file, registers a recording process, and drives the jobs
// through their menu. There, a job's ID leads to its process, and the job's stored bytes are what
// the process is run with.
class UserJobsTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_gui = m_temp.filePath(QStringLiteral("gui.ini"));
        // Load also fixes the file that later Add and Delete calls write to; the tests never call
        // a separate save.
        m_jobs.Load(m_gui);
    }

    // A key that is not in the file comes back as "ERROR", which the deletion test relies on to
    // prove that a key is gone.
    QString Key(const QString& section, const QString& key) const
    {
        QString text;
        CIniFile(m_gui).GetString(key, text, section);
        return text;
    }

    static s_UserJob Job(int id, QString name, int category = 0, QByteArray data = {})
    {
        return {id, std::move(name), category, 34501, 1, std::move(data)};
    }

    QString m_gui;
    CZQUserJobManager m_jobs;
};

bool Same(const s_UserJob& a, const s_UserJob& b)
{
    return a.id == b.id && a.name == b.name && a.categoryID == b.categoryID && a.processID == b.processID && a.flags == b.flags
        && a.data == b.data;
}

TEST_F(UserJobsTest, JobsAndCategoriesRoundTrip)
{
    // These names hold the characters that would break the stored text: the field separator, the
    // escape sign itself, a sequence that already looks like an escape, a non-ASCII letter, and
    // nothing at all.
    const QString names[] = {QStringLiteral("a;b:c,d\"e"), QStringLiteral("#Z # ;"), QStringLiteral("Überweisung"),
                             QStringLiteral("")};
    // Categories come first because Add refuses a job whose category does not exist; category 0
    // needs no entry.
    m_jobs.CategoryAdd({1, QStringLiteral("Exports; all")});
    m_jobs.CategoryAdd({7, QStringLiteral("b:c")});
    std::vector<s_UserJob> written;
    int id = UserJobFirstID;
    for (const auto& name : names) {
        // Even IDs go to category 7 and odd ones to 0. The data begins with a zero byte, so code
        // that treated it as a C string would lose the rest.
        written.push_back(Job(id, name, id % 2 ? 0 : 7, QByteArray::fromHex("00ff10abcdef")));
        ++id;
        m_jobs.Add(written.back());
    }
    written.push_back(Job(id, QStringLiteral("no bytes"), 1));
    m_jobs.Add(written.back());
    // In the stored name ";" becomes "#r", ":" becomes "#q", "," becomes "#c" and the quote
    // becomes "#Y", so splitting at ";" still gives six fields.
    EXPECT_EQ(Key(QStringLiteral("USERJOBS"), QStringLiteral("0")),
              QStringLiteral("33800;a#rb#qc#cd#Ye;7;34501;1;00FF10ABCDEF;"));

    CZQUserJobManager loaded;
    loaded.Load(m_gui);
    ASSERT_EQ(loaded.GetJobCount(), static_cast<int>(written.size()));
    for (const auto& job : written) {
        SCOPED_TRACE(job.name.toStdString());
        EXPECT_TRUE(Same(loaded.Get(job.id), job));
    }
    EXPECT_EQ(loaded.GetCategory(1).name, QStringLiteral("Exports; all"));
    // "b:c" precedes "Exports; all", though a plain character code order would put the capital E
    // first.
    EXPECT_EQ(loaded.GetCategoryIDs(), (CExtIntArray {7, 1})) << "sorted by name";
}

TEST_F(UserJobsTest, DeletingKeepsTheKeysDense)
{
    for (int i = 0; i < 3; ++i)
        m_jobs.Add(Job(UserJobFirstID + i, QStringLiteral("job %1").arg(i)));
    m_jobs.Delete(UserJobFirstID);
    EXPECT_EQ(Key(QStringLiteral("USERJOBS"), QStringLiteral("COUNT")), QStringLiteral("2"));
    // Job 0 sat under key 0. The last entry, job 2, moves into the gap and its old key 2 is
    // removed, so file order is not the order of adding.
    EXPECT_EQ(Key(QStringLiteral("USERJOBS"), QStringLiteral("0")), CZQUserJobManager::JobText(Job(UserJobFirstID + 2, QStringLiteral("job 2"))));
    EXPECT_EQ(Key(QStringLiteral("USERJOBS"), QStringLiteral("2")), QStringLiteral("ERROR"));
    m_jobs.Delete(UserJobFirstID + 1); // the last one
    m_jobs.Delete(UserJobFirstID + 2); // the only one
    EXPECT_EQ(Key(QStringLiteral("USERJOBS"), QStringLiteral("COUNT")), QStringLiteral("0"));
    EXPECT_EQ(Key(QStringLiteral("USERJOBS"), QStringLiteral("0")), QStringLiteral("ERROR"));

    for (int i = 1; i <= 3; ++i)
        m_jobs.CategoryAdd({i, QStringLiteral("cat %1").arg(i)});
    m_jobs.CategoryDelete(3);
    EXPECT_EQ(Key(QStringLiteral("USERJOBSCAT"), QStringLiteral("COUNT")), QStringLiteral("2"));
    EXPECT_EQ(Key(QStringLiteral("USERJOBSCAT"), QStringLiteral("2")), QStringLiteral("ERROR"));
    EXPECT_EQ(Key(QStringLiteral("USERJOBSCAT"), QStringLiteral("1")), QStringLiteral("2;cat 2;"));

    CZQUserJobManager loaded;
    loaded.Load(m_gui);
    EXPECT_EQ(loaded.GetJobCount(), 0);
    EXPECT_EQ(loaded.GetCategoryCount(), 2);
}

TEST_F(UserJobsTest, StoredTextsThatAreNotJobsAreSkipped)
{
    struct Case {
        QString text;
        bool job;
        QByteArray data;
    };
    // Data is read as pairs of uppercase hex digits up to the first pair that does not fit:
    // "0A0bFF" stops at "0b" and gives one byte, and "0AB" drops the odd digit. A job needs
    // exactly six closed fields, where the data may be empty, and an ID other than 0.
    const Case cases[] = {
        {QStringLiteral("33800;x;0;34501;0;0A0B;"), true, QByteArray::fromHex("0a0b")},
        {QStringLiteral("33800;x;0;34501;0;0A0bFF;"), true, QByteArray::fromHex("0a")},
        {QStringLiteral("33800;x;0;34501;0;0AB;"), true, QByteArray::fromHex("0a")},
        {QStringLiteral("33800;x;0;34501;0;"), false, {}},
        {QStringLiteral("33800;x;0;34501;0;AA;extra;"), false, {}},
        {QStringLiteral("0;x;0;34501;0;;"), false, {}},
        {QStringLiteral("33800;x;0;34501;0;"), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto job = CZQUserJobManager::ParseJob(c.text);
        ASSERT_EQ(job.has_value(), c.job);
        if (job) {
            EXPECT_EQ(job->data, c.data);
        }
    }
    EXPECT_FALSE(CZQUserJobManager::ParseCategory(QStringLiteral("0;x;")));
    EXPECT_FALSE(CZQUserJobManager::ParseCategory(QStringLiteral("3;x;y;")));

    // COUNT promises three entries, but key 0 has five fields and key 2 does not exist. Loading
    // passes over both and keeps 33802.
    CIniFile ini(m_gui);
    ini.WriteInt(QStringLiteral("COUNT"), 3, QStringLiteral("USERJOBS"));
    ini.WriteString(QStringLiteral("0"), QStringLiteral("33801;five;0;1;0;"), QStringLiteral("USERJOBS"));
    ini.WriteString(QStringLiteral("1"), QStringLiteral("33802;ok;0;1;0;;"), QStringLiteral("USERJOBS"));
    CZQUserJobManager loaded;
    loaded.Load(m_gui);
    EXPECT_EQ(loaded.GetJobCount(), 1);
    EXPECT_TRUE(loaded.Exists(33802));
}

TEST_F(UserJobsTest, LimitsAndRefusals)
{
    // Each job must be added before the next free ID is asked for, since an ID counts as taken
    // once its job is stored. The 201st request throws.
    for (int i = 0; i < 200; ++i)
        m_jobs.Add(Job(m_jobs.GetFreeID(), QStringLiteral("j%1").arg(i)));
    EXPECT_THROW(m_jobs.GetFreeID(), CResourceException);
    EXPECT_TRUE(Logged(QStringLiteral("Too many user jobs")));

    ClearLog();
    // A duplicate ID is logged without an exception, and the job stored first stays.
    m_jobs.Add(Job(UserJobFirstID, QStringLiteral("again")));
    EXPECT_TRUE(Logged(QStringLiteral("User job ID '33800' already in use")));
    EXPECT_EQ(m_jobs.Get(UserJobFirstID).name, QStringLiteral("j0"));
    EXPECT_THROW(m_jobs.Get(5), CResourceException);

    m_jobs.CategoryAdd({4, QStringLiteral("c")});
    // With just category 4 in use the answer is 1, so gaps below the highest ID are filled.
    EXPECT_EQ(m_jobs.GetFreeCategoryID(), 1);
    // ID 33800 has to be freed first, or the next Add would be dropped as a duplicate.
    m_jobs.Delete(UserJobFirstID);
    m_jobs.Add(Job(UserJobFirstID, QStringLiteral("filed"), 4));
    EXPECT_THROW(m_jobs.CategoryDelete(4), CUserException);
    EXPECT_TRUE(Logged(QStringLiteral("Category is not empty")));
    EXPECT_THROW(m_jobs.Add(Job(UserJobFirstID + 500, QStringLiteral("x"), 99)), CResourceException);
    EXPECT_TRUE(Logged(QStringLiteral("Category '99' does not exist")));
    EXPECT_EQ(m_jobs.GetByCategory(4, 0), (CExtIntArray {UserJobFirstID}));
    EXPECT_TRUE(m_jobs.GetByCategory(4, 999).empty());
}

TEST_F(UserJobsTest, GetByCategorySortsByName)
{
    m_jobs.Add(Job(33800, QStringLiteral("beta")));
    m_jobs.Add(Job(33801, QStringLiteral("Alpha")));
    m_jobs.Add(Job(33802, QStringLiteral("gamma")));
    // The result follows neither the IDs nor the order of adding: "Alpha" was added second and
    // comes first.
    EXPECT_EQ(m_jobs.GetByCategory(0, 0), (CExtIntArray {33801, 33800, 33802}));
}

} // namespace

namespace {

// Records how a job is run. Configure alters the first byte of the buffer it is given and Run
// keeps a copy of what arrives, so a test can tell whether the change reached the run and whether
// it leaked into the stored job.
class TestProcess : public CZQProcess
{
public:
    explicit TestProcess(int processID)
    {
        id = processID;
        name = QStringLiteral("Test process");
        flags = 1;
    }
    int Configure(unsigned char* data, int* size) override
    {
        ++configured;
        if (data && *size > 0)
            data[0] = 0x77; // a change for this run only
        return configureAnswer;
    }
    void Run(s_DynFunctionParam* param, unsigned char* data, int size) override
    {
        // The same entry point answers state queries, so this must return before the failure
        // switch and the counter; otherwise filling a menu would count as a run.
        if (param->mode == DYNMODE_QUERY) {
            // Job 33801 answers 2, which the menu shows as disabled; 1 leaves an item enabled.
            param->result = param->functionID == 33801 ? 2 : 1;
            return;
        }
        if (fail)
            throw CZQException(QStringLiteral("broken"));
        lastData = data ? QByteArray(reinterpret_cast<const char*>(data), size) : QByteArray();
        ++runs;
    }
    int GetDataSize() override { return 4; }

    int configured = 0;
    int configureAnswer = 1;
    int runs = 0;
    bool fail = false;
    QByteArray lastData;
};

class UserJobMenuTest : public UserJobsTest
{
protected:
    void SetUp() override
    {
        UserJobsTest::SetUp();
        Reg().userJobs.Load(m_gui);
        Services()->Broadcast(std::array {zq::dyn::IdRequest(DYNMSG_FUNCTION, DYNFUNCID_USERJOBS_MODIFY)}.data());
        Services()->AddProcess(&m_process);
        Reg().userJobs.CategoryAdd({3, QStringLiteral("Letters")});
        // Each job stands for one case: flags 1 runs without configuration, 33801 is disabled by
        // its process, 34999 is a process nobody registered, and the last sits in a category.
        Reg().userJobs.Add({33800, QStringLiteral("Autostart job"), 0, 34501, 1, QByteArray::fromHex("01020304")});
        Reg().userJobs.Add({33801, QStringLiteral("Grayed job"), 0, 34501, 0, {}});
        Reg().userJobs.Add({33802, QStringLiteral("Orphan job"), 0, 34999, 0, {}});
        Reg().userJobs.Add({33803, QStringLiteral("Filed job"), 3, 34501, 0, QByteArray::fromHex("0506")});
    }

    // Registered by address, so it must outlive its use by the registry; as a fixture member it
    // lasts past the test body and TearDown.
    TestProcess m_process {34501};
};

TEST_F(UserJobMenuTest, MenusShowCategoriesJobsAndTheirState)
{
    QMenu menu;
    Reg().userJobUI.AddMenu(&menu);
    // Adding the same menu twice must not double its items; the count of six below depends on
    // that.
    Reg().userJobUI.AddMenu(&menu);
    s_DynFunctionParam param {0, 0, DYNPLACE_MENU, 0, nullptr, 0};
    ASSERT_TRUE(Reg().userJobUI.PrepareMenu(&menu, &param));
    const auto actions = menu.actions();
    ASSERT_EQ(actions.size(), 6);
    ASSERT_NE(actions[0]->menu(), nullptr);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Letters"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Autostart job"));
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled()) << "its process answers 2";
    EXPECT_FALSE(actions[3]->isEnabled()) << "its process is not registered";
    EXPECT_TRUE(actions[4]->isSeparator());
    EXPECT_EQ(actions[5]->text(), QStringLiteral("&Modify..."));

    QMenu* letters = actions[0]->menu();
    // A category's submenu is filled by a PrepareMenu call of its own, and it has no separator or
    // "&Modify..." item.
    ASSERT_TRUE(Reg().userJobUI.PrepareMenu(letters, &param));
    ASSERT_EQ(letters->actions().size(), 1);
    EXPECT_EQ(letters->actions()[0]->text(), QStringLiteral("Filed job"));
    QMenu other;
    EXPECT_FALSE(Reg().userJobUI.PrepareMenu(&other, &param));
}

TEST_F(UserJobMenuTest, RunningAJobLeavesItsStoredConfigurationAlone)
{
    zq::MessageAnswerer answers;
    s_DynFunctionParam param {0, DYNMODE_RUN, DYNPLACE_MENU, 0, nullptr, 33800};
    EXPECT_TRUE(Reg().userJobUI.Execute(&param));
    EXPECT_EQ(m_process.configured, 0) << "autostart skips the configuration";
    EXPECT_EQ(m_process.lastData, QByteArray::fromHex("01020304"));

    // This job has flags 0, so Configure runs first and turns 05 06 into 77 06. Run receives the
    // changed bytes, while the stored job keeps 05 06.
    param.functionID = 33803;
    EXPECT_TRUE(Reg().userJobUI.Execute(&param));
    EXPECT_EQ(m_process.configured, 1);
    EXPECT_EQ(m_process.lastData, QByteArray::fromHex("7706"));
    EXPECT_EQ(Reg().userJobs.Get(33803).data, QByteArray::fromHex("0506"));

    m_process.configureAnswer = 0;
    // Execute returns true although nothing ran: the result says that the ID was a job, not that
    // the job finished.
    EXPECT_TRUE(Reg().userJobUI.Execute(&param));
    EXPECT_EQ(m_process.runs, 2) << "a cancelled configuration does not run";

    m_process.fail = true;
    param.functionID = 33800;
    EXPECT_TRUE(Reg().userJobUI.Execute(&param));
    EXPECT_EQ(answers.LastText(), QStringLiteral("Uncaught exception"));
    EXPECT_TRUE(Logged(QStringLiteral("broken"))) << "what the job threw is logged, not only shown";

    param.functionID = 33802;
    // A failure inside the job is caught and shown, but a missing process is thrown to the caller.
    EXPECT_THROW(Reg().userJobUI.Execute(&param), CResourceException);
    EXPECT_TRUE(Logged(QStringLiteral("Process '34999' does not exist")));
    param.functionID = 12;
    EXPECT_FALSE(Reg().userJobUI.Execute(&param));
}

} // namespace
