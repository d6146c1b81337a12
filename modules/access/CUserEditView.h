// CUserEditView: the form of a user's record window (view 43507): name,
// local database user, home database, groups, the object kinds the user may
// create records of (with their default groups), account and note. Save
// writes the AUSER row, every membership and permission row of the user and
// a changed registration in one transaction. Only the database
// administrator changes anything; for others the form is read-only.
#pragma once

#include "catalogue/CDAOTabAUser.h"
#include "ui/frames/CRecordFormView.h"

#include <cstdint>
#include <vector>

class CDynDatabase;
class CExtGrid;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zq::grid {
struct s_GridCellChange;
struct s_GridCellRequest;
}
class CExtCombo;

class CUserEditView : public CRecordFormView
{
    Q_OBJECT
public:
    // Controls of the form.
    static constexpr int IdName = 10000;
    static constexpr int IdGrid = 10001;
    static constexpr int IdNote = 10002;
    static constexpr int IdHomeNumber = 10003;
    static constexpr int IdAccountText = 10006;
    static constexpr int IdGroupNames = 10007;
    static constexpr int IdAccount = 10008;
    static constexpr int IdGroups = 10009;
    static constexpr int IdHomeDatabase = 10062;
    static constexpr int IdLocalAccess = 10064;
    static constexpr int IdSeparator = 10065;
    static constexpr int IdHomeText = 11295;
    // Columns of the permission grid.
    enum Column { ColObject, ColCreate, ColDefaultGroup };

    Q_INVOKABLE explicit CUserEditView(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;

private:
    void WriteRows(CDynDatabase& facade);
    void ShowGroupNames();
    void FillPermissions();
    void ShowHomeText();
    int OnCellChanged(const zq::grid::s_GridCellChange& change);
    int OnFillChoices(const zq::grid::s_GridCellRequest& request, CExtCombo* combo);
    void ChooseHomeDatabase();
    void ChooseGroups();
    void ChooseAccount();
    void OnLocalAccess();
    // Whether a login of the user's name exists (never on an embedded database).
    bool LoginExists() const;
    // Marks the form changed unless it is being filled.
    void Changed();
    std::vector<s_AUserObject>::iterator Permission(std::int64_t oid);
    QString GroupText(std::int64_t group) const;

    s_AUser m_user;
    std::vector<std::int64_t> m_groups;
    std::vector<s_AUserObject> m_permissions;
    bool m_accounts = false;
    bool m_filling = false;
    bool m_mayChange = false;

    QLineEdit* m_name = nullptr;
    QCheckBox* m_localAccess = nullptr;
    QLineEdit* m_homeNumber = nullptr;
    QLineEdit* m_homeText = nullptr;
    QPlainTextEdit* m_groupNames = nullptr;
    CExtGrid* m_grid = nullptr;
    QLineEdit* m_accountText = nullptr;
    QPlainTextEdit* m_note = nullptr;
    std::vector<QWidget*> m_editors;
};
