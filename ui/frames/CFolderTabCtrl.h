// CFolderTabCtrl: the strip of folder tabs under a folder frame: painted
// trapezoid tabs that overlap their neighbours by 8 pixels, the selected one
// drawn last in window colours. CFolderTabItem: one tab and its outline.
#pragma once

#include <QFont>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

class CFolderTabItem {
public:
    explicit CFolderTabItem(QString text) : m_text(std::move(text)) {}

    // Lays the tab out at x for a strip `height` high; returns its width.
    int ComputeRgn(const QFontMetrics& metrics, int x, int height);
    // Corners clockwise from the top left; the tab is wider at the top.
    std::array<QPoint, 4> GetOutline() const;
    // Returns the tab's right edge.
    int Draw(QPainter& painter, const QFont& font, bool selected) const;

    const QString& Text() const { return m_text; }
    const QRect& Rect() const { return m_rect; }
    const QPolygon& Region() const { return m_region; }

private:
    QString m_text;
    QRect m_rect;
    QPolygon m_region;
};

class CFolderTabCtrl : public QWidget {
    Q_OBJECT
public:
    // Asked before a click selects another tab; 0 lets it select the tab.
    using TabClickHandler = std::function<int(int index)>;

    explicit CFolderTabCtrl(QWidget* parent = nullptr, int tabStyle = 0);

    int AddTab(const QString& text);
    CFolderTabItem* GetTab(int index) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_current; }
    // -1 outside 0..count-1; otherwise the new current index.
    int SetCurSel(int index);
    // The first tab whose outline holds the point; -1 for none.
    int HitTest(const QPoint& point) const;
    int TotalWidth() const { return m_totalWidth; }
    // Tabs whose painting starts within the strip (the last may be cut).
    int PaintedCount() const;
    void SetClickHandler(TabClickHandler handler) { m_onClick = std::move(handler); }

    static int StripHeight();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Layout();

    std::vector<std::unique_ptr<CFolderTabItem>> m_items;
    int m_tabStyle = 0;
    int m_current = 0;
    QFont m_normalFont;
    QFont m_selectedFont;
    int m_totalWidth = 0;
    TabClickHandler m_onClick;
};
