// Test support of the frame tests: a services table filled by the test (a
// fake host that records the slot calls), a scratch database with sample
// records read through SqlFrameData, and small views that answer the close
// query as a test tells them.
#pragma once

#include "protocol/DynProtocol.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameData.h"

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CExtDatabase;

namespace zq::frametest {

// Sample data: table 900 "Item" (object types 1 "Folder" and 2 "Leaf") in
// T_ITEM, and the languages of the seed.
inline constexpr std::int64_t ItemTable = 900;
inline constexpr std::int64_t English = 1021;
inline constexpr std::int64_t German = 1022;
inline constexpr std::int64_t ThisUser = 7;
// Tree: Alpha links to Apple, Avocado, Apricot (index 10); Apple to Acorn.
inline constexpr std::int64_t Alpha = 5001, Beta = 5002, Apple = 5003, Avocado = 5004, Acorn = 5005, Apricot = 5006;
inline constexpr std::int64_t TreeRelation = 10;
QString RidOf(std::int64_t rID);  // the RID text of a sample record
// Thirty records "Item 001".."Item 030" (6001..6030) for searches.
inline constexpr int SearchItems = 30;

struct SlotCall {
    std::string slot;
    std::vector<std::int64_t> rIDs;
    std::int64_t current = 0;
};

struct FakeHost {
    QString guiPath;
    std::map<int, s_DynView> views;
    std::map<QString, int> options;
    std::int64_t actualLanguage = English;
    std::vector<SlotCall> calls;
    std::vector<QWidget*> changeWindows;
    QString ownerText = QStringLiteral("user : group : Local database");
    // The host's small icons (option "ismall"); null when none.
    const void* smallImages = nullptr;
    // RID_DeleteRel removes the records (else the user cancels);
    // SelectPermissions gives this group on OK (0: the user cancels).
    bool deleteTakes = true;
    std::int64_t permissionsGroup = 0;

    void AddView(int id, const QString& name, const QMetaObject* cls);
    int CallCount(const std::string& slot) const;
};

// The host of the running test; reset by FrameTest::SetUp.
FakeHost& Host();
s_DynServices* FakeServices();

// The scratch database of the test program, made on first use.
CExtDatabase* Database();
zq::frames::SqlFrameData* Data();
// Runs SQL on a direct session (for changes behind the frames' back).
void Execute(const std::string& sql);

// Installs the fake services and the database source, a fresh gui.ini, and
// answers message boxes.
class FrameTestScope {
public:
    FrameTestScope();
    ~FrameTestScope();
    QString IniPath() const { return m_dir.filePath(QStringLiteral("gui.ini")); }

private:
    QTemporaryDir m_dir;
};

} // namespace zq::frametest

// A form: refuses closing while `dirty`; counts refreshes.
class TestForm : public CFrameView {
    Q_OBJECT
public:
    explicit TestForm(QWidget* parent = nullptr);
    zq::frames::CloseAnswer QueryClose() override;
    bool onCommand(zq::win::UINT id) override;
    bool dirty = false;
    int refreshes = 0;
    int asked = 0;
    static int created;
    static int destroyed;
    ~TestForm() override { ++destroyed; }
};

class TestFormA : public TestForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestFormA(QWidget* parent = nullptr) : TestForm(parent) {}
};

class TestFormB : public TestForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestFormB(QWidget* parent = nullptr) : TestForm(parent) {}
};

// A second class of the same family, registered as its own view.
class TestFormA2 : public TestFormA {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestFormA2(QWidget* parent = nullptr) : TestFormA(parent) {}
};

// A form of many fields, taller than a small window: a label and a line
// for each, as the record forms lay them out.
class TestTallForm : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestTallForm(QWidget* parent = nullptr);
    static constexpr int Fields = 16;
};

// A list of related records: never answers the close query.
class TestList : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestList(QWidget* parent = nullptr);
    bool onCommand(zq::win::UINT id) override;
    int refreshes = 0;
};
