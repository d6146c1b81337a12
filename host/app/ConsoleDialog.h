// ConsoleDialog: the host's console window. A read-only log pane that grows
// with the log and a command line with a history; lines typed there go to
// the console command registry, which echoes them into the log.
#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

class ConsoleDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ConsoleDialog(QWidget* parent = nullptr);

    void AppendText(const QString& text);
    void Clear();
    // With a flag sets word wrap from it; returns the current flag.
    bool WordWrap(const bool* flag);
    void RunCommandLine();

    QString Text() const { return m_text; }
    const QStringList& History() const { return m_history; }
    int HistoryPosition() const { return m_position; }
    QPlainTextEdit* LogPane() const { return m_pane; }
    QLineEdit* CommandLine() const { return m_line; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowHistoryEntry();

    QPlainTextEdit* m_pane;
    QLineEdit* m_line;
    QString m_text;
    QStringList m_history;
    int m_position = 0;
    bool m_wordWrap = false;
    QRect m_lastRect;
};
