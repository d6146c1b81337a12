// The record details: the users' dialog, the developers' dialog (modal and
// the one reused window), lookups by RID and by rID, the graph listing and
// the shares of the shown record.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/CRecordDetailsDlg.h"
#include "host/recordops/CSharesDlg.h"
#include "host/recordops/RecordInfo.h"

#include "core/SelectRow.h"
#include "ui/grid/CExtGrid.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

using namespace zq::recopstest;
using zq::host::recordops::ExistingRecordDetailsDialog;
using zq::host::recordops::ShowRecordInfo;

namespace {

// Drives ShowRecordInfo through its two forms and compares the controls, found by number, with
// rows written straight into the database. Modal runs pass through the fixture's dialog runner,
// where prepareDialog copies the texts while the dialog still exists; the kept developers' window
// is fetched with ExistingRecordDetailsDialog and operated by key presses and clicks. Row listings
// are diverted into the globals here by replacing the SelectRows slot. The developer switch, that
// slot and the kept windows outlive a test, so SetUp and TearDown put them back.
std::vector<QString> g_listed;
// Counted apart from the rows, so a test can tell one listing of many rows from several listings.
int g_selectCalls = 0;

// Takes the place of the row-selection slot: it shows nothing, adds the row texts to g_listed and
// returns 1 at once, so a listing cannot wait for a user.
int CaptureRows(QList<s_SelectRow>* rows, unsigned, unsigned, int)
{
    ++g_selectCalls;
    for (const s_SelectRow& row : *rows)
        g_listed.push_back(row.text);
    return 1;
}

// A control that is absent or of another kind fails the test but does not stop it; the empty text
// returned then takes part in the later comparisons.
QString Text(const QWidget* dialog, int id)
{
    const QWidget* w = zq::win::dlgItem(dialog, id);
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    ADD_FAILURE() << "no text control " << id;
    return {};
}

// sendEvent delivers the key before it returns, so the caller can check the result on the next
// line without running an event loop.
void PressEnter(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The ASSERT leaves only this helper: after a missing button the calling test goes on.
void Click(QWidget* dialog, int id)
{
    auto* button = qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class RecordInfoTest : public RecordOpsTest {
protected:
    void SetUp() override
    {
        RecordOpsTest::SetUp();
        zq::host::Context().developer = false;
        // The slot belongs to the service table shared by the whole process, so the previous
        // function is kept for TearDown to put back.
        m_select = zq::host::Services()->SelectRows;
        zq::host::Services()->SelectRows = CaptureRows;
        g_listed.clear();
        g_selectCalls = 0;
    }
    void TearDown() override
    {
        zq::host::recordops::ReleaseRecordInfoDialogs();
        // Shares windows opened modeless have no owner in the test. topLevelWidgets returns a list
        // of its own, so deleting while walking it does not disturb the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CSharesDlg*>(w))
                delete w;
        zq::host::Services()->SelectRows = m_select;
        zq::host::Context().developer = false;
        RecordOpsTest::TearDown();
    }
    // Mirrors the REG_ID that AddItem writes: row 95001 has the RID 10095001. The two must change
    // together.
    QString Rid(std::int64_t rID) { return QString::number(10000000 + rID); }
    QString UserName()
    {
        CDynDatabase& f = Facade();
        return f.m_tabAUser.GetDisplayValue(f.m_database, f.m_currentUserID, 1021, 0).GetText();
    }

private:
    decltype(s_DynServices::SelectRows) m_select = nullptr;
};

TEST_F(RecordInfoTest, UserDetailsShowTheStoredRow)
{
    const std::int64_t rID = AddItem("A rather long item name that is cut at 32");
    const std::string id = std::to_string(rID);
    Execute("UPDATE REGISTRATION SET CREATOR = " + std::to_string(Facade().m_currentUserID)
            + ", DATA_CHANGE = '2026-05-06 07:08:09' WHERE ID = " + id);
    // Filled only inside the runner, so the size check below also proves that a dialog came up.
    std::map<int, QString> shown;
    prepareDialog = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record details"));
        for (int control : {1787, 1788, 1789, 1645, 1790, 1791, 1792, 1294})
            shown[control] = Text(&dialog, control);
    };
    // The change above is not in the cache: the details read past it.
    ShowRecordInfo(rID, 0);

    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[1787], UserName());
    s_Registration stored;
    ASSERT_EQ(Facade().rID2RElem(rID, stored, false), 1);
    ASSERT_FALSE(stored.CREATE_TIME.IsNull());
    EXPECT_EQ(shown[1788], stored.CREATE_TIME.Format(TS_DATETIME));
    // "Last changed" is the database's own: a value written into it is not taken.
    ASSERT_FALSE(stored.DATA_CHANGE.IsNull());
    EXPECT_EQ(shown[1789], stored.DATA_CHANGE.Format(TS_DATETIME));
    // This is how the value written above would look in the display format; seeing it would mean
    // the update had kept its own time.
    EXPECT_NE(shown[1789], QStringLiteral("06.05.2026 07:08:09"));
    EXPECT_EQ(shown[1645], QStringLiteral("English"));
    EXPECT_EQ(shown[1790], QStringLiteral("Leaf"));
    EXPECT_TRUE(shown[1791].startsWith(QStringLiteral("w %1 : - : ").arg(UserName()))) << shown[1791].toStdString();
    // The first 32 characters, the last of them the space after "is", followed by three dots.
    EXPECT_EQ(shown[1792], QStringLiteral("A rather long item name that is ..."));
    EXPECT_EQ(shown[1294], Rid(rID));
    EXPECT_EQ(ExistingRecordDetailsDialog(), nullptr) << "the developers' dialog is not made while the switch is off";
}

TEST_F(RecordInfoTest, UserDetailsRefuseAVanishedRecord)
{
    const std::int64_t rID = AddItem("gone");
    // Only the registration goes; the T_ITEM row stays and the caches are not told, so the refusal
    // has to come from the stored registration.
    Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    ShowRecordInfo(rID, 0);
    EXPECT_TRUE(dialogTexts.empty()) << "no dialog with an empty row";
    EXPECT_EQ(messages.LastText(), QStringLiteral("This record no longer exists !"));

    // Without a record (the host's own command) the dialog opens empty.
    QString rid = QStringLiteral("unset");
    prepareDialog = [&](QDialog& dialog) { rid = Text(&dialog, 1294); };
    // With the developer switch off, even the second argument 1 goes through the dialog runner, or
    // the text would stay "unset".
    ShowRecordInfo(0, 1);
    EXPECT_EQ(rid, QString());
}

TEST_F(RecordInfoTest, DeveloperDetailsModalShowEveryColumn)
{
    zq::host::Context().developer = true;
    const std::int64_t rID = AddItem("Dev item");
    const std::string id = std::to_string(rID);
    // AddItem leaves CREATOR and LINK_REG_ID unset, so both get values here to have something to
    // show.
    Execute("UPDATE REGISTRATION SET CREATOR = " + std::to_string(Facade().m_currentUserID)
            + ", LINK_REG_ID = '4711', OWNER_PENDING = NULL WHERE ID = " + id);
    std::map<int, QString> shown;
    bool focused = false;
    prepareDialog = [&](QDialog& dialog) {
        for (int control : {1177, 1189, 1187, 1191, 1098, 1185, 1186, 1099, 1194, 1773, 1195, 1774, 1193, 1197,
                            1196, 1772, 1770, 1771, 1190, 1192})
            shown[control] = Text(&dialog, control);
        auto* rid = qobject_cast<QLineEdit*>(zq::win::dlgItem(&dialog, 1177));
        // Two empty texts would match here too; the check of 1177 below rules that out.
        focused = rid && rid->selectedText() == rid->text();
    };
    ShowRecordInfo(rID, 0);

    EXPECT_EQ(shown[1177], Rid(rID));
    EXPECT_EQ(shown[1189], QString::number(rID));
    EXPECT_EQ(shown[1187], QString::number(rID));
    EXPECT_EQ(shown[1191], QStringLiteral("4711"));
    EXPECT_EQ(shown[1098], QStringLiteral("T_ITEM"));
    EXPECT_EQ(shown[1185], QString());
    EXPECT_EQ(shown[1186], QString());
    EXPECT_EQ(shown[1099], QStringLiteral("English"));
    // 900 and 1 are the OID and OTYPE that AddItem registers; their names stand in brackets in
    // separate controls.
    EXPECT_EQ(shown[1194], QStringLiteral("900"));
    EXPECT_EQ(shown[1773], QStringLiteral("(Item)"));
    EXPECT_EQ(shown[1195], QStringLiteral("1"));
    EXPECT_EQ(shown[1774], QStringLiteral("(Leaf)"));
    EXPECT_EQ(shown[1193], QString());
    EXPECT_EQ(shown[1197], QStringLiteral("%1 (%2)").arg(UserName()).arg(Facade().m_currentUserID));
    EXPECT_TRUE(shown[1196].startsWith(QStringLiteral("w %1 : - : ").arg(UserName())));
    // These four are plain numbers matching what AddItem registered: mask 1, the current user,
    // group 0 and this database's ID.
    EXPECT_EQ(shown[1772], QStringLiteral("1"));
    EXPECT_EQ(shown[1770], QString::number(Facade().m_currentUserID));
    EXPECT_EQ(shown[1771], QStringLiteral("0"));
    EXPECT_EQ(shown[1190], QString::number(Facade().m_DBID));
    EXPECT_EQ(shown[1192], QStringLiteral("Dev item"));
    EXPECT_TRUE(focused) << "the RID starts selected";
    EXPECT_EQ(ExistingRecordDetailsDialog(), nullptr) << "a modal run does not use the kept window";
}

TEST_F(RecordInfoTest, DeveloperWindowIsReusedAndLooksUpByRidAndRowID)
{
    zq::host::Context().developer = true;
    const std::int64_t a = AddItem("first");
    const std::int64_t b = AddItem("second");

    // The second argument 1 asks for the window that stays open; it bypasses the dialog runner, so
    // prepareDialog and dialogAnswer have no effect on it.
    ShowRecordInfo(a, 1);
    CRecordDetailsDlg* window = ExistingRecordDetailsDialog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Text(window, 1192), QStringLiteral("first"));

    // A second call brings the same window, filled for the new record.
    ShowRecordInfo(b, 1);
    EXPECT_EQ(ExistingRecordDetailsDialog(), window);
    EXPECT_EQ(Text(window, 1192), QStringLiteral("second"));
    EXPECT_EQ(Text(window, 1189), QString::number(b));

    // Enter in the RID field looks the record up and keeps the window open.
    window->Field(1177)->setText(Rid(a));
    // In a QDialog, Enter can also press the default button, hence the check that the window is
    // still visible after the lookup.
    PressEnter(window->Field(1177));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Text(window, 1192), QStringLiteral("first"));
    // The public rid member has to follow the fields, as it tells which record the window stands
    // for.
    EXPECT_EQ(window->rid, Rid(a));

    // Enter in the row ID field converts it to its RID.
    window->Field(1189)->setText(QString::number(b));
    PressEnter(window->Field(1189));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Text(window, 1177), Rid(b));
    EXPECT_EQ(Text(window, 1192), QStringLiteral("second"));

    // Unknown or malformed entries are refused and leave the fields alone.
    struct Case {
        int field;
        int button;
        const char* text;
    };
    // Each field has its own lookup button: 1584 for the RID in 1177, 1585 for the row ID in 1189.
    // The entries cover a number without a record, text after digits, nothing at all and a
    // negative number.
    const Case cases[] = {{1177, 1584, "99999999999"}, {1177, 1584, "12 OR 1=1"}, {1177, 1584, ""},
                          {1189, 1585, "99999999999"}, {1189, 1585, "12abc"}, {1189, 1585, "-5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case expects the same message, so without clearing, a silent case would pass on
        // the message of the one before it.
        messages.Clear();
        window->Field(c.field)->setText(QString::fromLatin1(c.text));
        Click(window, c.button);
        EXPECT_EQ(messages.LastText(), QStringLiteral("RID not found"));
        // The edited field still holds the refused entry, so the checks read other controls and
        // the rid member, which must all stay on record b.
        EXPECT_EQ(Text(window, 1192), QStringLiteral("second"));
        EXPECT_EQ(Text(window, 1187), QString::number(b));
        EXPECT_EQ(window->rid, Rid(b));
    }
    // OK through Enter elsewhere does not close it.
    window->accept();
    // A plain QDialog would hide on accept; this one stays until button 2 is clicked.
    EXPECT_TRUE(window->isVisible());
    Click(window, 2);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(RecordInfoTest, DeveloperDetailsMarkDeletedRecords)
{
    zq::host::Context().developer = true;
    const std::int64_t rID = AddItem("marked");
    struct Case {
        int type;
        const char* deleted;
        const char* ownerDeleted;
    };
    // The type is a pair of bits: 1 sets the first mark, 2 the second, 3 both. Type 0 comes last
    // on purpose, since it shows that the reused window clears the marks left by 3.
    for (const Case& c : {Case{1, "X", ""}, Case{2, "", "X"}, Case{3, "X", "X"}, Case{0, "", ""}}) {
        SCOPED_TRACE(c.type);
        // No cache update follows, so the window has to show the type as stored.
        Execute("UPDATE REGISTRATION SET \"TYPE\" = " + std::to_string(c.type) + " WHERE ID = " + std::to_string(rID));
        ShowRecordInfo(rID, 1);
        CRecordDetailsDlg* window = ExistingRecordDetailsDialog();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Text(window, 1185), QString::fromLatin1(c.deleted));
        EXPECT_EQ(Text(window, 1186), QString::fromLatin1(c.ownerDeleted));
    }
}

TEST_F(RecordInfoTest, DeveloperButtonsListTheGraphAndOpenTheShares)
{
    zq::host::Context().developer = true;
    const std::int64_t rID = AddItem("graph");
    ShowRecordInfo(rID, 1);
    CRecordDetailsDlg* window = ExistingRecordDetailsDialog();
    ASSERT_NE(window, nullptr);

    Click(window, 1516);
    EXPECT_EQ(g_selectCalls, 1) << "listed through the row-selection slot";
    // AddItem gives the data row and the registration one number, and arg fills both places with
    // it: record 95010 reads "ID:95010, REG_ID: 95010".
    const QString own = QStringLiteral("TABLE: T_ITEM, ID:%1, REG_ID: %1").arg(rID);
    EXPECT_NE(std::find(g_listed.begin(), g_listed.end(), own), g_listed.end()) << own.toStdString();

    Click(window, 1371);
    std::vector<CSharesDlg*> shares;
    // The button hands back no window, so it is searched for among the top-level ones; exactly one
    // is right because TearDown deletes those of earlier tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CSharesDlg*>(w))
            shares.push_back(d);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_TRUE(shares[0]->modeless);
    EXPECT_TRUE(shares[0]->isVisible());
    ASSERT_EQ(shares[0]->Grid()->Data().RowCount(), 1);
    EXPECT_EQ(shares[0]->Grid()->Data().GetRow(0).rID, rID);
}

} // namespace
