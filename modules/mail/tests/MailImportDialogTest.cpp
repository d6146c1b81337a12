// The import dialog on the module test host, opened by the real commands over
// a fake mail client and driven through its controls: tabs and rows, the
// skip marks, Refresh, the account search, "<<", "&Edit", the warning for a
// message already imported, Cancel, and the commands' selections.
#include "MailHostSupport.h"

#include "modules/mail/CEMailImportList.h"
#include "modules/mail/MailImportRows.h"
#include "modules/mail/MailStore.h"

#include "platform/mailclient/FakeMailClient.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include "tests/support/PendingDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace zq::mailtest;
using zq::mailclient::FakeMail;
using zq::mailclient::FakeMailStore;
using zq::mailclient::MailRecipientType;
using zq::mailclient::ScopedMailClientFactory;

// Opens the import dialog by running the module's commands over messages put into a fake mail
// store, then works it as a user would: it changes tabs, clicks rows and buttons, and reads texts
// and icons back from the widgets. What an import stored is checked by SQL on the scratch
// database. Message boxes are answered by host.Answers(), which also records them, so tests clear
// it before a step whose messages they count. The fixture prepares the host, the fake client and
// two known accounts before a test body runs.
constexpr int ImportSelection = 35501, ImportLastSent = 35502;
constexpr int Position = 10100, Subject = 10102, Search = 10103, Accounts = 10098;
constexpr int Mails = 10104, Edit = 10105, Assign = 10094, Refresh = 10097, Language = 10101, Notice = 10107;
constexpr std::int64_t Anna = 78001, Bob = 78002, Carl = 78003;

QListWidget* AccountList(QWidget* dialog)
{
    return qobject_cast<QListWidget*>(zq::win::dlgItem(dialog, Accounts));
}

// Copies the shown texts, one list per row with a string for each column, so a whole tab can be
// compared at once. A copy does not follow the dialog: after Refresh or an assignment it has to be
// taken again.
std::vector<QStringList> RowTexts(QWidget* dialog)
{
    std::vector<QStringList> rows;
    QTreeWidget* list = List(dialog);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts.append(list->topLevelItem(r)->text(c));
        rows.push_back(texts);
    }
    return rows;
}

// The columns differ from tab to tab, so this is read after ShowTab.
QStringList Headers(QWidget* dialog)
{
    QStringList headers;
    QTreeWidget* list = List(dialog);
    for (int c = 0; c < list->columnCount(); ++c)
        headers.append(list->headerItem()->text(c));
    return headers;
}

// Replaces the selection. The indexes are those of the tab now shown, and the rows have to exist,
// since topLevelItem gives null past the end.
void SelectRows(QWidget* dialog, std::initializer_list<int> rows)
{
    QTreeWidget* list = List(dialog);
    list->clearSelection();
    for (int r : rows)
        list->topLevelItem(r)->setSelected(true);
}

// The image of the small list the row shows (by its pixels), -1 when none.
int RowImage(zq::test::ModuleTestHost& host, QWidget* dialog, int row)
{
    // The tests' reference is the host's own small image list; without it no image can be told and
    // the result is -1.
    const auto* images = reinterpret_cast<const zq::win::ImageList*>(host.Services()->GetOptionHandle(u"ismall"));
    // An icon does not say which list image it came from, so both sides are drawn at 16 by 16 and
    // compared by pixels. An icon that is neither of the two marks also gives -1.
    const QImage shown = List(dialog)->topLevelItem(row)->icon(0).pixmap(16, 16).toImage();
    for (int image : {zq::mail::SkipImage, zq::mail::KeepImage})
        if (images && images->icon(image).pixmap(16, 16).toImage() == shown)
            return image;
    return -1;
}

void ClickText(QWidget* dialog, int row)
{
    QTreeWidget* list = List(dialog);
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    // The point lies 20 pixels into the second column, at the height of the row, and so well away
    // from the mark in the first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->columnWidth(0) + 20, rect.center().y()));
}

void SearchFor(QWidget* dialog, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(zq::win::dlgItem(dialog, Search));
    edit->setText(text);
    edit->setFocus();
    // Return is sent to the field itself, as a user ends a search; the search test also checks
    // that this key does not set off the import.
    QTest::keyClick(edit, Qt::Key_Return);
}

// A record window shows the record.
bool RecordWindowOpen(std::int64_t rID)
{
    // The form is looked for inside each top-level widget, since the window itself does not tell
    // its record. The number compared is the registration ID, not the ACCOUNT or NOTE ID. Callers
    // wait for it with WaitFor, as the window may come up later.
    for (QWidget* w : QApplication::topLevelWidgets())
        for (CRecordFormView* form : w->findChildren<CRecordFormView*>())
            if (w->isVisible() && form->GetRegID() == rID)
                return true;
    return false;
}

QWidget* TheDialog()
{
    const std::vector<QWidget*> dialogs = ImportDialogs();
    // Two open dialogs give null just as none does, so a dialog left over from an earlier step
    // makes the next check fail instead of being taken for the new one.
    return dialogs.size() == 1 ? dialogs.front() : nullptr;
}

// A message with a sender, two To, a Cc (Anna again), a Bcc and two attachments.
FakeMail Rich(const QString& subject)
{
    FakeMail mail = FakeMail::Note(subject);
    mail.message.senderAddress = QStringLiteral("anna@example.com");
    mail.message.senderName = QStringLiteral("Anna Sender");
    mail.message.recipients = {
        {QStringLiteral("Bob To"), QStringLiteral("bob@example.com"), MailRecipientType::To},
        {QStringLiteral("Nobody Known"), QStringLiteral("nobody@example.com"), MailRecipientType::To},
        {QStringLiteral("Anna Copy"), QStringLiteral("ANNA@example.com"), MailRecipientType::Cc},
        {QStringLiteral("Hidden"), QStringLiteral("hidden@example.com"), MailRecipientType::Bcc},
    };
    mail.message.entryId = subject + QStringLiteral("@example.com");
    mail.message.attachments = {{QStringLiteral("offer.pdf"), QStringLiteral("application/pdf")},
                                {QStringLiteral("plan.txt"), QStringLiteral("text/plain")}};
    // Contents belong to attachments by position, so whoever adds or removes one has to change
    // both lists.
    mail.attachmentContents = {"%PDF offer", "the plan"};
    return mail;
}

class MailImportDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        UseMailFolder(host, {QStringLiteral("/unused"), QStringLiteral("Sent")});
        store = std::make_shared<FakeMailStore>();
        // The factory has to be in place before the first command runs, since the command gets its
        // mail client from it.
        fake = std::make_unique<ScopedMailClientFactory>(store->factory());
        AddAccount(host, Anna, "Anna Account", "CONTACT_MAIL", "anna@example.com");
        AddAccount(host, Bob, "Bob Account", "CONTACT_MAIL2", "bob@example.com");
    }

    // Runs "Import selection" over the mails from the main menu.
    QWidget* Import(std::vector<FakeMail> mails)
    {
        // A test may import several times. The messages of earlier rounds stay in the store, but
        // only those selected here are read.
        store->selection.clear();
        for (FakeMail& m : mails)
            store->selection.push_back(store->add(std::move(m)));
        // Reading and matching are over when the call returns, so the dialog can be looked for at
        // once.
        host.Services()->ExecuteFunction(nullptr, ImportSelection, DYNPLACE_MENU, 0);
        return TheDialog();
    }

    zq::test::ModuleTestHost host {MailHost()};
    std::shared_ptr<FakeMailStore> store;
    std::unique_ptr<ScopedMailClientFactory> fake;
};

TEST_F(MailImportDialog, ShowsTheMessageOnSevenTabs)
{
    QWidget* dialog = Import({Rich(QStringLiteral("Offer"))});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import messages from the mail folder"));
    // Without a parent the dialog is a top-level window, which is how ImportDialogs finds it; not
    // being modal, it leaves room for a second one.
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_FALSE(dialog->isModal());
    const std::vector<QWidget*> free = host.FreeWindows();
    EXPECT_NE(std::find(free.begin(), free.end(), dialog), free.end()) << "one of the host's free windows";
    EXPECT_EQ(DialogText(dialog, Position), QStringLiteral("1 / 1"));
    EXPECT_EQ(DialogText(dialog, Subject), QStringLiteral("Offer"));
    auto* language = qobject_cast<QComboBox*>(zq::win::dlgItem(dialog, Language));
    ASSERT_NE(language, nullptr);
    EXPECT_GT(language->count(), 0);
    EXPECT_FALSE(language->currentText().isEmpty()) << "the actual language is chosen";

    QTabBar* tabs = TabBar(dialog);
    ASSERT_NE(tabs, nullptr);
    const QStringList names {QStringLiteral("All accounts"), QStringLiteral("Attachments"), QStringLiteral("From"),
                             QStringLiteral("To"), QStringLiteral("Cc"), QStringLiteral("Bcc"), QStringLiteral("Default")};
    ASSERT_EQ(tabs->count(), names.size());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), names[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);

    struct Case {
        int tab;
        QStringList headers;
        std::vector<QStringList> rows;
        std::vector<int> images;
    };
    const QString anna = QStringLiteral("Anna Account"), bob = QStringLiteral("Bob Account");
    const QString file = QStringLiteral("Mail (Offer).eml");
    // 72 is the keep mark and 71 the skip mark, written as numbers so that a change of the
    // constants fails here too. An address with an account starts kept, one without starts
    // skipped. The first tab lists the recipients in the message's order and the sender last. The
    // last tab is empty because this import did not start from a record.
    const Case cases[] = {
        {0, {"Name", "E-Mail", "DB account", "Recipient type"},
         {{"Bob To", "bob@example.com", bob, "To"},
          {"Nobody Known", "nobody@example.com", "", "To"},
          {"Anna Copy", "ANNA@example.com", anna, "Cc"},
          {"Hidden", "hidden@example.com", "", "Bcc"},
          {"Anna Sender", "anna@example.com", anna, "From"}},
         {72, 71, 72, 71, 72}},
        // Attachments are stored unless the user skips them; the whole message is not.
        {1, {"Name", "DB file"}, {{"offer.pdf", ""}, {"plan.txt", ""}, {file, ""}}, {72, 72, 71}},
        {2, {"Name", "E-Mail", "Account"}, {{"Anna Sender", "anna@example.com", anna}}, {72}},
        {3, {"Name", "E-Mail", "Account"}, {{"Bob To", "bob@example.com", bob}, {"Nobody Known", "nobody@example.com", ""}}, {72, 71}},
        {4, {"Name", "E-Mail", "DB Account"}, {{"Anna Copy", "ANNA@example.com", anna}}, {72}},
        {5, {"Name", "E-Mail", "Account"}, {{"Hidden", "hidden@example.com", ""}}, {71}},
        {6, {"Record"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        ShowTab(dialog, c.tab);
        EXPECT_EQ(Headers(dialog), c.headers);
        EXPECT_EQ(RowTexts(dialog), c.rows);
        // Only the images named in the case are compared, so the empty tab checks none.
        for (int r = 0; r < int(c.images.size()); ++r)
            EXPECT_EQ(RowImage(host, dialog, r), c.images[std::size_t(r)]) << "row " << r;
    }
    ShowTab(dialog, 0);
    // From here on the dialog is just filled for the picture: accounts listed, one chosen and one
    // row selected.
    SearchFor(dialog, QStringLiteral("Account"));
    AccountList(dialog)->setCurrentRow(0);
    SelectRows(dialog, {1});
    zq::test::Screenshot(dialog, QStringLiteral("mail-import"));
}

TEST_F(MailImportDialog, TheDefaultTabShowsTheRecordTheImportStartedFrom)
{
    // The accounts' record windows take their upper form from this view, so it has to be
    // registered before the record is opened.
    UseAccountForm(host);
    QWidget* window = host.OpenRecord(Anna);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    // Activating a window takes effect through the event loop, so the test waits until the host
    // names Anna as the active record before it starts the command.
    ASSERT_TRUE(zq::test::WaitFor([&] { return host.Services()->GetActiveRecordID() == Anna; }));
    store->selection = {store->add(FakeMail::Note(QStringLiteral("From the account")))};
    // One of the two views in whose popup menu the module places its import commands.
    constexpr int relatedNotes = 37516;
    host.Services()->ExecuteFunction(window, ImportSelection, DYNPLACE_POPUP, relatedNotes);
    QWidget* dialog = TheDialog();
    ASSERT_NE(dialog, nullptr);
    ShowTab(dialog, 6);
    EXPECT_EQ(RowTexts(dialog), (std::vector<QStringList> {{QStringLiteral("Anna Account")}}));
    QTreeWidget* list = List(dialog);
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull()) << "the icon of the record's kind";
    // The icon is neither the skip nor the keep mark, so RowImage could only say -1; the pixels
    // before and after the click are compared instead.
    const QImage before = list->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    ClickMark(dialog, 0);
    EXPECT_EQ(list->topLevelItem(0)->icon(0).pixmap(16, 16).toImage(), before) << "a click changes nothing";
}

TEST_F(MailImportDialog, AClickOnTheMarkTogglesTheSkip)
{
    // The rule itself, by flags.
    struct Rule {
        bool address;
        int flags, after;
    };
    using namespace zq::mail;
    // A file's skip flips whatever its other flags are. An address flips only when an account was
    // found or chosen: found goes to found and skipped and back again, while an address with
    // neither stays skipped, as there is nothing to link.
    const Rule rules[] = {
        {false, MatchSkip, 0},
        {false, 0, MatchSkip},
        {false, MatchFound | MatchSkip, MatchFound},
        {true, MatchFound, MatchFound | MatchSkip},
        {true, MatchFound | MatchSkip, MatchFound},
        {true, MatchChosen | MatchSkip, MatchChosen},
        {true, MatchSkip, MatchSkip},
    };
    for (const Rule& r : rules) {
        s_MailAddressMatch address;
        s_MailFileMatch file;
        // Both objects get the starting flags, and r.address decides which of them is toggled and
        // checked.
        address.flags = file.flags = r.flags;
        if (r.address) {
            ToggleAddressSkip(address);
            EXPECT_EQ(address.flags, r.after) << "address " << r.flags;
        } else {
            ToggleFileSkip(file);
            EXPECT_EQ(file.flags, r.after) << "file " << r.flags;
        }
    }

    // Through the dialog: a click on the mark toggles, one on the text does not.
    QWidget* dialog = Import({Rich(QStringLiteral("Toggle"))});
    ASSERT_NE(dialog, nullptr);
    struct Click {
        int tab, row;
        bool onMark;
        int image;
    };
    // The clicks run in order on one dialog and build on each other: the second undoes the first,
    // so adding or moving a line changes what the later ones have to show.
    const Click clicks[] = {
        {1, 0, true, SkipImage},   // an attachment skipped
        {1, 0, true, KeepImage},   // and stored again
        {1, 1, false, KeepImage},  // the text: nothing
        {0, 0, true, SkipImage},   // a found account skipped
        {0, 0, true, KeepImage},   // and linked again
        {0, 1, true, SkipImage},   // nothing found: stays skipped
        {0, 2, false, KeepImage},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " row " << c.row);
        ShowTab(dialog, c.tab);
        c.onMark ? ClickMark(dialog, c.row) : ClickText(dialog, c.row);
        EXPECT_EQ(RowImage(host, dialog, c.row), c.image);
    }
    // A skip shows on every row of the address and stays on another tab.
    ShowTab(dialog, 2);
    ClickMark(dialog, 0);
    ShowTab(dialog, 0);
    EXPECT_EQ(RowImage(host, dialog, 2), SkipImage) << "Anna's Cc row shares the match";
    EXPECT_EQ(RowImage(host, dialog, 4), SkipImage);
}

TEST_F(MailImportDialog, RefreshFindsAccountsAddedSince)
{
    QWidget* dialog = Import({Rich(QStringLiteral("Refresh"))});
    ASSERT_NE(dialog, nullptr);
    // The address is the one that found nothing at the import, the second row of the To tab, and
    // it goes into the third mail column.
    AddAccount(host, Carl, "Carl Account", "CONTACT_MAIL3", "nobody@example.com");
    ShowTab(dialog, 3);
    // Refresh works on the selected rows, so the row has to be chosen first.
    SelectRows(dialog, {1});
    Press(dialog, Refresh);
    EXPECT_EQ(RowTexts(dialog)[1][2], QStringLiteral("Carl Account"));
    EXPECT_EQ(RowImage(host, dialog, 1), zq::mail::KeepImage);
    // Not selected: left as it was.
    ShowTab(dialog, 5);
    EXPECT_EQ(RowTexts(dialog)[0][2], QString());
}

// No gridmax stored, as in a new profile: every account found is listed, unasked.
TEST_F(MailImportDialog, ANewProfileListsEveryAccountFound)
{
    // Three accounts whose names share the text searched for, in contrast to the search test
    // below, which sets a limit.
    for (int i = 0; i < 3; ++i)
        AddAccount(host, 78100 + i, "Few Searchable " + std::to_string(i), "CONTACT_MAIL", "few" + std::to_string(i) + "@example.com");
    UpdateCacheNow(host.Facade());
    QWidget* dialog = Import({Rich(QStringLiteral("Search"))});
    ASSERT_NE(dialog, nullptr);
    // Cleared after the import, so the count below covers the search alone.
    host.Answers().Clear();
    SearchFor(dialog, QStringLiteral("Few Searchable"));
    EXPECT_EQ(AccountList(dialog)->count(), 3);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
}

// A message of `count` recipients, the two known ones among them at `known`
// (Anna in another letter case).
FakeMail Crowd(const QString& subject, int count, std::initializer_list<int> known)
{
    FakeMail mail = FakeMail::Note(subject);
    mail.message.entryId = subject + QStringLiteral("@example.com");
    // The list is emptied first, so that recipient i is also row i of the To tab.
    mail.message.recipients.clear();
    for (int i = 0; i < count; ++i)
        mail.message.recipients.push_back({QStringLiteral("R%1").arg(i), QStringLiteral("r%1@example.org").arg(i), MailRecipientType::To});
    const QString addresses[] = {QStringLiteral("BOB@example.com"), QStringLiteral("Anna@Example.com")};
    int k = 0;
    // Positions are paired with the addresses in the order given: {3, 998} puts Bob at 3 and Anna
    // at 998. There are two addresses, so known holds at most two positions, each below count.
    for (int at : known)
        mail.message.recipients[std::size_t(at)].address = addresses[k++];
    return mail;
}

TEST_F(MailImportDialog, ManyRecipientsAreMatchedWithProgressThatCanBeCancelled)
{
    // Watched, not pressed: the matching shows how far it is.
    {
        // The driver has to exist before the import, because the matching runs inside the command.
        // An answer of 0 leaves the window alone while its texts are collected. The block ends
        // this driver before the next one is set up.
        zq::test::PendingDriver watch([](const QString&, bool) { return 0; }, QStringLiteral("Importing messages"));
        QWidget* dialog = Import({Crowd(QStringLiteral("Crowd"), 1000, {3, 998})});
        ASSERT_NE(dialog, nullptr);
        ShowTab(dialog, 3);
        const std::vector<QStringList> rows = RowTexts(dialog);
        ASSERT_EQ(rows.size(), 1000u);
        EXPECT_EQ(rows[3][2], QStringLiteral("Bob Account"));
        EXPECT_EQ(rows[998][2], QStringLiteral("Anna Account"));
        EXPECT_EQ(rows[500][2], QString());
        // After the reading's "Processing message 1 / 1".
        const auto matching = std::find_if(watch.Texts().begin(), watch.Texts().end(),
                                           [](const QString& t) { return t.startsWith(QStringLiteral("Matching message 1: ")); });
        ASSERT_NE(matching, watch.Texts().end());
        EXPECT_TRUE(matching->endsWith(QStringLiteral(" / 1002"))) << "the sender and 1,000 recipients, and the message file";
        Press(dialog, IDCANCEL);
    }
    // The first dialog has to be gone before the next import, or TheDialog would see two and give
    // null.
    EXPECT_TRUE(zq::test::WaitFor([] { return ImportDialogs().empty(); }));

    // Cancelled as soon as it shows: every recipient has its row, those not
    // asked for show no account, and Refresh asks for the selected ones.
    zq::test::PendingDriver cancel([](const QString& text, bool) { return text.startsWith(QStringLiteral("Matching")) ? 2 : 0; },
                                   QStringLiteral("Importing messages"));
    // The known addresses are the last two of 3,000, so a cancel at the first matching text comes
    // before their turn. It is pressed during the matching, not the reading, so the message itself
    // is complete and the dialog still opens.
    QWidget* dialog = Import({Crowd(QStringLiteral("Cancelled"), 3000, {2998, 2999})});
    ASSERT_NE(dialog, nullptr);
    ShowTab(dialog, 3);
    ASSERT_EQ(RowTexts(dialog).size(), 3000u);
    EXPECT_EQ(RowTexts(dialog)[2998][2], QString());
    // An address that was not asked for looks like one without an account: no name and the skip
    // mark.
    EXPECT_EQ(RowImage(host, dialog, 2998), zq::mail::SkipImage);
    SelectRows(dialog, {2998, 2999});
    Press(dialog, Refresh);
    EXPECT_EQ(RowTexts(dialog)[2998][2], QStringLiteral("Bob Account"));
    EXPECT_EQ(RowTexts(dialog)[2999][2], QStringLiteral("Anna Account"));
}

TEST_F(MailImportDialog, SearchChoosesAndAssignsAccounts)
{
    // Needed for the record window that Edit opens further down.
    UseAccountForm(host);
    // With a limit of 3 and five accounts of the same wording, the first search has to cut its
    // result.
    const QVariant gridMax(3);
    host.Services()->SetOption(u"gridmax", &gridMax);
    for (int i = 0; i < 5; ++i)
        AddAccount(host, 78100 + i, "Many Searchable " + std::to_string(i), "CONTACT_MAIL", "many" + std::to_string(i) + "@example.com");
    // The name holds a quote and a percent sign, both of which mean something in SQL; stored, it
    // reads O'Brien 50% off.
    AddAccount(host, 78200, "O''Brien 50% off", "CONTACT_MAIL", "obrien@example.com");
    // AddAccount fills one mail column, so the second address is set directly on ACCOUNT ID
    // 578200. The caches are refreshed once more after it.
    host.Execute("UPDATE ACCOUNT SET CONTACT_MAIL2 = 'second@example.com' WHERE ID = " + std::to_string(AccountID(78200)));
    UpdateCacheNow(host.Facade());

    QWidget* dialog = Import({Rich(QStringLiteral("Search")), Rich(QStringLiteral("Search again"))});
    ASSERT_NE(dialog, nullptr);
    struct Case {
        QString typed;
        int listed;
        QString message;
    };
    // The text may stand anywhere in the name: "Searchable" finds "Many Searchable 0". The order
    // of the cases counts, since a search without result leaves the list as it was: the single
    // entry of "50% off" is still there after the last two and is used below.
    const Case cases[] = {
        {QStringLiteral("Searchable"), 3, QStringLiteral("More than 3 records found. Result was truncated")},
        {QStringLiteral("O'Brien"), 1, QString()},
        {QStringLiteral("Search_ble 1"), 1, QString()},  // _ stands for one character
        {QStringLiteral("50% off"), 1, QString()},
        {QStringLiteral("no such name"), 1, QStringLiteral("No records found")},  // the list keeps what it showed
        {QStringLiteral("'; DROP TABLE ACCOUNT; --"), 1, QStringLiteral("No records found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Without this a case that expects no message would still see the text of the one before.
        host.Answers().Clear();
        SearchFor(dialog, c.typed);
        EXPECT_EQ(AccountList(dialog)->count(), c.listed);
        EXPECT_EQ(host.Answers().LastText(), c.message);
        EXPECT_TRUE(dialog->isVisible()) << "Enter in the search does not import";
    }
    EXPECT_EQ(AccountList(dialog)->item(0)->text(), QStringLiteral("O'Brien 50% off"));

    // "<<" without a chosen account does nothing.
    ShowTab(dialog, 0);
    // Rows 1 and 3 are the two addresses without an account. No entry of the account list has been
    // chosen yet, so the button has nothing to assign.
    SelectRows(dialog, {1, 3});
    Press(dialog, Assign);
    EXPECT_EQ(RowTexts(dialog)[1][2], QString());

    AccountList(dialog)->setCurrentRow(0);
    // The addresses of the chosen account stand one per line; its empty third mail column adds no
    // line.
    EXPECT_EQ(DialogText(dialog, Mails), QStringLiteral("obrien@example.com\r\nsecond@example.com"));
    Press(dialog, Assign);
    for (int row : {1, 3}) {
        // Square brackets mark an account that the user chose, in contrast to one found by its
        // address. Choosing also turns the skip mark into keep.
        EXPECT_EQ(RowTexts(dialog)[std::size_t(row)][2], QStringLiteral("[O'Brien 50% off]"));
        EXPECT_EQ(RowImage(host, dialog, row), zq::mail::KeepImage);
    }
    EXPECT_EQ(RowTexts(dialog)[0][2], QStringLiteral("Bob Account")) << "not selected";
    // The choice carries over to the Bcc tab.
    ShowTab(dialog, 5);
    EXPECT_EQ(RowTexts(dialog)[0][2], QStringLiteral("[O'Brien 50% off]"));

    Press(dialog, Edit);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RecordWindowOpen(78200); }));

    // The next message with the same addresses starts with the choice.
    host.Answers().SetAnswer(IDOK);
    Press(dialog, IDCANCEL);
    ASSERT_EQ(DialogText(dialog, Position), QStringLiteral("2 / 2"));
    ShowTab(dialog, 0);
    // The choice is remembered by address, so it shows here though nothing was assigned in this
    // message.
    EXPECT_EQ(RowTexts(dialog)[1][2], QStringLiteral("[O'Brien 50% off]"));
    EXPECT_EQ(RowTexts(dialog)[3][2], QStringLiteral("[O'Brien 50% off]"));
}

TEST_F(MailImportDialog, AMessageAlreadyImportedWarnsAndOpensItsNote)
{
    constexpr std::int64_t noteRID = 79001;
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                 "UMASK, \"TYPE\") SELECT 79001, '979001', 'NOTE', 1021, DB_ID, 2, 103, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 "
                 "FROM ABASE WHERE ID = 1010");
    // The entry ID is the one Rich builds from the subject "Again", which is what makes the
    // message count as imported. The row has ID 97001, but its window is looked up by registration
    // 79001.
    host.Execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT, PR_ENTRYID) VALUES (97001, 79001, 'imported', 'Again@example.com')");
    UpdateCacheNow(host.Facade());
    QWidget* dialog = Import({Rich(QStringLiteral("Again"))});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("This message is already in database"));
    EXPECT_TRUE(zq::test::WaitFor([&] { return RecordWindowOpen(noteRID); }));
    // Control 1 is the OK button. The note's window opens beside the dialog, which stays the same
    // one and stays usable.
    EXPECT_TRUE(TheDialog() == dialog && qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, 1))->isEnabled())
        << "it may be imported again";
    Press(dialog, IDOK);
    EXPECT_TRUE(ImportDialogs().empty());
    // The row inserted above and the newly imported one: the warning does not keep a second note
    // from being stored.
    EXPECT_EQ(host.Scratch().attach().queryColumn("SELECT COUNT(*) FROM NOTE WHERE PR_ENTRYID = 'Again@example.com'"),
              std::vector<std::string> {"2"});
}

TEST_F(MailImportDialog, CancelAsksBeforeTheNextMessageAndEndsOnTheLast)
{
    struct Case {
        int answer;
        QStringList positions;  // after each Cancel; empty: the dialog ended
    };
    // With OK, the first Cancel leads to 2 / 3, the second to 3 / 3, and the third ends the dialog
    // without asking. With Cancel as the answer, the first question already ends it, two messages
    // early.
    const Case cases[] = {
        {IDOK, {QStringLiteral("2 / 3"), QStringLiteral("3 / 3"), QString()}},
        {IDCANCEL, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QWidget* dialog = Import({FakeMail::Note(QStringLiteral("One")), FakeMail::Note(QStringLiteral("Two")),
                                  FakeMail::Note(QStringLiteral("Three"))});
        ASSERT_NE(dialog, nullptr);
        // The three messages share one private folder, as it belongs to the command and not to a
        // message.
        EXPECT_EQ(MailTempFolders(host).size(), 1);
        host.Answers().SetAnswer(c.answer);
        for (const QString& position : c.positions) {
            // Cleared before each press, so the texts and the count below belong to the last one.
            host.Answers().Clear();
            Press(dialog, IDCANCEL);
            if (position.isEmpty()) {
                EXPECT_TRUE(ImportDialogs().empty());
                break;
            }
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Continue with next message ?"));
            EXPECT_EQ(DialogText(dialog, Position), position);
        }
        // The limit fits both cases: one question when its answer ended the dialog, none when the
        // last message did.
        EXPECT_LE(host.Answers().Count(), 1) << "the last message ends without a question";
        // The folder may go a moment after the dialog, so its removal is waited for.
        EXPECT_TRUE(zq::test::WaitFor([&] { return MailTempFolders(host).isEmpty(); })) << "no file stays behind";
    }
    host.Answers().SetAnswer(IDOK);
}

TEST_F(MailImportDialog, SeveralDialogsAreOpenAtOnce)
{
    QWidget* first = Import({FakeMail::Note(QStringLiteral("One"))});
    ASSERT_NE(first, nullptr);
    // Import is not used for the second round, because its result is null as soon as two dialogs
    // are open.
    store->selection = {store->add(FakeMail::Note(QStringLiteral("Two"))), store->add(FakeMail::Note(QStringLiteral("Three")))};
    host.Services()->ExecuteFunction(nullptr, ImportSelection, DYNPLACE_MENU, 0);
    ASSERT_EQ(ImportDialogs().size(), 2u);
    EXPECT_EQ(MailTempFolders(host).size(), 2);
    // The first dialog holds a single message, so Cancel ends it without a question and leaves the
    // second dialog and its folder alone.
    Press(first, IDCANCEL);
    ASSERT_EQ(ImportDialogs().size(), 1u);
    EXPECT_EQ(DialogText(ImportDialogs().front(), Subject), QStringLiteral("Two"));
    EXPECT_TRUE(zq::test::WaitFor([&] { return MailTempFolders(host).size() == 1; }));
}

// The selection loop's outcomes: which dialog opens.
TEST_F(MailImportDialog, TheCommandsOpenADialogOverWhatTheyRead)
{
    FakeMail report = FakeMail::Note(QStringLiteral("Report"));
    // The message class alone makes this an item the module does not import.
    report.message.messageClass = QString::fromLatin1(zq::mailclient::ClassReport);

    // Five selected, the third a delivery report, OK after the error.
    host.Answers().SetAnswer(IDOK);
    host.ClearLog();
    QWidget* dialog = Import({FakeMail::Note(QStringLiteral("M1")), FakeMail::Note(QStringLiteral("M2")), report,
                              FakeMail::Note(QStringLiteral("M4")), FakeMail::Note(QStringLiteral("M5"))});
    EXPECT_TRUE(host.Logged(QStringLiteral("ERROR: Custom item is not supported\r\nContinue with next message ?")));
    ASSERT_NE(dialog, nullptr);
    // The unsupported item is left out of the count: five selected, four to import.
    EXPECT_EQ(DialogText(dialog, Position), QStringLiteral("1 / 4"));
    // Deleting the dialog ends it without the question about the remaining messages, and makes
    // room for the next TheDialog.
    delete dialog;

    // Only unsupported items: no dialog.
    EXPECT_EQ(Import({report, report}), nullptr);
    EXPECT_TRUE(ImportDialogs().empty());

    // Cancel in the progress dialog once the second is read: the first two.
    // The press waits for the second message to be opened (the last point
    // where reading a plain note asks for Cancel), not for the progress
    // text, which shows while the message may still be stopped.
    const auto opened = [&] {
        return std::count_if(store->calls.begin(), store->calls.end(), [](const QString& c) { return c.startsWith(u"open "); });
    };
    // The fake's call list also holds the imports above, so the messages opened are counted from
    // here.
    const auto openedBefore = opened();
    bool pressed = false;
    QTimer press;
    // The import runs inside the Import call below, so the press has to come from a timer served
    // while the progress window is up. With an interval of 0 it fires whenever events are
    // processed, and it does nothing until the window exists and two messages were opened.
    QObject::connect(&press, &QTimer::timeout, [&] {
        QWidget* progress = ProgressDialog();
        if (!progress || opened() - openedBefore < 2)
            return;
        Press(progress, IDCANCEL);
        pressed = true;
        press.stop();
    });
    press.start(0);
    dialog = Import({FakeMail::Note(QStringLiteral("C1")), FakeMail::Note(QStringLiteral("C2")), FakeMail::Note(QStringLiteral("C3")),
                     FakeMail::Note(QStringLiteral("C4")), FakeMail::Note(QStringLiteral("C5"))});
    // If the press never came, the timer would still be running and could cancel a later command's
    // progress window.
    press.stop();
    EXPECT_TRUE(pressed) << "the window was not served after the second message";
    ASSERT_NE(dialog, nullptr);
    // Cancelling keeps what was read: two of the five messages are offered.
    EXPECT_EQ(DialogText(dialog, Position), QStringLiteral("1 / 2"));
    delete dialog;

    // The last sent message: the newest of the sent folder.
    store->lastSent = store->add(Rich(QStringLiteral("Sent last")), QStringLiteral("Sent"));
    // This command takes the store's last sent message and leaves the selection alone.
    host.Services()->ExecuteFunction(nullptr, ImportLastSent, DYNPLACE_MENU, 0);
    ASSERT_NE(TheDialog(), nullptr);
    EXPECT_EQ(DialogText(TheDialog(), Subject), QStringLiteral("Sent last"));
    EXPECT_EQ(DialogText(TheDialog(), Position), QStringLiteral("1 / 1"));
    delete TheDialog();

    // A last sent item that is not a mail, or none: said so, no dialog.
    struct Case {
        std::optional<zq::mailclient::MailItemRef> last;
        QString answer;
    };
    // In both cases one message box is the whole outcome, with no dialog and no private folder
    // left behind.
    const Case cases[] = {
        {store->add(report, QStringLiteral("Sent")), QStringLiteral("Custom item is not supported")},
        {std::nullopt, QStringLiteral("Nothing selected")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        store->lastSent = c.last;
        host.Answers().Clear();
        host.Services()->ExecuteFunction(nullptr, ImportLastSent, DYNPLACE_MENU, 0);
        EXPECT_EQ(host.Answers().LastText(), c.answer);
        EXPECT_EQ(host.Answers().Count(), 1) << "no progress dialog";
        EXPECT_TRUE(ImportDialogs().empty());
        EXPECT_EQ(MailTempFolders(host), QStringList());
    }
}

TEST_F(MailImportDialog, ImportStoresTheMessageAndShowsTheNext)
{
    // The results come back as text, so numbers are compared as strings.
    auto query = [&](const std::string& sql) { return host.Scratch().attach().queryColumn(sql); };
    QWidget* dialog = Import({Rich(QStringLiteral("Stored")), FakeMail::Note(QStringLiteral("Unlinked"))});
    ASSERT_NE(dialog, nullptr);
    // Skip plan.txt: offer.pdf is stored (by default), the whole message is not.
    ShowTab(dialog, 1);
    // Row 1 is plan.txt, which starts marked to be stored; one click makes it skipped.
    ClickMark(dialog, 1);
    Press(dialog, IDOK);
    EXPECT_EQ(DialogText(dialog, Position), QStringLiteral("2 / 2"));

    // The relations refer to the note by its registration ID, so that is fetched through the entry
    // ID.
    const std::string note = "(SELECT REG_ID FROM NOTE WHERE PR_ENTRYID = 'Stored@example.com')";
    // FROM holds the sender's ACCOUNT ID, 578001 for Anna, while the relations below hold
    // registration IDs, 78001 for her.
    EXPECT_EQ(query("SELECT \"FROM\" FROM NOTE WHERE PR_ENTRYID = 'Stored@example.com'"),
              std::vector<std::string> {std::to_string(AccountID(Anna))});
    EXPECT_EQ(query("SELECT LINK_REG_ID FROM OBJECT_RELATION2 WHERE REL_INDEX = 10304 AND REG_ID = " + note
                    + " ORDER BY LINK_REG_ID"),
              (std::vector<std::string> {std::to_string(Anna), std::to_string(Bob)}))
        << "Bob To and Anna Cc; the sender only in FROM";
    // plan.txt was skipped by the click and the message file by default, so a single file is
    // linked to the note.
    EXPECT_EQ(query("SELECT f.NAME FROM JFILE3 f JOIN OBJECT_RELATION2 o ON o.LINK_REG_ID = f.REG_ID WHERE o.REL_INDEX = 10301 "
                    "AND o.REG_ID = " + note),
              std::vector<std::string> {"offer.pdf"});

    // Nothing linked: the question, then a note without links; the last ends the dialog.
    host.Answers().Clear();
    // The second message has no address with an account, so nothing would be linked and the dialog
    // asks before it stores.
    Press(dialog, IDOK);
    EXPECT_EQ(host.Answers().LastText(),
              QStringLiteral("No parents selected. Continue ?\r\n\r\nThe message is then stored as a note linked to no "
                             "account or record, without a sender; the attachments marked to store are kept "
                             "with the note."));
    EXPECT_TRUE(ImportDialogs().empty());
    EXPECT_EQ(query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Unlinked'"), std::vector<std::string> {"1"});
    EXPECT_TRUE(zq::test::WaitFor([&] { return MailTempFolders(host).isEmpty(); }));
}

TEST_F(MailImportDialog, SameNamedAttachmentsAreRowsOfTheirOwnAndAllAreStored)
{
    auto query = [&](const std::string& sql) { return host.Scratch().attach().queryColumn(sql); };
    // Three attachments of one name (letter case aside) with three contents,
    // and one named like the message file.
    FakeMail same = FakeMail::Note(QStringLiteral("Same names"));
    // The sender has an account, so the import does not stop at the question about missing
    // parents.
    same.message.senderAddress = QStringLiteral("anna@example.com");
    same.message.entryId = QStringLiteral("same@example.com");
    same.message.attachments = {{QStringLiteral("same.txt"), QStringLiteral("text/plain")},
                                {QStringLiteral("same.txt"), QStringLiteral("text/plain")},
                                {QStringLiteral("SAME.TXT"), QStringLiteral("text/plain")},
                                {QStringLiteral("Mail (Same names).eml"), QStringLiteral("message/rfc822")}};
    // The sizes are 5, 10, 6 and 39 bytes. Being all different, they give the query below a fixed
    // order and tell apart the files that share a name.
    same.attachmentContents = {"first", "the second", "third!", "Subject: attached\r\n\r\nan attached mail\r\n"};
    // The next message brings the three again: each is found by its content.
    FakeMail again = same;
    again.message.subject = QStringLiteral("Again");
    // The name of the message file is a field of its own, so it is changed along with the subject.
    again.message.messageFileName = QStringLiteral("Mail (Again).eml");
    again.message.entryId = QStringLiteral("again@example.com");
    // The attachment and its content go together, or the two lists would no longer match by
    // position.
    again.message.attachments.pop_back();
    again.attachmentContents.pop_back();
    QWidget* dialog = Import({same, again});
    ASSERT_NE(dialog, nullptr);

    ShowTab(dialog, 1);
    // The number counts rows of one name with letter case ignored, so SAME.TXT is the third. The
    // message file comes last and gets the (2), since an attachment already has its name.
    EXPECT_EQ(RowTexts(dialog), (std::vector<QStringList> {{"same.txt", ""},
                                                           {"same.txt (2)", ""},
                                                           {"SAME.TXT (3)", ""},
                                                           {"Mail (Same names).eml", ""},
                                                           {"Mail (Same names).eml (2)", ""}}));
    // Each row has its own mark: all but the message file are stored, as
    // attachments are by default.
    const int images[] = {zq::mail::KeepImage, zq::mail::KeepImage, zq::mail::KeepImage, zq::mail::KeepImage, zq::mail::SkipImage};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(RowImage(host, dialog, row), images[row]) << "row " << row;
    Press(dialog, IDOK);
    EXPECT_EQ(DialogText(dialog, Position), QStringLiteral("2 / 2"));
    const std::string note = "(SELECT REG_ID FROM NOTE WHERE PR_ENTRYID = 'same@example.com')";
    // The numbers belong to the display alone: the files are stored under their own names, here
    // sorted by size.
    EXPECT_EQ(query("SELECT f.NAME || ':' || f.\"SIZE\" FROM JFILE3 f JOIN OBJECT_RELATION2 o ON o.LINK_REG_ID = f.REG_ID "
                    "WHERE o.REL_INDEX = 10301 AND o.REG_ID = " + note + " ORDER BY f.\"SIZE\""),
              (std::vector<std::string> {"same.txt:5", "SAME.TXT:6", "same.txt:10", "Mail (Same names).eml:39"}));

    // Already stored, each by its own content, each on its own row.
    ShowTab(dialog, 1);
    const std::vector<QStringList> rows = RowTexts(dialog);
    ASSERT_EQ(rows.size(), 4u);
    const QStringList names {"same.txt", "same.txt (2)", "SAME.TXT (3)", "Mail (Again).eml"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[std::size_t(row)][0], names[row]);
        // Rows 0 to 2 name the file found in the database; only the message file, row 3, has none.
        EXPECT_EQ(rows[std::size_t(row)][1].isEmpty(), row == 3) << "found in the database";
        // A file that is already stored starts as skipped, so it is not stored twice; the message
        // file is skipped by default.
        EXPECT_EQ(RowImage(host, dialog, row), zq::mail::SkipImage);
    }
}

TEST_F(MailImportDialog, AFailedImportStaysOnTheMessage)
{
    // The contents of the two attachments are 10 and 8 bytes long, so both exceed this limit.
    SetOption(host, "BINARYDATA_MAXSIZE", "5");
    QWidget* dialog = Import({Rich(QStringLiteral("Too large"))});
    ASSERT_NE(dialog, nullptr);
    // The attachments are marked to store: too large.
    host.Answers().Clear();
    Press(dialog, IDOK);
    EXPECT_GT(host.Answers().Count(), 0) << "the failure is shown";
    // The same dialog still stands on the same message, so the user can change the marks and try
    // again.
    EXPECT_EQ(TheDialog(), dialog);
    EXPECT_EQ(DialogText(dialog, Position), QStringLiteral("1 / 1"));
    // No note is left behind either: the failure of a file also undoes the message it belongs to.
    EXPECT_EQ(host.Scratch().attach().queryColumn("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Too large'"),
              std::vector<std::string> {"0"});
    // Skipped, the message goes in.
    ShowTab(dialog, 1);
    // The limit stays in force; with both attachments skipped there is nothing left that exceeds
    // it.
    ClickMark(dialog, 0);
    ClickMark(dialog, 1);
    Press(dialog, IDOK);
    EXPECT_TRUE(ImportDialogs().empty());
}

TEST_F(MailImportDialog, ItSaysBeforeTheImportWhatTheColumnsCannotHold)
{
    // The check mark is a character that the columns cannot hold. It stands in the subject, in one
    // attachment's name and, through the subject, in the name of the message file.
    FakeMail odd = Rich(QStringLiteral("Offer \u2713"));
    odd.message.entryId = QStringLiteral("odd@example.com");
    odd.message.attachments[1].fileName = QStringLiteral("plan \u2713.txt");
    FakeMail longText = FakeMail::Note(QStringLiteral("Long"));
    // One character above the limit, the shortest text that no longer fits.
    longText.message.body = QString(zq::mail::NoteTextCharacters + 1, u'x');
    QWidget* dialog = Import({odd, longText, FakeMail::Note(QStringLiteral("Plain"))});
    ASSERT_NE(dialog, nullptr);
    struct Case {
        QString position;
        QStringList notice;
        int messageFileImage;  // the last row of the attachments
    };
    // The lines come in a fixed order: the subject, the attachments, then the message file. A
    // replaced character becomes ? in the subject but _ in a file name. When the text is too long,
    // the message file is marked to be stored, so that the whole text is kept.
    const Case cases[] = {
        {QStringLiteral("1 / 3"),
         {QStringLiteral("The subject is stored as \"Offer ?\": its column cannot hold every character of it."),
          QStringLiteral("The attachment \"plan \u2713.txt\" is stored as \"plan _.txt\"."),
          QStringLiteral("The attachment \"Mail (Offer \u2713).eml\" is stored as \"Mail (Offer _).eml\".")},
         zq::mail::SkipImage},
        {QStringLiteral("2 / 3"),
         {QStringLiteral("The text is longer than a note can hold: the note keeps its beginning, and the whole message is "
                         "marked to be stored as a file.")},
         zq::mail::KeepImage},
        {QStringLiteral("3 / 3"), {}, zq::mail::SkipImage},
    };
    // OK goes on to the next message after a Cancel, and also accepts storing the long message
    // with nothing linked to it.
    host.Answers().SetAnswer(IDOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.toStdString());
        EXPECT_EQ(DialogText(dialog, Position), c.position);
        EXPECT_EQ(DialogText(dialog, Notice).toStdString(), c.notice.join(u'\n').toStdString());
        // With nothing to report the notice is hidden, not just empty.
        EXPECT_EQ(zq::win::dlgItem(dialog, Notice)->isVisible(), !c.notice.isEmpty());
        ShowTab(dialog, 1);
        // The message file is the last row of the tab, however many attachments come before it.
        EXPECT_EQ(RowImage(host, dialog, List(dialog)->topLevelItemCount() - 1), c.messageFileImage);
        // The long text goes in: its message file is stored with the note.
        Press(dialog, c.messageFileImage == zq::mail::KeepImage ? IDOK : IDCANCEL);
    }
    EXPECT_TRUE(ImportDialogs().empty());
    // The long message has no attachments, so its own file is the one stored, without a click on
    // its mark.
    EXPECT_EQ(host.Scratch().attach().queryColumn(
                  "SELECT f.NAME FROM JFILE3 f JOIN OBJECT_RELATION2 o ON o.LINK_REG_ID = f.REG_ID JOIN NOTE n ON n.REG_ID = "
                  "o.REG_ID WHERE o.REL_INDEX = 10301 AND n.SUBJECT = 'Long'"),
              std::vector<std::string> {"Mail (Long).eml"});
}

} // namespace
