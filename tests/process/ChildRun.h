// A child test program (StartChildTestProgram) running one of this
// program's disabled cases, the cases a parent test drives from outside:
// its output read until it says a word, a value it printed.
#pragma once

#include "tests/support/ChildTestProgram.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

namespace zq::test {

// Reads the child's output into `output` until it holds `word`, the child
// ends or the time is up; true when the word came.
inline bool ReadUntil(QProcess& child, QString& output, const QString& word, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(word) && clock.elapsed() < timeoutMs) {
        if (!child.waitForReadyRead(500) && child.state() == QProcess::NotRunning)
            break;
        output += QString::fromLocal8Bit(child.readAll());
    }
    output += QString::fromLocal8Bit(child.readAll());
    return output.contains(word);
}

// The value the child printed as "<name>=<value>" on a line of its own.
inline QString Printed(const QString& output, const QString& name)
{
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith(name + u'='))
            return line.mid(name.size() + 1).trimmed();
    return QString();
}

} // namespace zq::test
