// The new-record, international-strings and select-views dialogs.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CMultiStringDlg.h"
#include "host/views/CNewRecordDlg.h"
#include "host/views/CSelectViewsDlg.h"
#include "host/views/DialogRunner.h"
#include "host/views/ViewsSupport.h"

#include "ui/CExtCombo.h"
#include "ui/CExtListCtrl.h"
#include "core/SelectRow.h"
#include "ui/grid/CMSHFlexGrid.h"

#include "core/TextUtil.h"
#include "facade/CDynDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zq::viewstest;
using zq::host::views::SetDialogRunner;

namespace {
// Language IDs the tests expect to find in the database behind the fixture.
constexpr std::int64_t English = 1021, German = 1022, French = 1023;
}

TEST_F(ViewsTest, NewRecordDialogReturnsTextAndLanguage)
{
    // The hook writes to this local by reference, which is why the test uninstalls the hook before
    // it ends.
    std::int64_t applied = 0;
    zq::host::views::SetActualLanguageHook([&](std::int64_t l) { applied = l; });
    // The runner takes the place of the user: it gets the dialog the slot built, works its
    // controls and returns the result the slot sees. The cast to a reference throws if the slot
    // opened another dialog.
    SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CNewRecordDlg&>(d);
        EXPECT_FALSE(dlg.LanguageBox()->isHidden());
        EXPECT_EQ(dlg.LanguageBox()->GetSelKey(), English);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("New task"));
        // The caller passes "draft", so the box is cleared to test the OK button on empty text.
        dlg.TextEdit()->clear();
        EXPECT_FALSE(dlg.OkButton()->isEnabled());  // empty text not allowed
        dlg.TextEdit()->setText(QStringLiteral("Quarterly report"));
        EXPECT_TRUE(dlg.OkButton()->isEnabled());
        dlg.LanguageBox()->SelectItem(German);
        dlg.OkButton()->click();
        return dlg.result();
    });
    QString text = QStringLiteral("draft");
    std::int64_t language = English;
    // Passing 1 for setActual is what sends the chosen language on to the hook; the last argument,
    // 0, forbids empty text.
    EXPECT_EQ(zq::host::Services()->NewRecordDlg(&text, &language, 1, u"New task", 0), 1);
    EXPECT_EQ(text, QStringLiteral("Quarterly report"));
    EXPECT_EQ(language, German);
    EXPECT_EQ(applied, German);
    zq::host::views::SetActualLanguageHook({});
}

// A null language pointer hides the language box and its label, and an empty caption gives the
// default title.
TEST_F(ViewsTest, NewRecordDialogWithoutLanguageAndCancel)
{
    SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CNewRecordDlg&>(d);
        EXPECT_TRUE(dlg.LanguageBox()->isHidden());
        EXPECT_TRUE(dlg.LanguageLabel()->isHidden());
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("New record"));
        EXPECT_TRUE(dlg.OkButton()->isEnabled());  // empty text allowed
        dlg.TextEdit()->setText(QStringLiteral("changed"));
        dlg.reject();
        return dlg.result();
    });
    QString text;
    EXPECT_EQ(zq::host::Services()->NewRecordDlg(&text, nullptr, 0, u"", 1), 0);
    // The runner typed "changed" before rejecting, so an empty string here shows that cancel does
    // not write back.
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(ViewsTest, MultiStringEditorKeepsFingerprintsAndSavesEveryLanguage)
{
    // English is the original language of this string; its text is what the fingerprints of the
    // translations are measured against.
    CMultiString text(English, 250);
    text.Set(English, QStringLiteral("Budget"));
    // A German translation of an older original: outdated.
    text.Set(German, QStringLiteral("Haushalt"), FingerprintMD5(QStringLiteral("Old budget")), 0);
    SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CMultiStringDlg&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("(orig=en; actual=en)   International strings"));
        // Rows are looked up by language, so the test does not depend on the order in which the
        // dialog lists them.
        const int en = dlg.RowOf(English), de = dlg.RowOf(German), fr = dlg.RowOf(French);
        // The call passes 0 as language, and the editor starts on the English row.
        EXPECT_EQ(dlg.ShownRow(), en);
        EXPECT_EQ(dlg.FingerprintEdit()->text(), FingerprintMD5(QStringLiteral("Budget")));
        // The German source fingerprint was made from "Old budget" while the original now reads
        // "Budget"; the mismatch sets the marker.
        EXPECT_EQ(dlg.Marker(de), QStringLiteral("!!!"));
        EXPECT_EQ(dlg.RowColour(en), 0x3232FFu);
        EXPECT_EQ(dlg.RowColour(fr), 0xC8C8C8u);
        // Editing the German text makes it a translation of the present original.
        dlg.SelectRow(de);
        dlg.TextEdit()->setPlainText(QStringLiteral("Haushaltsplan"));
        // The marker goes as soon as the text is edited, before OK is pressed.
        EXPECT_EQ(dlg.Marker(de), QString());
        dlg.SelectRow(fr);
        EXPECT_TRUE(dlg.FingerprintEdit()->text().isEmpty());  // no French text yet
        dlg.TextEdit()->setPlainText(QStringLiteral("Budget (fr)"));
        dlg.OkButton()->click();
        return dlg.result();
    });
    // Asserted, not merely expected, because the checks below look up languages that exist only
    // once the dialog has saved.
    ASSERT_EQ(zq::host::Services()->EditMultiString(&text, 0, 250, 0, 0, Folder), 1);
    // Two languages went in; the French text typed in the dialog adds the third.
    ASSERT_EQ(text.GetCount(), 3);
    const QString original = FingerprintMD5(QStringLiteral("Budget"));
    // Each translation carries two fingerprints: one of its own text and one of the original it
    // was made from. For German the second has moved from "Old budget" to "Budget".
    for (std::int64_t lang : {German, French}) {
        SCOPED_TRACE(lang);
        const s_MultiStringItem* item = text.Lookup(lang);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->fingerprint, FingerprintMD5(item->text));
        EXPECT_EQ(item->sourceFingerprint, original);
    }
    // Stored in the database and read back, every language keeps its text and fingerprint.
    const std::int64_t stringID = Facade().SaveMultiString(0, Folder, 1025, text, true);
    // The string was saved with ID 0, so the call has to return a new ID; without one the loads
    // below would have nothing to read.
    ASSERT_GT(stringID, 0);
    for (std::int64_t lang : {English, German, French}) {
        SCOPED_TRACE(lang);
        // A fresh object for each language, so that a text found in it can only come from this
        // load.
        CMultiString back(English, 250);
        Facade().LoadMultiString(stringID, lang, 1025, back);
        const s_MultiStringItem* item = back.Lookup(lang);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, text.Lookup(lang)->text);
        EXPECT_EQ(item->fingerprint, text.Lookup(lang)->fingerprint);
    }
}

TEST_F(ViewsTest, MultiStringEditorReadOnlyAndSwitchValues)
{
    CMultiString text(English, 250);
    text.Set(English, QStringLiteral("Budget"));
    // The source fingerprint matches the present original, so this translation starts up to date,
    // unlike the German one in the previous test.
    text.Set(German, QStringLiteral("Etat"), FingerprintMD5(QStringLiteral("Budget")), 0);
    SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CMultiStringDlg&>(d);
        EXPECT_FALSE(dlg.OkButton()->isEnabled());
        const int de = dlg.RowOf(German);
        dlg.SelectRow(de);
        EXPECT_EQ(dlg.Marker(de), QString());
        // Changes the dialog's state even though it is read-only; a second call restores it, so
        // the marker goes from empty to "!!!" and back.
        dlg.SwitchValues();  // current -> outdated
        EXPECT_EQ(dlg.Marker(de), QStringLiteral("!!!"));
        dlg.SwitchValues();  // and back
        EXPECT_EQ(dlg.Marker(de), QString());
        // "&1u" on the first row keeps the selection.
        dlg.SelectRow(1);
        dlg.SelectRow(0);
        // Row 0 cannot be selected: the request is ignored and row 1 stays shown.
        EXPECT_EQ(dlg.ShownRow(), 1);
        dlg.reject();
        return dlg.result();
    });
    // Copied before the call because the editor receives a pointer to text itself and could change
    // it in place.
    const CMultiString before = text;
    EXPECT_EQ(zq::host::Services()->EditMultiString(&text, 1, 250, 0, German, 0), 0);
    EXPECT_EQ(text.Lookup(German)->sourceFingerprint, before.Lookup(German)->sourceFingerprint);
}

TEST_F(ViewsTest, SelectViewsChoosesAndOrders)
{
    auto row = [](std::int64_t id, const char* name, int ticked) {
        return s_SelectRow(id, QString::fromLatin1(name), ticked, 0, 0);
    };
    // Ticked rows fill the selected side and the others the available side, each in list order;
    // Order reports them as positions in this list, hence 0 and 2 against 1 and 3.
    const QList<s_SelectRow> start {row(1, "Accounts", 1), row(2, "Tasks", 0), row(3, "Notes", 1), row(4, "Files", 0)};
    QList<s_SelectRow> rows = start;
    SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CSelectViewsDlg&>(d);
        EXPECT_EQ(dlg.Order(dlg.Selected()), (QList<int> {0, 2}));
        EXPECT_EQ(dlg.Order(dlg.Available()), (QList<int> {1, 3}));
        dlg.MoveToSelected();          // Tasks to the end of the selection
        // With Tasks gone, the current item of the available side moves on to Files, the next one.
        EXPECT_EQ(dlg.Available()->currentItem()->text(0), QStringLiteral("Files"));
        dlg.MoveUp();                  // Tasks above Notes
        // MoveUp acts on the current item, so Accounts is made current to try the move at the top
        // of the list.
        dlg.Selected()->setCurrentItem(dlg.Selected()->topLevelItem(0));
        dlg.MoveUp();                  // the first item stays first
        dlg.MoveToAvailable();         // Accounts back
        dlg.accept();
        return dlg.result();
    });
    ASSERT_EQ(zq::host::Services()->SelectViews(&rows), 1);
    QStringList order;
    QList<int> ticks;
    for (const s_SelectRow& r : rows) {
        order << r.text;
        ticks << r.ticked;
    }
    // The selected side comes first, then the available side. Accounts, Notes, Tasks became
    // Accounts, Tasks, Notes after the move up; Accounts then went back behind Files, which leaves
    // Tasks, Notes and Files, Accounts.
    EXPECT_EQ(order, (QStringList {"Tasks", "Notes", "Files", "Accounts"}));
    EXPECT_EQ(ticks, (QList<int> {1, 1, 0, 0}));

    // Second pass from the same start, this time cancelled after a move.
    rows = start;
    SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CSelectViewsDlg&>(d);
        dlg.MoveToSelected();
        dlg.reject();
        return dlg.result();
    });
    EXPECT_EQ(zq::host::Services()->SelectViews(&rows), 0);
    EXPECT_EQ(rows.size(), start.size());
    // Tasks was moved to the selected side before the cancel, yet its row is still unticked: the
    // dialog's changes reach the caller's rows only on OK.
    EXPECT_EQ(rows[1].ticked, 0);
}
