// CHelpWindow: the help file shown in the program (F1). Markdown
// (docs/running.md, installed beside the program) is shown formatted, HTML
// as HTML, anything else as plain text. A button hands the guide to the
// desktop's viewer (xdg-open) as the HTML shown here, never the Markdown
// source: a desktop without a viewer for Markdown may give it to an editor
// in the terminal the program was started from. A line below the text
// says why the desktop did not open it.
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTemporaryDir;
class QTextBrowser;

class CHelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);
    ~CHelpWindow() override;

    // Shows `path`; FALSE (nothing shown) when the file cannot be read.
    bool ShowFile(const QString& path);
    // The button's work: the guide as HTML in a temporary folder of the
    // window, handed to the desktop; a failure is said below the text.
    void OpenOnDesktop();

    QTextBrowser* Text() const { return m_text; }
    QPushButton* DesktopButton() const { return m_desktop; }
    QLabel* Reason() const { return m_why; }

private:
    void ShowReason(const QString& why);

    QTextBrowser* m_text = nullptr;
    QPushButton* m_desktop = nullptr;
    QLabel* m_why = nullptr;
    QString m_name;  // the file's name without its suffix
    std::unique_ptr<QTemporaryDir> m_copies;
};
