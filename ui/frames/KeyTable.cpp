// Key tables of views.
#include "ui/frames/KeyTable.h"

#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace zq::frames {

bool RouteToFrameOf(QWidget* view, zq::win::UINT id)
{
    // Starts at the view itself and stops at the nearest frame of either kind, whose answer is
    // final: outer frames are not tried.
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CSplitFrame*>(w))
            return frame->RouteCommand(id);
        if (auto* record = qobject_cast<CRecordSplitFrame*>(w))
            return record->RouteCommand(id);
    }
    return false;
}

void LoadKeyTable(QWidget* view, std::initializer_list<s_KeyCommand> keys)
{
    for (const s_KeyCommand& key : keys) {
        auto* action = new QAction(view);
        action->setObjectName(QStringLiteral("key-%1").arg(key.id));
        action->setShortcut(key.key);
        // Qt's default context, the whole window, would make equal keys of two views in one window
        // ambiguous.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QPointer<QWidget> target = view;
        // The frame is looked up at each key press, so the view may get its parent after its table
        // is loaded.
        QObject::connect(action, &QAction::triggered, view, [target, id = key.id] {
            if (target)
                RouteToFrameOf(target, id);
        });
        view->addAction(action);
    }
}

} // namespace zq::frames
