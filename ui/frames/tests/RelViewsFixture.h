// Test-only views over the relation views, on the module test host (the
// host's own services, a scratch database, zqAdmin's ACCOUNT table object):
// an account tree frame (groups and their members, index 10405, direction 0)
// with a member list, a form that holds a linked-record strip, and helpers
// that write accounts and links by SQL and watch services slots.
#pragma once

#include "protocol/DynProtocol.h"
#include "ui/frames/CDir4Frame.h"
#include "ui/frames/CRelFormView.h"
#include "ui/frames/CTabDir4View.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDirFrame;
class CRelListCtrl;
class QPushButton;

namespace zq::frames {
class IFrameData;
class SqlFrameData;
}
namespace zq::test {
class ModuleTestHost;
}

namespace zq::fb {
class FbSession;
}

namespace zq::relviews {

inline constexpr std::int64_t AccountTable = 104;
inline constexpr std::int64_t MemberIndex = 10405;
inline constexpr int KindSimple = 1, KindPerson = 2, KindCompany = 3, KindGroup = 4;
inline constexpr int TreeViewID = 49901;   // the account tree frame, a window view
inline constexpr int StripControl = 11044;
inline constexpr int GroupButton = 11013;

// The RID text of a test record.
std::string Rid(std::int64_t rID);
QString RidOf(std::int64_t rID);
void AddAccount(zq::fb::FbSession& s, std::int64_t rID, const std::string& name, int kind);
void AddLink(zq::fb::FbSession& s, std::int64_t linkID, std::int64_t from, std::int64_t to, std::int64_t index = MemberIndex);
// `count` persons from `first` on, named "Member 0001" ... "Member 9999",
// "Member 10000" ..., in one statement.
void AddPersons(zq::fb::FbSession& s, std::int64_t first, int count);
// `count` links from `parent` to the records from `first` on, IDs from `firstLink`.
void AddLinks(zq::fb::FbSession& s, std::int64_t firstLink, std::int64_t parent, std::int64_t first, int count);

// A module test host over a scratch database that `seed` fills (the
// application made first); the caller starts it.
std::unique_ptr<zq::test::ModuleTestHost> MakeHost(const std::function<void(zq::fb::FbSession&)>& seed);

// Registers the test views with the host (through its AddView slot).
void RegisterViews(s_DynServices* services);

// While it lives, the frames read records through the facade's caches and
// table objects, as the program has them do.
class FacadeFrameData {
public:
    explicit FacadeFrameData(zq::test::ModuleTestHost& host);
    ~FacadeFrameData();
    FacadeFrameData(const FacadeFrameData&) = delete;
    FacadeFrameData& operator=(const FacadeFrameData&) = delete;

private:
    std::unique_ptr<zq::frames::SqlFrameData> m_data;
    zq::frames::IFrameData* m_previous;
};

// Registers the host's directory view `viewID` (its tree beside a member
// list) with the one root record, and opens it; null when it does not open.
CDirFrame* OpenHostDirectory(zq::test::ModuleTestHost& host, int viewID, std::int64_t root);

// Replaces a services slot while it lives (the host's function goes on
// being called by the replacement when it wants).
template <class Fn>
class SlotSwap {
public:
    SlotSwap(Fn& slot, Fn replacement) : m_slot(slot), m_saved(slot) { m_slot = replacement; }
    ~SlotSwap() { m_slot = m_saved; }
    Fn Saved() const { return m_saved; }
    SlotSwap(const SlotSwap&) = delete;
    SlotSwap& operator=(const SlotSwap&) = delete;

private:
    Fn& m_slot;
    Fn m_saved;
};

} // namespace zq::relviews

// A node of the account tree: the account's name.
struct s_AccountNode : s_Dir4Node {
    QString name;
};

// The account tree: nodes named by ACCOUNT.NAME.
class TestAccountTree : public CTabDir4View {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestAccountTree(QWidget* parent = nullptr);
    static int filled;  // FillNode calls

protected:
    std::unique_ptr<s_Dir4Node> CreateNode() override;
    void FillNode(s_Dir4Node& node) override;
    void GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info) override;
    QString GetColumns(const QString& alias) override;
    void ReadColumns(s_Dir4Node& node, CRecordsetU& rs, int& column) override;
};

// The member list beside the tree: the members of the selected group.
class TestMemberList : public CRelFormView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestMemberList(QWidget* parent = nullptr);
    std::vector<std::int64_t> selected;
    int current = -1;
    std::vector<QString> findable;  // texts Find answers for (mode 1 and 2)
    int selectionNotices = 0;
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& cur) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
};

// The account manager's frame: the tree over ACCOUNT (10405, direction 0) and the member list.
class TestAccountFrame : public CDir4Frame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestAccountFrame(QWidget* parent = nullptr);
    TestAccountTree* Tree() const;
    TestMemberList* List() const;

protected:
    bool OnCreateClient() override;
};

// A record form holding the strip of linked records and its button.
class TestStripForm : public CFrameView {
    Q_OBJECT
public:
    explicit TestStripForm(QWidget* parent = nullptr);
    CRelListCtrl* strip = nullptr;
    QPushButton* button = nullptr;
    int changes = 0;    // EN_CHANGE from the strip
    int relayouts = 0;  // WM_RELLIST_RELAYOUT handled
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;
};
