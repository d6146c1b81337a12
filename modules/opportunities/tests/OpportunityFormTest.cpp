// The opportunity's record form in its record window on the module test host
// (zqDeals and zqAdmin on a scratch database): what Reload shows, the
// one-transaction save of the row, its products and its registration, a
// failed save, the products dialog, the owner check box and the inputs that
// no longer match the database.
#include "DealsTestSupport.h"

#include "core/db/CExtDatabase.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/FrameIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <set>

namespace {

using zq::test::ModuleTestHost;
using namespace zq::dealstest;

// Control IDs are unique only within one view: 10000 is a check box here, but the grid in the list
// views that GridOf() serves.
constexpr int ClientButton = 11031, Client = 11043, Responsible = 11042, Owner = 10139, StartDate = 10053,
              RemindDate = 10054, ProductsButton = 11032, Products = 10001, Status = 1013, Closed = 10000,
              Subject = 10119, Text = 1178;
// Two person accounts: Paula has a user of her own, Quentin none.
constexpr std::int64_t Paula = 74001, Quentin = 74002, Carla = 74003, PaulasUser = 74050;

std::int64_t AccountID(std::int64_t rID) { return AccountOf(rID); }

// While it lives, the row-selection dialog that opens gets the named rows
// ticked (all others cleared) and is confirmed, or cancelled.
class RowPicker
{
public:
    // Create the picker before clicking the button: the click returns only after the modal dialog
    // has closed, so the timer has to do its work inside the dialog's own event loop.
    RowPicker(std::set<QString> ticked, bool confirm) : m_ticked(std::move(ticked)), m_confirm(confirm)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Ticks of the timer before the dialog appears do nothing. The mark is kept on the
            // dialog, because the timer fires again while the queued OK is pending and would
            // otherwise handle and count the same dialog twice.
            if (!dialog || dialog->property("picked").toBool())
                return;
            dialog->setProperty("picked", true);
            ++m_count;
            // Cancelling comes before any row is touched, so the names given to a cancelling
            // picker have no effect.
            if (!m_confirm) {
                dialog->reject();
                return;
            }
            if (auto* tree = qobject_cast<QTreeWidget*>(zq::win::dlgItem(dialog, 1591)))
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = tree->topLevelItem(i);
                    // Every top-level row is set one way or the other, whatever was ticked before;
                    // an empty set therefore clears the whole list.
                    item->setCheckState(0, m_ticked.count(item->text(0)) ? Qt::Checked : Qt::Unchecked);
                }
            // The dialog takes the ticks through posted messages: OK comes after them.
            if (auto* ok = qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, 1)))
                QMetaObject::invokeMethod(ok, &QPushButton::click, Qt::QueuedConnection);
        });
        m_timer.start(5);
    }
    // Zero after a click means that no dialog opened.
    int Count() const { return m_count; }

private:
    std::set<QString> m_ticked;
    bool m_confirm;
    // Destroying the timer also drops its connection, so the lambda cannot run with a dead `this`.
    QTimer m_timer;
    int m_count = 0;
};

// Googletest builds a new fixture for each test, so every test starts with its own host and
// scratch database. The usual path is Store() and StoreProducts() to write, Open() to get the
// form, Item() to work its controls, then Column(), ProductRows() and OwnerOf() to read what was
// really stored.
class OpportunityForm : public ::testing::Test
{
protected:
    OpportunityForm() : host(DealsOptions()) {}
    void SetUp() override
    {
        // A fatal failure in SetUp() makes googletest skip the test body, so no test runs on a
        // host that did not start.
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        AddPersonAccount(host, Paula, "Paula Person");
        AddPersonAccount(host, Quentin, "Quentin Quill");
        AddPersonAccount(host, Carla, "Carla Client");
        // ACCOUNT_RID is what ties a user to a person: '9' and 74001 give '974001', the REG_ID
        // that AddPersonAccount() wrote for Paula. No user row names Quentin's '974002'.
        host.Execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK, ACCOUNT_RID) SELECT "
                     + std::to_string(PaulasUser) + ", 0, 'PAULA', 'second user', 0, DB_ID, 1, '9"
                     + std::to_string(Paula) + "' FROM ABASE WHERE ID = 1010");
        // AddPersonAccount() refreshed the caches before this user row existed, so they need
        // another refresh.
        UpdateCacheNow(host.Facade());
    }

    CDAOTabOpportunity* Opportunities() { return host.Table<CDAOTabOpportunity>(37); }
    CDAOTabOpportunityProduct* OpportunityProducts() { return host.Table<CDAOTabOpportunityProduct>(41); }

    // Takes registration IDs but stores account IDs: Carla's 74003 becomes 574003 in CLIENT. Zero
    // is passed on as zero, since adding the offset would name an account 500000.
    s_Opportunity Store(std::int64_t client, std::int64_t responsible, std::int32_t status = 2)
    {
        s_Opportunity row;
        row.SUBJECT = QStringLiteral("Spring order");
        row.TEXT = QStringLiteral("Forty chairs and four tables.");
        row.CLIENT = client ? AccountID(client) : 0;
        row.RESPONSIBLE = responsible ? AccountID(responsible) : 0;
        row.STATUS = status;
        row.DATE = CTimestamp(2026, 4, 1);
        row.REMIND_DATE = CTimestamp(2026, 4, 20);
        // An ASSERT is not possible in a function that returns a value.
        EXPECT_EQ(Opportunities()->Add(host.Database(), &row, Language, 1), 0);
        return row;
    }
    // The product rows share the opportunity's REG_ID. A failed ASSERT leaves only this function,
    // and the calling test goes on.
    void StoreProducts(const s_Opportunity& o, std::initializer_list<std::int64_t> products)
    {
        for (const std::int64_t product : products) {
            s_OpportunityProduct row;
            row.REG_ID = o.REG_ID;
            row.OPPORTUNITY = o.ID;
            row.PRODUCT = product;
            ASSERT_EQ(OpportunityProducts()->Add(host.Database(), &row), 0);
        }
        UpdateCacheNow(host.Facade());
    }

    // The form is polled for until it is visible, as it may come up after OpenRecord() has
    // returned. `window` remembers only the latest record window, so a test that opens several
    // closes each one before the next.
    CRecordFormView* Open(std::int64_t rID)
    {
        window = host.OpenRecord(rID);
        if (!window)
            return nullptr;
        CRecordFormView* form = nullptr;
        zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(QStringLiteral("opportunityForm"));
            return form && form->isVisible();
        });
        return form;
    }
    template <class W = QWidget>
    W* Item(QWidget* form, int id)
    {
        return qobject_cast<W*>(zq::win::dlgItem(form, id));
    }
    // The name goes into the SQL as it is, so a reserved word has to bring its own quotes, as in
    // "\"DATE\"".
    std::string Column(const std::string& column, const s_Opportunity& o)
    {
        return Value(host, column, "OPPORTUNITY WHERE ID = " + std::to_string(o.ID));
    }
    // The stored products of the opportunity as "REG_ID:PRODUCT" in PRODUCT order.
    std::string ProductRows(const s_Opportunity& o)
    {
        // The inner query sorts before LIST joins the rows. LIST gives a blob, hence the cast to
        // text, and NULL when there are no rows, hence the COALESCE to ''. Registration 5 with
        // products 7 and 9 reads "5:7,5:9".
        return host.Scratch().attach().queryValue(
            "SELECT CAST(COALESCE(LIST(REG_ID || ':' || PRODUCT, ','), '') AS VARCHAR(2000)) FROM (SELECT REG_ID, PRODUCT FROM "
            "OPPORTUNITY_PRODUCT WHERE OPPORTUNITY = " + std::to_string(o.ID) + " ORDER BY PRODUCT)");
    }
    std::string OwnerOf(const s_Opportunity& o)
    {
        return Value(host, "OWNERU", "REGISTRATION WHERE ID = " + std::to_string(o.REG_ID));
    }

    ModuleTestHost host;
    QWidget* window = nullptr;
};

TEST_F(OpportunityForm, ReloadShowsTheOpportunityAndItsProductsSorted)
{
    // Zeta is created and stored before Alpha, so "Alpha; Zeta" in the form can only come from
    // sorting by name.
    const s_ProductCls zeta = AddProductClass(host, QStringLiteral("Zeta"));
    const s_ProductCls alpha = AddProductClass(host, QStringLiteral("Alpha"));
    s_Opportunity o = Store(Carla, Quentin);
    o.SET0 = 1;
    // The row goes in again with the IDs it got from Store(), now with SET0 = 1, which the form
    // shows as the ticked Closed box.
    ASSERT_EQ(Opportunities()->Add(host.Database(), &o, Language, 1), 0);
    StoreProducts(o, {zeta.ID, alpha.ID});
    CRecordFormView* form = Open(o.REG_ID);
    ASSERT_NE(form, nullptr);
    // The column holds account 574003, but the link control works with registrations, so the form
    // has to translate back to 74003.
    EXPECT_EQ(Item<CRecordLinkCtrl>(form, Client)->m_rID, Carla);
    EXPECT_EQ(Item<CRecordLinkCtrl>(form, Responsible)->m_rID, Quentin);
    EXPECT_EQ(Item<CExtDateTimeCtrl>(form, StartDate)->GetTime().date(), QDate(2026, 4, 1));
    EXPECT_EQ(Item<CExtDateTimeCtrl>(form, RemindDate)->GetTime().date(), QDate(2026, 4, 20));
    // This is the list's text for status 2, the default in Store().
    EXPECT_EQ(Item<CExtCombo>(form, Status)->currentText(), QStringLiteral("Offer sent"));
    EXPECT_TRUE(Item<QCheckBox>(form, Closed)->isChecked());
    EXPECT_EQ(Item<QPlainTextEdit>(form, Products)->toPlainText(), QStringLiteral("Alpha; Zeta"));
    EXPECT_EQ(Item<QLineEdit>(form, Subject)->text(), QStringLiteral("Spring order"));
    EXPECT_EQ(Item<QPlainTextEdit>(form, Text)->toPlainText(), QStringLiteral("Forty chairs and four tables."));
    // Filling the controls from the record must not count as an edit.
    EXPECT_FALSE(form->IsModified());
    // Quentin has no user, so he cannot own the record: the box is clear.
    EXPECT_TRUE(Item<QCheckBox>(form, Owner)->isEnabled());
    EXPECT_FALSE(Item<QCheckBox>(form, Owner)->isChecked());
}

TEST_F(OpportunityForm, SaveWritesTheRowAndReplacesTheProducts)
{
    // The order of creation matters for the check of ProductRows() below: Zeta gets a lower ID
    // than Alpha, so it comes first there, although the form lists Alpha first.
    const s_ProductCls beta = AddProductClass(host, QStringLiteral("Beta"));
    const s_ProductCls zeta = AddProductClass(host, QStringLiteral("Zeta"));
    const s_ProductCls alpha = AddProductClass(host, QStringLiteral("Alpha"));
    const s_Opportunity o = Store(Carla, Quentin);
    StoreProducts(o, {beta.ID});
    CRecordFormView* form = Open(o.REG_ID);
    ASSERT_NE(form, nullptr);
    {
        // Beta is stored but not among the ticked names, so a save that only added rows would
        // leave it behind and fail the test.
        RowPicker picker({QStringLiteral("Zeta"), QStringLiteral("Alpha")}, true);
        Item<QPushButton>(form, ProductsButton)->click();
        EXPECT_EQ(picker.Count(), 1);
    }
    EXPECT_EQ(Item<QPlainTextEdit>(form, Products)->toPlainText(), QStringLiteral("Alpha; Zeta"));
    // The choice is held by the form until the save; the dialog only marks the data as modified.
    EXPECT_TRUE(form->IsDataModified());
    Item<QLineEdit>(form, Subject)->setText(QStringLiteral("Summer order"));
    // The client is cleared, the start date emptied, the status and the mark changed.
    QTest::keyClick(Item<CRecordLinkCtrl>(form, Client), Qt::Key_Delete);
    EXPECT_EQ(Item<CRecordLinkCtrl>(form, Client)->m_rID, 0);
    // An invalid QDateTime empties the control, which has to reach the column as NULL.
    Item<CExtDateTimeCtrl>(form, StartDate)->SetTime(QDateTime());
    Item<CExtCombo>(form, Status)->SelectItem(3);
    Item<QCheckBox>(form, Closed)->click();
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Column("SUBJECT", o), "=Summer order");
    // A cleared link is stored as NULL, not as 0.
    EXPECT_EQ(Column("CLIENT", o), "<null>");
    EXPECT_EQ(Column("RESPONSIBLE", o), "=" + std::to_string(AccountID(Quentin)));
    EXPECT_EQ(Column("\"DATE\"", o), "<null>");
    EXPECT_EQ(Column("STATUS", o), "=3");
    EXPECT_EQ(Column("SET0", o), "=1");
    const std::string rid = std::to_string(o.REG_ID);
    EXPECT_EQ(ProductRows(o), rid + ":" + std::to_string(zeta.ID) + "," + rid + ":" + std::to_string(alpha.ID));

    // Choosing none deletes every product row.
    {
        RowPicker picker({}, true);
        Item<QPushButton>(form, ProductsButton)->click();
    }
    EXPECT_EQ(Item<QPlainTextEdit>(form, Products)->toPlainText(), QString());
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(ProductRows(o), "");
    // A cancelled dialog changes nothing.
    {
        RowPicker picker({QStringLiteral("Beta")}, false);
        Item<QPushButton>(form, ProductsButton)->click();
        EXPECT_EQ(picker.Count(), 1);
    }
    // The save just above cleared the marks, so a mark found here could only come from the
    // cancelled dialog.
    EXPECT_FALSE(form->IsModified());
}

// Each opportunity shows its own products only: the earliest one stored is
// opened while later ones have products (an opportunity compared with "at
// least" or "at most" instead of "equal" would show theirs too).
TEST_F(OpportunityForm, EachOpportunityShowsOnlyItsOwnProducts)
{
    const s_ProductCls apples = AddProductClass(host, QStringLiteral("Apples"));
    const s_ProductCls bananas = AddProductClass(host, QStringLiteral("Bananas"));
    const s_Opportunity earliest = Store(Carla, Quentin);
    const s_Opportunity between = Store(Carla, Quentin);
    const s_Opportunity latest = Store(Carla, Quentin);
    StoreProducts(between, {apples.ID});
    StoreProducts(latest, {bananas.ID});
    // Comparing with "at least" would show "Apples; Bananas" for the earliest, and "at most" would
    // show the same for the latest. The middle one would gain a foreign product either way.
    const struct {
        const char* name;
        s_Opportunity opportunity;
        QString shown;
    } cases[] = {
        {"the earliest, without products", earliest, QString()},
        {"one between, with its own", between, QStringLiteral("Apples")},
        {"the latest, with its own", latest, QStringLiteral("Bananas")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordFormView* form = Open(c.opportunity.REG_ID);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Item<QPlainTextEdit>(form, Products)->toPlainText(), c.shown);
        window->close();
    }
}

// A status missing from the list shows no selection and is kept; a record
// with no status keeps none; the client's account row gone shows empty and
// is stored NULL.
TEST_F(OpportunityForm, StatusAndAccountsThatNoLongerMatchAreKept)
{
    // Both values leave the combo without a selection, so the save cannot go by the combo alone: 9
    // has to survive from the loaded row, while 0 ends up as NULL.
    const struct {
        std::int32_t stored;
        const char* expected;
    } cases[] = {{9, "=9"}, {0, "<null>"}};
    for (const auto& c : cases) {
        const s_Opportunity o = Store(Carla, Quentin, c.stored);
        CRecordFormView* form = Open(o.REG_ID);
        ASSERT_NE(form, nullptr) << c.stored;
        EXPECT_EQ(Item<CExtCombo>(form, Status)->currentIndex(), -1) << c.stored;
        Item<QLineEdit>(form, Subject)->setText(QStringLiteral("Changed"));
        // QLineEdit::setText() does not emit textEdited(), so the mark is set by hand and the save
        // does not depend on how the form notices typing.
        form->SetModified(1, true, false);
        ASSERT_TRUE(form->onCommand(zq::frames::CmdSave)) << c.stored;
        EXPECT_EQ(Column("STATUS", o), c.expected);
        window->close();
    }
    const s_Opportunity o = Store(Carla, Quentin);
    // Only the ACCOUNT row goes; the opportunity still holds 574003 in CLIENT, which now leads
    // nowhere.
    host.Execute("DELETE FROM ACCOUNT WHERE ID = " + std::to_string(AccountID(Carla)));
    UpdateCacheNow(host.Facade());
    CRecordFormView* form = Open(o.REG_ID);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Item<CRecordLinkCtrl>(form, Client)->m_rID, 0);
    // Nothing was edited, so the form is marked as modified to make the save write the row.
    form->SetModified(1, true, false);
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Column("CLIENT", o), "<null>");
}

TEST_F(OpportunityForm, OwnerBoxHandsTheRecordToTheResponsiblesUser)
{
    const s_Opportunity o = Store(Carla, Quentin);
    CRecordFormView* form = Open(o.REG_ID);
    ASSERT_NE(form, nullptr);
    // Read before the first click, as the value that the unticked box must bring back.
    const std::string owner = OwnerOf(o);
    auto* box = Item<QCheckBox>(form, Owner);
    // Quentin has no user to hand the record to: the click gives a message, the tick is taken back
    // and the form stays unmodified.
    box->click();
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Account 'Quentin Quill' has no user assigned to"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(form->IsModified());

    Item<CRecordLinkCtrl>(form, Responsible)->SelectRecord(Paula);
    box->click();
    EXPECT_TRUE(box->isChecked());
    // So far the new owner is only in the form's copy of the registration; the database gets it
    // with the save.
    EXPECT_EQ(form->Registration().OWNERU, PaulasUser);
    // Unchecked before the save: the earlier owner comes back.
    box->click();
    EXPECT_FALSE(box->isChecked());
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(OwnerOf(o), owner);
    box->click();
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(OwnerOf(o), "=" + std::to_string(PaulasUser));
    // After the save the owner is the responsible person's user, so the box stays ticked.
    EXPECT_TRUE(box->isChecked());
}

TEST_F(OpportunityForm, FailedSaveChangesNothingAndKeepsTheWindowOpen)
{
    const s_ProductCls alpha = AddProductClass(host, QStringLiteral("Alpha"));
    const s_ProductCls beta = AddProductClass(host, QStringLiteral("Beta"));
    // Paula is responsible here because the owner box needs a person with a user; with Quentin the
    // registration would stay unchanged.
    const s_Opportunity o = Store(Carla, Paula);
    StoreProducts(o, {alpha.ID});
    CRecordFormView* form = Open(o.REG_ID);
    ASSERT_NE(form, nullptr);
    const std::string owner = OwnerOf(o);
    Item<QLineEdit>(form, Subject)->setText(QStringLiteral("Lost input?"));
    {
        RowPicker picker({QStringLiteral("Beta")}, true);
        Item<QPushButton>(form, ProductsButton)->click();
    }
    Item<QCheckBox>(form, Owner)->click();
    // Without a changed registration the save would not update that table, the trigger would not
    // fire and the test would prove nothing.
    ASSERT_TRUE(form->IsRegistrationModified());
    // The registration, written last, is refused by the database.
    host.Execute("CREATE EXCEPTION DEALSFORM_BROKEN 'registration refused'");
    // The trigger refuses only updates that set the owner to 74050, the change made by the box. By
    // then the opportunity and its products have been written in the same transaction, so they
    // have to be rolled back.
    host.Execute("CREATE TRIGGER DEALSFORM_BROKEN FOR REGISTRATION BEFORE UPDATE AS BEGIN "
                 "IF (NEW.OWNERU = " + std::to_string(PaulasUser) + ") THEN EXCEPTION DEALSFORM_BROKEN; END");
    // Drops earlier messages, so that LastText() can only come from this save.
    host.Answers().Clear();
    // Save and close, rather than a plain save, gives the visibility check its meaning: a save
    // that wrongly passed for successful would close the window.
    form->onCommand(zq::frames::CmdSaveClose);
    // A close that was only queued gets its chance to run before the window is checked.
    zq::test::HandlePending();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("registration refused")))
        << host.Answers().LastText().toStdString();
    EXPECT_EQ(Column("SUBJECT", o), "=Spring order");
    EXPECT_EQ(ProductRows(o), std::to_string(o.REG_ID) + ":" + std::to_string(alpha.ID));
    EXPECT_EQ(OwnerOf(o), owner);
    // Both marks have to outlive the failure, together with the input in the controls, so that the
    // user can save again.
    EXPECT_TRUE(form->IsDataModified());
    EXPECT_TRUE(form->IsRegistrationModified());
    EXPECT_EQ(Item<QLineEdit>(form, Subject)->text(), QStringLiteral("Lost input?"));
    EXPECT_EQ(Item<QPlainTextEdit>(form, Products)->toPlainText(), QStringLiteral("Beta"));
    EXPECT_TRUE(host.Logged(QStringLiteral("COpportunityStdView::Save: ")));
    (void)beta;
}

TEST_F(OpportunityForm, RelayoutMessageAndScreenshot)
{
    const s_ProductCls zeta = AddProductClass(host, QStringLiteral("Zeta"));
    const s_ProductCls alpha = AddProductClass(host, QStringLiteral("Alpha"));
    const s_Opportunity o = Store(Carla, Paula);
    StoreProducts(o, {zeta.ID, alpha.ID});
    CRecordFormView* form = Open(o.REG_ID);
    ASSERT_NE(form, nullptr);
    window->resize(820, 600);
    // The picture is taken only once the layout has settled after the resize.
    ASSERT_TRUE(zq::test::WaitForLayout(window));
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("opportunities-record")).isEmpty());
    form->resize(form->width() + 40, form->height());
    EXPECT_EQ(Send(form, 1801, 0, 0), 0);
    auto* text = Item<QPlainTextEdit>(form, Text);
    // Compared with half the form's width rather than an exact number, so fonts and margins do not
    // decide the result.
    EXPECT_GT(text->width(), form->width() / 2);
}

} // namespace
