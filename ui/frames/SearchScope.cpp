// The node a manager's Find searches below, and the label naming it.
#include "ui/frames/SearchScope.h"

#include "ui/CTreeEdit.h"
#include "ui/frames/CDirTreeView.h"

#include <QLabel>
#include <QTreeWidgetItem>

namespace zq::frames {

// Takes the node from the tree's current item or, failing that, its marked bold item, and passes
// its key and text to the label, where key 0 stands for no limit.
SearchScope SearchScopeOf(const CDirTreeView* tree, bool ignoreTree)
{
    if (ignoreTree || !tree || !tree->TreeCtrl())
        return {};
    // The current item counts only while GetSelKey is not 0; otherwise the bold item gets its
    // turn.
    QTreeWidgetItem* item = tree->GetSelKey() != 0 ? tree->TreeCtrl()->currentItem() : nullptr;
    if (!item && tree->GetMarkedRecord() != 0)
        item = tree->BoldItem();
    if (!item)
        return {};
    return {tree->TreeCtrl()->GetItemKey(item), item->text(0)};
}

void ShowSearchScope(QLabel& label, const SearchScope& scope)
{
    label.setVisible(scope.node != 0);
    // A hidden label is emptied too, so no earlier node name stays in it.
    label.setText(scope.node != 0 ? QStringLiteral("in \u201c%1\u201d").arg(scope.name) : QString());
    label.setToolTip(scope.node != 0 ? QStringLiteral("Find searches the records under this node; tick "
                                                      "\"ignore tree selection\" to search all")
                                     : QString());
}

} // namespace zq::frames
