// CPropertySheet: a dialog of tabbed pages above OK and Cancel. The page the
// user leaves is asked first and may keep the user there (also when OK is
// pressed); the page that becomes current is told.
#pragma once

#include <QDialog>

class QTabWidget;

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheet(QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    int CurrentPage() const { return m_current; }
    // OK leaves the current page first; then Closing, then the dialog closes.
    void done(int result) override;

protected:
    // False keeps the user on the page.
    virtual bool LeavePage(int index);
    virtual void EnterPage(int index);
    // The sheet closes with `result` (the current page agreed to OK).
    virtual void Closing(int result);
    // Once the pages are added: the first page is entered.
    void StartPages();

private:
    QTabWidget* m_tabs;
    int m_current = 0;
};
