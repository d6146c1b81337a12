// CColorButton: a push button with its own text and fill colours.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QPushButton>

// Paints a push button in two colours of its own rather than the palette's. SetColors stores both
// with the caption and asks for a repaint, and paintEvent reads them back.
class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    void SetColors(const QString& text, zq::win::COLORREF textColour, zq::win::COLORREF fillColour);
    zq::win::COLORREF TextColour() const { return m_text; }
    zq::win::COLORREF FillColour() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    zq::win::COLORREF m_text = 0;
    zq::win::COLORREF m_fill = 0xC0C0C0;
};
