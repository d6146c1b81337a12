// What a record form's save costs: a note's form, its subject typed anew,
// saved through the form (the record's version read and named to the
// database, the rights asked, the note's row written and stamped, the form
// read again), against its reference, the same note row written through the
// note writer alone (CDAOTabNote::Add, what the form's save writes); the two
// in turns, on an embedded database. Prints the mean times and their ratio;
// asserts nothing; exits non-zero when the form cannot be measured.
#include "tests/support/BenchSmoke.h"
#include "tests/support/ModuleTestHost.h"

#include "facade/CDynDatabase.h"
#include "moduletables/CDAOTabNote.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

const int Saves = zq::test::BenchSize(200, 5);
constexpr int IdSubject = 11036;  // the note form's subject

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqMemo")};
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    CDynDatabase& facade = host.Facade();
    auto* notes = host.Table<CDAOTabNote>(103);
    s_Note note;
    note.SUBJECT = QStringLiteral("first");
    if (!notes || notes->Add(facade.m_database, &note, 0, 1) != 0) {
        std::printf("the note could not be made\n");
        return 1;
    }
    QWidget* window = host.OpenRecord(note.REG_ID);
    auto* form = window ? window->findChild<CRecordFormView*>(QStringLiteral("noteForm")) : nullptr;
    auto* subject = form ? qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdSubject)) : nullptr;
    if (!subject) {
        std::printf("the note's form did not open\n");
        return 1;
    }
    window->show();
    QApplication::processEvents();

    double formMs = 0, writerMs = 0;
    for (int i = 0; i < Saves; ++i) {
        // The form: its subject typed anew, then saved.
        subject->setFocus();
        subject->selectAll();
        QTest::keyClicks(subject, QStringLiteral("s%1").arg(i));
        if (!form->IsModified()) {
            std::printf("typing did not change the form\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        form->onCommand(zq::frames::CmdSave);
        formMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (form->IsModified()) {
            std::printf("the form's save failed: %s\n", qPrintable(host.Answers().LastText()));
            return 1;
        }
        // The writer alone, the same row.
        s_Note row;
        if (!notes->GetElement(facade.m_database, note.ID, row)) {
            std::printf("the note's row is gone\n");
            return 1;
        }
        row.SUBJECT = QStringLiteral("w%1").arg(i);
        timer.restart();
        const int written = notes->Add(facade.m_database, &row, 0, 1);
        writerMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (written != 0) {
            std::printf("the writer failed: %s\n", qPrintable(host.Answers().LastText()));
            return 1;
        }
        QApplication::processEvents();
    }
    std::printf("note form save   %8.3f ms a save\n", formMs / Saves);
    std::printf("note writer only %8.3f ms a save\n", writerMs / Saves);
    std::printf("ratio %.2f (%d saves each)\n", formMs / writerMs, Saves);
    return 0;
}
