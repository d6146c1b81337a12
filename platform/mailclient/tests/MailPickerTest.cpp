// The picker, offscreen: folders, messages newest first with subject,
// sender, date and unread mark; several at once; Cancel selects nothing;
// headers read as rows are shown; the settings changed in it; and a
// screenshot over 200 messages.
#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MailPicker.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/MessageListModel.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/BuildPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace zq::mailclient::test {
namespace {

using zq::test::WaitFor;

// Drives MailPicker against real Maildirs in a temporary folder, both as a widget shown by the
// test and as the dialog that MaildirClient::selection() runs. Widgets are found by object name,
// cells are read through the view's model, and rows are marked through its selection model. Where
// selection() runs the dialog, the lambda that plays the user goes to whenModal() first, and the
// result is checked after the call. Where a folder gets several messages, delivery time and Date
// both rise with the number, so newest first means highest number first.
QString Cell(QTableView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

// The old marks are cleared first, so exactly the given rows end up marked. Select adds to what is
// marked already, and Rows widens the index in column 0 to the whole row. An empty list just
// clears.
void SelectRows(QTableView* view, std::initializer_list<int> rows)
{
    view->selectionModel()->clearSelection();
    for (const int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

class Picker : public ::testing::Test
{
protected:
    // Widgets need a QApplication, and SetUp() runs ahead of the test body, so a picker is not
    // made without one.
    void SetUp() override { zq::test::ensureApplication(); }

    // Five messages in the inbox (delivered in the order 1..5, message 2 and
    // 4 unread), two in Sent.
    void FillSmall()
    {
        for (int n = 1; n <= 5; ++n) {
            // Message 4 is unread because it lies in new/, message 2 because its name in cur/
            // lacks the S flag, so both ways of being unread are covered.
            const bool unread = n == 2 || n == 4;
            // The references are kept in delivery order: m_refs[n - 1] is message n, while row r
            // of the list shows message 5 - r.
            m_refs.push_back(m_maildir.add(QString(), GeneratedMessage(n), n == 4 ? TestMaildir::Place::New : TestMaildir::Place::Cur,
                                           unread ? QString() : QStringLiteral("S"), 1700000000 + n));
        }
        // These are delivered later than the whole inbox, so they would stand at the top if the
        // folders were mixed up.
        m_maildir.add(QStringLiteral(".Sent"), GeneratedMessage(10), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000100);
        m_maildir.add(QStringLiteral(".Sent"), GeneratedMessage(11), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000101);
    }

    TestMaildir m_maildir;
    std::vector<MailItemRef> m_refs;
};

TEST_F(Picker, ShowsFoldersAndMessagesNewestFirst)
{
    FillSmall();
    MailPicker picker(m_maildir.settings());
    picker.show();
    // findChild() gives null when an object name no longer matches; the ASSERT below then ends the
    // test before a null pointer is used.
    auto* folders = picker.findChild<QListWidget*>(QStringLiteral("folders"));
    auto* view = picker.findChild<QTableView*>(QStringLiteral("messages"));
    ASSERT_TRUE(folders && view);
    ASSERT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->item(0)->text(), QStringLiteral("Inbox"));
    EXPECT_EQ(folders->item(1)->text(), QStringLiteral("Sent"));
    ASSERT_EQ(view->model()->rowCount(), 5);
    // Message 5 is dated 08:00 plus 5 minutes, 08:05 UTC. The cell shows local time, so the
    // expected value is converted too and holds in any time zone.
    const QDateTime date = QDateTime(QDate(2024, 1, 1), QTime(8, 5), Qt::UTC).toLocalTime();
    EXPECT_EQ(Cell(view, 0, MessageListModel::SubjectColumn), QStringLiteral("Message 5"));
    EXPECT_EQ(Cell(view, 0, MessageListModel::SenderColumn), QStringLiteral("Sender 5"));
    EXPECT_EQ(Cell(view, 0, MessageListModel::DateColumn), QLocale().toString(date, QLocale::ShortFormat));
    QStringList subjects;
    QStringList unread;
    for (int row = 0; row < 5; ++row) {
        subjects.append(Cell(view, row, MessageListModel::SubjectColumn));
        // The bold font and the text in the unread column are two signs of one state and must
        // agree on each row, whatever that text is.
        const bool bold = view->model()->index(row, MessageListModel::SubjectColumn).data(Qt::FontRole).value<QFont>().bold();
        EXPECT_EQ(bold, !Cell(view, row, MessageListModel::UnreadColumn).isEmpty());
        if (bold)
            unread.append(subjects.last());
    }
    EXPECT_EQ(subjects, QStringList({QStringLiteral("Message 5"), QStringLiteral("Message 4"), QStringLiteral("Message 3"),
                                     QStringLiteral("Message 2"), QStringLiteral("Message 1")}));
    EXPECT_EQ(unread, QStringList({QStringLiteral("Message 4"), QStringLiteral("Message 2")}));
    EXPECT_EQ(picker.findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("5 messages, 2 unread"));

    // Changing the current row from code must reload the messages at once, without a click.
    folders->setCurrentRow(1);
    ASSERT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(Cell(view, 0, MessageListModel::SubjectColumn), QStringLiteral("Message 11"));
}

TEST_F(Picker, SelectionIsTheMarkedRowsAndCancelIsNothing)
{
    // The table of cases copies entries of m_refs, so the inbox has to be filled before the table
    // is built.
    FillSmall();
    MaildirClient client(m_maildir.settings());
    client.logon();
    struct Case
    {
        const char* what;
        // An initializer_list does not own its elements. They live as long as the cases array that
        // is initialised in place; a Case copied to outlive that array would point at nothing.
        std::initializer_list<int> rows;
        bool accept;
        std::vector<MailItemRef> expected;
    };
    // Rows 3, 0, 1 come back in list order as 0, 1, 3, which are messages 5, 4, 2 and so
    // m_refs[4], m_refs[3], m_refs[1]. The order of marking does not count.
    const Case cases[] = {
        {"three rows, in list order", {3, 0, 1}, true, {m_refs[4], m_refs[3], m_refs[1]}},
        {"one row", {2}, true, {m_refs[2]}},
        {"nothing marked", {}, true, {}},
        {"cancel", {0, 1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up before selection(), which does not return until the dialog is closed; the lambda
        // therefore has to click a button itself or the test would hang.
        zq::test::whenModal([&](QDialog* dialog) {
            auto* view = dialog->findChild<QTableView*>(QStringLiteral("messages"));
            SelectRows(view, c.rows);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            buttons->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        // Ok with nothing marked and Cancel give the same empty vector, so a caller cannot tell
        // them apart by the result.
        EXPECT_EQ(client.selection(nullptr), c.expected);
    }
}

TEST_F(Picker, SettingsAreChangedInThePicker)
{
    FillSmall();
    TestMaildir other;
    // This mail root is no Maildir itself: both folders are plain subfolders. With no Inbox entry
    // for the root, the count below is 2.
    other.add(QStringLiteral("INBOX"), GeneratedMessage(42));
    other.makeFolder(QStringLiteral("Sent items"));
    MaildirClient client(m_maildir.settings());
    client.logon();
    zq::test::whenModal([&](QDialog* dialog) {
        auto* root = dialog->findChild<QLineEdit*>(QStringLiteral("mailRoot"));
        zq::test::typeInto(root, other.root());
        // The reload has to finish within the key press, since the checks after it do not wait.
        QTest::keyClick(root, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "Enter applies the folder, it does not close the dialog";
        auto* folders = dialog->findChild<QListWidget*>(QStringLiteral("folders"));
        EXPECT_EQ(folders->count(), 2);
        auto* view = dialog->findChild<QTableView*>(QStringLiteral("messages"));
        EXPECT_EQ(Cell(view, 0, MessageListModel::SubjectColumn), QStringLiteral("Message 42"));
        auto* sent = dialog->findChild<QComboBox*>(QStringLiteral("sentFolder"));
        EXPECT_EQ(sent->currentText(), QStringLiteral("Sent")) << "the setting, though no folder has that name";
        sent->setCurrentIndex(sent->findText(QStringLiteral("Sent items")));
        // QComboBox emits activated() just for a choice by the user, not for setCurrentIndex(), so
        // the test emits it to stand for the click.
        emit sent->activated(sent->currentIndex());
        // Marked after the folder was changed, so that row 0 is Message 42 of the new list and not
        // Message 5 of the old one.
        SelectRows(view, {0});
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const std::vector<MailItemRef> chosen = client.selection(nullptr);
    EXPECT_EQ(client.settings(), (MailSettings {other.root(), QStringLiteral("Sent items")}));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(client.open(chosen[0])->message().subject, QStringLiteral("Message 42")) << "read from the new mail folder";
    EXPECT_FALSE(client.lastSent().has_value()) << "the new sent folder is empty";

    // The picker is not shown here: the error text and the empty list must be in place once the
    // constructor is done.
    MailPicker missing(MailSettings {other.root() + QStringLiteral("/none"), QStringLiteral("Sent")});
    EXPECT_EQ(missing.findChild<QLabel*>(QStringLiteral("status"))->text(),
              QStringLiteral("Mail folder '%1/none' not found").arg(other.root()));
    EXPECT_EQ(missing.findChild<QTableView*>(QStringLiteral("messages"))->model()->rowCount(), 0);
}

// The picker is where the mail folder is chosen: it opens before any logon,
// also on a folder that is missing, and accepting it logs on to the folder
// as it is then.
TEST_F(Picker, TheMailFolderIsChosenHereEvenWhenItIsMissing)
{
    FillSmall();
    struct Case {
        const char* what;
        QString startRoot;
        bool chooseOurs;   // type the test's Maildir into the picker
        bool removeFirst;  // the folder goes while the picker is open
        // True when selection() should return messages, false when it should throw a MailError.
        bool found;
    };
    // A Maildir of its own, because the last case deletes it; m_maildir must survive for the
    // comparisons.
    TestMaildir going;
    going.add(QString(), GeneratedMessage(7));
    const QString missing = m_maildir.root() + QStringLiteral("/none");
    const Case cases[] = {
        {"a missing folder, another chosen", missing, true, false, true},
        {"a missing folder kept", missing, false, false, false},
        {"the folder goes while it is chosen", going.root(), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaildirClient client(MailSettings {c.startRoot, QStringLiteral("Sent")});
        ASSERT_FALSE(client.isLoggedOn());
        QString status;
        zq::test::whenModal([&](QDialog* dialog) {
            // Read before anything is typed or deleted, so it tells how the picker opened.
            status = dialog->findChild<QLabel*>(QStringLiteral("status"))->text();
            if (c.chooseOurs) {
                auto* root = dialog->findChild<QLineEdit*>(QStringLiteral("mailRoot"));
                zq::test::typeInto(root, m_maildir.root());
                QTest::keyClick(root, Qt::Key_Return);
            }
            auto* view = dialog->findChild<QTableView*>(QStringLiteral("messages"));
            SelectRows(view, {0});
            // Deleted after the row was marked and before Ok, so the dialog holds a valid choice
            // and the error must come from accepting it.
            if (c.removeFirst)
                QDir(c.startRoot).removeRecursively();
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        if (c.found) {
            const std::vector<MailItemRef> chosen = client.selection(nullptr);
            EXPECT_TRUE(client.isLoggedOn());
            EXPECT_EQ(client.settings().mailRoot, m_maildir.root());
            ASSERT_EQ(chosen.size(), 1u);
            EXPECT_EQ(client.open(chosen[0])->message().subject, QStringLiteral("Message 5"));
        } else {
            // Neither of the failing cases types another folder, so the error must name the one
            // the picker started with.
            const QString root = c.startRoot;
            try {
                client.selection(nullptr);
                ADD_FAILURE() << "the missing folder was not reported";
            } catch (const MailError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Mail folder '%1' not found").arg(root));
            }
            EXPECT_FALSE(client.isLoggedOn());
        }
        // The status complains in the first two cases. In the third the folder was still there
        // when the status was read.
        EXPECT_EQ(status.startsWith(QStringLiteral("Mail folder")), c.startRoot == missing) << status.toStdString();
    }
}

TEST_F(Picker, HeadersAreReadAsRowsAreShownThenBitByBit)
{
    constexpr int Count = 3000;
    for (int n = 0; n < Count; ++n)
        m_maildir.add(QString(), GeneratedMessage(n), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000000 + n);
    MailPicker picker(m_maildir.settings());
    auto* view = picker.findChild<QTableView*>(QStringLiteral("messages"));
    // The counter belongs to MessageListModel, so the view must hold that model directly; behind a
    // proxy model the cast would give null.
    auto* model = qobject_cast<MessageListModel*>(view->model());
    ASSERT_EQ(model->rowCount(), Count);
    EXPECT_EQ(model->summariesRead(), 0) << "listing reads file names only";
    picker.show();
    // grab() paints the dialog, which makes the view ask the model for the rows in sight and so
    // read their headers.
    picker.grab();
    const int firstScreen = model->summariesRead();
    EXPECT_GT(firstScreen, 0);
    EXPECT_LT(firstScreen, 200) << "the first screen reads the rows it shows";
    EXPECT_EQ(Cell(view, 0, MessageListModel::SubjectColumn), QStringLiteral("Message %1").arg(Count - 1));
    // Nothing scrolls the view: the counter has to climb to 3000 by itself.
    EXPECT_TRUE(WaitFor([&] { return model->summariesRead() == Count; })) << "the rest is read while the dialog waits";
    EXPECT_EQ(Cell(view, Count - 1, MessageListModel::SubjectColumn), QStringLiteral("Message 0"));
}

TEST_F(Picker, ScreenshotOverTwoHundredMessages)
{
    const QDateTime base(QDate(2024, 4, 2), QTime(7, 30), Qt::UTC);
    for (int n = 0; n < 200; ++n) {
        // Multiples of 7 from 0 to 196 make 29 messages, and 197 to 199 add three more: 32 unread.
        const bool unread = n % 7 == 0 || n > 195;
        // Unread messages with an odd number, such as 7, go to new/; even ones, such as 14, lie in
        // cur/ without the S flag.
        m_maildir.add(QString(), GeneratedMessage(n, base), unread && n % 2 ? TestMaildir::Place::New : TestMaildir::Place::Cur,
                      unread ? QString() : QStringLiteral("S"), 1710000000 + n * 60);
    }
    m_maildir.add(QStringLiteral(".Sent"), GeneratedMessage(500, base));
    m_maildir.makeFolder(QStringLiteral(".Drafts"));
    m_maildir.makeFolder(QStringLiteral(".Archive.2023"));
    MailPicker picker(m_maildir.settings());
    picker.show();
    auto* view = picker.findChild<QTableView*>(QStringLiteral("messages"));
    // Messages 198, 197 and 195, with a gap at row 3 so that the picture shows a selection in two
    // pieces.
    SelectRows(view, {1, 2, 4});
    auto* model = qobject_cast<MessageListModel*>(view->model());
    // Waiting for all headers keeps the picture from depending on how far the reading had got.
    ASSERT_TRUE(WaitFor([&] { return model->summariesRead() == 200; }));
    const QString dir = zq::test::BinaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/mail-picker.png");
    // The picture is not compared with anything; the test fails only if it cannot be written.
    EXPECT_TRUE(picker.grab().save(path)) << path.toStdString();
}

} // namespace
} // namespace zq::mailclient::test
