// The test views over the relation views and the SQL that seeds them.
#include "RelViewsFixture.h"

#include "catalogue/RowReader.h"
#include "facade/CDynDatabase.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "protocol/DynProtocol.h"
#include "core/CIniFile.h"
#include "tests/support/ModuleTestHost.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QLabel>
#include <QPushButton>

namespace zq::relviews {

// Seeds accounts and links by SQL and supplies small views that let tests watch the relation views
// at work. A test passes a seed function to MakeHost, starts the host, registers the views and
// opens them; the frame then joins the account tree to the member list. Records are known by
// number and by a text, "9" followed by the number (73001 becomes "973001"), and the SQL helpers
// must write that same form. The views count calls and notices in public members, which tests read
// afterwards.
std::string Rid(std::int64_t rID)
{
    return "9" + std::to_string(rID);
}

QString RidOf(std::int64_t rID)
{
    return QString::fromStdString(Rid(rID));
}

namespace {
// Records of this database, owned by its first administrator (the login of the tests).
const std::string ThisDatabase = "(SELECT CAST(\"VALUE\" AS INTEGER) FROM AOPTION WHERE NAME = 'DBID')";
// Bracketed so that it can stand where a value is expected inside a larger statement; the database
// works it out when the statement runs.
const std::string Administrator = "(SELECT MIN(ID) FROM AUSER)";
} // namespace

// Writes two rows: the registration under rID, then the account that points to it through REG_ID.
// The account's own ID is rID + 500000, so record 73001 has account row 573001. The OID 104 is the
// AccountTable of the header.
void AddAccount(zq::fb::FbSession& s, std::int64_t rID, const std::string& name, int kind)
{
    const std::string id = std::to_string(rID);
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (" + id + ", '" + Rid(rID) + "', 'ACCOUNT', 1021, " + ThisDatabase + ", "
              + std::to_string(kind) + ", 104, " + Administrator + ", 0, 1, 0)");
    s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(rID + 500000) + ", " + id + ", '"
              + name + "')");
}

// The link runs from REG_ID to LINK_REG_ID, so `from` is the group and `to` the member when the
// index is MemberIndex.
void AddLink(zq::fb::FbSession& s, std::int64_t linkID, std::int64_t from, std::int64_t to, std::int64_t index)
{
    s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(linkID) + ", "
              + std::to_string(from) + ", " + std::to_string(to) + ", " + std::to_string(index) + ")");
}

// The loop runs inside the database, which spares a round trip for each row and looks up the owner
// once. IDs go from `first` to first + count - 1, and a count of 0 writes nothing. The rows have
// the same shape as those of AddAccount, with kind 2, a person.
void AddPersons(zq::fb::FbSession& s, std::int64_t first, int count)
{
    const std::string f = std::to_string(first);
    // The number in the name is the loop counter, so the first person is "Member 0000". LPAD cuts
    // longer text down to its length, which would turn 10000 into "1000"; numbers from 10000 on
    // are therefore taken unpadded.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE DB INTEGER; DECLARE U NUMERIC(18,0); BEGIN "
              "DB = " + ThisDatabase + "; U = " + Administrator + "; WHILE (I < " + std::to_string(count) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (" + f + " + :I, '9' || (" + f + " + :I), 'ACCOUNT', 1021, :DB, 2, 104, :U, 0, 1, 0); "
              "INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + f + " + :I + 500000, " + f + " + :I, "
              "'Member ' || IIF(:I < 10000, LPAD(:I, 4, '0'), :I)); I = I + 1; END END");
}

// Fits a block made by AddPersons with the same `first` and `count`. With firstLink 100, parent 5,
// first 200 and count 3, links 100, 101 and 102 lead from 5 to 200, 201 and 202.
void AddLinks(zq::fb::FbSession& s, std::int64_t firstLink, std::int64_t parent, std::int64_t first, int count)
{
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(count) + ") DO BEGIN "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(firstLink)
              + " + :I, " + std::to_string(parent) + ", " + std::to_string(first) + " + :I, 10405); I = I + 1; END END");
}

std::unique_ptr<zq::test::ModuleTestHost> MakeHost(const std::function<void(zq::fb::FbSession&)>& seed)
{
    zq::test::ensureApplication();
    zq::test::ModuleHostOptions options;
    options.seed = seed;
    return std::make_unique<zq::test::ModuleTestHost>(options);
}

void RegisterViews(s_DynServices* services)
{
    // Zeroed first, so the fields not set below hold no stray values.
    s_DynView view {};
    view.id = TreeViewID;
    zq::dyn::CopyText(view.name, 128, QStringLiteral("Account tree"));
    // The host gets the class, not an object. Making one from its meta-object needs a constructor
    // marked Q_INVOKABLE, as the header has it.
    view.viewClass = &TestAccountFrame::staticMetaObject;
    view.flags = DYNVIEW_WINDOW;
    services->AddView(&view);
}

} // namespace zq::relviews

using namespace zq::relviews;
using zq::win::UINT;

// ---------------------------------------------------------------- tree

int TestAccountTree::filled = 0;

TestAccountTree::TestAccountTree(QWidget* parent)
    : CTabDir4View(parent)
{
}

// The other overrides cast nodes to s_AccountNode without a check, so every node of this tree has
// to be made here.
std::unique_ptr<s_Dir4Node> TestAccountTree::CreateNode()
{
    return std::make_unique<s_AccountNode>();
}

void TestAccountTree::FillNode(s_Dir4Node& node)
{
    // Static, hence a total over all trees in the process: a test has to reset it or compare with
    // an earlier value. Names that arrive through ReadColumns are not counted.
    ++filled;
    CDynDatabase* db = zq::frames::FacadeDatabase();
    // Without a facade the name stays empty, and GetItemInfo then keeps the base class's text.
    static_cast<s_AccountNode&>(node).name = db ? db->rID2Title(node.record.ID, 1021, 0, 64) : QString();
}

void TestAccountTree::GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info)
{
    // The base goes first, because the account's name is meant to replace the text it sets.
    CTabDir4View::GetItemInfo(node, info);
    const QString& name = static_cast<const s_AccountNode&>(node).name;
    if (!name.isEmpty())
        info.text = name;
}

// Goes together with ReadColumns, which must read exactly the columns named here, in this order.
QString TestAccountTree::GetColumns(const QString& alias)
{
    return alias + QStringLiteral(".NAME");
}

void TestAccountTree::ReadColumns(s_Dir4Node& node, CRecordsetU& rs, int& column)
{
    static_cast<s_AccountNode&>(node).name = zq::catalogue::ReadText(rs, column);
}

// ---------------------------------------------------------------- list

TestMemberList::TestMemberList(QWidget* parent)
    : CRelFormView(parent)
{
    new QLabel(QStringLiteral("Members"), this);
}

// Reports what the test put into `selected` and `current`, not a real grid's state. Items are
// appended, so whatever the caller's vector already holds remains.
void TestMemberList::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& cur)
{
    for (const std::int64_t rID : selected) {
        zq::grid::s_GridSelItem item;
        item.rowRID = rID;
        items.push_back(item);
    }
    cur = current;
}

// Ignores the mode and matches whole texts only: a part of an entry in `findable` is not found.
int TestMemberList::Find(int, const QString& text)
{
    return std::find(findable.begin(), findable.end(), text) != findable.end() ? 1 : 0;
}

bool TestMemberList::onCommand(UINT id)
{
    // Counted and ended here; the base class does not see this notice.
    if (id == zq::frames::CmdSelectionChanged) {
        ++selectionNotices;
        return true;
    }
    return CRelFormView::onCommand(id);
}

// ---------------------------------------------------------------- frame

TestAccountFrame::TestAccountFrame(QWidget* parent)
    : CDir4Frame(parent)
{
    // The splitter receives functions that make the panes rather than finished panes, so each is
    // created with the parent it is given.
    Splitter()->SetPanes([](QWidget* p) -> QWidget* { return new TestAccountTree(p); },
                         [](QWidget* p) -> QWidget* { return new TestMemberList(p); }, false, false);
    // Must be the ID under which RegisterViews adds this frame.
    SetViewID(TreeViewID);
}

// Null while there is no tree pane, or when it is of another class.
TestAccountTree* TestAccountFrame::Tree() const
{
    return qobject_cast<TestAccountTree*>(TreePane());
}

TestMemberList* TestAccountFrame::List() const
{
    return qobject_cast<TestMemberList*>(ListPane());
}

bool TestAccountFrame::OnCreateClient()
{
    if (!CDir4Frame::OnCreateClient())
        return false;
    // Comes after the base class has succeeded, because Tree() is used unchecked and needs its
    // pane to exist.
    Tree()->SetTree(AccountTable, MemberIndex, 0, ListPane());
    return true;
}

// ---------------------------------------------------------------- form

TestStripForm::TestStripForm(QWidget* parent)
    : CFrameView(parent)
{
    resize(420, 200);
    strip = new CRelListCtrl(this);
    // windowProc recognises the strip's notices by this ID.
    zq::win::setCtrlId(strip, StripControl);
    strip->setGeometry(10, 10, 300, 30);
    button = new QPushButton(QStringLiteral("&Group..."), this);
    zq::win::setCtrlId(button, GroupButton);
    button->setGeometry(320, 10, 90, 26);
    auto* below = new QLabel(QStringLiteral("Notes below the strip"), this);
    below->setObjectName(QStringLiteral("below"));
    // Starts 10 pixels under the strip, which ends at 10 + 30 = 40, so a taller strip would cover
    // it unless it is moved down.
    below->setGeometry(10, 50, 300, 20);
    connect(button, &QPushButton::clicked, this, [this] {
        ZqIDList none;
        strip->AddLinks(none);
    });
}

zq::win::LRESULT TestStripForm::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    // The high part of wParam holds the notification and the low 16 bits the control's ID. Changes
    // from other controls go on to the base class.
    if (msg == zq::win::WM_COMMAND_ID && (wParam >> 16) == CRelListCtrl::NotifyChange
        && (wParam & 0xFFFF) == StripControl) {
        ++changes;
        return 0;
    }
    if (msg == zq::win::WM_RELLIST_RELAYOUT) {
        ++relayouts;
        // The height for the present width comes first, then the items are arranged in it, and the
        // controls below move last, once the strip has its new size. At a height of 60 the strip
        // would end at 70, past the label at 50.
        strip->resize(strip->width(), strip->CalcRect(strip->width()).height());
        strip->ArrangeItems();
        strip->MoveFollowingWindows();
        return 0;
    }
    return CFrameView::windowProc(msg, wParam, lParam);
}

namespace zq::relviews {

// Remembers the frame data in use before replacing it. The new one is given pointers into the
// host, so the host must outlive this object.
FacadeFrameData::FacadeFrameData(zq::test::ModuleTestHost& host)
    : m_data(std::make_unique<zq::frames::SqlFrameData>(&host.Database(), &host.Facade()))
    , m_previous(zq::frames::FrameData())
{
    m_data->SetThisDatabase(static_cast<int>(host.Facade().m_localBaseID));
    m_data->SetCurrentUser(host.Facade().GetCurrentUserID());
    // Installed last, when the database and user are already set, so the frames do not meet it
    // half prepared.
    zq::frames::SetFrameData(m_data.get());
}

FacadeFrameData::~FacadeFrameData()
{
    // Runs before m_data is destroyed, so the frames are not left with a dangling pointer. Nested
    // objects must end in reverse order for the right one to return.
    zq::frames::SetFrameData(m_previous);
}

CDirFrame* OpenHostDirectory(zq::test::ModuleTestHost& host, int viewID, std::int64_t root)
{
    s_DynView view {};
    view.id = viewID;
    zq::dyn::CopyText(view.name, 128, QStringLiteral("Groups"));
    view.viewClass = &TestMemberList::staticMetaObject;
    view.flags = DYNVIEW_WINDOW | DYNVIEW_DIRFRAME;
    host.Services()->AddView(&view);
    // Written before the view is opened, so that the root is there when the directory looks for
    // it. Root 73001 is stored as "973001;".
    CIniFile(host.GuiIni()).WriteString(QStringLiteral("ROOTELEMENTS"), RidOf(root) + ";",
                                        QStringLiteral("VIEW-%1").arg(viewID));
    QWidget* window = host.OpenView(viewID);
    // The directory frame sits somewhere inside the window, which owns it; the pointer is good for
    // as long as the window lives.
    return window ? window->findChild<CDirFrame*>() : nullptr;
}

} // namespace zq::relviews
