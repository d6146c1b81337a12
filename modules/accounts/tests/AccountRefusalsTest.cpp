// Every write of the accounts module on a record the user may not change:
// the person form's save, the Accounts page of a group (new members,
// linking, removing, dropping, relation notes) and the geographic lists'
// cells, each tried on a record that is writable, in the user's group,
// locked, another user's, another group's, marked deleted or gone
// (tests/support/RefusalTable.h); a group or geographic record a colleague
// deletes, met by those commands, said gone once
// (tests/support/RecordGoneOnce.h).
#include "AccountsTestSupport.h"

#include "tests/support/RecordGoneOnce.h"
#include "tests/support/RefusalTable.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "core/CMultiString.h"
#include "facade/CDynDatabase.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace zq::accountstest;
using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

constexpr int AccountsPage = 41507, SearchList = 41515, CodeList = 41508;
constexpr int FullName = 10427;
constexpr unsigned NewPerson = 41512, AddExisting = 33062;
constexpr int NoteColumn = 8, CodeColumn = 9, CodeNameColumn = 5, DescriptionColumn = 5, GeoNameColumn = 1;
constexpr std::int64_t Members = 10405;

// The module's own texts of the rights rule.
constexpr RefusalTexts Group {"The record is locked.", "You may not change this record.", "The record is marked deleted.",
                              "This record no longer exists !"};
// Geographic records have no owner: they are the administrator's, an
// ordinary user is refused them.
constexpr RefusalTexts Unowned {nullptr, nullptr, "The record is marked deleted.", "This record no longer exists !",
                                "You may not change this record."};

class AccountRefusals : public zq::test::RefusalTableTest
{
protected:
    AccountRefusals()
        : RefusalTableTest(AccountsOptions(zq::test::ModuleHostOptions::Database::Embedded, zq::test::SeedStranger),
                           7800000)
    {
    }
    void SetUp() override
    {
        RefusalTableTest::SetUp();
        if (HasFatalFailure())
            return;
        const QVariant limit(100);
        host.Services()->SetOption(u"gridmax", &limit);
    }

    void Member(std::int64_t group, std::int64_t member) { zq::test::LinkRecords(host, group, member, Members); }
    QWidget* OpenPage(std::int64_t group)
    {
        page = zq::test::OpenRecordView(host, group, QStringLiteral("accountsPage"), AccountsPage);
        grid = page ? qobject_cast<CExtGrid*>(zq::win::dlgItem(page, 10000)) : nullptr;
        return grid ? page : nullptr;
    }
    bool Command(unsigned id) { return dynamic_cast<zq::win::CmdTarget*>(page)->onCommand(id); }
    // A group's page with a member listed and current.
    std::pair<std::int64_t, std::int64_t> PageWithMember()
    {
        const std::int64_t group = NewAccount(4), member = NewAccount(2);
        Member(group, member);
        if (!OpenPage(group) || grid->Data().FindRowByRegID(member) < 0)
            return {0, 0};
        grid->SetCurRow(grid->Data().FindRowByRegID(member));
        return {group, member};
    }
    zq::win::LRESULT EditCell(QWidget* view, int row, int column, const QString& text)
    {
        zq::grid::s_GridCellChange change;
        change.row = row;
        change.column = column;
        change.newText = text;
        return zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(view), zq::win::WM_GRID_CELLCHANGED,
                                reinterpret_cast<zq::win::WPARAM>(&change), 0);
    }
    // Drops the account on the page; with a source group it is moved out of
    // that group's page (Shift held).
    void Drop(std::int64_t account, std::int64_t source = 0)
    {
        zq::test::DropRecord(*grid, QStringLiteral("9%1").arg(account), 104,
                             source ? QStringLiteral("9%1").arg(source) : QString(), source ? Members : 0);
    }
    // The commands of a group's page that change the group: the write tried
    // on the group (for a move, on the group the account leaves).
    WriteAttempt NewMember()
    {
        const std::int64_t group = NewAccount(4);
        return WriteAttempt {OpenPage(group) ? group : 0, [this] { Command(NewPerson); }};
    }
    WriteAttempt AddExistingToGroup()
    {
        const std::int64_t group = NewAccount(4), person = NewAccount(2);
        dialogs.Choose(person);
        return WriteAttempt {OpenPage(group) ? group : 0, [this] { Command(AddExisting); }};
    }
    WriteAttempt DropOnGroup()
    {
        const std::int64_t group = NewAccount(4), person = NewAccount(2);
        return WriteAttempt {OpenPage(group) ? group : 0, [this, person] { Drop(person); }};
    }
    WriteAttempt MoveOutOfAnotherGroup()
    {
        const std::int64_t group = NewAccount(4), source = NewAccount(4), person = NewAccount(2);
        Member(source, person);
        return WriteAttempt {OpenPage(group) ? source : 0, [this, person, source] { Drop(person, source); }};
    }
    // A relation note typed on a group's page: the write tried on the group
    // or on its member.
    WriteAttempt RelationNote(bool onGroup)
    {
        const auto [group, member] = PageWithMember();
        const int row = member ? grid->Data().FindRowByRegID(member) : -1;
        return WriteAttempt {row >= 0 ? (onGroup ? group : member) : 0,
                             [this, row] { EditCell(page, row, NoteColumn, QStringLiteral("a note")); }};
    }
    // The code list of the geographic classification opened as the edition
    // asks for it, the place found by its code: the list's view and row.
    std::pair<QWidget*, int> CodeListRow(const s_GeographicClassification& place, const QString& typed)
    {
        s_DynMessage request {};
        request.type = DYNMSG_VIEW;
        request.key.id = CodeList;
        host.Broadcast(request);
        list = host.OpenView(CodeList);
        QLineEdit* code = nullptr;
        for (QLineEdit* e : list ? list->findChildren<QLineEdit*>() : QList<QLineEdit*>())
            if (zq::win::ctrlId(e) == 10415)
                code = e;
        QWidget* view = code ? code->parentWidget() : nullptr;
        grid = view ? qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000)) : nullptr;
        if (!grid)
            return {nullptr, -1};
        code->setText(typed);
        QMetaObject::invokeMethod(code, "returnPressed");
        return {view, grid->Data().FindRowByRegID(place.REG_ID)};
    }
    // A code typed over in the code list.
    WriteAttempt TypeCode()
    {
        const s_GeographicClassification place = NewPlace(QStringLiteral("77"), QStringLiteral("Seventy-seven"));
        const auto [view, row] = CodeListRow(place, QStringLiteral("77"));
        if (row < 0)
            return WriteAttempt {};
        return WriteAttempt {place.REG_ID, [this, view, row] { EditCell(view, row, CodeColumn, QStringLiteral("78")); }};
    }
    // A description typed in the search list (the one the menu opens).
    WriteAttempt TypeDescription()
    {
        const s_GeographicClassification place = NewPlace(QStringLiteral("88"), QStringLiteral("Eightyeight"));
        list = host.OpenView(SearchList);
        auto* text = list ? list->findChild<QLineEdit*>() : nullptr;
        QWidget* view = text ? text->parentWidget() : nullptr;
        grid = view ? qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000)) : nullptr;
        auto* column = view ? qobject_cast<CExtCombo*>(zq::win::dlgItem(view, 11017)) : nullptr;
        auto* find = view ? qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016)) : nullptr;
        if (!grid || !column || !find)
            return WriteAttempt {};
        text->setText(QStringLiteral("Eightyeight"));
        column->SelectItem(GeoNameColumn);
        find->click();
        const int row = grid->Data().FindRowByRegID(place.REG_ID);
        if (row < 0)
            return WriteAttempt {};
        return WriteAttempt {place.REG_ID,
                             [this, view, row] { EditCell(view, row, DescriptionColumn, QStringLiteral("far away")); }};
    }
    // A geographic classification named `name` with the code `code`.
    s_GeographicClassification NewPlace(const QString& code, const QString& name)
    {
        const std::int64_t language = host.Services()->GetActualLanguage();
        s_GeographicClassification row;
        row.CODE = code;
        CMultiString n(language, 1025);
        n.Set(language, name);
        EXPECT_EQ(host.Table<CDAOTabGeographicClassification>(81)->Add(host.Database(), row, language, &n, nullptr), 0);
        UpdateCacheNow(host.Facade());
        return row;
    }
    QWidget* page = nullptr;
    QWidget* list = nullptr;
};

TEST_F(AccountRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    const std::vector<WritePath> paths = {
        {"save the person form", zq::test::FormSaveRefusals,
         [&] {
             const std::int64_t person = NewAccount(2);
             return zq::test::SaveAttempt(
                 zq::test::OpenRecordView<CRecordFormView>(host, person, QStringLiteral("personAccountForm")), person,
                 FullName);
         }},
        {"new member of a group (its page)", Group, [&] { return NewMember(); }},
        {"add an existing account (the group)", Group, [&] { return AddExistingToGroup(); }},
        {"add an existing account (the account)", Group,
         [&] {
             const std::int64_t group = NewAccount(4), person = NewAccount(2);
             dialogs.Choose(person);
             return WriteAttempt {OpenPage(group) ? person : 0, [&] { Command(AddExisting); }};
         }},
        {"remove a member (the member)", zq::test::BatchRefusals,
         [&] {
             const auto [group, member] = PageWithMember();
             return WriteAttempt {member, [&] { Command(zq::frames::CmdDelete); }};
         }},
        {"remove a member (the group)", zq::test::RemovalRefusals,
         [&] {
             const auto [group, member] = PageWithMember();
             return WriteAttempt {member ? group : 0, [&] { Command(zq::frames::CmdDelete); }};
         }},
        {"drop an account on a group's page", Group, [&] { return DropOnGroup(); }},
        {"move an account out of another group (that group)", Group, [&] { return MoveOutOfAnotherGroup(); }},
        {"write a relation note (the group)", Group, [&] { return RelationNote(true); }},
        {"write a relation note (the member)", Group, [&] { return RelationNote(false); }},
        {"type a geographic code", Unowned, [&] { return TypeCode(); }},
        {"rename a place in the code list (its text dialog)", Unowned,
         [&] {
             const s_GeographicClassification place = NewPlace(QStringLiteral("79"), QStringLiteral("Seventy-nine"));
             const auto [view, row] = CodeListRow(place, QStringLiteral("79"));
             if (row < 0)
                 return WriteAttempt {};
             return WriteAttempt {place.REG_ID, [&, view, row] {
                                      // The host's text dialog answered with the new name.
                                      zq::host::views::SetDialogRunner([](QDialog& d) {
                                          if (auto* text = qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(&d, 1294)))
                                              text->setPlainText(QStringLiteral("Seventy-nine renamed"));
                                          if (auto* ok = qobject_cast<QPushButton*>(zq::win::dlgItem(&d, 1)))
                                              ok->click();
                                          return d.result();
                                      });
                                      EditCell(view, row, CodeNameColumn, QString());
                                      zq::host::views::SetDialogRunner(nullptr);
                                  }};
         }},
        {"type a geographic description", Unowned, [&] { return TypeDescription(); }},
    };
    zq::test::RunRefusalTable(host, paths, [&] { zq::test::CloseRecordWindows(host, {&list}); });
}

// A group a colleague deletes while its page is open (or, for a move, the
// group the account leaves), met by a command of the page: said gone once,
// in the one box; the group's window, told of the deletion later, says
// nothing more. So is a geographic record typed over in either list.
TEST_F(AccountRefusals, ACommandThatMeetsARemovedRecordSaysSoOnce)
{
    const std::vector<zq::test::GoneCommand> commands = {
        {"new member of a group (its page)", [&] { return NewMember(); }},
        {"add an existing account to a group", [&] { return AddExistingToGroup(); }},
        {"drop an account on a group's page", [&] { return DropOnGroup(); }},
        {"move an account out of another group", [&] { return MoveOutOfAnotherGroup(); }},
        {"write a relation note on a group's page", [&] { return RelationNote(true); }},
        {"type a geographic code", [&] { return TypeCode(); }},
        {"type a geographic description", [&] { return TypeDescription(); }},
    };
    zq::test::RunGoneOnceTable(host, commands, [&] { zq::test::CloseRecordWindows(host, {&list}); });
}

} // namespace
