// The translation state of records (the line per record and the rows handed
// to the row selection) and the translations dialog, alone and from the
// international-strings editor.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "ui/frames/CTranslationsDlg.h"
#include "host/recordops/RecordTranslations.h"
#include "host/views/CMultiStringDlg.h"

#include "core/StoredText.h"
#include "core/TextUtil.h"
#include "facade/CDynDatabase.h"
#include "ui/CExtList.h"
#include "core/SelectRow.h"
#include "ui/grid/CExtGrid.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zq::recopstest;
using zq::host::recordops::ShowTranslations;
using zq::host::recordops::TranslationLine;

namespace {

// Collects what ShowTranslations passes to the row selection. IDs and texts are appended on each
// call, so the record has to be emptied between tests; SetUp does that.
struct Offer {
    std::vector<std::int64_t> ids;
    std::vector<QString> texts;
    unsigned minCount = 0, maxCount = 0;
    int sort = 0;
    int calls = 0;
};
// Global because SelectRows in the service table is a plain function pointer and the function
// behind it has no object to write to.
Offer g_offer;

// Takes the place of the selection window: it notes the arguments, leaves the rows as they are,
// and reports 1 without asking anyone.
int RecordSelectRows(QList<s_SelectRow>* rows, unsigned minCount, unsigned maxCount, int sort)
{
    ++g_offer.calls;
    g_offer.minCount = minCount;
    g_offer.maxCount = maxCount;
    g_offer.sort = sort;
    for (const s_SelectRow& row : *rows) {
        g_offer.ids.push_back(row.ID);
        g_offer.texts.push_back(row.text);
    }
    return 1;
}

// The rows inserted below and the lookups in the tests both take their fingerprint from this text,
// so they match only as long as both use this constant.
const QString Original = QStringLiteral("Hello world");

// A literal of the text in the encoding of the long text columns.
std::string Stored(const QString& text)
{
    // Builds a hexadecimal literal with four digits per character, low byte first: an encoded
    // value of 0x1234 is written as 3412. The buffer holds the four digits and the closing zero.
    std::string hex = "X'";
    char pair[5];
    for (const QChar c : text) {
        const std::uint16_t bytes = EncodeDBChar(c.unicode());
        std::snprintf(pair, sizeof pair, "%02X%02X", bytes & 0xFF, bytes >> 8);
        hex += pair;
    }
    return hex + "'";
}

class TranslationsTest : public RecordOpsTest {
protected:
    static void SetUpTestSuite()
    {
        RecordOpsTest::SetUpTestSuite();
        // EditorTest inherits this function, so gtest runs it once for each of the two suites. The
        // static variable limits the inserts to the first run; a second one would use the same
        // fixed IDs again.
        static const bool once = [] {
            const std::string fp = FingerprintMD5(Original).toStdString();
            // Two contexts of the text; the first has three versions: the
            // original language, one with and one without a fingerprint.
            Execute("INSERT INTO TRANSLATION (ID, FINGERPRINT_MD5, NAME, CONTEXT, \"TYPE\") VALUES (7001, '" + fp
                    + "', " + Stored(Original) + ", 1, 2)");
            // Context 9 is the one that AnExcludedContextIsLeftOutAndNothingCanBeTaken leaves out.
            // Type 1 is listed as "Wrong original", type 2 of the row above as "OK".
            Execute("INSERT INTO TRANSLATION (ID, FINGERPRINT_MD5, NAME, CONTEXT, \"TYPE\") VALUES (7002, '" + fp
                    + "', " + Stored(Original) + ", 9, 1)");
            Execute("INSERT INTO TRANSLATION_LOCAL (ID, TRANSLATION, \"LANGUAGE\", NAME, FINGERPRINT_MD5) VALUES "
                    "(7101, 7001, 1021, " + Stored(Original) + ", '" + fp + "')");
            // The tests depend on this fingerprint being present, not on its value: it makes the
            // editor set check to 1 when the version is taken over, while the French one without a
            // fingerprint gets 0.
            Execute("INSERT INTO TRANSLATION_LOCAL (ID, TRANSLATION, \"LANGUAGE\", NAME, FINGERPRINT_MD5) VALUES "
                    "(7102, 7001, 1022, " + Stored(QStringLiteral("Hallo Welt")) + ", 'feedc0de')");
            Execute("INSERT INTO TRANSLATION_LOCAL (ID, TRANSLATION, \"LANGUAGE\", NAME) VALUES "
                    "(7103, 7001, 1023, " + Stored(QStringLiteral("Bonjour le monde")) + ")");
            Execute("INSERT INTO TRANSLATION_LOCAL (ID, TRANSLATION, \"LANGUAGE\", NAME) VALUES "
                    "(7104, 7002, 1022, " + Stored(QStringLiteral("Servus Welt")) + ")");
            return true;
        }();
        (void)once;
    }
    void SetUp() override
    {
        RecordOpsTest::SetUp();
        g_offer = {};
        // The service table outlives the test, so the previous function is kept and TearDown puts
        // it back.
        saved = zq::host::Services()->SelectRows;
        zq::host::Services()->SelectRows = RecordSelectRows;
    }
    void TearDown() override
    {
        zq::host::Services()->SelectRows = saved;
        RecordOpsTest::TearDown();
    }
    static QString Line(std::int64_t rID) { return TranslationLine(Facade(), rID, 1021); }
    static std::string Rid(std::int64_t rID) { return std::to_string(10000000 + rID); }
    // Ticks the grid rows (0-based) as the space key does.
    void TickRows(std::vector<int> rows)
    {
        // The row numbers are copied into the hook, as it runs later, when the dialog is open. Row
        // 2 becomes grid row 3, because the grid counts from 1. The row ticked last is also the
        // current one afterwards.
        prepareDialog = [rows](QDialog& dialog) {
            auto* dlg = qobject_cast<CTranslationsDlg*>(&dialog);
            ASSERT_NE(dlg, nullptr);
            for (const int row : rows)
                dlg->grid->BeginEdit(row + 1, 1, false, 0, zq::grid::EditBySpace);
        };
    }

    int (*saved)(QList<s_SelectRow>*, unsigned, unsigned, int) = nullptr;
};

TEST_F(TranslationsTest, TheLineTellsTheTranslationState)
{
    const std::int64_t plain = AddItem("Plain record");
    // The line shows at most 32 characters of a name, so this one of 40 ends in "characte".
    const std::int64_t longName = AddItem("A name of exactly forty characters long!");
    const std::int64_t source = AddItem("Source text");
    // The "%1" in the name checks that it is shown as it stands and is not taken for a place to
    // fill in. For the same reason the expected text below is built with replace() and not with
    // arg(), which would fill in both places.
    const std::int64_t translated = AddItem("Translated %1 record");
    // The languages are stored with a semicolon and shown with a comma and a space: 'de;fr'
    // becomes 'de, fr'.
    Execute("INSERT INTO RID_TRANSLATION (ID, REG_ID, LANGUAGES, DEFAULT_LANGUAGE, TRANSLATION_RID) VALUES (" +
            std::to_string(translated) + ", " + std::to_string(translated) + ", 'de;fr', 'en', '" + Rid(source) + "')");
    struct Case {
        std::int64_t rID;
        QString line;
    };
    const QString rid = QString::fromStdString(Rid(source));
    for (const Case& c : {Case {plain, QStringLiteral("'Plain record', Translation NO from '' to '' by RID  ()")},
                          Case {longName, QStringLiteral("'A name of exactly forty characte', Translation NO from '' to '' by RID  ()")},
                          Case {translated, QStringLiteral("'Translated %1 record', Translation YES from 'en' to 'de, fr' by RID %1 (Source text)")
                                                .replace(QStringLiteral("RID %1"), QStringLiteral("RID ") + rid)}}) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(Line(c.rID), c.line);
    }
}

TEST_F(TranslationsTest, ShowTranslationsHandsOneRowPerRecordToTheRowSelection)
{
    const std::int64_t a = AddItem("First"), b = AddItem("Second");
    // The later record comes first on purpose, which shows that the rows follow the caller's list
    // and not the IDs.
    ZqIDList list {b, a};
    ShowTranslations(&list, 0);
    ASSERT_EQ(g_offer.calls, 1);
    EXPECT_EQ(g_offer.ids, std::vector<std::int64_t>({b, a}));
    ASSERT_EQ(g_offer.texts.size(), 2u);
    EXPECT_EQ(g_offer.texts[0], QStringLiteral("'Second', Translation NO from '' to '' by RID  ()"));
    // A minimum and a maximum of 1 ask for exactly one row.
    EXPECT_EQ(g_offer.minCount, 1u);
    EXPECT_EQ(g_offer.maxCount, 1u);
    EXPECT_EQ(g_offer.sort, 1);
    EXPECT_EQ(std::vector<std::int64_t>(list.begin(), list.end()), std::vector<std::int64_t>({b, a}))
        << "the list is left alone";
}

TEST_F(TranslationsTest, AFingerprintWithoutTranslationsOffersNothing)
{
    CTranslationsDlg dlg(&Facade());
    // The last argument is a context to leave out; 0 leaves out none. Finding nothing is no error:
    // the dialog still runs and can be accepted, with the grid and the text hidden.
    ASSERT_EQ(dlg.DoModal(1021, FingerprintMD5(QStringLiteral("never translated")), 0), QDialog::Accepted);
    EXPECT_EQ(dlg.contexts->count(), 0);
    EXPECT_TRUE(dlg.grid->isHidden());
    EXPECT_TRUE(dlg.text->isHidden());
    EXPECT_TRUE(dlg.result.empty());
    EXPECT_EQ(dlg.languageText->text(), QStringLiteral("English"));
}

TEST_F(TranslationsTest, ContextsVersionsAndTheTickedResult)
{
    TickRows({2, 1});
    QString shownFirst;
    // Wraps the hook that TickRows has just set. The old hook is copied into the new one before
    // the assignment, and the text is read before ticking moves the current row.
    prepareDialog = [tick = prepareDialog, &shownFirst](QDialog& dialog) {
        shownFirst = qobject_cast<CTranslationsDlg*>(&dialog)->text->toPlainText();
        tick(dialog);
    };
    CTranslationsDlg dlg(&Facade());
    ASSERT_EQ(dlg.DoModal(1021, FingerprintMD5(Original), 0), QDialog::Accepted);
    EXPECT_EQ(shownFirst, QStringLiteral("Hello world")) << "the first row's text";
    ASSERT_EQ(dlg.contexts->count(), 2);
    EXPECT_EQ(dlg.contexts->item(0)->text(), QStringLiteral("Classifications strings, OK"));
    EXPECT_EQ(dlg.contexts->item(1)->text(), QStringLiteral("Other strings, Wrong original"));
    EXPECT_EQ(dlg.contexts->GetItemKey(0), 7001);
    EXPECT_FALSE(dlg.grid->isHidden());
    EXPECT_EQ(dlg.translation.ID, 7001);
    // Row 1, the German version, was ticked last and is therefore the current row.
    EXPECT_EQ(dlg.text->toPlainText(), QStringLiteral("Hallo Welt")) << "the current row's text";
    ASSERT_EQ(dlg.grid->Data().RowCount(), 3);
    struct Row {
        QString language;
        zq::win::COLORREF colour;
    };
    // Red marks the original language, green a version with a fingerprint, blue one without.
    const Row rows[] = {{QStringLiteral("English"), zq::win::rgb(255, 50, 50)},
                        {QStringLiteral("Deutsch"), zq::win::rgb(50, 255, 50)},
                        {QStringLiteral("Francais"), zq::win::rgb(100, 100, 255)}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(dlg.grid->GetCellText(r + 1, 2), rows[r].language);
        // Column 1 counted from 0 is the same column as 2 in GetCellText above.
        EXPECT_EQ(dlg.grid->Data().GetCell(r, 1).backColor, rows[r].colour);
    }
    // Ticked in the order 3rd, 2nd: handed back in grid order.
    ASSERT_EQ(dlg.result.size(), 2u);
    EXPECT_EQ(dlg.result[0].ID, 7102);
    EXPECT_EQ(dlg.result[0].NAME, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(dlg.result[1].ID, 7103);
}

TEST_F(TranslationsTest, AnExcludedContextIsLeftOutAndNothingCanBeTaken)
{
    dialogAnswer = QDialog::Rejected;
    CTranslationsDlg dlg(&Facade());
    // Leaving out context 9 removes translation 7002, so 7001 is the one context left in the list.
    EXPECT_EQ(dlg.DoModal(1021, FingerprintMD5(Original), 9), QDialog::Rejected);
    ASSERT_EQ(dlg.contexts->count(), 1);
    EXPECT_EQ(dlg.contexts->GetItemKey(0), 7001);
    EXPECT_FALSE(dlg.ok->isEnabled());
}

TEST_F(TranslationsTest, ChangingTheContextShowsItsVersions)
{
    CTranslationsDlg dlg(&Facade());
    prepareDialog = [](QDialog& dialog) {
        auto* d = qobject_cast<CTranslationsDlg*>(&dialog);
        // Changing the context fills the grid again, so the first row ticked below is 7104, the
        // single version of 7002, and no longer a version of 7001.
        d->contexts->setCurrentRow(1);
        d->grid->BeginEdit(1, 1, false, 0, zq::grid::EditBySpace);
    };
    ASSERT_EQ(dlg.DoModal(1021, FingerprintMD5(Original), 0), QDialog::Accepted);
    EXPECT_EQ(dlg.translation.ID, 7002);
    EXPECT_EQ(dlg.text->toPlainText(), QStringLiteral("Servus Welt"));
    ASSERT_EQ(dlg.result.size(), 1u);
    EXPECT_EQ(dlg.result[0].ID, 7104);
}

// Runs the same translations dialog from the editor. The inherited TickRows hook acts on the
// CTranslationsDlg that Translate opens, not on the editor itself.
class EditorTest : public TranslationsTest {
protected:
    // The editor on "Hello world" in English with an outdated German version,
    // showing the German row.
    std::unique_ptr<CMultiStringDlg> Editor(int maxLength = 255)
    {
        auto dlg = std::make_unique<CMultiStringDlg>();
        dlg->text = CMultiString(1021, maxLength);
        dlg->text.Set(1021, Original);
        // The fingerprint belongs to "Hello", while the original is now "Hello world". This
        // mismatch is what makes the German row show the "!!!" marker.
        dlg->text.Set(1022, QStringLiteral("Hallo alt"), FingerprintMD5(QStringLiteral("Hello")), 0);
        dlg->language = 1022;
        // Called directly, without a modal run, and last, because the text and the language have
        // to be set before the dialog is filled from them.
        dlg->OnInitDialog();
        return dlg;
    }
};

TEST_F(EditorTest, TranslateTakesTheTickedVersions)
{
    TickRows({1, 2});
    auto dlg = Editor();
    ASSERT_EQ(dlg->ShownRow(), dlg->RowOf(1022));
    EXPECT_EQ(dlg->Marker(dlg->RowOf(1022)), QStringLiteral("!!!"));
    dlg->Translate();
    const QString original = FingerprintMD5(Original);
    const s_MultiStringItem* de = dlg->text.Lookup(1022);
    // French was not in the text before, so this entry must have been added by Translate, while
    // the German one was replaced.
    const s_MultiStringItem* fr = dlg->text.Lookup(1023);
    ASSERT_NE(de, nullptr);
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(de->text, QStringLiteral("Hallo Welt"));
    // The version now carries the fingerprint of the current original, and that is why the marker
    // is gone at the end of the test.
    EXPECT_EQ(de->sourceFingerprint, original);
    EXPECT_EQ(de->check, 1) << "the version has a fingerprint";
    EXPECT_EQ(fr->text, QStringLiteral("Bonjour le monde"));
    EXPECT_EQ(fr->check, 0);
    EXPECT_EQ(dlg->TextEdit()->toPlainText(), QStringLiteral("Hallo Welt")) << "the shown row's new text";
    EXPECT_EQ(dlg->Marker(dlg->RowOf(1022)), QString());
}

TEST_F(EditorTest, CancelTakesNothing)
{
    TickRows({1, 2});
    dialogAnswer = QDialog::Rejected;
    auto dlg = Editor();
    dlg->Translate();
    EXPECT_EQ(dlg->text.Lookup(1022)->text, QStringLiteral("Hallo alt"));
    // Nothing was added either: French stays absent, although its row was ticked before the dialog
    // was cancelled.
    EXPECT_EQ(dlg->text.Lookup(1023), nullptr);
    EXPECT_EQ(dlg->TextEdit()->toPlainText(), QStringLiteral("Hallo alt"));
    EXPECT_EQ(dlg->Marker(dlg->RowOf(1022)), QStringLiteral("!!!"));
}

TEST_F(EditorTest, AVersionTooLongForTheTextIsRefusedAndTheOthersTaken)
{
    TickRows({1, 2});
    auto dlg = Editor(12);  // "Hallo Welt" fits, "Bonjour le monde" does not
    dlg->Translate();
    EXPECT_EQ(dlg->text.Lookup(1022)->text, QStringLiteral("Hallo Welt"));
    // The French text has 16 characters against a limit of 12. It is refused as a whole and not
    // cut, and German with its 10 is still taken.
    EXPECT_EQ(dlg->text.Lookup(1023), nullptr);
    EXPECT_TRUE(messages.LastText().startsWith(QStringLiteral("CMultiString::Set: Text is too long (16 > 12)")))
        << messages.LastText().toStdString();
}

} // namespace
