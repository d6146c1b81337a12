// CExtSplitterWnd: the splitter of the record window and the split frames. A
// dynamic splitter of at most two rows or two columns whose frame chooses the
// classes of the first and second pane, can put the added pane first, and can
// keep the second pane's size when the window is resized.
#pragma once

#include <QPointer>
#include <QSplitter>

#include <functional>

class CExtSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    // Makes the window of a pane; null when it cannot be made.
    using PaneClass = std::function<QWidget*(QWidget* parent)>;

    explicit CExtSplitterWnd(QWidget* parent = nullptr);

    void SetPanes(PaneClass first, PaneClass second, bool swapPanes, bool keepSecondSize);
    // Rows when maxRows > 1, else columns. False when the first pane cannot be made.
    bool CreateDynamic(int maxRows, int maxColumns, int minWidth, int minHeight, int id);
    // Puts an existing window into a pane (0 or 1).
    bool CreatePane(int index, QWidget* window);
    // Both panes side by side at once (one row, two columns, each at least
    // `minWidth` wide). Their views get no initial update here: the frame
    // sends it once its client is complete. False when a pane cannot be made.
    bool CreateStatic(int minWidth, int id);
    // The first pane's width (height) in pixels; laid out once the window
    // has its size when it has none yet.
    void SetFirstPaneSize(int size);

    // Adds the second row (column) with the first one `size` pixels high
    // (wide); a size that does not fit splits at half. False at the maximum.
    bool SplitRow(int height);
    bool SplitColumn(int width);
    // Adds the second row with that row `height` high (the other takes the rest).
    bool SplitRowSecond(int height);
    bool DeleteRow(int row);
    bool DeleteColumn(int column);

    int GetRowHeight(int row) const;
    int GetColumnWidth(int column) const;
    int RowCount() const { return orientation() == Qt::Vertical ? count() : 1; }
    int ColumnCount() const { return orientation() == Qt::Horizontal ? count() : 1; }
    // The window of a pane by its place (row or column 0 or 1); null when none.
    QWidget* Pane(int index) const;
    int MinPaneSize() const { return m_minPane; }

protected:
    // The window for a pane; the frames' splitters may hand out their own.
    virtual QWidget* CreateView(int index);
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool Split(int size, bool sizeOfSecond);
    void ApplySplit(int size, bool sizeOfSecond);
    bool DeletePane(int index);
    void RenumberPanes();
    void ApplyStretch();

    PaneClass m_first;
    PaneClass m_second;
    bool m_swap = false;
    bool m_keepSecond = false;
    int m_max = 1;
    int m_minPane = 50;
    // A split made before the window has its size is laid out when it gets it.
    int m_pendingSize = -1;
    bool m_pendingSecond = false;
};
