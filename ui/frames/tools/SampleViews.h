// Views for the frame screenshots: a record form, a second form page, a list
// of related records on a grid, and a tool pane.
#pragma once

#include "ui/frames/CFrameView.h"

class CExtGrid;

class SampleForm : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit SampleForm(QWidget* parent = nullptr);
};

class SampleNotes : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit SampleNotes(QWidget* parent = nullptr);
};

class SampleGridView : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit SampleGridView(QWidget* parent = nullptr);

private:
    CExtGrid* m_grid = nullptr;
};

class SampleToolView : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit SampleToolView(QWidget* parent = nullptr);
};
