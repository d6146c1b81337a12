// CColorStatusBar: a status bar of up to 16 panes, each with its own text,
// background colour and text format; a timer clears pane 3 (the passing
// messages).
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QStatusBar>

#include <array>

class QLabel;

// Text formats of a pane (the classic DrawText values).
enum : unsigned { DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_SINGLELINE = 0x20 };

class CColorStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int MaxPanes = 16;

    explicit CColorStatusBar(QWidget* parent = nullptr);

    // Panes 0..15; other numbers are ignored. Pane 0 takes the free width.
    void SetPaneText(int pane, const QString& text, zq::win::COLORREF colour, unsigned format = DT_LEFT | DT_VCENTER);
    QString GetPaneText(int pane) const;
    zq::win::COLORREF GetPaneColour(int pane) const;
    void SetPaneWidth(int pane, int width);
    // Starts (again) the timer that clears pane 3 once after `ms`.
    void StartClearTimer(int ms);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Pane;
    Pane& pane(int index);

    struct Pane {
        QLabel* label = nullptr;
        QString text;
        zq::win::COLORREF colour = 0xFFFFFF;
        unsigned format = DT_LEFT;
    };
    std::array<Pane, MaxPanes> m_panes;
    int m_clearTimer = 0;
};
