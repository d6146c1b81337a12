// The writes every record form has, for the refusal tables of the module tests.
#include "tests/support/RefusalTable.h"

#include "host/views/CDynViewWindows.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace zq::test {

// Prepares the writes record forms share and closes the windows after a case. Both attempts check
// the form first and return an empty attempt, with target 0, when the write could not be tried;
// the table then reports "not prepared". The actions run later and keep plain pointers, so the
// form must stay open until then.
WriteAttempt SaveAttempt(CRecordFormView* form, std::int64_t rID, int control)
{
    QWidget* edit = form ? zq::win::dlgItem(form, control) : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        QTest::keyClicks(line, QStringLiteral(" changed"));
    else if (auto* text = qobject_cast<QPlainTextEdit*>(edit))
        text->setPlainText(QStringLiteral("changed"));
    if (!form || !form->IsModified())
        return WriteAttempt {};
    return WriteAttempt {rID, [form] { form->onCommand(zq::frames::CmdSave); }};
}

WriteAttempt OwnerBoxAttempt(CRecordFormView* form, std::int64_t rID, int box)
{
    auto* check = form ? qobject_cast<QCheckBox*>(zq::win::dlgItem(form, box)) : nullptr;
    if (!check || !check->isEnabled() || check->isChecked())
        return WriteAttempt {};
    // Refused: the box stays clear and the form unchanged (IsModified counts
    // the registration's owner as well).
    return WriteAttempt {rID, [check] { check->click(); },
                         [form, check](const std::string&) { return check->isChecked() || form->IsModified(); }};
}

void CloseRecordWindows(ModuleTestHost& host, std::initializer_list<QWidget**> others)
{
    // IDNO answers the questions of closing record windows; IDOK is back before the other windows
    // close.
    host.Answers().SetAnswer(IDNO);
    zq::host::views::ViewWindows().CloseAllRecords();
    host.Answers().SetAnswer(IDOK);
    // The caller's own pointers are passed by address so they can be cleared; one already null is
    // skipped.
    for (QWidget** window : others) {
        if (*window) {
            (*window)->close();
            *window = nullptr;
        }
    }
    HandlePending();
}

} // namespace zq::test
