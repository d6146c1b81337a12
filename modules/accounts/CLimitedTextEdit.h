// CLimitedTextEdit: a several-line edit that holds at most as many characters
// as its column: typing or pasting beyond the limit is cut at the limit, so
// the save never meets a text that is too long.
#pragma once

#include <QPlainTextEdit>

class CLimitedTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    CLimitedTextEdit(int limit, QWidget* parent = nullptr);

    int Limit() const { return m_limit; }
    void SetText(const QString& text);
    QString Text() const { return toPlainText(); }

private:
    void KeepLimit();

    int m_limit;
};
