// CLimitedTextEdit: a several-line edit that holds at most as many characters
// as its column: a key typed beyond the limit is not taken, and a paste or
// drop that does not fit is cut at the limit and says so (TextLimit), so the
// save never meets a text that is too long.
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

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Any other way the text grew past the limit (an input method) is cut.
    void KeepLimit();

    int m_limit;
};
