// CDirFile3View: the file manager's folder tree (links of index 10105 from a
// folder to its content). Each node carries the record's JFILE3 row; its
// items show the document's NAME. Without chosen roots it shows the
// folders that are in no folder.
#pragma once

#include "moduletables/CDAOTabFile3.h"

#include "ui/frames/CTabDir4View.h"

// A tree node with the JFILE3 row of its record.
struct s_File3DirNode : s_Dir4Node {
    s_File3 file;
};

class CDirFile3View : public CTabDir4View
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CDirFile3View(QWidget* parent = nullptr);

    QString GetColumns(const QString& alias) override;

protected:
    std::unique_ptr<s_Dir4Node> CreateNode() override;
    void FillNode(s_Dir4Node& node) override;
    void GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info) override;
    void ReadColumns(s_Dir4Node& node, CRecordsetU& rs, int& column) override;
    // The folders in no folder.
    std::optional<std::vector<std::int64_t>> TopLevelRecords() override;
};
