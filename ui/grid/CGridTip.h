// CGridTip: the grid's tooltip window. It shows a cell's text in the shared
// control font, at most 600 pixels wide (longer texts wrap), after the
// initial delay the grid was given, and hides it again after the autopop
// delay. Without a time of its own it takes the style's delays.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QTimer>

class CGridTip : public QLabel {
    Q_OBJECT
public:
    static constexpr int MaxWidth = 600;

    explicit CGridTip(QWidget* owner);

    // time in milliseconds: initial and reshow delay time / 10, autopop time;
    // 0 takes the style's delays.
    void SetTime(int timeMs);
    int InitialDelay() const { return m_initial; }
    int AutoPopDelay() const { return m_autoPop; }

    // Shows `text` below the global point once the delay has passed; a new
    // request replaces a pending one.
    void Request(const QString& text, const QPoint& globalPos);
    void Dismiss();

private:
    void ShowNow();

    QTimer m_show;
    QTimer m_hide;
    QString m_pending;
    QPoint m_at;
    int m_initial = 0;
    int m_autoPop = 0;
};
