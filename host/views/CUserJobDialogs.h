// The user-job dialogs: CUserJobManagerDlg ("User jobs manager", dialog 475),
// a tree of categories and jobs that creates, edits and deletes them, and
// CUserJobEditDlg ("User job editor", dialog 476), which edits one job and
// hands its configuration to the job's process.
#pragma once

#include "host/CZQUserJobManager.h"
#include "protocol/DynProtocol.h"

#include <QDialog>

#include <functional>

class CExtCombo;
class CZQProcessManager;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CUserJobEditDlg : public QDialog
{
    Q_OBJECT
public:
    CUserJobEditDlg(CZQUserJobManager& jobs, CZQProcessManager& processes, QWidget* parent = nullptr);

    s_UserJob job;

    void OnInitDialog();
    void OnProcessChange();
    void OnNext();

    QLineEdit* NameEdit() const { return m_name; }
    CExtCombo* CategoryBox() const { return m_category; }
    CExtCombo* ProcessBox() const { return m_process; }
    QCheckBox* AutostartBox() const { return m_autostart; }

private:
    CZQUserJobManager& m_jobs;
    CZQProcessManager& m_processes;
    QLineEdit* m_name = nullptr;
    CExtCombo* m_category = nullptr;
    CExtCombo* m_process = nullptr;
    QCheckBox* m_autostart = nullptr;
};

class CUserJobManagerDlg : public QDialog
{
    Q_OBJECT
public:
    // Asks for a text (start text, caption); false on Cancel. By default the
    // text-entry dialog of the dialog library.
    using TextAsker = std::function<bool(const QString& start, const QString& caption, QString& out)>;
    static void SetTextAsker(TextAsker asker);

    CUserJobManagerDlg(CZQUserJobManager& jobs, CZQProcessManager& processes, QWidget* parent = nullptr);

    void Fill();
    void OnNewJob();
    void OnEdit();
    void OnDelete();
    void OnNewCategory();

    QTreeWidget* Tree() const { return m_tree; }
    // The item carrying the integer (category, job, 0 for "<root>"); null when none.
    QTreeWidgetItem* FindItem(int value) const;
    // Categories before jobs, then by text (case counting).
    static bool ItemLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b);

private:
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, const QString& text, int value);
    static void SortChildren(QTreeWidgetItem* item);
    // Adds the job's item under its category (the root when the category is
    // gone), in order, and makes it the current item.
    void InsertJobItem(const s_UserJob& job);
    bool RunEditor(s_UserJob& job);

    CZQUserJobManager& m_jobs;
    CZQProcessManager& m_processes;
    QTreeWidget* m_tree = nullptr;
};

// The callback of function 33111 ("&Modify..."): runs the manager.
void ShowUserJobManager(s_DynFunctionParam* param);
