// Every write of the code-lists module on a record the user may not change:
// the code lists' cells (a special string's name in the host's text
// dialog among them), the index-list form and its elements, the shares
// (Active, the share dialog, a new share filed under a record) and the
// translation dialog, each tried on a record that is writable, in the
// user's group, locked, another user's, another group's, marked deleted or
// gone (tests/support/RefusalTable.h). Code lists, languages and index
// lists have no owner: they are the administrator's, who is refused only a
// record marked deleted or gone; an ordinary user is refused every one.
#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordRefusals.h"
#include "tests/support/RecordGoneOnce.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/RefusalTable.h"

#include "catalogue/CDAOTabCurrency.h"
#include "catalogue/CDAOTabLindex.h"
#include "catalogue/CDAOTabString.h"
#include "core/CMultiString.h"
#include "core/TextUtil.h"
#include "facade/CDynDatabase.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "protocol/DynMessageTables.h"
#include "ui/CExtList.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

// These are control IDs that Item() looks up in an open list or dialog. They are not unique across
// windows: 10001 is the grid of a list and also the language table of the translation dialog
// (TrGrid).
constexpr int IdGrid = 10001, IdSearchText = 10706, IdDescription = 10178;
// Column numbers of the grids. TypeInCell and the special-string path turn them into a place on
// screen through Column(n).position, while ShareActive goes into the change notice as it is.
constexpr int LanguageName = 3, CurrencyName = 5, ShareActive = 5, SpecialName = 4;
constexpr int MultiText = 1294;
constexpr int LindexName = 10007, LindexList = 10009, LindexDelete = 10011;
constexpr int TrGrid = 10001, TrStatus = 10455, TrEditor = 10294;
constexpr int CmdAddShare = 1524;
constexpr std::int64_t CommonTable = 102;

// Owned records (shares, translations) and their texts.
constexpr RefusalTexts ShareActiveTexts {"The record is locked. The change is not saved.",
                                         "You may not change this record. The change is not saved.",
                                         "The record is marked deleted. The change is not saved.",
                                         "The entry no longer exists."};
// Used by two paths: the OK of an existing share, and a new share filed under a task, where the
// refusal concerns the task and not the share.
constexpr RefusalTexts ShareDialog {"The record is locked. The entry is not saved.",
                                    "You may not change this record. The entry is not saved.",
                                    "The record is marked deleted. The entry is not saved.",
                                    "This record no longer exists !"};
constexpr RefusalTexts TranslationDialog {"The record is locked. The translation is not saved.",
                                          "You may not change this record. The translation is not saved.",
                                          "The record is marked deleted. The translation is not saved.",
                                          "This record no longer exists !"};
// Records without owner.
constexpr RefusalTexts UnownedCells {nullptr, nullptr, "Record is marked deleted", "This record no longer exists !",
                                     zq::test::AdministratorsRecord};
// The first two texts, for a locked record and for one the user may not change, are null because a
// record without owner has no such case for the administrator. The fifth is what an ordinary user
// gets.
constexpr RefusalTexts UnownedForm {nullptr, nullptr, "The record is marked deleted. The changes are not saved.",
                                    "This record no longer exists !",
                                    "You may not change this record. The changes are not saved. Only the database "
                                    "administrator changes it."};

// Gives null for a null root, a missing control and a control of another class alike, so one null
// test in the caller covers a window that failed to open as well as a wrong ID.
template <class W = QWidget>
W* Item(QWidget* root, int id)
{
    return root ? qobject_cast<W*>(zq::win::dlgItem(root, id)) : nullptr;
}

// Each write path is built in two steps. A preparing method creates the record, opens its window
// and returns a WriteAttempt with the registration ID and the action; the action runs later, once
// the record has been put into the case under test. An empty WriteAttempt means the preparation
// failed. The helpers share list, view and grid, so a path must call OpenList before it touches
// the grid. GoogleTest builds a new fixture for each test, which gives each its own host and
// restarts the record numbers.
class CodelistRefusals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ModuleHostOptions o;
        o.modules = {QStringLiteral("zqCodebook"), QStringLiteral("zqTodo")};
        o.seed = zq::test::SeedStranger;
        host = std::make_unique<zq::test::ModuleTestHost>(o);
        // A fatal failure here keeps the test body from running, so the paths need not check the
        // host themselves.
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        // Views the edition does not ask for, asked for and placed as an edition would.
        for (const int view : {39004, 39006, 39007, 39008, 39009, 39011})
            host->Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, view));
        // The first two numbers of a place are the pair a record is registered with. Translation()
        // passes 88 and 1 to GenerateRegID, and Task() writes OID 35 with OTYPE 2, so the shares
        // pane 39008 belongs to a task's window.
        for (const s_DynViewPlace place : {s_DynViewPlace {88, 1, 39006}, s_DynViewPlace {CommonTable, 1, 39007},
                                           s_DynViewPlace {35, 2, 39008}})
            host->Services()->AddViewPlace(&place);
    }

    CDynDatabase& F() { return host->Facade(); }
    CExtDatabase& Db() { return host->Database(); }
    std::string Id(std::int64_t n) { return std::to_string(n); }

    // A registered row of a table without owners: REGISTRATION (OWNER this
    // database, UMASK 0, no owner) and the row of `table` with `columns`.
    std::int64_t Unowned(const std::string& table, int oid, const std::string& columns, const std::string& values)
    {
        // The row's own ID is the registration ID plus 100000, and callers rebuild it that way to
        // find the row in a grid. The first record gets rID 7900001, row ID 8000001 and REG_ID
        // text '1007900001'. Task() draws on the same counter, so registrations do not collide.
        const std::int64_t rID = ++next, id = rID + 100000;
        // DB_ID is read from the ABASE row 1010. Without that row the SELECT yields nothing and no
        // registration is written.
        host->Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT " + Id(rID)
                      + ", '" + Id(1000000000 + rID) + "', '" + table + "', DB_ID, 1, " + std::to_string(oid)
                      + ", 0, 0 FROM ABASE WHERE ID = 1010");
        // REG_ID of the table row holds the registration's numeric ID, not the long text written
        // above. The values go into the SQL as they are, so the caller quotes its texts and keeps
        // them in the order of the columns.
        host->Execute("INSERT INTO \"" + table + "\" (ID, REG_ID, " + columns + ") VALUES (" + Id(id) + ", " + Id(rID)
                      + ", " + values + ")");
        // The rows were written by plain SQL, past the facade's table objects, so the cache has to
        // be brought up to date before a window looks for them.
        UpdateCacheNow(F());
        return rID;
    }
    // Sets list, view and grid together and returns null if the window has no grid. In that case
    // list may still be set, so CloseWindows can close what was opened.
    QWidget* OpenList(int viewID)
    {
        list = host->OpenView(viewID);
        view = list ? zq::frames::FirstViewIn(list) : nullptr;
        grid = Item<CExtGrid>(list, IdGrid);
        // The rows written since the list was open last come with a refresh.
        if (view)
            zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(view), zq::win::WM_COMMAND_ID, zq::frames::CmdRefresh, 0);
        return grid ? list : nullptr;
    }
    // Types into the cell's editor and commits it as Enter does.
    void TypeInCell(std::int64_t key, int column, const QString& text)
    {
        // The row is looked up when the text is typed, not when the path is prepared. BeginEdit
        // counts from one where FindRow and position count from zero: data row 0 at position 0 is
        // cell 1, 1.
        const int row = grid->Data().FindRow(key);
        grid->BeginEdit(row + 1, grid->Column(column).position + 1, false, grid->CtrlId(), zq::grid::EditByEnter);
        // A cell may open a one-line or a multi-line editor. With neither, nothing is typed and
        // the edit is still ended.
        if (auto* line = qobject_cast<QLineEdit*>(grid->Editor()))
            line->setText(text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(grid->Editor()))
            plain->setPlainText(text);
        grid->EndEdit();
        grid->CancelEdit();  // an editor a refusal left open
    }
    // The share starts out active, which the path that switches it off depends on. The row is
    // returned after Add because callers need its ID for the grid and its REG_ID for the attempt.
    s_Common Share(const QString& text)
    {
        s_Common row;
        row.TEXT = text;
        row.SET0 = COMMON_ACTIVE;
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions work only in functions that
        // return void.
        EXPECT_EQ(F().m_tabCommon.Add(Db(), &row, COMMON_TYPE_SHARE), 0);
        UpdateCacheNow(F());
        return row;
    }
    // A task of the first user, whose window shows the shares pane.
    std::int64_t Task()
    {
        const std::int64_t rID = ++next;
        // The owner is the user with the smallest ID and UMASK is 1, unlike the rows of Unowned(),
        // which name no owner and have UMASK 0.
        host->Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                      "OWNERG, UMASK, \"TYPE\") SELECT " + Id(rID) + ", '" + Id(1000000000 + rID)
                      + "', 'TASK', 1021, DB_ID, 2, 35, 0, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010");
        host->Execute("INSERT INTO TASK (ID, REG_ID, SUBJECT, \"DATE\", DURATION, REMIND, \"TYPE\", PRIORITY, SET0, "
                      "REC_TYPE, REC_EVERY) VALUES (" + Id(rID + 100000) + ", " + Id(rID)
                      + ", 'Pane task', '2026-03-10 09:00:00', 30, 15, 0, 1, 0, 0, 1)");
        UpdateCacheNow(F());
        return rID;
    }
    s_Translation Translation()
    {
        s_Translation t;
        t.REG_ID = F().m_tabRegistration.GenerateRegID(Db(), 88, 1, 1021);
        t.NAME = QStringLiteral("Close the window");
        // The fingerprint is computed from NAME, so NAME must be set first.
        t.FINGERPRINT_MD5 = FingerprintMD5(t.NAME);
        t.CONTEXT = 9;
        t.DESTINATION_LANG.push_back(QStringLiteral("de"));
        EXPECT_EQ(F().m_tabTranslation.Add(Db(), &t), 0);
        UpdateCacheNow(F());
        return t;
    }
    // A new language in the languages' list, and its name typed over.
    WriteAttempt RenameLanguage()
    {
        const std::int64_t rID = Unowned("LANGUAGE_DOMAIN", 30, "\"DOMAIN\", NAME, ACTIVE", "'xx', 'Xish', 1");
        // The grid is keyed by the row's ID, while the attempt below carries the registration ID.
        // A language the list does not show ends the preparation here.
        if (!OpenList(39000) || grid->Data().FindRow(rID + 100000) < 0)
            return WriteAttempt {};
        // The action outlives this call, so it takes rID by value. A reference to the local would
        // dangle.
        return WriteAttempt {rID, [this, rID] { TypeInCell(rID + 100000, LanguageName, QStringLiteral("Renamed")); }};
    }
    // A share changed in its dialog, and OK: the case made once the dialog
    // has read the share.
    WriteAttempt SaveShare()
    {
        const s_Common share = Share(QStringLiteral("dialog share"));
        WriteAttempt attempt {share.REG_ID};
        // actAround instead of a plain action, because the case has to be made in the middle of
        // it: after the dialog has opened and before OK. The path receives makeCase and decides
        // when to call it.
        attempt.actAround = [this, share](const std::function<void()>& makeCase) {
            // The handler is set up before OpenRecord brings up the dialog. It may hold makeCase
            // by reference because it runs while this call is still going on.
            zq::test::whenModal([&](QDialog* d) {
                makeCase();
                Item<QPlainTextEdit>(d, IdDescription)->setPlainText(QStringLiteral("changed"));
                zq::test::pressOk(d);
                // A refused OK leaves the dialog open. Rejecting it lets OpenRecord return, so the
                // next case can start.
                if (d->isVisible())
                    d->reject();
            });
            host->OpenRecord(share.REG_ID);
        };
        return attempt;
    }
    // A translation typed in its dialog, and OK: the case made once the
    // dialog has read the translation.
    WriteAttempt SaveTranslation()
    {
        const s_Translation t = Translation();
        WriteAttempt attempt {t.REG_ID};
        attempt.actAround = [this, t](const std::function<void()>& makeCase) {
            zq::test::whenModal([&](QDialog* d) {
                makeCase();
                auto* status = Item<QListWidget>(d, TrStatus);
                status->setCurrentRow(2);
                // setCurrentRow does not emit itemClicked, which Qt sends for a mouse click, so
                // the signal is sent by hand for whatever listens to it.
                emit status->itemClicked(status->currentItem());
                auto* languages = Item<QTableWidget>(d, TrGrid);
                // item() is null for a cell that was never filled, hence the test before its text
                // is read. The row is found by its text, so the order of the languages does not
                // matter.
                for (int r = 0; r < languages->rowCount(); ++r)
                    if (languages->item(r, 1) && languages->item(r, 1)->text() == QStringLiteral("Deutsch"))
                        languages->setCurrentCell(r, 1);
                Item<QPlainTextEdit>(d, TrEditor)->setPlainText(QStringLiteral("Fenster schließen"));
                if (auto* ok = Item<QPushButton>(d, 1))
                    ok->click();
                if (d->isVisible())
                    d->reject();
            });
            host->OpenRecord(t.REG_ID);
        };
        return attempt;
    }
    void CloseWindows() { zq::test::CloseRecordWindows(*host, {&list}); }

    std::unique_ptr<zq::test::ModuleTestHost> host;
    // Borrowed pointers into the list window that OpenList opened last. They say nothing about a
    // window that has been closed since, so each path that uses a list opens it anew.
    QWidget* list = nullptr;
    CFrameView* view = nullptr;
    CExtGrid* grid = nullptr;
    // Last registration number given out. It is raised before use, so the first one is 7900001.
    std::int64_t next = 7900000;
};

TEST_F(CodelistRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    // Shared by the two index-list paths, each of which sets it while preparing. Their actions
    // hold it by reference, so it is declared here, where it outlives the whole run, and not
    // inside the preparing lambda.
    CRecordFormView* form = nullptr;
    const std::vector<WritePath> paths = {
        {"rename a language", UnownedCells, [&] { return RenameLanguage(); }},
        {"rename a currency", UnownedCells,
         [&] {
             // Written through the module's currency object, which keeps the rows the list shows.
             s_Currency row;
             row.NAME = QStringLiteral("XXC");
             if (host->Table<CDAOTabCurrency>(72)->Add(Db(), &row, 1021) != 0 || !OpenList(39004)
                 || grid->Data().FindRow(row.ID) < 0)
                 return WriteAttempt {};
             // row is copied because it is a local of the preparing lambda, which has returned by
             // the time the action runs.
             return WriteAttempt {row.REG_ID, [&, row] { TypeInCell(row.ID, CurrencyName, QStringLiteral("XYC")); }};
         }},
        {"rename a special string", UnownedCells,
         [&] {
             CMultiString name(1021, 1025);
             name.Set(1021, QStringLiteral("renamed special"));
             s_Specials row;
             if (F().m_tabSpecials.Add(Db(), &row, 1021, &name) != 0 || !OpenList(39011))
                 return WriteAttempt {};
             UpdateCacheNow(F());
             // The list is searched for the new string before its row is looked up, as FindRow can
             // find only what the grid holds. Setting the text alone does not press Return, so the
             // key is sent as well.
             Item<QLineEdit>(list, IdSearchText)->setText(QStringLiteral("renamed special"));
             QTest::keyClick(Item<QLineEdit>(list, IdSearchText), Qt::Key_Return);
             const int gridRow = grid->Data().FindRow(row.ID);
             if (gridRow < 0)
                 return WriteAttempt {};
             return WriteAttempt {row.REG_ID, [this, gridRow] {
                                      // The host's text dialog answered with the new name.
                                      zq::host::views::SetDialogRunner([](QDialog& d) {
                                          if (auto* text = Item<QPlainTextEdit>(&d, MultiText))
                                              text->setPlainText(QStringLiteral("special renamed"));
                                          if (auto* ok = Item<QPushButton>(&d, 1))
                                              ok->click();
                                          return d.result();
                                      });
                                      grid->BeginEdit(gridRow + 1, grid->Column(SpecialName).position + 1, false,
                                                      grid->CtrlId(), zq::grid::EditByEnter);
                                      // Takes the runner away again, so that it does not answer
                                      // the dialogs of later cases.
                                      zq::host::views::SetDialogRunner(nullptr);
                                  }};
         }},
        {"save the index-list form", UnownedForm,
         [&] {
             const std::int64_t rID = Unowned("LINDEX", 67, "NAME, LINDEX", "'Sizes', 7");
             form = zq::test::OpenRecordView<CRecordFormView>(*host, rID, QStringLiteral("lindexForm"));
             auto* name = Item<QLineEdit>(form, LindexName);
             if (!name)
                 return WriteAttempt {};
             // Typed key by key: QLineEdit emits textEdited for keys but not for setText, and the
             // form has to notice that the user changed something.
             QTest::keyClicks(name, QStringLiteral(" large"));
             // If the form did not take the typing as a change, the attempt carries ID 0 instead
             // of the record. Saving an unchanged form would prove nothing about a refusal.
             return WriteAttempt {form->IsModified() ? rID : 0, [&] { form->onCommand(zq::frames::CmdSave); }};
         }},
        {"delete an index-list element", UnownedCells,
         [&] {
             const std::int64_t rID = Unowned("LINDEX", 67, "NAME, LINDEX", "'Sizes', 8");
             // The element has an ID of its own, 200000 above the registration, but shares the
             // REG_ID of its index list. The case is therefore made on the list's registration,
             // and the deletion of the element has to respect it.
             const std::int64_t element = rID + 200000;
             host->Execute("INSERT INTO LINDEX_ELEM (ID, REG_ID, LINDEX, \"VALUE\", NAME) VALUES (" + Id(element) + ", "
                           + Id(rID) + ", " + Id(rID + 100000) + ", 1, 'small')");
             // Unowned() updated the cache before the element was written, so it is updated once
             // more.
             UpdateCacheNow(F());
             form = zq::test::OpenRecordView<CRecordFormView>(*host, rID, QStringLiteral("lindexForm"));
             auto* elements = Item<CExtList>(form, LindexList);
             // Delete acts on the selected element, so an element that cannot be selected ends the
             // preparation.
             if (!elements || !elements->SelectKey(element))
                 return WriteAttempt {};
             return WriteAttempt {rID, [&] { Item<QPushButton>(form, LindexDelete)->click(); }};
         }},
        {"switch a share off", ShareActiveTexts,
         [&] {
             const s_Common share = Share(QStringLiteral("switched share"));
             if (!OpenList(39009))
                 return WriteAttempt {};
             Item<QLineEdit>(list, IdSearchText)->setText(QStringLiteral("switched"));
             QTest::keyClick(Item<QLineEdit>(list, IdSearchText), Qt::Key_Return);
             const int row = grid->Data().FindRow(share.ID);
             if (row < 0)
                 return WriteAttempt {};
             return WriteAttempt {share.REG_ID, [&, row] {
                                      // The view is told of the change directly, without opening
                                      // an editor. The message carries the address of this local,
                                      // which is valid until sendMsg returns.
                                      zq::grid::s_GridCellChange change {};
                                      change.row = row;
                                      change.column = ShareActive;
                                      change.newValue = zq::grid::GridValue::FromInt(0);
                                      zq::win::sendMsg(view, zq::win::WM_GRID_CELLCHANGED,
                                                       reinterpret_cast<zq::win::WPARAM>(&change), 0);
                                  }};
         }},
        {"save a share in its dialog", ShareDialog, [&] { return SaveShare(); }},
        {"new share for a record (its pane)", ShareDialog,
         [&] {
             const std::int64_t task = Task();
             QWidget* shown = zq::test::OpenRecordView(*host, task, QString(), 39008);
             CFrameView* shares = nullptr;
             // The pane may appear after the window does, so the search is repeated until it is
             // found. It goes through the whole top-level window and compares class names, which
             // spares this test the pane's header.
             zq::test::WaitFor([&] {
                 for (CFrameView* v : shown ? shown->window()->findChildren<CFrameView*>() : QList<CFrameView*>())
                     if (QLatin1String(v->metaObject()->className()) == QLatin1String("zq::codelists::CCommonChildView"))
                         shares = v;
                 return shares != nullptr;
             });
             if (!shares)
                 return WriteAttempt {};
             // The attempt names the task, not a share: no share exists yet, and it is the record
             // it would be filed under that refuses it.
             WriteAttempt attempt {task};
             attempt.actAround = [shares](const std::function<void()>& makeCase) {
                 zq::test::whenModal([&](QDialog* d) {
                     makeCase();
                     zq::test::pressOk(d);
                     if (d->isVisible())
                         d->reject();
                 });
                 shares->onCommand(CmdAddShare);
             };
             return attempt;
         }},
        {"save a translation in its dialog", TranslationDialog, [&] { return SaveTranslation(); }},
    };
    // The lambdas above hold locals of this test by reference, which is sound because the whole
    // table is run before the test returns.
    zq::test::RunRefusalTable(*host, paths, [&] { CloseWindows(); });
}

// A language a colleague removes while its list shows it: typing its name
// over says it is gone once, in the one box, and the notices of the removal
// say nothing more; so does the OK of a share's or a translation's dialog
// whose record was removed while it was open.
TEST_F(CodelistRefusals, ACommandThatMeetsARemovedRecordSaysSoOnce)
{
    // The same preparing methods as in the refusal table, so both tests drive the same writes.
    // Here the record is removed in each case and the number of messages counts.
    const std::vector<zq::test::GoneCommand> commands = {
        {"rename a language", [&] { return RenameLanguage(); }},
        {"save a share in its dialog", [&] { return SaveShare(); }},
        {"save a translation in its dialog", [&] { return SaveTranslation(); }},
    };
    zq::test::RunGoneOnceTable(*host, commands, [&] { CloseWindows(); });
}

} // namespace
