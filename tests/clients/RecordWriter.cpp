// zqTestRecordWriter: another client for the tests of two clients. It reads
// the connect string of a database that exists on its first line of
// standard input, connects to it as the program's host does (the module
// libraries named on its command line, then the edition module), prints
// "ready", and then saves records as a user does, one line at a time:
//
//   save <rID> <form> <control> <text>   the record's window opened (its view
//                                        named <form>), <text> typed over the
//                                        field <control>, Save; answers
//                                        "saved <rID>" or "failed <rID> <why>"
//   quit
//
// The connect string holds the database's password: it comes on standard
// input, never on the command line.
#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordWindows.h"

#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"

#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void Answer(const std::string& line)
{
    std::cout << line << std::endl;
}

// The save of one line's change; empty when saved, else why not.
std::string Save(zq::test::ModuleTestHost& host, std::int64_t rID, const QString& form, int control, const QString& text)
{
    auto* view = zq::test::OpenRecordView<CRecordFormView>(host, rID, form);
    if (!view)
        return "no form " + form.toStdString();
    auto* field = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, control));
    if (!field)
        return "no line field " + std::to_string(control);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    if (!view->IsModified())
        return "typing changed nothing";
    view->onCommand(zq::frames::CmdSave);
    if (!zq::test::WaitFor([view] { return !view->IsModified(); }, 10000))
        return "the form is still modified";
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    std::string connect;
    if (!std::getline(std::cin, connect) || connect.empty()) {
        std::fprintf(stderr, "zqTestRecordWriter: no connect string on standard input\n");
        return 2;
    }
    zq::test::ModuleHostOptions options;
    for (int i = 1; i < argc; ++i)
        options.modules << QString::fromLocal8Bit(argv[i]);
    options.connectTo = QString::fromStdString(connect);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        Answer("failed 0 " + host.Error().toStdString());
        return 1;
    }
    Answer("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        QStringList words = QString::fromStdString(line).split(u' ');
        if (words.value(0) == QLatin1String("quit"))
            break;
        if (words.size() < 5 || words[0] != QLatin1String("save")) {
            Answer("failed 0 unknown line: " + line);
            continue;
        }
        const std::int64_t rID = words[1].toLongLong();
        const QString form = words[2];
        const int control = words[3].toInt();
        const QString text = words.mid(4).join(u' ');
        const std::string why = Save(host, rID, form, control, text);
        Answer(why.empty() ? "saved " + std::to_string(rID) : "failed " + std::to_string(rID) + " " + why);
    }
    host.Stop();
    return 0;
}
