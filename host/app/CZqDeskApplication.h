// The program's application object: a QApplication whose event delivery
// catches what an event handler throws, so that nothing unwinds through Qt's
// event loop; the exception goes to the program's reporter.
#pragma once

#include <QApplication>

class CZqDeskApplication : public QApplication
{
    Q_OBJECT
public:
    CZqDeskApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
