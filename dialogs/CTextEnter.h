// Text entry: CTextEnter (the "Find text" dialog, offering the text entered
// last) and CTextEnter2 (a text with the caller's caption and starting text).
// Each object keeps the last entered text.
#pragma once

#include <QString>

class CTextEnter {
public:
    // 1 on OK (the object's text becomes the entered text), 0 on Cancel. The
    // first argument is not read: the dialog shows the object's text.
    int Enter(const QString& unused = QString(), int allowEmpty = 0);
    QString Get() const { return text; }

private:
    QString text;
};

class CTextEnter2 {
public:
    // The dialog shows `text` with `caption` as its title; 1 on OK, 0 on Cancel.
    int Enter(const QString& text, const QString& caption, int allowEmpty = 0);
    QString Get() const { return text; }

private:
    QString text;
};
