// CFileMain: the pane "File" (view 38001) of the record window of a stored
// document or a folder. It shows the folders the record is filed in (10105)
// and the records a document is attached to (10101), the name split into
// name and type, the type's name and icon and the size; it renames the
// record (one transaction with both link lists), opens the stored document
// read-only or for editing, replaces the content from a file ("&Update")
// and exports the document into a file ("&Export to directory").
#pragma once

#include "moduletables/CDAOTabFile3.h"
#include "ui/frames/CRecordFormView.h"

class CRelListCtrl;
class QLabel;
class QLineEdit;
class QPushButton;

class CFileMain : public CRecordFormView
{
    Q_OBJECT
public:
    enum : int {
        IdDirectoryButton = 11013,
        IdDirectories = 11044,
        IdOtherButton = 11014,
        IdOthers = 11045,
        IdName = 10427,
        IdType = 11104,
        IdTypeName = 11102,
        IdIcon = 10707,
        IdSize = 11106,
        IdView = 11101,
        IdEdit = 11103,
        IdUpdate = 11105,
        CmdExport = 38531,
    };

    Q_INVOKABLE explicit CFileMain(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    const s_File3& File() const { return m_file; }

protected:
    void OnInitialUpdate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void MarkChanged();
    bool IsFile() const;
    // The name as stored: the name, and "." and the type when there is one.
    QString ComposedName() const;
    // Shows the type name and icon of the type edit's extension.
    void ShowType();
    void OpenDocument(bool readOnly);
    void UpdateContent();
    // Writes `row` in one transaction (with the file at `path` as its new
    // content when given; with the link lists and a changed registration
    // when `withForm`). A failure is rolled back, logged under `source` and
    // shown, and the form stays as it was; on success the caches, the
    // change notice and a reload follow.
    bool WriteRow(s_File3 row, int objectType, const QString& path, const QString& workDir, bool withForm,
                  const QString& source);
    void ExportDocument();
    void LayoutLists();

    s_File3 m_file;
    bool m_loading = false;

    QPushButton* m_directoryButton = nullptr;
    CRelListCtrl* m_directories = nullptr;
    QPushButton* m_otherButton = nullptr;
    CRelListCtrl* m_others = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_type = nullptr;
    QLabel* m_typeName = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_size = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_update = nullptr;
};
