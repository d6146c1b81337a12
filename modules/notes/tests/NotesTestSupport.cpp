// What the notes module's tests share.
#include "NotesTestSupport.h"

#include "catalogue/CDAOTabAUser.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zq::notestest {

// These helpers prepare a host, change its database and read or drive its windows. The three
// writers, for notes, owners and accounts, finish by refreshing the host's caches, so the program
// sees the new rows; Query reads through a session of its own and so sees only what was committed.
// The window helpers take plain widgets and reach controls by number. ChooseInMenus differs from
// the rest in that it returns first and acts later, from a timer.
zq::test::ModuleHostOptions NotesHost(zq::test::ModuleHostOptions::Database database)
{
    zq::test::ModuleHostOptions o;
    o.modules = {QStringLiteral("zqMemo")};
    o.database = database;
    // Only stored here; it captures nothing, so the options can outlive this call.
    o.seed = [](zq::fb::FbSession& s) {
        const std::string user = std::to_string(OtherUser);
        // The owner is the DB_ID of ABASE row 1010; without that row the SELECT yields nothing and
        // no user is added. Registration 880002 and user 880001 refer to each other.
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
                  "SELECT 880002, '1000880002', 'AUSER', DB_ID, 1, 110, " + user + ", " + user + ", 1, 0 FROM ABASE "
                  "WHERE ID = 1010");
        s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK) SELECT " + user
                  + ", 880002, 'OTHER', 'second user', 0, DB_ID, 1 FROM ABASE WHERE ID = 1010");
    };
    return o;
}

s_Note AddNote(zq::test::ModuleTestHost& host, const NoteFields& fields)
{
    s_Note note;
    note.SUBJECT = fields.subject;
    note.TEXT = fields.text;
    note.SET0 = fields.set0;
    note.REMIND_DATE = fields.remindDate;
    note.REMIND_TEXT = fields.remindText;
    note.DATE = CTimestamp(2024, 3, 1, 9, 0);
    CDAOTabNote* notes = host.Table<CDAOTabNote>(NoteTable);
    // ASSERT needs a function returning void, so a missing table is recorded as a failure and then
    // skipped by the test below; the caller still gets a note back.
    EXPECT_NE(notes, nullptr);
    if (notes) {
        EXPECT_EQ(notes->Add(host.Database(), &note, 1021, fields.kind), 0);
    }
    UpdateCacheNow(host.Facade());
    return note;
}

void SetOwner(zq::test::ModuleTestHost& host, std::int64_t rID, std::int64_t user, int umask)
{
    // The owner group is set to 0 on each call, whatever it was before.
    host.Execute("UPDATE REGISTRATION SET OWNERU = " + std::to_string(user) + ", OWNERG = 0, UMASK = "
                 + std::to_string(umask) + " WHERE ID = " + std::to_string(rID));
    UpdateCacheNow(host.Facade());
}

void AddPersonAccount(zq::test::ModuleTestHost& host, std::int64_t rID, const std::string& name)
{
    // For rID 7001 this stores the RID '97001', and the second insert uses account ID 507001. The
    // owner is the user with the lowest ID.
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                 "UMASK, \"TYPE\") SELECT " + std::to_string(rID) + ", '" + PersonAccountRid(rID)
                 + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010");
    host.Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(PersonAccountID(rID)) + ", "
                 + std::to_string(rID) + ", '" + name + "')");
    UpdateCacheNow(host.Facade());
}

int LinkCount(zq::test::ModuleTestHost& host, std::int64_t note, std::int64_t to, std::int64_t index)
{
    // Counts one direction only. COUNT(*) returns a row even when nothing matches, so stoi gets
    // "0" and not the empty text that Query gives for no rows.
    return std::stoi(Query(host, "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(note)
                                     + " AND LINK_REG_ID = " + std::to_string(to) + " AND REL_INDEX = " + std::to_string(index)));
}

std::int64_t CurrentUserAccount(zq::test::ModuleTestHost& host)
{
    CDynDatabase& f = host.Facade();
    const s_AUser user = f.m_tabAUser.Get(f.m_database, f.GetCurrentUserID());
    return user.ACCOUNT_RID.isEmpty() ? 0 : f.RID2rID(user.ACCOUNT_RID, true);
}

CItemFormView* ViewIn(QWidget* window)
{
    if (!window)
        return nullptr;
    // findChild searches descendants only, so the window itself has to be tried first.
    if (auto* view = qobject_cast<CItemFormView*>(window))
        return view;
    return window->findChild<CItemFormView*>();
}

CExtGrid* GridOf(QWidget* view)
{
    return qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10001));
}

bool Command(QWidget* view, unsigned id)
{
    // A null view, or one without the command interface, counts as not having taken the command.
    auto* target = dynamic_cast<zq::win::CmdTarget*>(view);
    return target && target->onCommand(id);
}

zq::win::CmdState CommandState(QWidget* view, unsigned id, bool* owned)
{
    zq::win::CmdState state;
    auto* target = dynamic_cast<zq::win::CmdTarget*>(view);
    // The view writes into state; if it has no command interface, state keeps its defaults, and
    // owned lets the caller tell the two apart.
    const bool mine = target && target->onCommandState(id, state);
    if (owned)
        *owned = mine;
    return state;
}

std::vector<std::int64_t> RowRIDs(CExtGrid& grid)
{
    std::vector<std::int64_t> out;
    for (int r = 0; r < grid.Data().RowCount(); ++r)
        out.push_back(grid.Data().GetRow(r).rID);
    return out;
}

QString CellText(CExtGrid& grid, int row, int column)
{
    // A column's position can differ from its definition index, and a negative one gives an empty
    // text. GetCellText is addressed one higher in both directions: row 0 at position 2 is read as
    // (1, 3).
    const int p = grid.Column(column).position;
    return p < 0 ? QString() : grid.GetCellText(row + 1, p + 1);
}

void SelectRIDs(CExtGrid& grid, const std::vector<std::int64_t>& rIDs)
{
    // Old checks are cleared first, so that exactly the given rows end up selected. Each rID must
    // be in the grid, because FindRowByRegID gives -1 for an absent one.
    for (int r = 0; r < grid.Data().RowCount(); ++r)
        grid.SetCheck(r, 0, 0);
    for (const std::int64_t rID : rIDs)
        grid.SetCheck(grid.Data().FindRowByRegID(rID), 0, 1);
    if (!rIDs.empty())
        grid.SetCurRow(grid.Data().FindRowByRegID(rIDs.front()));
}

// Call it before the step that opens the menu: it returns at once, and its timer also fires inside
// the event loop of an open menu.
void ChooseInMenus(const QStringList& path)
{
    auto* timer = new QTimer(qApp);
    // The lambda runs after this function has returned, so it shares ownership of the counter and
    // the clock.
    auto step = std::make_shared<int>(0);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, step, clock, path] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The five seconds run from the call and cover the whole path. Giving up closes the active
        // popup but records no failure, so the caller has to check the effect of the command.
        if (*step >= path.size() || clock->elapsed() > 5000) {
            if (menu)
                menu->close();
            timer->deleteLater();
            return;
        }
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            // The text must match in full, including any "&", and only the last item may lack a
            // submenu: for a path of two, the first must open a submenu and the second must not.
            if (action->text() != path[*step] || (action->menu() == nullptr) != (*step + 1 == path.size()))
                continue;
            menu->setActiveAction(action);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Counted before the key is sent, since Return can start a nested event loop in which
            // this timer fires again; it must then look for the next item and not press the same
            // one twice.
            ++*step;
            if (*step == path.size())
                timer->deleteLater();
            QApplication::sendEvent(menu, &enter);
            return;
        }
    });
    timer->start(10);
}

std::string Query(zq::test::ModuleTestHost& host, const std::string& sql)
{
    auto session = host.Scratch().attach();
    const std::vector<std::string> column = session.queryColumn(sql);
    // Of several rows only the first is returned, and no row at all gives an empty text as well.
    return column.empty() ? std::string() : column.front();
}

} // namespace zq::notestest
