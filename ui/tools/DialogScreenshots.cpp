// Shows each dialog of the dialog library and the row selection dialog
// offscreen and writes a PNG of each (with a drawn title bar, since offscreen
// windows have no frame) for a person to look at.
//   zqDialogScreenshots [output directory]   (default: ./screenshots)
#include "core/AppMessageBox.h"
#include "dialogs/CPWDEnter.h"
#include "dialogs/CPendingDlgThr.h"
#include "dialogs/CRIDEnter.h"
#include "dialogs/CSelectColor.h"
#include "dialogs/CSelectFrom2.h"
#include "dialogs/CTextEnter.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/CSelectRow2Dlg.h"
#include "ui/tools/ScreenshotSupport.h"
#include "tests/support/TestProcess.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

QString g_outDir;
int g_written = 0;
int g_failed = 0;

// The dialog as a person would see it: a plain title bar above its contents.
void save(QWidget* dlg, const QString& name)
{
    dlg->adjustSize();
    QApplication::processEvents();
    const QPixmap body = dlg->grab();
    const int bar = 24;
    QPixmap shot(body.width() + 2, body.height() + bar + 1);
    shot.fill(QColor(90, 90, 100));
    QPainter p(&shot);
    p.fillRect(1, 1, body.width(), bar - 1, QColor(60, 90, 140));
    p.setPen(Qt::white);
    QFont f = zq::win::dialogFont(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 1, body.width() - 16, bar - 1), Qt::AlignVCenter | Qt::AlignLeft, dlg->windowTitle());
    p.drawPixmap(1, bar, body);
    p.end();
    if (zq::shots::SavePng(shot, g_outDir, name))
        ++g_written;
    else
        ++g_failed;
}

// Runs `open` (which blocks in a modal dialog); `prepare` fills the dialog,
// then it is saved and cancelled.
void shootModal(const QString& name, const std::function<void(QDialog*)>& prepare, const std::function<void()>& open)
{
    QTimer::singleShot(50, [name, prepare] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            ++g_failed;
            std::fprintf(stderr, "%s: no dialog\n", qPrintable(name));
            return;
        }
        if (prepare)
            prepare(dlg);
        QTimer::singleShot(30, [dlg, name] {
            save(dlg, name);
            dlg->reject();
        });
    });
    open();
}

void typeInto(QDialog* dlg, int id, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(zq::win::dlgItem(dlg, id)))
        e->setText(text);
}

} // namespace

int main(int argc, char** argv)
{
    // Run by CTest like the test programs: in a home of its own, ended by SIGTERM.
    const zq::test::TestProcess process;
    zq::shots::PreferOffscreen();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    zq::win::installFontSubstitutes();
    zq::MessageAnswerer quiet(IDOK);
    g_outDir = zq::shots::OutputDir(argc, argv);

    shootModal("4001_find_text", [](QDialog* d) { typeInto(d, 1188, "Miller & Sons"); },
               [] { CTextEnter().Enter(); });
    shootModal("4009_text_with_caption", nullptr, [] { CTextEnter2().Enter("Quarterly report", "Rename document"); });
    shootModal("4004_find_rid", nullptr, [] { CRIDEnter().Enter("1000000042"); });
    shootModal("4006_enter_password", [](QDialog* d) { typeInto(d, 10008, "secret"); }, [] { CPWDEnter().Enter(); });
    shootModal("4007_password_twice", [](QDialog* d) { typeInto(d, 10010, "secret"); },
               [] { CPWD2Enter("New password for anna").Enter(); });
    shootModal("4100_select_from_2", nullptr, [] {
        CSelectFrom2().Select("Recurrent task", "This task recurs. What do you want to open?",
                              "Open this &occurrence", "Open the whole &series");
    });
    shootModal("colour_dialog", nullptr, [] {
        zq::win::COLORREF c = zq::win::rgb(40, 120, 200);
        CSelectColor().SelectColor(c);
    });
    shootModal("367_select_rows", nullptr, [] {
        QList<s_SelectRow> rows = {s_SelectRow(1, "English", 1, 0, 0), s_SelectRow(2, "German", 1, 0, 0),
                                   s_SelectRow(3, "French", 0, 0, 0), s_SelectRow(4, "Italian", 0, 0, 0),
                                   s_SelectRow(5, "Spanish", 0, 0, 0)};
        CSelectRow2Dlg().Select(rows, 1, 3);
    });

    {
        CPendingDlgThr pending(3, 2, "3 / 12\r\nAcme Corporation, Vienna", "Deleting records");
        QApplication::processEvents();
        save(pending.HWND(), "4000_pending_operation");
        pending.SetText("Record 1000000042 is locked by another user.\r\n\r\nContinue with next record ?",
                        QString(), 3);
        QApplication::processEvents();
        save(pending.HWND(), "4000_pending_question");
        pending.Destroy();
        CPendingDlgThr all(31, 31, "Importing mail 5 / 40");
        QApplication::processEvents();
        save(all.HWND(), "4000_pending_all_buttons");
    }

    std::printf("%d screenshots written, %d failed\n", g_written, g_failed);
    return g_failed == 0 && g_written == 11 ? 0 : 1;
}
