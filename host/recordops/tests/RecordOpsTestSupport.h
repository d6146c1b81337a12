// The record operations' test environment: the application object, a scratch
// database with a table of items connected through the database facade as the
// host's own, a scripted progress window and a runner for the host's dialogs.
#pragma once

#include "protocol/DynProtocol.h"
#include "host/recordops/RecordBatch.h"

#include "core/AppMessageBox.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CDynDatabase;

namespace zq::recopstest {

CDynDatabase& Facade();

ZqIDList List(std::initializer_list<std::int64_t> ids);
std::vector<std::int64_t> Ids(const ZqIDList& list);

// A record view for the items of object type 1 (registered once, under
// `viewID`): a plain window per record carrying its rID in the property
// "rID". Items of other object types have no record view.
void InstallItemRecordView(int viewID);
// The item windows opened so far, in order; closed by CloseItemWindows.
const std::vector<QPointer<QWidget>>& ItemWindows();
void CloseItemWindows();
void Execute(const std::string& sql);
std::int64_t Count(const std::string& sql);

// One question or progress text the run showed.
struct Shown {
    QString text;
    QString caption;
    int enabled = 0;  // 0 for a progress text, else the mask of a question
};

// Answers questions in order (then OK); can press Cancel at a given progress step.
struct ScriptedProgress {
    std::vector<int> answers;
    int cancelAtStep = -1;  // the n-th progress text (0-based) sees Cancel pressed
    std::function<void()> onText;  // runs at each progress text: another client acting meanwhile
    std::vector<Shown> shown;
    int windows = 0;
    std::vector<Shown> Questions() const;
};

// Makes the current user an ordinary user while it lives.
class NotAdministrator {
public:
    NotAdministrator();
    ~NotAdministrator();
    NotAdministrator(const NotAdministrator&) = delete;
    NotAdministrator& operator=(const NotAdministrator&) = delete;

private:
    QString m_admin;
};

class RecordOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A record of the items table owned by `owner` (0: the current user)
    // named `name`; returns its rID.
    std::int64_t AddItem(const std::string& name, std::int64_t owner = 0);
    // A link from `from` to `to`.
    std::int64_t AddLink(std::int64_t from, std::int64_t to, int relIndex = 77);
    // Whether the record's data row is still there.
    bool Exists(std::int64_t rID);
    std::int64_t Links(std::int64_t rID);

    // The confirmation dialogs seen and the answer given to the next ones.
    int dialogAnswer = QDialog::Accepted;
    // Called with the dialog before it is answered.
    std::function<void(QDialog&)> prepareDialog;
    std::vector<QString> dialogTexts;
    ScriptedProgress progress;
    zq::MessageAnswerer messages;
};

} // namespace zq::recopstest
