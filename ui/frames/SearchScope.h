// SearchScope: what a manager's Find searches. The tree node that limits it
// (the selected node, else the bold one the last search kept), or every
// record when "ignore tree selection" is ticked or the tree has no node; and
// the label beside Find that names the limiting node.
#pragma once

#include <QString>

#include <cstdint>

class CDirTreeView;
class QLabel;

namespace zq::frames {

struct SearchScope {
    std::int64_t node = 0;  // 0: every record
    QString name;           // the node's text in the tree
};

SearchScope SearchScopeOf(const CDirTreeView* tree, bool ignoreTree);

// "in <node>" while a node limits the search; hidden otherwise.
void ShowSearchScope(QLabel& label, const SearchScope& scope);

} // namespace zq::frames
