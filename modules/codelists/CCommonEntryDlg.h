// CCommonEntryDlg: the edit dialog of one COMMON entry, a share or a
// translation request. The What tree lists the kinds of records (OBJECT rows)
// and the Detail tree the object types of the selected kind; their check
// boxes edit the entry's WHAT list (a kind is checked when some of its types
// are, bold when all are). The left list picks the destination databases of
// a share or the target languages of a translation; three check boxes set how
// far the entry reaches, one whether it is active. A new entry made for root
// records is linked to them (OBJECT_RELATION2, index 4) in the transaction
// that writes it. CCommonShareDlg and CCommonTranslationDlg choose the kind.
#pragma once

#include "catalogue/CDAOTabLindex.h"
#include "core/ExtArrays.h"

#include <QDialog>

#include <cstdint>

class CExtList;
class CTreeEdit;
class QCheckBox;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace zq::codelists {

class CCommonEntryDlg : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IdRoots = 10709,
        IdWhat = 10717,
        IdDetail = 10356,
        IdDestinations = 10492,
        IdLanguages = 10741,
        IdActive = 10423,
        IdShareMain = 10716,
        IdShareDirect = 10260,
        IdShareRecursive = 10261,
        IdTranslateMain = 10742,
        IdTranslateDirect = 10743,
        IdTranslateRecursive = 10744,
        IdDescription = 10178,
    };
    // The longest description (the encoded TEXT column holds 1,025 characters).
    static constexpr int DescriptionLimit = 1025;

    // A new entry for the roots (rIDs, none for an entry of no record):
    // its COMMON ID after OK, 0 after Cancel.
    std::int64_t NewEntry(const CExtIDArray& roots);
    // The entry with that COMMON ID (an empty one when unknown): IDOK or IDCANCEL.
    int EditEntry(std::int64_t commonID);

    const s_Common& Entry() const { return m_entry; }
    int ObjectType() const { return m_type; }

    void accept() override;

protected:
    // type: COMMON_TYPE_SHARE or COMMON_TYPE_TRANSLATION.
    CCommonEntryDlg(int type, QWidget* parent);

private:
    bool IsShare() const { return m_type == COMMON_TYPE_SHARE; }
    void BuildControls();
    int Run();
    void ShowEntry();
    void FillWhat();
    void FillDetail(bool force);
    void FillLeftList();
    void FillRoots();
    // Checks and emboldens a What item by how many of its kind's types WHAT holds.
    void ApplyWhatState(QTreeWidgetItem* item);
    void OnItemChanged(QTreeWidget* tree, QTreeWidgetItem* item);
    void OnDescriptionChanged();
    // The entry as the controls show it (WHAT as edited).
    s_Common EditedCopy() const;
    // The entry, and for a new entry its links to the roots, in one
    // transaction; false (rolled back, logged, shown) on failure.
    bool Save(s_Common& copy);

    int m_type;
    s_Common m_entry;
    CExtIDArray m_roots;
    std::int64_t m_kind = 0;  // the OBJECT whose types the Detail tree shows
    bool m_filling = false;   // check states set by the dialog itself
    CTreeEdit* m_what = nullptr;
    CTreeEdit* m_detail = nullptr;
    QTreeWidget* m_rootList = nullptr;
    CExtList* m_left = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_reach[3] = {nullptr, nullptr, nullptr};
    QPlainTextEdit* m_description = nullptr;
};

// Opens a COMMON record (the open function of view 39007): the share dialog
// for object type 1, the translation dialog for 2, nothing otherwise. The
// dialogs are modal: always null.
QWidget* OpenCommonRecord(int rIDLow, int rIDHigh);

} // namespace zq::codelists
