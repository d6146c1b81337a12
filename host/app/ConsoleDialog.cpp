// The console window.
#include "host/app/ConsoleDialog.h"

#include "host/HostContext.h"

#include "core/CException.h"
#include "platform/qtlayer/ControlIds.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {
// 306 x 167 dialog units of an 8-point font, roughly.
constexpr int InitialWidth = 612;
constexpr int InitialHeight = 360;
constexpr int LineHeight = 24;
} // namespace

ConsoleDialog::ConsoleDialog(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_pane(new QPlainTextEdit(this))
    , m_line(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Console"));
    setObjectName(QStringLiteral("console"));
    m_pane->setReadOnly(true);
    m_pane->setObjectName(QStringLiteral("consoleLog"));
    zq::win::setCtrlId(m_pane, 1188);
    m_line->setObjectName(QStringLiteral("consoleCommand"));
    zq::win::setCtrlId(m_line, 1001);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    m_pane->setFont(mono);
    m_line->setFont(mono);
    QPalette pal = m_pane->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Button));
    m_pane->setPalette(pal);
    m_line->installEventFilter(this);
    // Passing the field's own address leaves its value as it is but makes WordWrap apply it to the
    // pane.
    WordWrap(&m_wordWrap);
    resize(InitialWidth, InitialHeight);
    // With a height of 360 the pane takes 334 pixels and the line starts at 336, which leaves a
    // gap of 2.
    m_pane->setGeometry(0, 0, InitialWidth, InitialHeight - LineHeight - 2);
    m_line->setGeometry(0, InitialHeight - LineHeight, InitialWidth, LineHeight);
}

void ConsoleDialog::AppendText(const QString& text)
{
    // The stored text keeps its carriage returns; only the copy for the pane loses them.
    m_text += text;
    // Texts carry their own line ends; the pane gets exactly what was added.
    QTextCursor cursor(m_pane->document());
    // This cursor is separate from the pane's visible one, so text goes in at the end wherever the
    // user has clicked or selected.
    cursor.movePosition(QTextCursor::End);
    QString shown = text;
    shown.remove(u'\r');
    cursor.insertText(shown);
    m_pane->verticalScrollBar()->setValue(m_pane->verticalScrollBar()->maximum());
}

void ConsoleDialog::Clear()
{
    m_text.clear();
    m_pane->setPlainText(m_text);
}

bool ConsoleDialog::WordWrap(const bool* flag)
{
    // A null flag only asks for the current setting.
    if (flag) {
        m_wordWrap = *flag;
        m_pane->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    return m_wordWrap;
}

void ConsoleDialog::RunCommandLine()
{
    const QString text = m_line->text();
    m_line->clear();
    if (!text.isEmpty())
        m_history << text;
    // The position is one past the newest entry, so the first Up shows that one: with 3 entries it
    // goes from 3 to index 2. An empty line is not stored but still resets the position and is
    // executed.
    m_position = int(m_history.size());
    try {
        // Other exception types are not caught here and leave the event filter.
        zq::host::Reg().commands.Execute(text);
    } catch (const CException& e) {
        e.ReportError();
    }
}

void ConsoleDialog::ShowHistoryEntry()
{
    m_line->setText(m_history.at(m_position));
    m_line->end(false);
}

bool ConsoleDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_line && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommandLine();
            return true;
        }
        // At either end of the history the key is not consumed and goes on to the base class; Down
        // stops at the newest entry and does not return to an empty line.
        if (key == Qt::Key_Up && m_position > 0) {
            --m_position;
            ShowHistoryEntry();
            return true;
        }
        if (key == Qt::Key_Down && m_position < int(m_history.size()) - 1) {
            ++m_position;
            ShowHistoryEntry();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConsoleDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect now = rect();
    // The first resize is measured against the size for which the constructor placed the controls.
    if (m_lastRect.isNull())
        m_lastRect = QRect(0, 0, InitialWidth, InitialHeight);
    // Below 100 pixels the controls stay; the next resize applies the whole change.
    if (now.width() < 100 || now.height() < 100)
        return;
    // Growing from 612 x 360 to 700 x 400 gives 88 and 40: the pane becomes 700 x 374, and the
    // line moves from 336 to 376 at unchanged height.
    const int dW = now.width() - m_lastRect.width();
    const int dH = now.height() - m_lastRect.height();
    m_pane->resize(m_pane->width() + dW, m_pane->height() + dH);
    m_line->setGeometry(m_line->x(), m_line->y() + dH, m_line->width() + dW, m_line->height());
    m_lastRect = now;
}
