// CFileChildView: the pane "Files" (view 38002) in record windows. For an
// ordinary record it lists the documents attached to it (10101, the document
// on the REG_ID side); in the window of a folder, the folder's content
// (10105, the folder on the REG_ID side). From it the user stores new files
// for the record, makes folders, attaches existing documents, opens them,
// removes them from the record and drags documents in and out.
#pragma once

#include "modules/files/FileListGrid.h"

#include "ui/frames/CRelPageView.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace zq::grid {
class CRecordDropTarget;
struct s_RecordDrop;
struct s_GridCellChange;
}

class CFileChildView : public CRelPageView
{
    Q_OBJECT
public:
    enum : unsigned {
        CmdAttachExisting = 33062,
        CmdViewCurrent = 38530,
    };

    Q_INVOKABLE explicit CFileChildView(QWidget* parent = nullptr);
    ~CFileChildView() override;

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Reads one document again: linked, its row is rewritten (check mark
    // kept) or added; unlinked, its row goes.
    void UpdateRow(std::int64_t rID, bool select);
    void FillRow(int gridRow) override;

    bool IsFolder() const;
    // The relation the pane lists: 10105 for a folder, 10101 otherwise.
    std::int64_t RelIndex() const;

protected:
    void OnInitialUpdate() override;
    void Search() override;
    void ShowListed() override { ShowRows(m_rows); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    // Whether a new record of `objectType` may be linked to the record.
    bool MayCreate(int objectType);
    // The link template that files a new record under the record.
    CObjectRelation2Array Templates() const;
    void StoreFiles();
    void NewFolder();
    void AttachExisting();
    void DeleteSelection();
    void ViewDocument(bool checkSelection);
    int CurrentFileRow() const;
    // Whether the records of a drag may be dropped here.
    bool AcceptsDrop(const zq::grid::s_RecordDrop& drop) const;
    zq::win::LRESULT OnDrop(const zq::grid::s_RecordDrop& drop) override;
    zq::win::LRESULT MarkRow(zq::grid::s_GridCellChange& change, std::int64_t rID) override;
    void ShowRecord(std::int64_t rID) override { UpdateRow(rID, true); }
    void OnRecordChanged(const s_RecordChange& change) override;

    std::unordered_map<std::int64_t, zq::files::s_FileListRow> m_rows;  // by rID
    zq::grid::CRecordDropTarget* m_dropTarget = nullptr;
    // The keys held while the last drop arrived: Shift asks for a move.
    Qt::KeyboardModifiers m_dropModifiers;
};
