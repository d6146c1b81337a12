// The program's windows offscreen: the console (history, word wrap, clear,
// resizing), the login dialog, the profile editor and its sheet, the
// connection test against a real database, the top-level frame list, the
// help window with the user's guide.
#include "AppTestSupport.h"

#include "host/app/CHelpWindow.h"
#include "host/app/CLoginDlg.h"
#include "host/app/CProfileEditorDlg.h"
#include "host/app/CTopFrameList.h"
#include "host/app/ConsoleDialog.h"
#include "host/app/ProfileSheet.h"
#include "host/HostContext.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/WindowHelpers.h"

#include "tests/support/PixelCount.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Gives each test its own folder for the profile file and its own message answerer, while the
// application object, the services and the registries are shared by the whole process.
class WindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object comes first, because Qt widgets cannot be made without it. The
        // command registry outlives a test, so it is emptied before the built-in commands are
        // requested again; each test then starts with the same set.
        zq::test::ensureApplication();
        zq::host::Services();
        zq::host::Reg().commands.RemoveAll();
        zq::host::RequestBuiltinCommands();
    }
    QString File() const { return m_dir.filePath(QStringLiteral("zqProfile.ini")); }
    // The configuration directory is derived from the name, so a test can tell from a loaded
    // record which profile its values came from. No profile password is set; tests that need one
    // pass or assign it themselves.
    s_Profile Make(const QString& name) const
    {
        s_Profile p;
        p.name = name;
        p.dbType = 3;
        p.configDir = m_dir.filePath(name);
        p.tempDir = m_dir.path();
        return p;
    }
    QTemporaryDir m_dir;
    zq::MessageAnswerer m_answers {IDOK};
};

// Sends a press and a release to the widget itself, so the console's own key handling runs and not
// just its functions.
void Key(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w, key);
}

TEST_F(WindowsTest, ConsoleHistoryWalksBothWaysAndStopsAtTheEnds)
{
    ConsoleDialog console;
    QLineEdit* line = console.CommandLine();
    // Each command is entered as a user would do it. Return has to add it to the history and empty
    // the line, which is checked after the loop.
    for (const QString& cmd : {QStringLiteral("info"), QStringLiteral("dlist"), QStringLiteral("cmdlist")}) {
        line->setText(cmd);
        Key(line, Qt::Key_Return);
    }
    EXPECT_EQ(console.History().size(), 3);
    EXPECT_TRUE(line->text().isEmpty());
    // Up goes from the newest command to the oldest. The fourth press has nothing older to show
    // and must stay on "info" instead of wrapping round or emptying the line.
    const char* up[] = {"cmdlist", "dlist", "info", "info"};
    for (const char* expected : up) {
        Key(line, Qt::Key_Up);
        EXPECT_EQ(line->text(), QString::fromLatin1(expected));
    }
    // Starts from "info", where the Up keys ended. Two presses reach the newest command, and the
    // third stays there; the line does not become empty again.
    const char* down[] = {"dlist", "cmdlist", "cmdlist"};
    for (const char* expected : down) {
        Key(line, Qt::Key_Down);
        EXPECT_EQ(line->text(), QString::fromLatin1(expected));
    }
}

TEST_F(WindowsTest, ConsoleEmptyLineIsAnUnknownCommandAndNotHistory)
{
    ConsoleDialog console;
    Key(console.CommandLine(), Qt::Key_Return);
    EXPECT_TRUE(console.History().isEmpty());
    // The position must stay at 0 as well. If the empty line moved it, the next Up would start
    // from a place that has no entry.
    EXPECT_EQ(console.HistoryPosition(), 0);
    bool found = false;
    for (const s_LogEntry& e : zq::RootLog().GetEntries())
        found = found || e.text.contains(QStringLiteral("Command '' does not exist"));
    // The complaint may arrive in the root log or in a message box; either is accepted, so the
    // test does not tie the console to one way of reporting.
    EXPECT_TRUE(found || m_answers.LastText().contains(QStringLiteral("does not exist")));
}

TEST_F(WindowsTest, ConsoleTextWrapClearAndResize)
{
    ConsoleDialog console;
    console.AppendText(QStringLiteral("first\r\n"));
    console.AppendText(QStringLiteral("second"));
    // AppendText adds no line break of its own: "second" stands on a new line only because "first"
    // ended with one. Text() returns the \r\n as it was given, while the pane's plain text has \n.
    EXPECT_EQ(console.Text(), QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(console.LogPane()->toPlainText(), QStringLiteral("first\nsecond"));
    bool on = true;
    EXPECT_TRUE(console.WordWrap(&on));
    EXPECT_EQ(console.LogPane()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    on = false;
    console.WordWrap(&on);
    EXPECT_EQ(console.LogPane()->lineWrapMode(), QPlainTextEdit::NoWrap);
    console.Clear();
    EXPECT_TRUE(console.LogPane()->toPlainText().isEmpty());
    // Appending after Clear shows that no empty first line and no old text remain in front of the
    // new one.
    console.AppendText(QStringLiteral("top"));
    EXPECT_EQ(console.LogPane()->toPlainText(), QStringLiteral("top"));

    // The window must be shown before positions are read, since a hidden widget need not have been
    // laid out yet.
    console.show();
    console.resize(700, 400);
    ASSERT_TRUE(zq::test::WaitForLayout(&console));
    const QRect lineBefore = console.CommandLine()->geometry();
    console.resize(80, 400);  // below 100 pixels: nothing moves
    ASSERT_TRUE(zq::test::WaitForLayout(&console));
    EXPECT_EQ(console.CommandLine()->geometry(), lineBefore);
    // From 700x400 to 800x500 is 100 more in both directions, so the command line moves down by
    // 100 and grows by 100. Had the narrow step in between changed anything, these sums would be
    // off.
    console.resize(800, 500);
    ASSERT_TRUE(zq::test::WaitForLayout(&console));
    EXPECT_EQ(console.CommandLine()->geometry().bottom(), lineBefore.bottom() + 100);
    EXPECT_EQ(console.CommandLine()->width(), lineBefore.width() + 100);
    EXPECT_EQ(console.LogPane()->width() + 0, console.CommandLine()->width());
}

TEST_F(WindowsTest, LoginPreselectsExactlyAndRetriesWrongPasswords)
{
    // "beta" is saved before "Alpha", so the expected fall back to "Alpha" cannot simply be the
    // first profile that was saved.
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("beta"), QStringLiteral("b"), Make(QStringLiteral("beta"))));
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("Alpha"), QStringLiteral("a"), Make(QStringLiteral("Alpha"))));
    struct Case {
        const char* lastUsed;
        const char* selected;
    };
    // Only an exact match of the last used name is preselected. "BETA" differs from "beta" in case
    // alone and falls back to "Alpha", just as the name of a deleted profile does.
    for (const Case& c : {Case {"beta", "beta"}, Case {"BETA", "Alpha"}, Case {"deleted", "Alpha"}}) {
        SCOPED_TRACE(c.lastUsed);
        zq::profile::SetLastUsed(File(), QString::fromLatin1(c.lastUsed));
        CLoginDlg dialog;
        // The file has to be set before Prepare(), which fills the list and chooses the entry.
        // Calling Prepare() directly avoids running the dialog modally.
        dialog.SetProfileFile(File());
        dialog.Prepare();
        EXPECT_EQ(dialog.ProfileList()->currentText(), QString::fromLatin1(c.selected));
    }
    CLoginDlg dialog;
    dialog.SetProfileFile(File());
    dialog.Prepare();
    dialog.ProfileList()->setCurrentIndex(dialog.ProfileList()->findText(QStringLiteral("beta")));
    dialog.PasswordEdit()->setText(QStringLiteral("wrong"));
    EXPECT_FALSE(dialog.TryLogin());
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Wrong profile password"));
    // After a wrong password the whole text is selected, so the next key typed replaces it.
    EXPECT_EQ(dialog.PasswordEdit()->selectedText(), QStringLiteral("wrong"));
    dialog.PasswordEdit()->setText(QStringLiteral("b"));
    EXPECT_TRUE(dialog.TryLogin());
    EXPECT_EQ(dialog.Profile().configDir, Make(QStringLiteral("beta")).configDir);
    // The loop above left "deleted" as the last used name, so "beta" here can only come from the
    // successful login.
    EXPECT_EQ(zq::profile::LastUsed(File()), QStringLiteral("beta"));
}

// The program's own windows are found by control ID like every other dialog.
TEST_F(WindowsTest, ProgramWindowsAnswerTheirControlIds)
{
    CLoginDlg login;
    ConsoleDialog console;
    zq::app::ProfileSheet sheet(Make(QStringLiteral("x")));
    struct Case {
        const char* what;
        const QWidget* window;
        int id;
        const QWidget* expected;
    };
    // Each row pairs a control ID with the widget that the window's own accessor returns. The
    // lookup by ID must find the same object, not merely one of the same kind.
    for (const Case& c : {Case {"profile list", &login, 1090, login.ProfileList()},
                          Case {"password", &login, 1089, login.PasswordEdit()},
                          Case {"console log", &console, 1188, console.LogPane()},
                          Case {"console command", &console, 1001, console.CommandLine()},
                          Case {"profile name", &sheet, 1299, sheet.Control(0, 1299)}}) {
        SCOPED_TRACE(c.what);
        // Guards the comparison below: if the accessor and the lookup both returned null, they
        // would count as equal.
        ASSERT_NE(c.expected, nullptr);
        EXPECT_EQ(zq::win::dlgItem(c.window, c.id), c.expected);
    }
    QString name;
    // The same ID must also work through the helper that reads an edit's text, which gets the name
    // given to Make().
    ASSERT_TRUE(GetDlgEditText(1299, name, &sheet));
    EXPECT_EQ(name, QStringLiteral("x"));
}

TEST_F(WindowsTest, LoginWithoutProfileFileOnlyCancels)
{
    CLoginDlg dialog;
    dialog.SetProfileFile(m_dir.filePath(QStringLiteral("missing.ini")));
    dialog.Prepare();
    EXPECT_EQ(dialog.ProfileList()->count(), 0);
    EXPECT_FALSE(dialog.TryLogin());
    // QDialog's result 0 is Rejected. A failed TryLogin must not accept the dialog when there is
    // no profile to log in to.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(WindowsTest, EditorCreatesEditsDuplicatesAndDeletes)
{
    CProfileEditorDlg editor(File(), QString(), false);
    QStringList typed;  // what the "user" types into each sheet, in turn
    // Stands in for the modal profile sheet: each call takes the next name from the list, and an
    // empty list acts as Cancel. A test step therefore has to supply one name for each time the
    // sheet is expected to open.
    editor.SetSheetRunner([&typed, this](s_Profile& p) {
        if (typed.isEmpty())
            return false;
        const QString name = typed.takeFirst();
        // A record without a name is a new one and gets default values. A record that arrives with
        // a name keeps its directories, which the check of the duplicate further down relies on.
        if (p.name.isEmpty())
            p = Make(name);
        p.name = name;
        p.password = QStringLiteral("pw-") + name;
        p.user = QStringLiteral("USER_") + name;
        return true;
    });
    // Rebuilds the password from the selected name by the rule used in the sheet runner, "pw-"
    // plus the name. It fits only while the right entry is selected in the list.
    editor.SetPasswordAsker([&editor](QString& pw) {
        pw = QStringLiteral("pw-") + editor.SelectedName();
        return true;
    });

    typed = {QStringLiteral("one")};
    editor.OnNew();
    typed = {QStringLiteral("one"), QStringLiteral("two")};  // the first name exists: start over
    editor.OnNew();
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Profile name already exists. Choose another one"));
    EXPECT_EQ(zq::profile::ListNames(File()), (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(editor.List()->count(), 2);

    // The duplicate is made of the selected entry, so the selection has to be set first; after the
    // second OnNew it need not be on "one".
    editor.List()->setCurrentItem(editor.List()->findItems(QStringLiteral("one"), Qt::MatchExactly).first());
    typed = {QStringLiteral("two"), QStringLiteral("three")};  // duplicate keeps the values, asks again
    editor.OnDuplicate();
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Profile name already exists. Choose another one."));
    s_Profile copy;
    // "two" is taken and asks again, "three" is accepted. The copy opens with the password typed
    // for it, pw-three, but still has the configuration directory made from "one".
    ASSERT_TRUE(LoadProfile(File(), QStringLiteral("three"), QStringLiteral("pw-three"), copy));
    EXPECT_EQ(copy.configDir, Make(QStringLiteral("one")).configDir);
    // The copy becomes the selected entry. The edit that follows therefore works on "three", and
    // the password asker answers pw-three for it.
    EXPECT_EQ(editor.SelectedName(), QStringLiteral("three"));

    typed = {QStringLiteral("renamed")};  // edit under a new name keeps the old entry
    editor.OnEdit();
    EXPECT_TRUE(zq::profile::Exists(File(), QStringLiteral("renamed")));
    EXPECT_TRUE(zq::profile::Exists(File(), QStringLiteral("three")));

    editor.List()->setCurrentItem(editor.List()->findItems(QStringLiteral("two"), Qt::MatchExactly).first());
    // The confirmation is first answered with Cancel, which must leave the profile in the file,
    // and then with OK, which removes it. The selection stays on "two" for both calls.
    m_answers.SetAnswer(IDCANCEL);
    editor.OnDelete();
    EXPECT_TRUE(zq::profile::Exists(File(), QStringLiteral("two")));
    m_answers.SetAnswer(IDOK);
    editor.OnDelete();
    EXPECT_FALSE(zq::profile::Exists(File(), QStringLiteral("two")));
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Are you sure you want to delete profile 'two' ?"));
    EXPECT_EQ(editor.List()->count(), 2);

    editor.SetPasswordAsker([](QString& pw) { pw = QStringLiteral("wrong"); return true; });
    typed = {QStringLiteral("never")};
    editor.OnEdit();
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Wrong profile password"));
    EXPECT_EQ(typed.size(), 1);  // the sheet never opened
}

TEST_F(WindowsTest, SheetPageChecksKeepThePageOpen)
{
    s_Profile p = Make(QStringLiteral("x"));
    zq::app::ProfileSheet sheet(p);
    // Puts text into an edit by its page number and control ID, as if the user had typed it there.
    auto set = [&sheet](int page, int id, const QString& text) {
        qobject_cast<QLineEdit*>(sheet.Control(page, id))->setText(text);
    };
    set(0, 1653, QStringLiteral("a"));
    set(0, 1295, QStringLiteral("b"));
    // Each block below breaks one field, checks the message and repairs the field before breaking
    // the next. So only one condition fails at a time and the message shows which check refused
    // the page.
    EXPECT_FALSE(sheet.LeaveProfilePage());
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Passwords differ"));
    set(0, 1295, QStringLiteral("a"));
    set(0, 1297, QString());
    EXPECT_FALSE(sheet.LeaveProfilePage());
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Configuration directory must be set"));
    set(0, 1297, QStringLiteral("/c"));
    set(0, 1296, QString());
    EXPECT_FALSE(sheet.LeaveProfilePage());
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Temporary directory must be set"));
    set(0, 1296, QStringLiteral("/t"));
    EXPECT_TRUE(sheet.LeaveProfilePage());
    // An empty profile password would leave the stored secrets unprotected.
    set(0, 1653, QString());
    set(0, 1295, QString());
    // Two empty passwords are equal and pass the comparison, so the empty password needs a check
    // of its own.
    EXPECT_FALSE(sheet.LeaveProfilePage());
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("The profile password must not be empty"));
    set(0, 1653, QStringLiteral("a"));
    set(0, 1295, QStringLiteral("a"));

    // Leaving a page with a mismatch keeps the tab.
    sheet.Tabs()->setCurrentIndex(1);
    set(1, 1298, QStringLiteral("x"));
    // The two database passwords differ, so the change to page 2 has to be taken back. The profile
    // page was repaired just before, or the sheet would not have reached page 1 at all.
    sheet.Tabs()->setCurrentIndex(2);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
    set(1, 1308, QStringLiteral("x"));
    sheet.Tabs()->setCurrentIndex(2);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 2);
    // Typed values reach the record once the page has been left. The type 3 set by Make() must
    // come through the same step unchanged.
    EXPECT_EQ(sheet.Edited().dbPassword, QStringLiteral("x"));
    EXPECT_EQ(sheet.Edited().dbType, 3);
}

TEST_F(WindowsTest, ConnectionTestReportsUserAndFailure)
{
    zq::test::ScratchDatabase db;
    s_Profile p = Make(QStringLiteral("db"));
    // The profile page refuses an empty password, so one is set here before the sheet is asked to
    // change to the next page.
    p.password = QStringLiteral("pw");
    p.driver = QStringLiteral("ZqFirebird");
    p.file = QString::fromStdString(db.connectName());
    // The whole text of a success; the half success and the failure end with
    // what went wrong (a login that is no user of the database may not read
    // the user table), so their start is checked and that something follows.
    struct Case {
        QString user;
        QString file;
        QString expected;
        bool whole;
    };
    // The apostrophe in NO'BODY would end a quoted SQL string early if the name were put into a
    // statement as it is. The last case names a file that was never created, so connecting itself
    // fails.
    const Case cases[] = {
        {QStringLiteral("SYSDBA"), p.file, QStringLiteral("Connection succesfull"), true},
        {QStringLiteral("NO'BODY"), p.file, QStringLiteral("Connection succesfull but"), false},
        {QStringLiteral("SYSDBA"), m_dir.filePath(QStringLiteral("none.fdb")), QStringLiteral("Connection failed with: "),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        p.user = c.user;
        p.file = c.file;
        zq::app::ProfileSheet sheet(p);
        sheet.Tabs()->setCurrentIndex(1);
        const QString message = sheet.TestConnection();
        if (c.whole) {
            EXPECT_EQ(message.toStdString(), c.expected.toStdString());
        } else {
            EXPECT_TRUE(message.startsWith(c.expected)) << message.toStdString();
            // The length must exceed the expected start by more than one character, so a lone
            // blank or full stop does not pass as a reason.
            EXPECT_GT(message.size(), c.expected.size() + 1) << "what went wrong is named";
        }
    }
}

TEST_F(WindowsTest, TopFrameListOrderAndFreeWindows)
{
    CTopFrameList list;
    auto a = std::make_unique<QWidget>();
    auto b = std::make_unique<QWidget>();
    list.Add(a.get());
    list.Add(b.get());
    // The second Add of the same window must not make a second entry, as the count of 2 shows.
    list.Add(a.get());
    EXPECT_EQ(list.FrameCount(), 2);
    EXPECT_EQ(list.OnActivateTopLevel(b.get(), true), 1);
    EXPECT_EQ(list.MainWindow(), b.get());
    // Removing the current main window hands the role back to the one that remains.
    list.Remove(b.get());
    EXPECT_EQ(list.MainWindow(), a.get());
    {
        // While the modal window lives, activating a frame is refused with 0. The block destroys
        // it without telling the list, which has to notice that by itself.
        QWidget modal;
        list.SetModalWindow(&modal);
        EXPECT_EQ(list.OnActivateTopLevel(a.get(), true), 0);
    }
    EXPECT_EQ(list.OnActivateTopLevel(a.get(), true), 1);  // the modal window is gone
    auto dead = std::make_unique<QWidget>();
    list.AddFreeWindow(dead.get());
    // The free window is destroyed while it is still listed. Only the living one may be counted
    // afterwards, so the list must not keep a bare pointer to it.
    dead.reset();
    QWidget alive;
    list.AddFreeWindow(&alive);
    EXPECT_EQ(list.FreeWindowCount(), 1);
}

// The first block of the text with words that has no lines, or whose top
// is not below the block before it; empty when every block is laid out.
QString UnlaidBlock(QTextBrowser& text)
{
    QTextDocument* document = text.document();
    // Starts below zero so that a first block at the very top, at 0, still counts as lying below
    // the one before it.
    qreal top = -1;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Blocks without words are passed over and do not change the last top, so an empty line
        // between two paragraphs cannot cause a finding.
        if (block.text().trimmed().isEmpty())
            continue;
        if (!block.layout() || block.layout()->lineCount() == 0)
            return QStringLiteral("no lines: ") + block.text().left(60);
        const qreal at = document->documentLayout()->blockBoundingRect(block).top();
        // Tops have to grow strictly. Two blocks that both report 120 would be drawn over each
        // other, and the second is returned with both positions and its first 60 characters.
        if (at <= top)
            return QStringLiteral("at %1, not below %2: ").arg(at).arg(top) + block.text().left(60);
        top = at;
    }
    return {};
}

// Gives the first block that begins with the text, comparing case exactly. Without a match the
// returned block is invalid, so the caller has to ask isValid() before using it.
QTextBlock BlockStartingWith(QTextDocument& document, const QString& start)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().startsWith(start))
            return block;
    return {};
}

// The user's guide as the program ships it, in the help window at the size
// it opens with, narrow and wide: every paragraph is laid out, one below the
// other, and drawn where the window is scrolled to, the paragraph after the
// recurrent task's picture and the last chapter among them. The pictures
// are fitted to the window as the text is still being laid out.
TEST_F(WindowsTest, TheHelpWindowDrawsEveryParagraphOfTheGuide)
{
    CHelpWindow window;
    ASSERT_TRUE(window.ShowFile(zq::apptest::ProgramDir() + QStringLiteral("user-guide.md")));
    QTextBrowser& text = *window.Text();
    const struct {
        const char* what;
        QSize size;  // empty: as it opens
    } sizes[] = {
        {"as it opens", QSize()},
        {"narrow", QSize(420, 480)},
        {"wide", QSize(1500, 900)},
    };
    const struct {
        const char* what;
        const char* start;
    } places[] = {
        {"the paragraph after the recurrent task's picture", "Right-click a task in the task manager"},
        {"the last chapter", "An office on one server"},
        {"the last chapter's first paragraph", "With colleagues, everybody works on one database"},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        // A default QSize counts as empty, so the first round leaves the window at the size it
        // opened with.
        if (!size.size.isEmpty())
            window.resize(size.size);
        ASSERT_TRUE(zq::test::WaitForLayout(&window));
        QString unlaid;
        // Layout may still be going on after the window has settled, so the check is repeated
        // until it finds nothing. The last finding is kept outside the lambda and becomes the
        // failure text.
        EXPECT_TRUE(zq::test::WaitFor([&] {
            unlaid = UnlaidBlock(text);
            return unlaid.isEmpty();
        })) << unlaid.toStdString();
        for (const auto& place : places) {
            SCOPED_TRACE(place.what);
            const QTextBlock block = BlockStartingWith(*text.document(), QString::fromLatin1(place.start));
            ASSERT_TRUE(block.isValid()) << "the guide has it";
            // Scrolled until the block is at the top of the text, or the end.
            const QRectF box = text.document()->documentLayout()->blockBoundingRect(block);
            // The scroll bar limits the value to its range, so a block near the end does not reach
            // the top of the view.
            text.verticalScrollBar()->setValue(int(box.top()));
            // Uses the value read back from the scroll bar, not the one asked for. With a block at
            // 5000 and a bar that ends at 4800, the block is looked for at 200, and then cut to
            // the part in view.
            const QRect shown = box.translated(0, -text.verticalScrollBar()->value()).toAlignedRect().intersected(text.viewport()->rect());
            ASSERT_FALSE(shown.isEmpty()) << "in sight";
            const zq::test::PixelCount pixels = zq::test::CountPixels(text.viewport()->grab().toImage(), shown);
            // The bound grows with the block: an area 40 pixels high needs more than 40 dark
            // pixels, over one per row on average. Stray dots do not reach that, while a line of
            // words does.
            EXPECT_GT(pixels.dark, shown.height()) << "its words are drawn: " << pixels.dark << " dark pixels";
            // More light than dark rules out an area that is merely filled with a dark colour,
            // which would pass the check above.
            EXPECT_GT(pixels.light, pixels.dark) << "on a light background";
        }
    }
}

} // namespace

