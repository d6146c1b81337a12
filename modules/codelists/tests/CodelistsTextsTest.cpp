// Multi-language text columns, record references, table comments and the
// string search on the module test host: the real host services (its
// "International strings" dialog answered by a runner), the real facade and
// a scratch database reached through the project's ODBC driver. The module
// registers the CURRENCY table object; currencies are written by its Add.
#include "tests/support/ModuleTestHost.h"

#include "catalogue/CDAOTabCurrency.h"
#include "core/AppMessageBox.h"
#include "core/CMultiString.h"
#include "core/TextUtil.h"
#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CMultiEdit.h"
#include "ui/frames/EditMultiStringColumn.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

constexpr std::int64_t English = 1021, German = 1022, French = 1023;
constexpr std::int64_t String2Table = 69;

ModuleHostOptions Codebook()
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqCodebook")};
    return o;
}

// One step of the "International strings" dialog: the text to put into the
// shown version (nullopt: leave it), then OK or Cancel.
struct DialogStep {
    std::optional<QString> text;
    bool ok = true;
};

class CodelistsTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        currencies = host.Table<CDAOTabCurrency>(72);
        ASSERT_NE(currencies, nullptr) << "the module registers the CURRENCY object";
    }
    void TearDown() override { zq::host::views::SetDialogRunner({}); }

    CDynDatabase& F() { return host.Facade(); }
    std::int64_t Scalar(const QString& sql) { return F().m_database.SQL(sql, true); }

    // A new currency through the module's table object (registered in English).
    s_Currency AddCurrency(const QString& name)
    {
        s_Currency row;
        row.NAME = name;
        EXPECT_EQ(currencies->Add(F().m_database, &row, English), 0);
        // Code lists are not owned: their records are registered without a
        // language. These stand for records whose texts are English.
        F().m_database.ExecuteSQL(
            QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1021 WHERE ID = %1").arg(row.REG_ID), true);
        F().m_tabRegistration.DBLoad(F().m_database, row.REG_ID);
        return row;
    }
    std::int64_t Description(std::int64_t id)
    {
        return Scalar(QStringLiteral("SELECT COALESCE(DESCRIPTION, 0) FROM CURRENCY WHERE ID = %1").arg(id));
    }
    CMultiString Text(std::int64_t language, const QString& text, int maxLength = 10025)
    {
        CMultiString s(language, maxLength);
        if (!text.isEmpty())
            s.Set(language, text);
        return s;
    }
    // Answers the dialog with the steps in order; records what it showed.
    void AnswerDialog(std::vector<DialogStep> steps)
    {
        shown.clear();
        zq::host::views::SetDialogRunner([this, steps](QDialog& d) {
            auto* edit = qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(&d, 1294));
            EXPECT_NE(edit, nullptr);
            shown.push_back(edit ? edit->toPlainText() : QString());
            if (shown.size() > steps.size()) {
                d.reject();  // more openings than the test planned: end the loop
                return int(QDialog::Rejected);
            }
            const DialogStep& step = steps[shown.size() - 1];
            if (edit && step.text)
                edit->setPlainText(*step.text);
            auto* button = qobject_cast<QPushButton*>(zq::win::dlgItem(&d, step.ok ? 1 : 2));
            EXPECT_NE(button, nullptr);
            if (button)
                button->click();
            return d.result();
        });
    }

    ModuleTestHost host {Codebook()};
    CDAOTabCurrency* currencies = nullptr;
    std::vector<QString> shown;
};

} // namespace

TEST_F(CodelistsTexts, SaveMultiStringExtCases)
{
    const QString table = QStringLiteral("CURRENCY"), column = QStringLiteral("DESCRIPTION");
    const s_Currency euro = AddCurrency(QStringLiteral("Euro"));

    // Empty text into a NULL column: nothing written, 0.
    const std::int64_t strings = Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING2"));
    EXPECT_EQ(F().SaveMultiStringExt(table, euro.ID, column, 10025, Text(English, {})), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING2")), strings);

    // A first text creates the string and writes its ID.
    const std::int64_t first = F().SaveMultiStringExt(table, euro.ID, column, 10025, Text(English, "Money of Europe"));
    ASSERT_GT(first, 0) << host.Answers().LastText().toStdString();
    EXPECT_EQ(Description(euro.ID), first);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT REG_ID FROM STRING2 WHERE ID = %1").arg(first)), euro.REG_ID);

    // Editing keeps the ID; versions are written with it.
    CMultiString edited = Text(English, "Money of the Union");
    edited.Set(German, QStringLiteral("Geld der Union"));
    EXPECT_EQ(F().SaveMultiStringExt(table, euro.ID, column, 10025, edited), first);
    EXPECT_EQ(Description(euro.ID), first);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING_LOCAL2 WHERE STRING = %1").arg(first)), 1);

    // A wrong original language is refused and changes nothing.
    host.Answers().Clear();
    EXPECT_EQ(F().SaveMultiStringExt(table, euro.ID, column, 10025, Text(German, "Geld")), -1);
    EXPECT_TRUE(host.Answers().LastText().startsWith(QStringLiteral("SaveMultiString2: ")));
    EXPECT_EQ(Description(euro.ID), first);

    // A failure rolls back: the database and the caches stay as they were.
    F().m_database.ExecuteSQL(QStringLiteral("CREATE EXCEPTION ZQ_TEST_NO_LOCAL2 'refused'"), true);
    F().m_database.ExecuteSQL(QStringLiteral("CREATE TRIGGER ZQ_TEST_NO_LOCAL2 FOR STRING_LOCAL2 BEFORE INSERT AS BEGIN "
                                             "IF (NEW.\"LANGUAGE\" = 1023) THEN EXCEPTION ZQ_TEST_NO_LOCAL2; END"),
                              true);
    const s_Currency yen = AddCurrency(QStringLiteral("Yen"));
    CMultiString refused = Text(English, "Money of Japan");
    refused.Set(French, QStringLiteral("Argent du Japon"));
    host.Answers().Clear();
    EXPECT_EQ(F().SaveMultiStringExt(table, yen.ID, column, 10025, refused), -1);
    EXPECT_GE(host.Answers().Count(), 1);
    EXPECT_EQ(Description(yen.ID), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING2 WHERE REG_ID = %1").arg(yen.REG_ID)), 0);
    EXPECT_TRUE(F().m_database.NoTransPending());
    std::int64_t cached = 0;
    F().m_tabString2.ForEachCached([&](std::int64_t, const s_String& row) {
        cached += row.REG_ID == yen.REG_ID;
        return true;
    });
    EXPECT_EQ(cached, 0) << "no cached row of the rolled-back string";
    F().m_database.ExecuteSQL(QStringLiteral("DROP TRIGGER ZQ_TEST_NO_LOCAL2"), true);
    F().m_database.ExecuteSQL(QStringLiteral("DROP EXCEPTION ZQ_TEST_NO_LOCAL2"), true);

    // Empty text over a string: the column becomes NULL and the string goes.
    EXPECT_EQ(F().SaveMultiStringExt(table, euro.ID, column, 10025, Text(English, {})), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM CURRENCY WHERE ID = %1 AND DESCRIPTION IS NULL").arg(euro.ID)), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING2 WHERE ID = %1").arg(first)), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM STRING_LOCAL2 WHERE STRING = %1").arg(first)), 0);

    // Names that are not an ATABLE table and its column are refused.
    for (const auto& [t, c] : {std::pair {"CURRENCY", "NAME\" = 1 --"}, std::pair {"RDB$DATABASE", "DESCRIPTION"},
                               std::pair {"CURRENCY", "NO_SUCH"}}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(F().SaveMultiStringExt(QLatin1String(t), euro.ID, QLatin1String(c), 10025, Text(English, "x")), -1);
    }
    // A row that does not exist.
    host.Answers().Clear();
    EXPECT_EQ(F().SaveMultiStringExt(table, 987654321, column, 10025, Text(English, "x")), -1);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("SaveMultiStringExt: Updated record does not exist."));
}

TEST_F(CodelistsTexts, EditMultiStringColumnRefusesEmptyCancelsAndReopensAfterARefusedSave)
{
    const s_Currency euro = AddCurrency(QStringLiteral("Euro"));
    const QString table = QStringLiteral("CURRENCY"), column = QStringLiteral("DESCRIPTION");

    // Empty texts not allowed: OK with nothing is answered "String cannot be
    // empty." and the dialog comes again; then Cancel gives -1.
    AnswerDialog({{QString(), true}, {std::nullopt, false}});
    host.Answers().Clear();
    EXPECT_EQ(EditMultiStringColumn(table, column, euro.ID, String2Table, false, true), -1);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("String cannot be empty."));
    EXPECT_EQ(Description(euro.ID), 0);

    // A save the database refuses opens the dialog again with the text as
    // edited; the corrected text is saved.
    F().m_database.ExecuteSQL(QStringLiteral("CREATE EXCEPTION ZQ_TEST_BAD 'refused'"), true);
    F().m_database.ExecuteSQL(QStringLiteral("CREATE TRIGGER ZQ_TEST_BAD FOR STRING2 BEFORE INSERT AS BEGIN "
                                             "IF (NEW.FINGERPRINT_MD5 = '%1') THEN EXCEPTION ZQ_TEST_BAD; END")
                                  .arg(FingerprintMD5(QStringLiteral("bad"))),
                              true);
    AnswerDialog({{QStringLiteral("bad"), true}, {QStringLiteral("good"), true}});
    const std::int64_t saved = EditMultiStringColumn(table, column, euro.ID, String2Table, false, true);
    ASSERT_GT(saved, 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], QStringLiteral("bad")) << "the dialog came again with the text as edited";
    EXPECT_EQ(Description(euro.ID), saved);
    F().m_database.ExecuteSQL(QStringLiteral("DROP TRIGGER ZQ_TEST_BAD"), true);
    F().m_database.ExecuteSQL(QStringLiteral("DROP EXCEPTION ZQ_TEST_BAD"), true);

    // The next edit starts from the saved text; an allowed empty text removes it.
    AnswerDialog({{QString(), true}});
    EXPECT_EQ(EditMultiStringColumn(table, column, euro.ID, String2Table, true, false), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("good"));
    EXPECT_EQ(Description(euro.ID), 0);
    // No such row: nothing is opened.
    AnswerDialog({});
    EXPECT_EQ(EditMultiStringColumn(table, column, 987654321, String2Table, true, false), -1);
    EXPECT_TRUE(shown.empty());
}

namespace {

// A parent that counts the edit-change notices of its children.
class NoticeCounter : public QWidget, public zq::win::MsgTarget
{
public:
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_COMMAND_ID && (wParam >> 16) == CMultiEdit::NotifyChange)
            changes.push_back(int(wParam & 0xFFFF));
        return 0;
    }
    std::vector<int> changes;
};

void Key(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST_F(CodelistsTexts, MultiEditShowsTypesAndOpensTheDialog)
{
    NoticeCounter parent;
    auto* edit = new CMultiEdit(&parent);
    zq::win::setCtrlId(edit, 1234);
    EXPECT_TRUE(edit->isReadOnly()) << "nothing bound";

    // The original in another language than the actual one: read-only, the
    // actual language's version shown.
    CMultiString text(German, 1025);
    text.Set(German, QStringLiteral("Haus"));
    text.Set(English, QStringLiteral("House"));
    edit->SetText(&text, 1025, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), QStringLiteral("House"));

    // No version to show although there are versions: "(more...)".
    CMultiString other(German, 1025);
    other.Set(French, QStringLiteral("Maison"));
    edit->SetText(&other, 1025, false);
    EXPECT_EQ(edit->text(), QStringLiteral("(more...)"));

    // The original in the actual language: typing changes it and tells the parent.
    CMultiString own(English, 1025);
    own.Set(English, QStringLiteral("Hous"));
    edit->SetText(&own, 1025, false);
    EXPECT_FALSE(edit->isReadOnly());
    edit->setCursorPosition(4);
    Key(edit, Qt::Key_E, QStringLiteral("e"));
    EXPECT_EQ(own.Lookup(English)->text, QStringLiteral("House"));
    EXPECT_TRUE(edit->IsModified());
    EXPECT_EQ(parent.changes, std::vector<int> {1234});

    // F9 opens the dialog: Cancel changes nothing ...
    AnswerDialog({{QStringLiteral("ignored"), false}});
    Key(edit, Qt::Key_F9);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(own.Lookup(English)->text, QStringLiteral("House"));
    EXPECT_EQ(parent.changes.size(), 1u);
    // ... a double click with OK takes the edited text and tells the parent.
    AnswerDialog({{QStringLiteral("Home"), true}});
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &click);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(own.Lookup(English)->text, QStringLiteral("Home"));
    EXPECT_EQ(edit->text(), QStringLiteral("Home"));
    EXPECT_EQ(parent.changes.size(), 2u);

    // View-only: the dialog shows the text, nothing is taken back.
    edit->SetText(&own, 1025, true);
    EXPECT_TRUE(edit->isReadOnly());
    AnswerDialog({{std::nullopt, false}});
    Key(edit, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(shown.size(), 1u) << "a character typed into a read-only control opens the dialog";
    EXPECT_EQ(own.Lookup(English)->text, QStringLiteral("Home"));
    EXPECT_EQ(parent.changes.size(), 2u);
}

TEST_F(CodelistsTexts, RecordReferencesAndComments)
{
    const s_Currency euro = AddCurrency(QStringLiteral("Euro"));
    const std::int64_t description =
        F().SaveMultiStringExt(QStringLiteral("CURRENCY"), euro.ID, QStringLiteral("DESCRIPTION"), 10025,
                               Text(English, "Money of Europe"));
    ASSERT_GT(description, 0);

    // The currency row itself: nothing in its graph refers to it.
    std::vector<s_RecordReference> refs {{QStringLiteral("x"), QStringLiteral("y"), 1}};
    EXPECT_TRUE(F().GetRecordReferences(QStringLiteral("CURRENCY"), euro.ID, refs, false, 0));
    EXPECT_TRUE(refs.empty());

    // A row outside the record's graph: FALSE and the message, none when quiet.
    host.Answers().Clear();
    EXPECT_FALSE(F().GetRecordReferences(QStringLiteral("CURRENCY"), 987654321, refs, true, euro.REG_ID));
    EXPECT_EQ(host.Answers().Count(), 0);
    EXPECT_FALSE(F().GetRecordReferences(QStringLiteral("CURRENCY"), 987654321, refs, false, euro.REG_ID));
    ASSERT_EQ(host.Answers().Count(), 1);
    EXPECT_EQ(host.Answers().LastText(),
              QStringLiteral("GetRecordReferences: CDBObject error, table CURRENCY, row 987654321 not found in RID %1")
                  .arg(F().rID2RID(euro.REG_ID, true)));
    // A row without a record: FALSE.
    EXPECT_FALSE(F().GetRecordReferences(QStringLiteral("CURRENCY"), 987654321, refs, true, 0));

    // Comments: none gives an empty text; a kept one is read back.
    EXPECT_TRUE(F().GetTableComment(QStringLiteral("CURRENCY")).GetText().isEmpty());
    EXPECT_TRUE(F().m_database.GetTableColumnComment(QStringLiteral("CURRENCY"), QStringLiteral("NAME")).isEmpty());
    F().m_database.ExecuteSQL(QStringLiteral("COMMENT ON TABLE CURRENCY IS 'Currencies'"), true);
    F().m_database.ExecuteSQL(QStringLiteral("COMMENT ON COLUMN CURRENCY.NAME IS 'Name of the currency'"), true);
    EXPECT_EQ(F().GetTableComment(QStringLiteral("currency")).GetText(), QStringLiteral("Currencies"));
    EXPECT_EQ(F().m_database.GetTableColumnComment(QStringLiteral("CURRENCY"), QStringLiteral("name")),
              QStringLiteral("Name of the currency"));
    EXPECT_TRUE(F().GetTableComment(QStringLiteral("X' OR '1' = '1")).GetText().isEmpty()) << "names are bound";

    // Identity helpers.
    EXPECT_EQ(F().rID2OID(euro.REG_ID, true), 72);
    EXPECT_EQ(F().rID2OID(987654321, false), 0);
    CExtIDArray rIDs;
    rIDs.push_back(euro.REG_ID);
    rIDs.push_back(987654321);
    CExtStringArray rids;
    EXPECT_TRUE(F().rIDs2RIDs(rIDs, rids));
    ASSERT_EQ(rids.GetSize(), 1);
    EXPECT_EQ(rids[0], F().rID2RID(euro.REG_ID, true));
}

// The search routines as the module's searches call them: the pattern from
// the shared helper, bound, through the project's ODBC driver.
TEST_F(CodelistsTexts, StringSearchFindsTheTextAsTyped)
{
    std::vector<std::pair<QString, std::int64_t>> rows;
    for (const QString& name : {QStringLiteral("Łódź"), QStringLiteral("šuma"), QStringLiteral("50% off"),
                                QStringLiteral("500 off"), QStringLiteral("a_b"), QStringLiteral("axb")}) {
        const s_Currency c = AddCurrency(QStringLiteral("C"));
        const std::int64_t id = F().SaveMultiStringExt(QStringLiteral("CURRENCY"), c.ID, QStringLiteral("DESCRIPTION"),
                                                       10025, Text(English, name));
        ASSERT_GT(id, 0);
        rows.emplace_back(name, id);
    }
    struct Case {
        QString typed;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("š"), {QStringLiteral("šuma")}},
        {QStringLiteral("50%"), {QStringLiteral("50% off")}},
        {QStringLiteral("a_b"), {QStringLiteral("a_b")}},
        {QStringLiteral("ŁÓDŹ"), {}},  // only a-z are folded
        {QStringLiteral("OFF"), {QStringLiteral("50% off"), QStringLiteral("500 off")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CExtIDArray ids;
        ASSERT_TRUE(F().m_database.SQL(ids, QStringLiteral("SELECT ID FROM STRING2 WHERE STRING2LIKE(ID, 1021, ?) > 0"),
                                       true, {zq::db::StringLikePattern(c.typed)}));
        QStringList found;
        for (const auto& [name, id] : rows)
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                found << name;
        EXPECT_EQ(found, c.found);
    }
}
