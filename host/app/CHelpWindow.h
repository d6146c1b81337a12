// CHelpWindow: the help file shown in the program (F1). Markdown (the
// user's guide, docs/user-guide.md, installed beside the program with its
// pictures) is shown formatted, HTML as HTML, anything else as plain text;
// pictures are found beside the file and shown no wider than the window. A
// button hands the guide to the desktop's viewer (xdg-open) as the HTML
// shown here, with its pictures, never the Markdown source: a desktop
// without a viewer for Markdown may give it to an editor in the terminal
// the program was started from. A line below the text says why the
// desktop did not open it.
#pragma once

#include <QWidget>

#include <memory>

class QImage;
class QLabel;
class QPushButton;
class QTemporaryDir;
class QTextBrowser;
class QTextDocument;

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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowReason(const QString& why);
    // Pictures wider than the text's room are shown at its width.
    void FitPictures();

    QTextBrowser* m_text = nullptr;
    QPushButton* m_desktop = nullptr;
    QLabel* m_why = nullptr;
    QString m_name;    // the file's name without its suffix
    QString m_folder;  // the file's folder, where its pictures are
    std::unique_ptr<QTemporaryDir> m_copies;
};

// A picture of the help text as the window finds it (null when it is missing).
QImage HelpPicture(QTextDocument& document, const QString& name);
