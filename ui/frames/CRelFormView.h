// CRelFormView: the base of the views that list records related to one
// record: the lists in the lower area of a record window (the records linked
// to the window's record) and the list side of a manager (the records under
// the node chosen in its tree). It runs the item view's record commands on
// the selected rows and adds what these lists share: the record they are
// relative to, the selected rIDs, and a Find RID that asks again until the
// record is found. Deleting is the derived view's business (it knows the
// parent the records are removed from).
#pragma once

#include "ui/frames/CItemFormView.h"

#include "protocol/DynProtocol.h"

#include <cstdint>

class CRelFormView : public CItemFormView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CRelFormView(QWidget* parent = nullptr);

    // The record the list is relative to (the record whose links it lists,
    // or the record chosen in a manager's tree); 0 in the base.
    virtual std::int64_t GetParentRecord() { return 0; }
    // Appends the rIDs of the selected rows in selection order; false when
    // nothing is selected.
    bool GetSelectedRIDs(ZqIDList& rIDs);

    // The item view's commands without Delete (33052), which is left to the
    // derived view or to the routing.
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    // Change notices go to the list, but while a cell is being typed and
    // the record the list is relative to no longer exists: the list then
    // stays as it is, with what was typed.
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

private:
    bool TypingForAGoneRecord();
    // Find RID (33068): the dialog comes again until a record is found or
    // the user cancels.
    void FindRidUntilFound();
    // Permissions (33067): asks through the host, then announces the records
    // with the caches refreshed first.
    void ChangeOwner();
};
