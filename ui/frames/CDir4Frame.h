// CDir4Frame: the frame of a directory manager: a splitter of one row and two
// columns, a tree of records on the left and a list that follows the tree's
// selection on the right. A derived frame chooses the two view classes
// (Splitter()->SetPanes in its constructor) and, in its OnCreateClient after
// the base one, tells the tree its table, relation index, direction and list.
// The views get their initial update once the client is complete; the list
// then keeps the width its own row of fields needs, the tree gives way. The
// frame passes its active pane on to the frame around it.
#pragma once

#include "ui/frames/CFrameView.h"

#include <QPointer>
#include <QWidget>

class CExtSplitterWnd;

class CDir4Frame : public QWidget, public CFrameHost {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CDir4Frame(QWidget* parent = nullptr);

    // Makes the client (OnCreateClient) and runs the panes' initial update;
    // false when a pane cannot be made. A second call does nothing.
    bool Create();
    bool IsCreated() const { return m_created; }

    void SetActiveView(CFrameView* view, bool notify = true) override;
    CFrameView* GetActiveView() const override { return m_activeView; }

    // The view ID of the manager (0 in the base).
    int ViewID() const { return m_viewID; }
    CExtSplitterWnd* Splitter() const { return m_splitter; }
    // The windows of pane (0, 0) and pane (0, 1); null before Create.
    QWidget* TreePane() const;
    QWidget* ListPane() const;
    // The width the tree starts with: a folder's or group's name of some 20
    // characters one level down, with its picture, in the frame's font; at
    // least the tree's minimum of 100 pixels.
    int TreeStartWidth() const;

protected:
    // The static splitter with both panes, column 0 at TreeStartWidth (100
    // pixels its minimum), pane (0, 1) the active view when it is one.
    virtual bool OnCreateClient();
    void SetViewID(int viewID) { m_viewID = viewID; }

private:
    CExtSplitterWnd* m_splitter = nullptr;
    QPointer<CFrameView> m_activeView;
    int m_viewID = 0;
    bool m_created = false;
};
