// A module's commands on a record a colleague removes, said gone once.
#include "tests/support/RecordGoneOnce.h"

#include "tests/support/WaitFor.h"

#include "core/AppMessageBox.h"
#include "host/views/CRecordNotifier.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/RecordChange.h"

#include <QApplication>
#include <QPointer>

#include <string>

namespace zq::test {

namespace {

// The forms of the record in the windows open now.
std::vector<QPointer<CRecordFormView>> FormsOf(std::int64_t rID)
{
    std::vector<QPointer<CRecordFormView>> forms;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (CRecordFormView* form : window->findChildren<CRecordFormView*>())
            if (form->GetRegID() == rID)
                forms.emplace_back(form);
    return forms;
}

// The record's own row removed on a session of its own, its registration
// kept; the caches brought up to date as the watchdog would.
void RemoveRow(ModuleTestHost& host, std::int64_t rID)
{
    auto session = host.Scratch().attach();
    const std::string table = session.queryValue("SELECT \"TABLE\" FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    session.execute("DELETE FROM \"" + table + "\" WHERE REG_ID = " + std::to_string(rID));
    UpdateCacheNow(host.Facade());
}

void TryGoneOnce(ModuleTestHost& host, const GoneCommand& command)
{
    const std::string gone = "This record no longer exists !";
    WriteAttempt attempt = command.prepare();
    if (::testing::Test::HasFatalFailure() || attempt.target == 0 || !(attempt.act || attempt.actAround)) {
        ADD_FAILURE() << "not prepared";
        return;
    }
    const std::int64_t rID = attempt.target;
    const std::vector<QPointer<CRecordFormView>> forms = FormsOf(rID);
    const auto removes = [&] {
        if (command.rowFirst)
            RemoveRow(host, rID);
        else
            MakeRecordCase(host, rID, RecordCase::Missing);
        host.Answers().Clear();
    };
    // A form that asks about the change the removal made is saved over, as
    // the user answers who does not know yet that the record is gone.
    host.Answers().SetAnswerFor(QStringLiteral("Record changed"), IDNO);
    attempt.Run(removes);
    host.Answers().SetAnswerFor(QStringLiteral("Record changed"), 0);
    if (command.rowFirst)
        MakeRecordCase(host, rID, RecordCase::Missing);
    // Every notice of the removal delivered, then a later one of it to each
    // window of the record that was open.
    EXPECT_TRUE(WaitFor([] { return zq::host::views::Notifier().PendingCount() == 0; }));
    for (const QPointer<CRecordFormView>& form : forms) {
        if (!form)
            continue;
        s_RecordChange later;
        later.local = 0;
        later.registration.ID = rID;
        zq::win::sendMsg(form.data(), zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&later), 0);
    }
    HandlePending();
    int said = 0;
    for (const RecordedMessage& m : host.Answers().Messages()) {
        if (!m.text.contains(QStringLiteral("no longer exists")))
            continue;
        ++said;
        EXPECT_EQ(m.text.toStdString(), gone);
        EXPECT_EQ(m.style, MB_OK) << "the one box every window says it in";
    }
    EXPECT_EQ(said, 1) << "shown: " << ShownTexts(host).toStdString();
}

} // namespace

void RunGoneOnceTable(ModuleTestHost& host, const std::vector<GoneCommand>& commands, const std::function<void()>& after)
{
    for (const GoneCommand& command : commands) {
        SCOPED_TRACE(command.name);
        TryGoneOnce(host, command);
        if (after)
            after();
    }
}

} // namespace zq::test
