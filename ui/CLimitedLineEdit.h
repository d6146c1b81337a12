// CLimitedLineEdit: a one-line edit that holds at most as many characters as
// its column: a key typed beyond the limit is not taken, and a paste or drop
// that does not fit is cut at the limit and says so (TextLimit).
#pragma once

#include <QLineEdit>

class CLimitedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    CLimitedLineEdit(int limit, QWidget* parent = nullptr);

    int Limit() const { return m_limit; }

private:
    class Keeper;
    friend class Keeper;

    int m_limit;
    QString m_committed;  // the text before the edit under way
    int m_untoldCut = 0;  // characters the edit under way lost
};
