// The views of record windows as the host opens them, for module tests.
#include "tests/support/RecordWindows.h"

#include "tests/support/ModuleTestHost.h"

#include "host/recordops/CConfirmDeleteDlg.h"
#include "ui/DialogRunner.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "platform/qtlayer/ClipFormats.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>

#include <memory>

namespace zq::test {

// Works the host's windows and dialogs from a test: it sends drag events to a grid, opens a
// record's window on a wanted page, and answers dialogs through the runner of zq::ui.
// RecordDialogAnswers takes over that one shared runner and its destructor resets it to null
// rather than to an earlier one, so two of them must not overlap.
void DropRecord(CExtGrid& grid, const QString& rid, int table, const QString& from, std::int64_t relIndex)
{
    auto data = std::make_unique<QMimeData>();
    const auto mime = [](int format) { return zq::win::ClipFormats::mimeType(format); };
    data->setData(mime(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock({rid}));
    data->setData(mime(zq::grid::DragFormatRidInfo()), zq::grid::BuildRidInfo(from, rid, table, relIndex, 0, 1, 1));
    const bool move = !from.isEmpty();
    const Qt::DropAction action = move ? Qt::MoveAction : Qt::CopyAction;
    const Qt::KeyboardModifiers keys = move ? Qt::ShiftModifier : Qt::NoModifier;
    // The drop follows a drag enter, as in a real drag, where the target first accepts the data.
    // sendEvent returns after delivery, so the events and `data` can live in this function.
    QDragEnterEvent enter(QPoint(5, 5), action, data.get(), Qt::LeftButton, keys);
    QApplication::sendEvent(grid.viewport(), &enter);
    QDropEvent dropped(QPoint(5, 5), action, data.get(), Qt::LeftButton, keys);
    QApplication::sendEvent(grid.viewport(), &dropped);
}

QWidget* OpenRecordView(ModuleTestHost& host, std::int64_t rID, const QString& name, int pageID)
{
    QWidget* window = host.OpenRecord(rID);
    if (!window)
        return nullptr;
    if (pageID != 0) {
        auto* frame = qobject_cast<CRecordSplitFrame*>(window);
        // The lower folder is opened before the search below, so that its pages are found too.
        if (frame && !frame->LowerFolder())
            frame->RouteCommand(zq::frames::CmdChildWindow);
        for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
            if (folder->viewIDs.contains(pageID))
                folder->ShowPage(pageID, true);
    }
    QWidget* view = nullptr;
    // The view is looked up again on each try, since it may appear late; the check after the wait
    // turns a timeout into null.
    WaitFor([&] {
        view = window->findChild<QWidget*>(name);
        return view && view->isVisible();
    });
    return view && view->isVisible() ? view : nullptr;
}

RecordDialogAnswers::RecordDialogAnswers(std::int64_t chosen) : m_chosen(chosen)
{
    // The runner keeps `this` and reads m_chosen at each dialog, so Choose() also works for
    // pickers opened later.
    zq::ui::SetDialogRunner([this](QDialog& dialog) {
        if (auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog)) {
            if (m_chosen == 0)
                return int(QDialog::Rejected);
            picker->selection.assign(1, m_chosen);
            return int(QDialog::Accepted);
        }
        if (auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog)) {
            // From the record the selection is listed under; without one, from the database.
            confirm->choice = confirm->parent != 0 ? 0 : 1;
            (confirm->choice == 0 ? confirm->fromDestination : confirm->complete)->setChecked(true);
            return int(QDialog::Accepted);
        }
        return dialog.exec();  // shown: the test answers it its own way
    });
}

RecordDialogAnswers::~RecordDialogAnswers() { zq::ui::SetDialogRunner(nullptr); }

} // namespace zq::test
