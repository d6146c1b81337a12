// CHelpWindow: the help file shown in the program, for a desktop without a
// program for it (F1). Markdown (docs/running.md, installed beside the
// program) is shown formatted, HTML as HTML, anything else as plain text; a
// line below the text says why the desktop did not open the file.
#pragma once

#include <QWidget>

class QLabel;
class QTextBrowser;

class CHelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    // Shows `path` with `why` below it; FALSE (nothing shown) when the file
    // cannot be read.
    bool ShowFile(const QString& path, const QString& why);

    QTextBrowser* Text() const { return m_text; }

private:
    QTextBrowser* m_text = nullptr;
    QLabel* m_why = nullptr;
};
