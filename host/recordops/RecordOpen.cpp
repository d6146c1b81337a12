// Opening records.
#include "host/recordops/RecordOpen.h"

#include "host/HostContext.h"
#include "host/recordops/CConfirmOpenDlg.h"
#include "host/recordops/RecordBatch.h"

#include "core/CException.h"
#include "core/CurrentException.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCursor>

#include <exception>
#include <optional>
#include <vector>

namespace zq::host::recordops {

namespace {

// Opens (or brings to the front) the record's window. Answers the error
// text when it failed with an exception; a window that did not open
// without one was already reported by the opener.
std::optional<QString> OpenOne(std::int64_t rID, bool& opened)
{
    opened = false;
    try {
        opened = Reg().views.OpenRecord(rID, 1) != nullptr;
        return std::nullopt;
    } catch (...) {
        return zq::DescribeCurrentException(QStringLiteral("Unknown error"));
    }
}

void OpenAll(ZqIDList& rIDs)
{
    const std::vector<std::int64_t> records = TakeRecords(rIDs);
    CDynDatabase* db = Context().database;
    const auto progress = MakeProgress();
    const CExtWaitCursor cursor;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (progress->CancelPressed())
            break;
        const std::int64_t rID = records[i];
        const QString title = db ? RecordTitle(*db, rID) : QStringLiteral("'%1'").arg(rID);
        progress->SetText(QStringLiteral("Opening"), title);
        bool opened = false;
        const std::optional<QString> error = OpenOne(rID, opened);
        if (opened) {
            rIDs.Add(rID);
            continue;
        }
        if (!error)
            continue;
        const QString text = QStringLiteral("ERROR: ") + error->left(1024);
        if (i + 1 == records.size()) {
            progress->Wait(text, ButtonCancel, title);
            break;
        }
        if (progress->Wait(text + QStringLiteral("\r\n\r\nContinue with next record ?"), ButtonOk | ButtonCancel, title)
            != ButtonOk)
            break;
    }
}

} // namespace

void RID_Open(ZqIDList* rIDs, std::int64_t current)
{
    if (!rIDs)
        return;
    // One record: its window at once (slot 28 reports its own failures).
    if (rIDs->GetSize() == 1) {
        Services()->OpenRecord(current);
        return;
    }
    CConfirmOpenDlg confirm;
    confirm.count = static_cast<int>(rIDs->GetSize());
    if (confirm.DoModal() != QDialog::Accepted)
        return;
    if (confirm.choice == 1) {
        Services()->OpenRecord(current);
        return;
    }
    OpenAll(*rIDs);
}

} // namespace zq::host::recordops
