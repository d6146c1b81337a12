// The progress loop over the selected messages.
#include "modules/mail/MailSelectionLoop.h"

#include "core/CZQException.h"
#include "platform/qtlayer/AtRest.h"

#include <QCoreApplication>

namespace zq::mail {

CPendingDlgThr OpenMailProgress()
{
    return CPendingDlgThr(1 | 2, 2, QString(), QStringLiteral("Importing messages"));
}

bool ForEachSelected(CPendingDlgThr& progress, const std::vector<zq::mailclient::MailItemRef>& items, const SelectedWork& work)
{
    // Polling serves the window now and then (CPendingDlgThr), so a press of
    // Cancel counts also in the middle of a message.
    const zq::mailclient::CancelCheck cancelled = [&progress] { return progress.IsPressed(2) != 0; };
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        // A message takes long next to the dialog's own polling: serve the
        // window before each one, so that a Cancel pressed meanwhile counts.
        {
            const zq::win::BusyLoop busy;  // the import waits on the stack
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (progress.IsPressed(2))
            return false;
        progress.SetText(QStringLiteral("Processing message %1 / %2").arg(i + 1).arg(count));
        try {
            work(items[std::size_t(i)], cancelled);
        } catch (const zq::mailclient::MailCancelled&) {
            return false;
        } catch (const CZQException& e) {
            const QString question = QStringLiteral("ERROR: ") + e.GetMessage() + QStringLiteral("\r\nContinue with next message ?");
            if (progress.Wait(question, 1 | 2) != 1)
                return false;
        }
    }
    return true;
}

} // namespace zq::mail
