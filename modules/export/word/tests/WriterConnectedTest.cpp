// The word-processor export module on the module test host: zqWriter loaded
// with zqAdminXfer (the translators) and zqAdmin on a scratch database, and a
// fixture list view answering the view query. The loaded module's processes
// are reached through the host's process registry; runs that need a fill
// use this program's own processes with a fixture fill, on the same host.
#include "modules/export/word/CWordDetailExport.h"
#include "modules/export/word/CWordEnvelopeExport.h"
#include "modules/export/word/CWordListExport.h"
#include "modules/export/word/WordRun.h"
#include "modules/export/word/WordSettings.h"

#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/tests/DocxTestSupport.h"

#include "tests/support/ModuleTestHost.h"
#include "tests/support/RequireLibreOffice.h"

#include "host/HostContext.h"

#include "core/CAppLog.h"
#include "core/DesktopOpen.h"
#include "platform/qtlayer/ControlIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

using zq::host::Reg;
using namespace zq::word;
namespace dt = zq::docx::test;

// SetUp opens this view, and queries and runs name it as the window they were started from. A
// query with view 0 is answered "disabled".
constexpr int FixtureView = 34590;
// The table number that goes with the ACCOUNT translator. A query compares the selection's table
// with the translator's, so tests for tasks select table 35 instead.
constexpr std::int64_t AccountTable = 104;

// Records what the desktop was asked to open, and fails as told.
struct DesktopStandIn {
    // Kept in the order of the calls: the document comes first, and its folder second when the
    // closing question was answered with "Yes".
    std::vector<QUrl> opened;
    QString failure;  // for documents; empty: they open
};

// Runs `act` on the first modal dialog that shows, within ten seconds.
void WhenModal(std::function<void(QDialog*)> act)
{
    // Call this before the code that opens the dialog. That code blocks in the dialog's own event
    // loop, and it is there that this timer fires and finds the window.
    auto* timer = new QTimer;
    // Shared because the lambda outlives this function and carries its own copy of the pointer.
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog && !deadline->hasExpired())
            return;
        // The timer stops before act runs, because act may open a further dialog, and the ticks in
        // that dialog's event loop would otherwise call act again.
        timer->stop();
        timer->deleteLater();
        // After the deadline there is no dialog and act is not called, so what it should have
        // recorded keeps its starting value and the caller's checks fail.
        if (dialog)
            act(dialog);
    });
    timer->start(10);
}

template <class W>
W* Item(QDialog* dialog, int id)
{
    // The result is null when the control is not a W. In the options dialog 10500 is the button
    // that chooses the template, 10501 the template's path, 10502 the translator and 10504 the
    // envelope's data file; 1 finishes and 2 cancels.
    return qobject_cast<W*>(zq::win::dlgItem(dialog, id));
}

// Builds the bytes a stored job would hold. The size follows from the layout, and without the
// envelope flag the data file in s has no place in the buffer.
std::vector<unsigned char> Buffer(bool envelope, const WordSettings& s)
{
    std::vector<unsigned char> b(static_cast<std::size_t>(SettingsSize(envelope)), 0);
    WriteSettings(b.data(), static_cast<int>(b.size()), envelope, s);
    return b;
}

class WriterConnected : public ::testing::Test
{
protected:
    WriterConnected()
        : host([] {
              zq::test::ModuleHostOptions o;
              o.modules = {QStringLiteral("zqWriterFixtureView"), QStringLiteral("zqAdminXfer"), QStringLiteral("zqWriter")};
              return o;
          }())
    {
    }

    // The host comes first because the later steps need its services. The view and a selected
    // account follow last, so that a test begins in a state where an export can run.
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        ASSERT_TRUE(area.isValid());
        const QVariant temp(area.path());
        // Runs take their temporary area from this option. Pointing it at a folder of the test's
        // own lets PrivateFolders and KeptDocuments count exactly what the runs left there.
        host.Services()->SetOption(u"temppath", &temp);
        // Processes that a test creates itself get this log. Sending it into the host's log lets
        // host.Logged find their lines as well.
        log.SetOutput(host.Services()->GetLog(), nullptr, 1000);
        zq::SetDesktopStandIn([this](const QString& path) {
            desktop.opened.push_back(QUrl::fromLocalFile(path));
            // A desktop without a program for .docx still opens folders.
            return path.endsWith(QStringLiteral(".docx")) ? desktop.failure : QString();
        });
        ASSERT_NE(host.OpenView(FixtureView), nullptr);
        Select(AccountTable, {9100001});
    }
    void TearDown() override
    {
        zq::SetDesktopStandIn({});
        Reg().userJobs.Clear();  // the registries do not forget jobs
        // Properties of the application object outlive the fixture; without this the next test
        // would begin with this one's selection.
        qApp->setProperty("wxTable", QVariant());
        qApp->setProperty("wxSelection", QVariant());
    }

    // Sets what the queries and runs see as the view's current table and selected records. The
    // order of rIDs is kept, and a run passes it on to its fill.
    static void Select(std::int64_t table, const std::vector<qint64>& rIDs)
    {
        QVariantList list;
        for (qint64 r : rIDs)
            list.append(r);
        qApp->setProperty("wxTable", static_cast<qlonglong>(table));
        qApp->setProperty("wxSelection", list);
    }

    // The loaded module's process.
    static CZQProcess* Loaded(int id) { return Reg().processes.Get(id); }

    static int Query(CZQProcess* p, int viewID, std::vector<unsigned char>& b)
    {
        s_DynFunctionParam param {};
        param.viewID = viewID;
        param.mode = DYNMODE_QUERY;
        // A value that is neither 1 for enabled nor 2 for disabled, so a process that leaves the
        // result alone is noticed.
        param.result = -1;
        p->Run(&param, b.data(), static_cast<int>(b.size()));
        return param.result;
    }

    // A run reports nothing through its parameters here. Tests judge it by the messages shown, the
    // paths handed to the desktop and the files left in the area.
    static void RunExport(CZQProcess* p, std::vector<unsigned char>& b)
    {
        s_DynFunctionParam param {};
        param.viewID = FixtureView;
        param.mode = DYNMODE_RUN;
        p->Run(&param, b.data(), static_cast<int>(b.size()));
    }

    // Templates lie in a folder apart from the area, so they are not counted among the files a run
    // leaves behind.
    QString Template(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(templates.path()).filePath(name);
        dt::WriteFile(path, bytes);
        return path;
    }
    // The bookmark "Name" encloses a bold run with the text "someone". Tests with a fixture fill
    // replace that text and can check that the bold stays; a real fill takes the text as the name
    // of the value to ask for.
    static QByteArray Letter()
    {
        return dt::DocxWithBody(dt::Para(dt::TextRun(QStringLiteral("Dear ")) + dt::Start(1, QStringLiteral("Name")) +
                                         dt::TextRun(QStringLiteral("someone"), QStringLiteral("<w:b/>")) + dt::End(1)));
    }

    // What the run left in the temporary area: its own folders, and the
    // documents kept.
    QStringList PrivateFolders() const
    {
        // Hidden entries are listed too, so a folder left behind under a hidden name would not go
        // unnoticed.
        return QDir(area.path()).entryList({QStringLiteral("zqWriter-*")}, QDir::Dirs | QDir::Hidden);
    }
    QStringList KeptDocuments() const
    {
        return QDir(KeptFolder(area.path())).entryList(QDir::Files | QDir::Hidden);
    }

    // Declared first and therefore destroyed last, after the log that writes into the host's own
    // log.
    zq::test::ModuleTestHost host;
    QTemporaryDir area;
    QTemporaryDir templates;
    CAppLog log;
    DesktopStandIn desktop;
};

TEST_F(WriterConnected, PhaseOneRegistersTheThreeProcessesInOrder)
{
    std::vector<int> ours;
    // The registry holds processes of other modules as well, so the list is narrowed to this
    // module's range before its order is compared.
    for (int id : Reg().processes.GetIDs())
        if (id >= 34501 && id <= 34503)
            ours.push_back(id);
    EXPECT_EQ(ours, (std::vector<int> {34501, 34502, 34503}));
    EXPECT_TRUE(host.Logged(QStringLiteral("Module 'Word processor (.docx)' succesfully loaded")));

    struct Case {
        int id;
        const char* name;
        int size;
    };
    for (const Case c : {Case {34501, "Word processor (.docx) - export list", 560},
                         Case {34502, "Word processor (.docx) - export detail", 560},
                         Case {34503, "Word processor (.docx) - export envelope", 1080}}) {
        SCOPED_TRACE(c.id);
        CZQProcess* p = Loaded(c.id);
        EXPECT_EQ(p->name, QString::fromUtf8(c.name));
        EXPECT_EQ(p->flags, 1);
        EXPECT_EQ(p->unused, 0);
        EXPECT_EQ(p->GetDataSize(), c.size);
        int size = -1;
        // Without a buffer Configure just reports the size it needs and returns 1. It must not
        // open the dialog, which the check for a modal window confirms.
        EXPECT_EQ(p->Configure(nullptr, &size), 1);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Loading the module and asking for the sizes showed no message.
    EXPECT_EQ(host.Answers().Count(), 0);
}

TEST_F(WriterConnected, OptionDialogSelectsTheTranslatorByPrefix)
{
    struct Case {
        const char* stored;
        const char* selected;
    };
    // The sorted list: ACCOUNT, FILE, NOTE, OPPORTUNITY, TASK.
    for (const Case c : {Case {"ta", "TASK"}, Case {"Opp", "OPPORTUNITY"}, Case {"NOTE", "NOTE"},
                         Case {"gone", "ACCOUNT"}, Case {"", "ACCOUNT"}}) {
        SCOPED_TRACE(c.stored);
        auto b = Buffer(false, {QStringLiteral("/t/letter.docx"), QString(), QString::fromUtf8(c.stored)});
        const auto before = b;
        QString shown, selected;
        QStringList entries;
        // The values are copied out while the dialog is open, since its controls cannot be read
        // after Configure has returned.
        WhenModal([&](QDialog* d) {
            shown = Item<QLineEdit>(d, 10501)->text();
            auto* combo = Item<QComboBox>(d, 10502);
            selected = combo->currentText();
            for (int i = 0; i < combo->count(); ++i)
                entries.append(combo->itemText(i));
            Item<QPushButton>(d, 2)->click();
        });
        int size = static_cast<int>(b.size());
        // Configure returns 2 when the dialog was cancelled and 1 when it was finished.
        EXPECT_EQ(Loaded(34501)->Configure(b.data(), &size), 2);
        EXPECT_EQ(shown, QStringLiteral("/t/letter.docx"));
        EXPECT_EQ(selected, QString::fromUtf8(c.selected));
        EXPECT_EQ(entries, (QStringList {"ACCOUNT", "FILE", "NOTE", "OPPORTUNITY", "TASK"}));
        EXPECT_EQ(b, before);  // "&Cancel" leaves the buffer
    }
}

TEST_F(WriterConnected, FinishStoresTheFieldsCutToTheirSize)
{
    auto b = Buffer(true, {QStringLiteral("/t/old.docx"), QStringLiteral("/t/old.txt"), QStringLiteral("TASK")});
    QString caption;
    WhenModal([&](QDialog* d) {
        caption = d->windowTitle();
        EXPECT_EQ(Item<QLineEdit>(d, 10504)->text(), QStringLiteral("/t/old.txt"));
        zq::test::Screenshot(d, QStringLiteral("writer-options-envelope"));
        // The field takes all 300 characters; the cut to 259 and a terminator happens when the
        // settings are stored.
        Item<QLineEdit>(d, 10501)->setText(QString(300, QLatin1Char('a')));
        Item<QLineEdit>(d, 10504)->setText(QStringLiteral("/data/addresses.txt"));
        Item<QComboBox>(d, 10502)->setCurrentText(QStringLiteral("OPPORTUNITY"));
        Item<QPushButton>(d, 1)->click();
    });
    // Configure takes the buffer's size through this variable, and the same variable serves to
    // read the settings back.
    int size = static_cast<int>(b.size());
    EXPECT_EQ(Loaded(34503)->Configure(b.data(), &size), 1);
    EXPECT_EQ(caption, QStringLiteral("Word processor (.docx) - export envelopes"));
    WordSettings stored;
    ASSERT_TRUE(ReadSettings(b.data(), size, true, stored));
    EXPECT_EQ(stored.templatePath, QString(259, QLatin1Char('a')));
    EXPECT_EQ(stored.dataFilePath, QStringLiteral("/data/addresses.txt"));
    EXPECT_EQ(stored.translator, QStringLiteral("OPPORTUNITY"));

    // The list's dialog, for the picture.
    auto list = Buffer(false, {QStringLiteral("/home/me/templates/letter.docx"), QString(), QStringLiteral("ACCOUNT")});
    WhenModal([&](QDialog* d) {
        zq::test::Screenshot(d, QStringLiteral("writer-options-list"));
        Item<QPushButton>(d, 1)->click();
    });
    size = static_cast<int>(list.size());
    EXPECT_EQ(Loaded(34501)->Configure(list.data(), &size), 1);
}

// Enter in the options dialog presses Finish, whichever field has the focus
// (as the dialog opens, the first: the Template button): a button that
// chooses a file takes a click or Space, and no file dialog opens.
TEST_F(WriterConnected, EnterInAnyFieldOfTheOptionDialogFinishesIt)
{
    struct Case {
        int process;
        int focus;  // the field's control ID; 0: the one with the focus as the dialog opens
    };
    const Case cases[] = {{34501, 0}, {34501, 10500}, {34501, 10501}, {34501, 10502},
                          {34503, 0}, {34503, 10503}, {34503, 10504}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.process) + " field " + std::to_string(c.focus));
        // The translator is NOTE because it is not the list's first entry: finding it in the
        // stored settings shows that Enter kept the selection.
        auto b = Buffer(c.process == 34503, {QStringLiteral("/t/letter.docx"), QStringLiteral("/t/data.txt"), QStringLiteral("NOTE")});
        QStringList fileDialogs;
        WhenModal([&](QDialog* d) {
            if (c.focus != 0)
                zq::win::dlgItem(d, c.focus)->setFocus();
            QWidget* field = nullptr;
            // The focus arrives through the event loop, some time after the dialog shows, so the
            // test waits until a widget of this dialog has it. Sending the key earlier could miss
            // the field.
            ASSERT_TRUE(zq::test::WaitFor([&] { return (field = QApplication::focusWidget()) && field->window() == d; }));
            // A file dialog that Enter opened is named and closed.
            QTimer fileDialog;
            // If Enter did open a file dialog, keyClick would not return until that dialog closed.
            // The timer runs in the nested event loop, notes the title and rejects the dialog, so
            // a failure is reported and the test does not hang.
            QObject::connect(&fileDialog, &QTimer::timeout, [&] {
                if (auto* f = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    fileDialogs << f->windowTitle();
                    f->reject();
                }
            });
            fileDialog.start(10);
            QTest::keyClick(field, Qt::Key_Return);
            // When Enter did not finish the dialog it is cancelled here, so Configure returns 2
            // and the check below fails instead of waiting on.
            if (d->isVisible())
                Item<QPushButton>(d, 2)->click();
        });
        int size = static_cast<int>(b.size());
        EXPECT_EQ(Loaded(c.process)->Configure(b.data(), &size), 1) << "Finish";
        EXPECT_TRUE(fileDialogs.isEmpty()) << fileDialogs.join(u',').toStdString();
        WordSettings stored;
        ASSERT_TRUE(ReadSettings(b.data(), size, c.process == 34503, stored));
        EXPECT_EQ(stored.translator, QStringLiteral("NOTE"));
    }
}

TEST_F(WriterConnected, QueryEnablesWhenTheTablesMatchAndTheSelectionFits)
{
    struct Case {
        int process;
        std::int64_t table;
        int selected;
        const char* translator;
        int view;
        int expected;
    };
    // The list takes one record or more and the detail exactly one; an envelope is tried with two.
    // 1 stands for enabled and 2 for disabled. Table 35 is refused for ACCOUNT and accepted for
    // TASK, so the table is judged together with the translator.
    const Case cases[] = {
        {34501, AccountTable, 3, "ACCOUNT", FixtureView, 1},
        {34501, AccountTable, 1, "ACCOUNT", FixtureView, 1},
        {34501, AccountTable, 0, "ACCOUNT", FixtureView, 2},
        {34502, AccountTable, 1, "ACCOUNT", FixtureView, 1},
        {34502, AccountTable, 2, "ACCOUNT", FixtureView, 2},
        {34503, AccountTable, 2, "ACCOUNT", FixtureView, 1},
        {34501, 35, 1, "ACCOUNT", FixtureView, 2},       // another table
        {34501, 35, 1, "TASK", FixtureView, 1},
        {34501, AccountTable, 1, "ACCOUNT", 0, 2},       // no view window
        {34501, AccountTable, 1, "GONE", FixtureView, 2},  // a translator no longer there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.process << " " << c.table << " " << c.selected << " " << c.translator);
        std::vector<qint64> ids;
        for (int i = 0; i < c.selected; ++i)
            ids.push_back(9100001 + i);
        // The test writes no records for these IDs: a query is answered from the table and the
        // number of selected records.
        Select(c.table, ids);
        auto b = Buffer(c.process == 34503, {QStringLiteral("/t/a.docx"), QString(), QString::fromUtf8(c.translator)});
        EXPECT_EQ(Query(Loaded(c.process), c.view, b), c.expected);
    }
    // The unknown translator answered "disabled" and was logged.
    EXPECT_TRUE(host.Logged(QStringLiteral("Translator 'GONE' does not exist")));
    // Even the unknown translator is answered without a message, as a query runs while a menu is
    // being built and must not interrupt the user.
    EXPECT_EQ(host.Answers().Count(), 0);
    // A damaged buffer cannot run either.
    std::vector<unsigned char> shortBuffer(100, 0);
    EXPECT_EQ(Query(Loaded(34501), FixtureView, shortBuffer), 2);
}

TEST_F(WriterConnected, ARunCopiesFillsSavesAndOpensOnce)
{
    std::vector<WordFillInput> inputs;
    bool privateOnly = false;
    bool copyInPrivate = false;
    // The fixture fill runs in the middle of the export, the one moment when the private folder
    // can be inspected, since it is gone when the run returns.
    WordFill fill = [&](zq::docx::DocxDocument& document, const WordFillInput& input) {
        inputs.push_back(input);
        const QFileInfo folder(input.privateDir);
        // On Unix Qt reports the owner's rights and also those of the current user, so both sets
        // are named. The comparison is exact, so a right for the group or for others would make it
        // fail.
        privateOnly = folder.permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        // One file, the copy of the template, is in the folder when the fill begins.
        copyInPrivate = QDir(input.privateDir).entryList(QDir::Files).size() == 1;
        const auto marks = document.bookmarks();
        QStringList ids;
        for (std::int64_t r : input.rIDs)
            ids.append(QString::number(r));
        // Gives "ACCOUNT 9100002,9100001", so the saved document itself shows that the fill's
        // input and its change both arrived.
        document.replaceBookmarkText(marks.at(0), input.translator + QLatin1Char(' ') + ids.join(QLatin1Char(',')));
        return true;
    };
    CWordListExport process({host.Services(), &log}, fill);
    // The higher ID comes first on purpose: a run that sorted the records would be caught.
    Select(AccountTable, {9100002, 9100001});
    // The template's bytes are taken once: a zip carries its entries' times.
    const QByteArray letterBytes = Letter();
    const QString letter = Template(QStringLiteral("Letter.docx"), letterBytes);
    auto b = Buffer(false, {letter, QString(), QStringLiteral("ACCOUNT")});
    RunExport(&process, b);

    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].rIDs, (std::vector<std::int64_t> {9100002, 9100001}));
    EXPECT_EQ(inputs[0].translator, QStringLiteral("ACCOUNT"));
    EXPECT_EQ(inputs[0].services, host.Services());
    EXPECT_TRUE(privateOnly);
    EXPECT_TRUE(copyInPrivate);

    // One entry means that the document was opened and the closing question was not answered with
    // "Yes", which would have added the folder.
    ASSERT_EQ(desktop.opened.size(), 1u);
    const QString saved = desktop.opened[0].toLocalFile();
    // The run ends saying where the document is.
    EXPECT_EQ(host.Answers().Count(), 1);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("The document is saved as\n%1\n\nOpen its folder?").arg(saved));
    EXPECT_TRUE(saved.startsWith(KeptFolder(area.path()) + QLatin1Char('/')));
    // The saved name begins with the template's base name and a space. What follows differs from
    // run to run, as the second run below adds a file and does not replace the first.
    EXPECT_TRUE(QFileInfo(saved).fileName().startsWith(QStringLiteral("Letter "))) << saved.toStdString();
    EXPECT_EQ(KeptDocuments(), QStringList {QFileInfo(saved).fileName()});
    EXPECT_TRUE(PrivateFolders().isEmpty());
    // The saved document reopens with the fill's text, in the bookmark's bold.
    zq::docx::DocxDocument reopened = zq::docx::DocxDocument::open(saved);
    EXPECT_EQ(reopened.bookmarkText(reopened.bookmarks().at(0)), QStringLiteral("ACCOUNT 9100002,9100001"));
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    // The fill replaced just the text, so the bold of the run inside the bookmark has to be in the
    // saved part.
    EXPECT_TRUE(dt::EntriesOf(savedFile.readAll())[QStringLiteral("word/document.xml")].contains("<w:b/>"));
    // The template itself is untouched.
    QFile original(letter);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Compared byte by byte with what was written: the run works on its private copy.
    EXPECT_EQ(original.readAll(), letterBytes);

    // A second run keeps the first document and adds its own.
    RunExport(&process, b);
    EXPECT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(KeptDocuments().size(), 2);
    EXPECT_TRUE(PrivateFolders().isEmpty());
}

TEST_F(WriterConnected, AFailedRunShowsItsMessageAndLeavesNothing)
{
    enum class FillDoes { Fill, Refuse, Throw };
    struct Case {
        const char* name;
        QByteArray templateBytes;  // empty: no file is written
        // "-" stands for a template path left empty in the settings, because the empty string
        // already means that the case's own file is used.
        const char* templatePath;  // empty: the written file
        FillDoes fill;
        int bufferSize;  // 0: the layout's size
        // An empty text is contained in any message, so those cases check that one message was
        // shown but not its wording.
        const char* message;
        qint64 sparseSize = 0;  // the written file is made this long, with holes
    };
    const qint64 limit = zq::docx::PackageLimits {}.maxInflatedSize;
    // The cases fail at different stages: reading the settings, finding the template, checking its
    // size, parsing it, and the fill itself by refusing or throwing. The relative path's message
    // must show a folder in front of it, so the path is made absolute before it is looked for.
    const Case cases[] = {
        {"not a zip", "plain text, not a document", "", FillDoes::Fill, 0, ""},
        {"no main part", dt::ZipOf({{QStringLiteral("word/other.xml"), "<x/>"}}), "", FillDoes::Fill, 0, ""},
        {"malformed part", dt::ZipOf({{QStringLiteral("word/document.xml"), "<w:document><w:body>"}}), "",
         FillDoes::Fill, 0, ""},
        {"missing file", {}, "/nowhere/at/all.docx", FillDoes::Fill, 0, "does not exist"},
        {"relative path", {}, "not/there.docx", FillDoes::Fill, 0, "/not/there.docx' does not exist"},
        {"no template", {}, "-", FillDoes::Fill, 0, "No template is set"},
        {"fill refuses", Letter(), "", FillDoes::Refuse, 0, "fixture refused"},
        {"fill throws", Letter(), "", FillDoes::Throw, 0, "fixture broke"},
        {"damaged settings", Letter(), "", FillDoes::Fill, 100, "settings of this job are damaged"},
        // Refused by its size before a byte is copied.
        {"larger than a document", Letter(), "", FillDoes::Fill, 0, "is larger than 256 MB", limit + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Answers().Clear();
        host.ClearLog();
        desktop.opened.clear();
        int fills = 0;
        // Counts its calls, so the checks can tell a failure before the fill from one inside it.
        WordFill fill = [&](zq::docx::DocxDocument&, const WordFillInput&) -> bool {
            ++fills;
            if (c.fill == FillDoes::Refuse) {
                // A fill that refuses shows its own message. The run must not add a second one,
                // which the count of exactly one confirms.
                AppMessageBox(QStringLiteral("fixture refused"));
                return false;
            }
            if (c.fill == FillDoes::Throw)
                throw zq::docx::DocxError(QStringLiteral("fixture broke"));
            return true;
        };
        CWordDetailExport process({host.Services(), &log}, fill);
        QString path = QString::fromUtf8(c.templatePath);
        if (path == u"-")
            path.clear();
        else if (path.isEmpty())
            path = Template(QStringLiteral("case.docx"), c.templateBytes);
        if (c.sparseSize) {
            // The file starts as a good letter and is stretched to one byte over the limit, so its
            // size is the reason for the refusal.
            ASSERT_TRUE(QFile::resize(path, c.sparseSize));
        }
        auto b = Buffer(false, {path, QString(), QStringLiteral("ACCOUNT")});
        // Cuts the buffer to 100 bytes after it was written, too short for the layout of 560.
        if (c.bufferSize)
            b.resize(static_cast<std::size_t>(c.bufferSize));
        RunExport(&process, b);

        // These five checks hold for each case alike: one message, nothing opened, no document
        // kept and no private folder left.
        EXPECT_EQ(host.Answers().Count(), 1);
        EXPECT_TRUE(host.Answers().LastText().contains(QString::fromUtf8(c.message))) << host.Answers().LastText().toStdString();
        EXPECT_TRUE(desktop.opened.empty());
        EXPECT_TRUE(KeptDocuments().isEmpty());
        EXPECT_TRUE(PrivateFolders().isEmpty());
        if (c.fill == FillDoes::Fill) {
            // In the cases where the fill would have succeeded the failure lies before it, so it
            // must not have been called.
            EXPECT_EQ(fills, 0);
        }
        // The run's own failures are kept in the log too.
        if (c.fill != FillDoes::Refuse) {
            EXPECT_TRUE(host.Logged(host.Answers().LastText()));
        }
    }
}

// The loaded processes run their real fills: the account export worker
// answers through the host, the filled document is kept and handed to the
// desktop once, and nothing of the run is left behind.
TEST_F(WriterConnected, TheLoadedProcessesFillTheirDocumentsThroughTheExportWorker)
{
    // The owner is copied from the ABASE row 1010, so the insert writes nothing if that row is
    // absent.
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                 "SELECT 9100001, '9100001', 'ACCOUNT', DB_ID, 1, 104, 1, 0 FROM ABASE WHERE ID = 1010");
    host.Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (100001, 9100001, 'Ada Lovelace')");
    // The rows were written by plain SQL, past the facade, so its cache is brought up to date
    // before the workers are asked.
    UpdateCacheNow(host.Facade());
    // The bookmark's text names the value to fetch: FULL_NAME is sent to the worker and replaced
    // by the name of the selected account.
    const QByteArray named = dt::DocxWithBody(dt::Para(dt::TextRun(QStringLiteral("Dear ")) + dt::Start(1, QStringLiteral("Name"))
                                                       + dt::TextRun(QStringLiteral("FULL_NAME"), QStringLiteral("<w:b/>")) + dt::End(1)));
    const QString letter = Template(QStringLiteral("Letter.docx"), named);
    for (const int id : {34502, 34501}) {
        SCOPED_TRACE(id);
        host.Answers().Clear();
        desktop.opened.clear();
        auto b = Buffer(false, {letter, QString(), QStringLiteral("ACCOUNT")});
        RunExport(Loaded(id), b);
        EXPECT_EQ(host.Answers().Count(), 1);
        EXPECT_TRUE(host.Answers().LastText().startsWith(QStringLiteral("The document is saved as"))) << host.Answers().LastText().toStdString();
        ASSERT_EQ(desktop.opened.size(), 1u);
        EXPECT_TRUE(PrivateFolders().isEmpty());
        // The filled text is checked for the detail export; for the list export the test checks
        // that it ran, was opened once and cleaned up.
        if (id == 34502) {
            const auto reopened = zq::docx::DocxDocument::open(desktop.opened.front().toLocalFile());
            // The bookmark itself survives the fill, with the new text inside it.
            ASSERT_EQ(reopened.bookmarks().size(), 1);
            EXPECT_EQ(reopened.bookmarkText(reopened.bookmarks().at(0)), QStringLiteral("Ada Lovelace"));
        }
    }
}

TEST_F(WriterConnected, UserJobsQueryConfigureAndRunTheLoadedProcesses)
{
    // Letter() has "someone" as its bookmark text, and the real fill asks the worker for a value
    // of that name. This answer therefore proves that a job got as far as the worker.
    const QString kUnknownSomeone = QStringLiteral("<ACCOUNT> - Error: Unknown server export operation called: someone");
    Reg().userJobs.Load(QDir(area.path()).filePath(QStringLiteral("jobs.ini")));
    Reg().userJobs.CategoryAdd({1, QStringLiteral("Letters")});
    const QString letter = Template(QStringLiteral("Letter.docx"), Letter());
    const auto data = [&letter](const char* translator) {
        const auto b = Buffer(false, {letter, QString(), QString::fromUtf8(translator)});
        // The QByteArray copies the bytes, which it must, as the vector ends with this lambda.
        return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    };
    // The number before the data decides how a job starts: with 1 it runs at once, with 0 its
    // options dialog comes first.
    Reg().userJobs.Add({33801, QStringLiteral("Letter to a gone translator"), 1, 34502, 1, data("GONE")});
    Reg().userJobs.Add({33802, QStringLiteral("Letter"), 1, 34502, 1, data("ACCOUNT")});
    Reg().userJobs.Add({33803, QStringLiteral("Letter, asking first"), 1, 34502, 0, data("ACCOUNT")});
    Select(AccountTable, {9100001});

    // The category's submenu lets a process's failure through: the stale
    // translator must answer "disabled", not raise.
    QMenu top;
    s_DynFunctionParam param {};
    param.viewID = FixtureView;
    // The menu is prepared in two steps, as a user opening it would cause: first the top menu,
    // which holds the category, then the category's submenu with the jobs.
    Reg().userJobUI.AddMenu(&top);
    ASSERT_TRUE(Reg().userJobUI.PrepareMenu(&top, &param));
    QMenu* letters = nullptr;
    for (QAction* a : top.actions())
        if (a->menu())
            letters = a->menu();
    ASSERT_NE(letters, nullptr);
    ASSERT_NO_THROW(Reg().userJobUI.PrepareMenu(letters, &param));
    std::map<int, bool> enabled;
    // An action carries its job's ID as data, so the states can be compared by ID and not by
    // position or caption.
    for (QAction* a : letters->actions())
        enabled[a->data().toInt()] = a->isEnabled();
    EXPECT_EQ(enabled, (std::map<int, bool> {{33801, false}, {33802, true}, {33803, true}}));

    // Running: an autostart job runs at once, another one asks first.
    param.mode = DYNMODE_RUN;
    // The same parameter block served for the menu; for a run it also needs the mode and the ID of
    // the chosen job.
    param.functionID = 33802;
    EXPECT_TRUE(Reg().userJobUI.Execute(&param));
    // The job reached the real detail fill: the worker knows no "someone".
    EXPECT_EQ(host.Answers().LastText(), kUnknownSomeone);
    host.Answers().Clear();
    bool asked = false;
    // Set up before Execute, which blocks in the options dialog. Finding the stored template in
    // the field shows that the dialog was opened with this job's own settings.
    WhenModal([&](QDialog* d) {
        asked = Item<QLineEdit>(d, 10501)->text() == letter;
        Item<QPushButton>(d, 1)->click();
    });
    param.functionID = 33803;
    EXPECT_TRUE(Reg().userJobUI.Execute(&param));
    EXPECT_TRUE(asked);
    EXPECT_EQ(host.Answers().LastText(), kUnknownSomeone);
    EXPECT_TRUE(PrivateFolders().isEmpty());
}

TEST_F(WriterConnected, AnOdtTemplateWithoutTheConverterIsRefused)
{
    // LibreOffice is out of reach: no folder of the search path holds soffice.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    // The destructor puts the search path back on each way out, including the return of a failed
    // ASSERT; otherwise later tests could not find LibreOffice.
    struct Restore {
        QByteArray path;
        ~Restore() { qputenv("PATH", path); }
    } restore {path};
    // If a converter were still found, the run would convert the template and the checks below
    // would say nothing about the refusal.
    ASSERT_FALSE(zq::docx::TemplateConverter().available());
    CWordListExport process({host.Services(), &log}, [](zq::docx::DocxDocument&, const WordFillInput&) { return true; });
    // The bytes are those of a good .docx under an .odt name, so it is the name that leads to the
    // refusal and not a fault in the contents.
    auto b = Buffer(false, {Template(QStringLiteral("letter.odt"), Letter()), QString(), QStringLiteral("ACCOUNT")});
    RunExport(&process, b);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Templates must be .docx documents"));
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_TRUE(KeptDocuments().isEmpty());
    EXPECT_TRUE(PrivateFolders().isEmpty());
}

// .doc and .odt templates are converted with LibreOffice, then filled and
// saved as .docx like any other.
TEST_F(WriterConnected, DocAndOdtTemplatesAreConvertedAndFilled)
{
    ZQ_REQUIRE_LIBREOFFICE();
    const zq::docx::TemplateConverter converter;
    const QString source = Template(QStringLiteral("source.docx"), Letter());
    QStringList filled;
    CWordListExport process({host.Services(), &log}, [&](zq::docx::DocxDocument& document, const WordFillInput&) {
        // The text is noted before it is replaced: it shows that the bookmark and its content came
        // through the conversion.
        filled.append(document.bookmarkText(document.bookmarks().at(0)));
        document.replaceBookmarkText(document.bookmarks().at(0), QStringLiteral("Anna"));
        return true;
    });
    for (const QString& format : {QStringLiteral("doc"), QStringLiteral("odt")}) {
        SCOPED_TRACE(format.toStdString());
        // The .doc and .odt templates are made from the .docx letter by the same converter. The
        // run then converts them back, so the bookmark passes through two conversions before the
        // fill sees it.
        const QString letter = Template(QStringLiteral("Letter.") + format, converter.convert(source, format));
        auto b = Buffer(false, {letter, QString(), QStringLiteral("ACCOUNT")});
        desktop.opened.clear();
        host.Answers().Clear();
        RunExport(&process, b);
        EXPECT_EQ(host.Answers().Count(), 1);
        EXPECT_TRUE(host.Answers().LastText().startsWith(QStringLiteral("The document is saved as"))) << host.Answers().LastText().toStdString();
        ASSERT_EQ(desktop.opened.size(), 1u);
        const QString saved = desktop.opened[0].toLocalFile();
        // The result is a .docx whatever the template's format was, so "Letter.doc" does not lead
        // to a saved .doc.
        EXPECT_TRUE(saved.endsWith(QStringLiteral(".docx"))) << saved.toStdString();
        zq::docx::DocxDocument reopened = zq::docx::DocxDocument::open(saved);
        EXPECT_EQ(reopened.bookmarkText(reopened.bookmarks().at(0)), QStringLiteral("Anna"));
        EXPECT_TRUE(PrivateFolders().isEmpty());
    }
    EXPECT_EQ(filled, (QStringList {QStringLiteral("someone"), QStringLiteral("someone")})) << "the template's own text";
}

// The template is chosen among .docx, .doc and .odt documents.
// The file dialog offers the three kinds and takes the chosen file, whatever
// it remembers from earlier runs (Qt's settings in the home: the folders
// last visited, some since removed) and wherever its focus is: the file is
// typed into its name field, which a selection would not change while the
// field has the focus.
TEST_F(WriterConnected, TheTemplateDialogOffersDocxDocAndOdt)
{
    const QString odt = Template(QStringLiteral("letter.odt"), QByteArray("odt"));
    struct Case
    {
        const char* name;
        QStringList visited;  // the dialog's remembered folders, the last one last
    };
    const Case cases[] = {
        {"nothing remembered", {}},
        {"folders remembered", {QDir::tempPath(), templates.path()}},
        {"a remembered folder was removed", {templates.path(), templates.path() + QStringLiteral("/gone")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The block ends the QSettings object before the dialog opens, and its destructor
            // writes the values out.
            QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
            // Each case starts from an empty history, so neither the case before nor the user's
            // earlier dialogs decide what it sees.
            qt.remove(QStringLiteral("FileDialog"));
            if (!c.visited.isEmpty()) {
                QStringList history;
                for (const QString& folder : c.visited)
                    history << QUrl::fromLocalFile(folder).toString();
                qt.setValue(QStringLiteral("FileDialog/history"), history);
                // The last visited folder is the one the dialog would start in; in the third case
                // it does not exist.
                qt.setValue(QStringLiteral("FileDialog/lastVisited"), history.back());
            }
        }
        auto b = Buffer(false, {QString(), QString(), QStringLiteral("ACCOUNT")});
        QStringList filters;
        QString chosen;
        bool typed = false;
        WhenModal([&](QDialog* options) {
            // The file dialog opens from the options dialog's button.
            auto* poll = new QTimer(options);
            auto deadline = std::make_shared<QDeadlineTimer>(10000);
            QObject::connect(poll, &QTimer::timeout, [poll, deadline, &filters, &typed, odt] {
                // Until the file dialog is up the active modal window is the options dialog, for
                // which the cast gives null, and the timer keeps waiting.
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!files && !deadline->hasExpired())
                    return;
                poll->stop();
                if (!files)
                    return;
                filters = files->nameFilters();
                // The object name is the one Qt gives the name field of its own file dialog; a
                // native dialog would not have this widget.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name)
                    return;  // the guard of modal windows closes it
                name->setText(odt);
                typed = true;
                // QFileDialog declares accept as protected while it is public in QDialog. The cast
                // makes the call possible, and as the method is virtual the file dialog's version
                // still runs.
                static_cast<QDialog*>(files)->accept();  // its own accept takes the typed file
            });
            poll->start(10);
            Item<QPushButton>(options, 10500)->click();
            // click returns after the file dialog has closed, so the field already holds the
            // chosen path here.
            chosen = Item<QLineEdit>(options, 10501)->text();
            Item<QPushButton>(options, 1)->click();
        });
        int size = static_cast<int>(b.size());
        EXPECT_EQ(Loaded(34501)->Configure(b.data(), &size), 1);
        // Without this check a dialog that was not found would show up below merely as an empty
        // filter list.
        EXPECT_TRUE(typed) << "the file dialog or its name field was not found";
        ASSERT_FALSE(filters.isEmpty());
        EXPECT_TRUE(filters.front().contains(QStringLiteral("*.docx *.doc *.odt"))) << filters.front().toStdString();
        EXPECT_EQ(chosen, odt);
        WordSettings stored;
        ASSERT_TRUE(ReadSettings(b.data(), size, false, stored));
        EXPECT_EQ(stored.templatePath, odt);
    }
}

// The run ends with one message naming the saved document, with the
// desktop's failure when nothing opened it; "Yes" opens the folder.
TEST_F(WriterConnected, TheRunEndsNamingTheDocumentAndOffersItsFolder)
{
    struct Case {
        const char* name;
        const char* failure;  // the desktop's
        int answer;
        int opened;  // the document, and the folder after "Yes"
    };
    // The number of opened paths counts attempts, so the document is included even when the
    // desktop refused it. With "Yes" the folder follows as the second.
    const Case cases[] = {
        {"opened, folder not wanted", "", IDNO, 1},
        {"opened, folder wanted", "", IDYES, 2},
        {"no program for .docx", "xdg-open: no method available for opening", IDYES, 2},
    };
    CWordListExport process({host.Services(), &log}, [](zq::docx::DocxDocument&, const WordFillInput&) { return true; });
    auto b = Buffer(false, {Template(QStringLiteral("Letter.docx"), Letter()), QString(), QStringLiteral("ACCOUNT")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.opened.clear();
        desktop.failure = QString::fromUtf8(c.failure);
        // Created anew for each case, so it holds that case's answer and counts just that run's
        // messages.
        zq::MessageAnswerer answers(c.answer);
        RunExport(&process, b);
        ASSERT_EQ(desktop.opened.size(), std::size_t(c.opened));
        const QString saved = desktop.opened[0].toLocalFile();
        ASSERT_EQ(answers.Count(), 1);
        const QString text = answers.LastText();
        EXPECT_TRUE(text.contains(QStringLiteral("The document is saved as\n") + saved)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Open its folder?")));
        // True of itself when the case has no failure; the stricter checks in the next block are
        // made when there is one.
        EXPECT_EQ(text.contains(desktop.failure), true);
        if (*c.failure) {
            EXPECT_TRUE(text.startsWith(desktop.failure)) << "why nothing opened, first";
            EXPECT_TRUE(host.Logged(desktop.failure));
        }
        if (c.opened == 2) {
            EXPECT_EQ(desktop.opened[1].toLocalFile(), KeptFolder(area.path()));
        }
    }
    desktop.failure.clear();
}

// A new job is offered the example for its kind and the translator chosen;
// every example fills through the export workers with the records' data.
TEST_F(WriterConnected, TheShippedExamplesAreOfferedAndFillThroughTheWorkers)
{
    // Writes the registration row that the record tables below refer to by REG_ID. "%1" occurs
    // twice in the text, as a number and as a quoted string, and one arg call replaces both.
    const auto registration = [this](std::int64_t rID, const char* table, int otype, int oid) {
        host.Execute(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                    "SELECT %1, '%1', '%2', DB_ID, %3, %4, 1, 0 FROM ABASE WHERE ID = 1010")
                         .arg(rID)
                         .arg(QString::fromLatin1(table))
                         .arg(otype)
                         .arg(oid)
                         .toStdString());
    };
    registration(9100001, "ACCOUNT", 1, 104);
    host.Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME, RESIDENCE_CITY) VALUES (100001, 9100001, 'Ada Lovelace', 'London')");
    registration(9200001, "TASK", 2, 35);
    host.Execute("INSERT INTO TASK (ID, REG_ID, SUBJECT, \"DATE\", DURATION, \"TYPE\", PRIORITY) "
                 "VALUES (200001, 9200001, 'Order paper', '2026-03-05 14:30:00', 60, 2, 2)");
    registration(9300001, "NOTE", 3, 103);
    host.Execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT, \"DATE\", SET0) VALUES (300001, 9300001, 'Call the bakery', '2026-02-01 00:00:00', 0)");
    // Needed once after the inserts, before the first export asks for these records.
    UpdateCacheNow(host.Facade());

    // Dates without a pattern come out in the short format of the default locale. The expected
    // texts are built with the same locale, so the test does not depend on the machine's settings.
    const QLocale locale;
    struct Records {
        const char* translator;
        const char* name;
        std::int64_t table;
        qint64 rID;
        QStringList texts;  // in every filled document
    };
    const Records records[] = {
        {"ACCOUNT", "accounts", AccountTable, 9100001, {QStringLiteral("Ada Lovelace"), QStringLiteral("London")}},
        // The dates without a pattern in the examples.
        {"TASK", "tasks", 35, 9200001,
         {QStringLiteral("Order paper"), locale.toString(QDate(2026, 3, 5), QLocale::ShortFormat) + QLatin1Char(' ')
                                             + locale.toString(QTime(14, 30), QLocale::ShortFormat)}},
        {"NOTE", "notes", 103, 9300001, {QStringLiteral("Call the bakery"), locale.toString(QDate(2026, 2, 1), QLocale::ShortFormat)}},
    };
    const struct {
        int id;
        const char* kind;
        bool envelope;
    } kinds[] = {{34501, "list", false}, {34502, "detail", false}, {34503, "envelope", true}};
    // Three translators with three kinds each make nine rounds, and each goes the user's way:
    // options dialog, Finish, then the run with the stored settings.
    for (const Records& r : records) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(r.name) + " " + k.kind);
            // For example "templates/accounts-list"; the dialog adds .docx for the template and
            // .txt for the envelope's data file.
            const QString example = QStringLiteral("templates/%1-%2").arg(QString::fromLatin1(r.name), QString::fromLatin1(k.kind));
            // Both paths are empty, as in a new job, which is what makes the dialog offer the
            // example. Finish stores it in b, and the run below reads it from there.
            auto b = Buffer(k.envelope, {QString(), QString(), QString::fromLatin1(r.translator)});
            QString offered, offeredData;
            WhenModal([&](QDialog* d) {
                offered = Item<QLineEdit>(d, 10501)->text();
                if (k.envelope)
                    offeredData = Item<QLineEdit>(d, 10504)->text();
                Item<QPushButton>(d, 1)->click();
            });
            int size = static_cast<int>(b.size());
            ASSERT_EQ(Loaded(k.id)->Configure(b.data(), &size), 1);
            EXPECT_EQ(offered, example + QStringLiteral(".docx"));
            if (k.envelope) {
                EXPECT_EQ(offeredData, example + QStringLiteral(".txt"));
            }

            // The records must belong to the translator's table, so the selection changes with
            // each round.
            Select(r.table, {r.rID});
            host.Answers().Clear();
            desktop.opened.clear();
            RunExport(Loaded(k.id), b);
            ASSERT_EQ(desktop.opened.size(), 1u) << host.Answers().LastText().toStdString();
            EXPECT_EQ(host.Answers().Count(), 1);
            EXPECT_TRUE(host.Answers().LastText().startsWith(QStringLiteral("The document is saved as")))
                << host.Answers().LastText().toStdString();
            QFile saved(desktop.opened[0].toLocalFile());
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            const QString body = QString::fromUtf8(dt::EntriesOf(saved.readAll())[QStringLiteral("word/document.xml")]);
            // The search is made in the raw XML, so the text is escaped first. It is found just
            // when the fill wrote it in one piece and not spread over several runs.
            for (const QString& text : r.texts)
                EXPECT_TRUE(body.contains(text.toHtmlEscaped())) << text.toStdString();
        }
    }
    // Another translator takes its own example while the field holds one;
    // a file of the user's own stays.
    auto b = Buffer(false, {QString(), QString(), QStringLiteral("ACCOUNT")});
    QStringList shown;
    WhenModal([&](QDialog* d) {
        auto* translator = Item<QComboBox>(d, 10502);
        auto* file = Item<QLineEdit>(d, 10501);
        translator->setCurrentText(QStringLiteral("TASK"));
        shown << file->text();
        translator->setCurrentText(QStringLiteral("FILE"));  // no example for documents
        shown << file->text();
        // A path that is not one of the examples counts as the user's own, and the next change of
        // translator must leave it alone.
        file->setText(QStringLiteral("/home/me/letter.docx"));
        translator->setCurrentText(QStringLiteral("NOTE"));
        shown << file->text();
        Item<QPushButton>(d, 2)->click();
    });
    int size = static_cast<int>(b.size());
    // The dialog was left by its cancel button, hence 2; what matters here is the field's text
    // after each change.
    EXPECT_EQ(Loaded(34501)->Configure(b.data(), &size), 2);
    EXPECT_EQ(shown, (QStringList {QStringLiteral("templates/tasks-list.docx"), QString(), QStringLiteral("/home/me/letter.docx")}));
}

} // namespace
