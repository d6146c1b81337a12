// CProfileEditorDlg: creates, edits, duplicates and deletes the profiles of a
// profile file. Each profile is edited in a sheet of four pages over a copy;
// nothing is written unless the sheet is confirmed and the save succeeds.
#pragma once

#include "host/app/Profile.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;

namespace zq::app {
class ProfileSheet;
}

class CProfileEditorDlg : public QDialog
{
    Q_OBJECT
public:
    // Runs the sheet over a profile; TRUE on OK (values copied back). Tests
    // replace it to play the user's part.
    using SheetRunner = std::function<bool(s_Profile& profile)>;
    // Asks for a profile's password; FALSE when cancelled.
    using PasswordAsker = std::function<bool(QString& password)>;

    CProfileEditorDlg(QString profileFile, QString currentName, bool connected, QWidget* parent = nullptr);

    bool EditProfile(s_Profile& profile);
    bool LoadSelectedProfile(s_Profile& out);
    void FillProfileList();

    void OnNew();
    void OnEdit();
    void OnDuplicate();
    void OnDelete();

    void SetSheetRunner(SheetRunner runner) { m_sheetRunner = std::move(runner); }
    void SetPasswordAsker(PasswordAsker asker) { m_passwordAsker = std::move(asker); }

    QListWidget* List() const { return m_list; }
    QLineEdit* FileEdit() const { return m_file; }
    QString ProfileFile() const;
    QString SelectedName() const;

private:
    void Select(const QString& name);

    QString m_currentName;
    bool m_connected;
    QLineEdit* m_file;
    QListWidget* m_list;
    SheetRunner m_sheetRunner;
    PasswordAsker m_passwordAsker;
};
