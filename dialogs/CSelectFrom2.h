// A choice between two options (dialog 4100), such as opening one occurrence
// or the whole series of a recurrent task.
#pragma once

#include <QString>

class QWidget;

class CSelectFrom2 {
public:
    // 0 when option 1 is chosen, 1 for option 2, -1 on Cancel.
    int Select(const QString& caption, const QString& prompt, const QString& option1,
               const QString& option2, QWidget* parent = nullptr);
};
